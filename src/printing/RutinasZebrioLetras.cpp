// The amount in words of cheques, receipts and payment orders.
#include "printing/RutinasZebrioImpresion.h"

#include "data/Types.h"
#include "data/Vb.h"

#include <cmath>

namespace RutinasZebrio {

namespace {
// Vocabulary of one language. Each list starts at its first value, so a digit n is looked up at n
// - 1, and once holds 11 to 19. The trailing blanks in cero and in the English prefijo21 matter,
// because another word is glued straight on to them.
struct Palabras {
    QStringList unidades, decenas, centenas, once;
    QString grupo1, grupo2, grupo3, cero, unMillon, unMil, cien, union_, prefijo21, uno, con, centavos;
};

const Palabras& Castellano()
{
    // The values are matched to the members by position, so a new member of Palabras must be added
    // at the same place in both languages.
    static const Palabras p{
        {QStringLiteral("UN"), QStringLiteral("DOS"), QStringLiteral("TRES"), QStringLiteral("CUATRO"), QStringLiteral("CINCO"),
         QStringLiteral("SEIS"), QStringLiteral("SIETE"), QStringLiteral("OCHO"), QStringLiteral("NUEVE")},
        {QStringLiteral("DIEZ"), QStringLiteral("VEINTE"), QStringLiteral("TREINTA"), QStringLiteral("CUARENTA"),
         QStringLiteral("CINCUENTA"), QStringLiteral("SESENTA"), QStringLiteral("SETENTA"), QStringLiteral("OCHENTA"),
         QStringLiteral("NOVENTA")},
        {QStringLiteral("CIENTO"), QStringLiteral("DOSCIENTOS"), QStringLiteral("TRESCIENTOS"), QStringLiteral("CUATROCIENTOS"),
         QStringLiteral("QUINIENTOS"), QStringLiteral("SEISCIENTOS"), QStringLiteral("SETECIENTOS"),
         QStringLiteral("OCHOCIENTOS"), QStringLiteral("NOVECIENTOS")},
        {QStringLiteral("ONCE"), QStringLiteral("DOCE"), QStringLiteral("TRECE"), QStringLiteral("CATORCE"),
         QStringLiteral("QUINCE"), QStringLiteral("DIECISEIS"), QStringLiteral("DIECISIETE"), QStringLiteral("DIECIOCHO"),
         QStringLiteral("DIECINUEVE")},
        QStringLiteral("MIL "), QStringLiteral("MILLONES "), QStringLiteral("MIL "), QStringLiteral("CERO "),
        QStringLiteral("UN MILLON "), QStringLiteral("UN MIL "), QStringLiteral("CIEN "), QStringLiteral("Y "),
        QStringLiteral("VEINTI"), QStringLiteral("UNO"), QStringLiteral(" CON"), QStringLiteral("/100")};
    return p;
}

const Palabras& Ingles()
{
    static const Palabras p{
        {QStringLiteral("ONE"), QStringLiteral("TWO"), QStringLiteral("THREE"), QStringLiteral("FOUR"), QStringLiteral("FIVE"),
         QStringLiteral("SIX"), QStringLiteral("SEVEN"), QStringLiteral("EIGHT"), QStringLiteral("NINE")},
        {QStringLiteral("TEN"), QStringLiteral("TWENTY"), QStringLiteral("THIRTY"), QStringLiteral("FOURTY"),
         QStringLiteral("FIFTY"), QStringLiteral("SIXTY"), QStringLiteral("SEVENTY"), QStringLiteral("EIGHTY"),
         QStringLiteral("NINETY")},
        {QStringLiteral("ONE HUNDRED"), QStringLiteral("TWO HUNDRED"), QStringLiteral("THREE HUNDRED"),
         QStringLiteral("FOUR HUNDRED"), QStringLiteral("FIVE HUNDRED"), QStringLiteral("SIX HUNDRED"),
         QStringLiteral("SEVEN HUNDRED"), QStringLiteral("EIGHT HUNDRED"), QStringLiteral("NINE HUNDRED")},
        {QStringLiteral("ELEVEN"), QStringLiteral("TWELVE"), QStringLiteral("THIRTEEN"), QStringLiteral("FOURTEEN"),
         QStringLiteral("FIFTEEN"), QStringLiteral("SIXTEEN"), QStringLiteral("SEVENTEEN"), QStringLiteral("EIGHTEEN"),
         QStringLiteral("NINETEEN")},
        QStringLiteral("THOUSAND "), QStringLiteral("MILLON "), QStringLiteral("THOUSAND "), QStringLiteral("ZERO "),
        QStringLiteral("ONE MILLON "), QStringLiteral("ONE THOUSAND "), QStringLiteral("ONE HUNDRED "), QStringLiteral(" "),
        QStringLiteral("TWENTY "), QStringLiteral("ONE"), QStringLiteral(" WITH"), QStringLiteral("/100 CENTS")};
    return p;
}
} // namespace

bool ImporteEnLetras(double importe, const QString& moneda, std::vector<int>& anchos, std::vector<QString>& lineas,
                     QString& tipoMoneda, const QString& idioma)
{
    const bool ingles = idioma == QStringLiteral("I");
    const Palabras& w = ingles ? Ingles() : Castellano();
    // Both arrays count from 1. Lines past the fourth are not blanked below, so a caller with a
    // longer array passes them empty, since words are appended to what a line holds.
    if (anchos.size() < 5) anchos.resize(5, 0);
    if (lineas.size() < 5) lineas.resize(5);
    for (size_t i = 1; i <= 4; ++i) {
        lineas[i].clear();
        if (anchos[i] < 1) anchos[i] = 30;
    }
    // The default is written back, so the caller sees L after passing a blank type.
    if (Vb::Trim(tipoMoneda).isEmpty()) tipoMoneda = QStringLiteral("L");

    // Drops the sign and rounds half a cent up. The 1e-7 makes up for binary fractions: 1.005 *
    // 100 is stored just under 100.5, and without it would yield 100 cents instead of 101.
    const double total = std::floor(std::fabs(importe) * 100.0 + 0.5 + 1e-7);
    if (total >= 1e14) return false;   // beyond twelve integer digits
    const qint64 centavosTotales = static_cast<qint64>(total);
    const qint64 entero = centavosTotales / 100;
    const int centavos = static_cast<int>(centavosTotales % 100);

    bool completo = true;
    size_t actual = 1;
    // Appends one piece to the current line, or to the next when it would pass the width. The
    // joining blank counts towards the width and also stands at the start of each line used. Once
    // the lines run out, later pieces are dropped and completo turns false.
    auto coloca = [&](const QString& crudo) {
        const QString pieza = Vb::Trim(crudo);
        const int ancho = actual < anchos.size() ? anchos[actual] : 30;
        if (actual < lineas.size()) {
            const QString candidato = Vb::RTrim(lineas[actual]) + QLatin1Char(' ') + pieza;
            if (candidato.size() > ancho) ++actual;
        }
        if (actual < lineas.size()) lineas[actual] = Vb::RTrim(lineas[actual]) + QLatin1Char(' ') + pieza;
        else completo = false;
    };

    if (entero == 0) {
        coloca(w.cero + moneda);
    } else {
        // Padding to twelve digits makes the groups fixed: 1234567 becomes 000 001 234 567, that
        // is thousands of millions, millions, thousands and units.
        const QString digitos = QStringLiteral("%1").arg(entero, 12, 10, QLatin1Char('0'));
        const QString palabraGrupo[4] = {w.grupo1, w.grupo2, w.grupo3, QString()};
        for (int g = 0; g < 4; ++g) {
            const QString grupo = digitos.mid(g * 3, 3);
            // An empty millions group still needs its word when thousands of millions precede it:
            // 2000000000 reads DOS MIL MILLONES.
            if (g == 1 && grupo == QStringLiteral("000") && digitos.mid(0, 3) != QStringLiteral("000")) {
                coloca(w.grupo2);
                continue;
            }
            if (g == 1 && grupo == QStringLiteral("001")) {
                coloca(w.unMillon);
                continue;
            }
            if (g == 2 && grupo == QStringLiteral("001")) {
                coloca(w.unMil);
                continue;
            }
            if (grupo == QStringLiteral("000")) continue;
            // An exact hundred has its own word, CIEN, while 101 to 199 take CIENTO from the list.
            if (grupo == QStringLiteral("100")) {
                coloca(w.cien);
                coloca(palabraGrupo[g]);
                continue;
            }
            const int c = grupo.at(0).digitValue(), d = grupo.at(1).digitValue(), u = grupo.at(2).digitValue();
            const bool ultimo = g == 3;
            // The full form closes the number and the short one stands before a group word: 21021
            // reads VEINTIUN MIL VEINTIUNO.
            const QString unoAqui = ultimo ? w.uno : w.unidades[0];
            if (c > 0) coloca(w.centenas[c - 1]);
            bool unidadHecha = false;
            if (d == 1 && u > 0) {
                coloca(w.once[u - 1]);
                unidadHecha = true;
            } else if (d == 2 && u > 0) {
                coloca(w.prefijo21 + (u == 1 ? unoAqui : w.unidades[u - 1]));
                unidadHecha = true;
            } else if (d > 0) {
                // Round tens, and tens from 30 up with the joining word: 45 places CUARENTA Y here
                // and CINCO below.
                coloca(w.decenas[d - 1] + (d >= 3 && u > 0 ? QStringLiteral(" ") + w.union_ : QString()));
            }
            if (!unidadHecha && u > 0) coloca(u == 1 ? unoAqui : w.unidades[u - 1]);
            coloca(palabraGrupo[g]);
        }
        coloca(moneda);
    }
    // Zero cents are left out in Spanish for types other than E, and for L just when the company
    // works without decimals. With two decimals, an L amount of 100.00 still ends in CON 00/100.
    const bool sinCentavos = centavos == 0 && !ingles && tipoMoneda != QStringLiteral("E")
        && (tipoMoneda != QStringLiteral("L") || Types::ParametrosEmpresa.DecimalesImporte < 1);
    if (!sinCentavos) {
        coloca(w.con);
        coloca(QStringLiteral("%1").arg(centavos, 2, 10, QLatin1Char('0')) + w.centavos);
    }
    return completo;
}

} // namespace RutinasZebrio
