#include "data/clsConexion.h"
#include "data/IngresoServidor.h"

#include "data/ConexionInterna.h"
#include "data/Conexiones.h"
#include "data/Credenciales.h"
#include "data/DialectoSqlite.h"
#include "data/PostgresDirecto.h"
#include "data/RecordsetDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/SentenciasPreparadas.h"
#include "data/Vb.h"
#include "platform/Esperas.h"
#include "platform/Interfaz.h"
#include "platform/Proceso.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <cmath>

using namespace ConexionInterna;

namespace {
// Whether a text is one statement (a closing ";" with blanks or comments
// after it allowed), so that its results can be told apart by counting. A
// backslash may escape a quote in some literals: such a text is not taken.
bool UnaSola(const QString& s)
{
    if (s.contains(QLatin1Char('\\'))) return false;
    const int n = int(s.size());
    auto soloRelleno = [&](int i) {
        while (i < n) {
            const QChar c = s[i];
            if (c.isSpace() || c == QLatin1Char(';')) ++i;
            else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
                while (i < n && s[i] != QLatin1Char('\n')) ++i;
            } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
                const int j = int(s.indexOf(QLatin1String("*/"), i + 2));
                if (j < 0) return true;
                i = j + 2;
            } else
                return false;
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n && s[i] != c) ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int j = int(s.indexOf(QLatin1String("*/"), i + 2));
            if (j < 0) return true;
            i = j + 1;
        } else if (c == QLatin1Char('$')) {
            // a dollar-quoted body: $$...$$ or $tag$...$tag$
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_'))) ++j;
            if (j < n && s[j] == QLatin1Char('$') && (j == i + 1 || !s[i + 1].isDigit())) {
                const QString marca = s.mid(i, j - i + 1);
                const int fin = int(s.indexOf(marca, j + 1));
                if (fin < 0) return false;
                i = fin + int(marca.size()) - 1;
            }
        } else if (c == QLatin1Char(';')) {
            return soloRelleno(i + 1);
        }
    }
    return true;
}

// A plain read: one SELECT that neither locks rows (FOR UPDATE/SHARE) nor
// makes a table (INTO) and calls only functions that change nothing. Inside
// a PostgreSQL transaction it needs no save point of its own: the one set
// after the last write still undoes it alone, and the server is spared a
// subtransaction per read. Anything else is taken as a possible write.
bool SoloLectura(const QString& s)
{
    static const QSet<QString> puras = [] {
        QSet<QString> p;
        for (const char* n :
             {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "ANY", "ALL", "SOME", "ON", "USING", "AS",
              "JOIN", "BY", "WHEN", "THEN", "ELSE", "CASE", "IS", "BETWEEN", "LIKE", "ILIKE", "UNION", "EXCEPT",
              "INTERSECT", "OVER", "FILTER", "DISTINCT", "HAVING", "SUM", "COUNT", "MAX", "MIN", "AVG", "COALESCE",
              "NULLIF", "ROUND", "CAST", "SUBSTR", "SUBSTRING", "UPPER", "LOWER", "TRIM", "LTRIM", "RTRIM", "LENGTH",
              "CHAR_LENGTH", "ABS", "EXTRACT", "DATE_PART", "DATE_TRUNC", "TO_CHAR", "TO_DATE", "TO_NUMBER", "CONCAT",
              "LEFT", "RIGHT", "STRPOS", "POSITION", "REPLACE", "LPAD", "RPAD", "FLOOR", "CEIL", "CEILING", "TRUNC",
              "MOD", "POWER", "SIGN", "GREATEST", "LEAST", "NUMERIC", "DECIMAL", "VARCHAR", "CHAR", "CHARACTER"})
            p.insert(QLatin1String(n));
        return p;
    }();
    qsizetype i = 0;
    const qsizetype n = s.size();
    // the next character that is neither blank nor inside a comment
    auto tras = [&](qsizetype j) {
        while (j < n) {
            if (s[j].isSpace()) ++j;
            else if (s[j] == QLatin1Char('-') && j + 1 < n && s[j + 1] == QLatin1Char('-')) {
                while (j < n && s[j] != QLatin1Char('\n')) ++j;
            } else if (s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
                const qsizetype k = s.indexOf(QLatin1String("*/"), j + 2);
                j = k < 0 ? n : k + 2;
            } else
                break;
        }
        return j;
    };
    while (i < n && (s[i].isSpace() || s[i] == QLatin1Char('('))) ++i;
    if (s.mid(i, 6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0) return false;
    if (s.contains(QLatin1Char('$')) || !UnaSola(s)) return false;
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n && s[i] != c) ++i;
            ++i;
            // a quoted name called as a function may be any function
            if (c == QLatin1Char('"')) {
                const qsizetype j = tras(i);
                if (j < n && s[j] == QLatin1Char('(')) return false;
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype j = s.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype desde = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('.'))) ++i;
            const QString palabra = s.mid(desde, i - desde).toUpper();
            if (palabra == QLatin1String("FOR") || palabra == QLatin1String("INTO")) return false;
            const qsizetype j = tras(i);
            if (j < n && s[j] == QLatin1Char('(') && !puras.contains(palabra)) return false;
        } else
            ++i;
    }
    return true;
}

// A single-row insert with its values ("INSERT INTO t (...) VALUES (...)"):
// it writes one row or fails, so its row count is known before it runs.
bool AltaDeUnaFila(const QString& s)
{
    static const QRegularExpression cabeza(QStringLiteral(R"(^\s*INSERT\s+INTO\s+[A-Za-z0-9_."]+\s*(\([^()']*\))?\s*VALUES\s*\()"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = cabeza.match(s);
    if (!m.hasMatch()) return false;
    const int n = int(s.size());
    int nivel = 1;
    int i = int(m.capturedEnd());
    for (; i < n && nivel > 0; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n && s[i] != QLatin1Char('\'')) ++i;
        } else if (c == QLatin1Char('(')) ++nivel;
        else if (c == QLatin1Char(')')) --nivel;
    }
    if (nivel != 0) return false;
    for (; i < n; ++i)
        if (!s[i].isSpace() && s[i] != QLatin1Char(';')) return false;
    return true;
}
} // namespace

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// ADO numbers the system compares with (the provider failure's is shared).
constexpr int kErrArgumento = 5;                    // invalid procedure call or argument

std::atomic<int> g_contador{0};

// Every connection of the process. Qt's registry of SQL connections and its
// drivers go at the process's end, before a connection kept in a static is
// destroyed: the connections still open are closed first (see Cierre), and
// one destroyed after that touches nothing of the drivers.
struct Vivas {
    std::mutex m;
    std::vector<clsConexion*> lista;
    bool fin = false;
};
Vivas& Todas()
{
    // never destroyed: a connection kept in a static may outlive any other static
    static Vivas* v = new Vivas;
    return *v;
}
bool FinDelProceso()
{
    Vivas& v = Todas();
    const std::lock_guard<std::mutex> l(v.m);
    return v.fin;
}

// Windows-1252 encoding of the text files of the program.
QByteArray Cp1252(const QString& s)
{
    static const ushort altos[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray r;
    r.reserve(s.size());
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) { r.append(char(u)); continue; }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (altos[i] == u && u != 0) { b = char(0x80 + i); break; }
        r.append(b);
    }
    return r;
}

// Appends bytes to a file; a new file is readable by owner and group only.
bool Anexar(const QString& ruta, const QByteArray& datos, QString& error)
{
    QFile f(ruta);
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    if (!ok) { error = f.errorString(); return false; }
    if (f.write(datos) != datos.size()) { error = f.errorString(); return false; }
    f.close();
    return true;
}

QString Sello()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString ConSeparador(QString carpeta)
{
    carpeta = carpeta.trimmed();
    carpeta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!carpeta.isEmpty() && !carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
    return carpeta;
}

// A date in one of the system's patterns: DD, MM, YYYY, HH, MM after "HH:", SS.
QString FormatearPatron(const QDateTime& v, const QString& patron)
{
    QString r;
    bool trasHora = false;
    int i = 0;
    const int n = int(patron.size());
    auto dos = [](int x) { return QStringLiteral("%1").arg(x, 2, 10, QLatin1Char('0')); };
    while (i < n) {
        const QString resto = patron.mid(i).toUpper();
        if (resto.startsWith(QLatin1String("YYYY"))) { r += QStringLiteral("%1").arg(v.date().year(), 4, 10, QLatin1Char('0')); i += 4; trasHora = false; }
        else if (resto.startsWith(QLatin1String("DD"))) { r += dos(v.date().day()); i += 2; trasHora = false; }
        else if (resto.startsWith(QLatin1String("HH"))) { r += dos(v.time().hour()); i += 2; trasHora = true; continue; }
        else if (resto.startsWith(QLatin1String("MM"))) {
            const bool minutos = trasHora && r.endsWith(QLatin1Char(':'));
            r += dos(minutos ? v.time().minute() : v.date().month());
            i += 2; trasHora = false;
        }
        else if (resto.startsWith(QLatin1String("SS"))) { r += dos(v.time().second()); i += 2; trasHora = false; }
        else {
            r += patron.at(i);
            if (patron.at(i) != QLatin1Char(':')) trasHora = false;
            ++i;
        }
    }
    return r;
}

// The SQLite statement under a query; null on other engines.
sqlite3_stmt* SentenciaSqlite(const QSqlQuery& q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<sqlite3_stmt* const*>(h.constData());
}

} // namespace

// ===================================================================== life

// Run at the process's end before Qt's registry of SQL connections goes (it
// was registered after the registry was first used, see OpenDB).
void clsConexion::Cierre()
{
    std::vector<clsConexion*> lista;
    {
        Vivas& v = Todas();
        const std::lock_guard<std::mutex> l(v.m);
        lista = v.lista;
    }
    for (clsConexion* c : lista) {
        c->CloseDB();
        if (QSqlDatabase::contains(c->nombreConexion_)) QSqlDatabase::removeDatabase(c->nombreConexion_);
    }
    Vivas& v = Todas();
    const std::lock_guard<std::mutex> l(v.m);
    v.fin = true;
}

clsConexion::clsConexion()
{
    {
        Vivas& v = Todas();
        const std::lock_guard<std::mutex> l(v.m);
        v.lista.push_back(this);
    }
    nombreConexion_ = QStringLiteral("rivi_conexion_%1").arg(++g_contador);
    preparadas_ = std::make_unique<SentenciasPreparadas::Cache>();
    preparadas_->AntesDeVaciar = [this] { LeeLecturasAbiertas(); };
    formas_ = std::make_unique<Formas>();
    motor_ = MotorBase::Para(Driver(), TipoMayus());
    CalculaReglas();
}

clsConexion::~clsConexion()
{
    {
        Vivas& v = Todas();
        const std::lock_guard<std::mutex> l(v.m);
        std::erase(v.lista, this);
    }
    CloseDB();
    preparadas_->AntesDeVaciar = nullptr;
    if (!FinDelProceso() && QSqlDatabase::contains(nombreConexion_)) QSqlDatabase::removeDatabase(nombreConexion_);
}

QSqlDatabase clsConexion::ConexionActiva() const
{
    if (state_ != 1 && FinDelProceso()) return QSqlDatabase();
    if (!QSqlDatabase::contains(nombreConexion_)) return QSqlDatabase();
    return QSqlDatabase::database(nombreConexion_, false);
}

QString clsConexion::Driver() const
{
    const QString t = TipoMayus();
    if (t.startsWith(QLatin1String("ACCESS"))) return QStringLiteral("QSQLITE");
    if (t == QLatin1String("POSTGRESQL")) return QStringLiteral("QPSQL");
    if (t.startsWith(QLatin1String("MYSQL"))) return QStringLiteral("QMYSQL");
    return QStringLiteral("QODBC");
}

bool clsConexion::EsSqlite() const { return motor_->Archivo(); }

bool clsConexion::MotorVigente() const { return motor_->Driver() == Driver() && motor_->Tipo() == TipoMayus(); }

double clsConexion::NumeroVersion() const
{
    // the server's own word first: a settings file without VERSIONBASE (or an
    // old one) would leave out the forms the server needs
    if (!versionServidor_.isEmpty()) return versionServidor_.toDouble();
    return Vb::Val(versionBaseDeDatos_.left(3));
}

// ============================================================ connection string

QString clsConexion::CadenaConexion(bool CatalogoBases) const
{
    const QString prov = provider_.trimmed().toUpper();
    QString proveedor = provider_, servidor = dataSource_, base = initialCatalog_, usuario = userID_,
            clave = password_;
    QString cadena = connectionString_;
    if (cadena.isEmpty()) {
        auto local = [&] {
            if (servidor.trimmed().toUpper() == computerName_.toUpper()) {
                servidor.clear(); usuario.clear(); clave.clear();
            }
        };
        auto anexa = [&](const QString& clave_, QString& valor) {
            if (!valor.isEmpty()) cadena += clave_ + valor;
            valor.clear();
        };
        if (prov == QLatin1String("MYSQLPROV")) {
            local();
            cadena = QStringLiteral("Provider=") + provider_.trimmed();
            anexa(QStringLiteral(";Data Source="), base);
            anexa(QStringLiteral(";Location="), servidor);
            proveedor.clear();
        } else if (prov == QLatin1String("POSTGRESQL")) {
            local();
            cadena = QStringLiteral("Provider=") + provider_.trimmed();
            anexa(QStringLiteral(";Data Source="), servidor);
            anexa(QStringLiteral(";Location="), base);
            proveedor.clear();
        } else if (prov == QLatin1String("IBOLEDB")) {
            cadena = QStringLiteral("Provider=") + provider_.trimmed();
            anexa(QStringLiteral(";Data Source="), base);
            anexa(QStringLiteral(";Location="), servidor);
            proveedor.clear();
        } else if (prov.left(8) == QLatin1String("IBMDADB2")) {
            cadena = QStringLiteral("Provider=") + provider_.trimmed();
            anexa(QStringLiteral(";Location="), servidor);
            anexa(QStringLiteral(";Data Source="), base);
            proveedor.clear();
        }
    }
    if (cadena.isEmpty()) return {};
    const QString m = cadena.toUpper();
    const bool dsn = m.contains(QLatin1String("DSN=")) || m.contains(QLatin1String("DSN ="));
    if (!usuario.isEmpty()) cadena += (dsn ? QStringLiteral(";UID=") : QStringLiteral(";User ID=")) + usuario;
    if (!clave.isEmpty()) cadena += (dsn ? QStringLiteral(";PWD=") : QStringLiteral(";Password=")) + clave;
    if (!servidor.isEmpty()) cadena += QStringLiteral(";SERVER=") + servidor;
    if (CatalogoBases) cadena += QStringLiteral(";DATABASE=");
    else if (!base.isEmpty()) cadena += QStringLiteral(";DATABASE=") + base;
    if (TipoMayus() == QLatin1String("POSTGRESQL")) cadena += QStringLiteral(";ByteaAsLongVarBinary=1");
    if (!cadena.endsWith(QLatin1Char(';'))) cadena += QLatin1Char(';');
    return cadena;
}

// ================================================================== errors

void clsConexion::LimpiaError()
{
    err_ = ErrorBd{};
    levantado_ = false;
    falloRetenida_ = false;
    // every operation starts here: reads still open on SQLite give their rows first
    rechazada_ = false;
    if (!lecturasAbiertas_.empty() && motor_->Archivo()) LeeLecturasAbiertas();
}

void clsConexion::LeeLecturasAbiertas()
{
    auto lista = std::move(lecturasAbiertas_);
    lecturasAbiertas_.clear();
    for (auto& w : lista)
        if (auto d = w.lock()) d->Completar();
}

std::vector<clsConexion::ErrorBd> clsConexion::ErroresDe(const QSqlError& e) const { return motor_->Errores(e); }

QString clsConexion::Enmascara(const QString& texto) const
{
    // the run's one hiding: the database password joins the other secrets,
    // so boxes, mails and dumps hide it too; the ticket table keeps token and
    // sign for other terminals, never in a trace or log
    Credenciales::RegistrarSecreto(password_);
    return Credenciales::Ocultar(texto);
}

AplicacionLlamadora AplicacionDelProceso()
{
    AplicacionLlamadora a;
    a.Path = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    a.EXEName = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                             : QStringLiteral("rivi12");
    const QStringList v = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    a.Major = v.value(0).toInt();
    a.Minor = v.value(1).toInt();
    a.Revision = v.value(2).toInt();
    return a;
}

AplicacionLlamadora clsConexion::Aplicacion() const { return app_ ? *app_ : AplicacionDelProceso(); }

void clsConexion::ReportaErrores(const QString& Titulo, const QString& Sentencia, const std::vector<ErrorBd>& errores)
{
    // a call of a failed transaction: its failure was reported when it happened
    if (rechazada_ && fallo_) {
        err_ = *fallo_;
        return;
    }
    Perdida(errores);
    std::vector<ErrorBd> dichos = errores;
    SinRespuesta(dichos);
    for (const auto& e : dichos) {
        MuestraError(Titulo, e);
        GrabaLogErrores(Titulo, e, Sentencia);
    }
}

void clsConexion::MuestraError(const QString& Titulo, const ErrorBd& e)
{
    if (err_.numero == 0) {
        err_.numero = e.numero;
        err_.descripcion = e.descripcion;
        err_.origen = e.origen;
        err_.archivoAyuda = e.archivoAyuda;
        err_.contextoAyuda = e.contextoAyuda;
    }
    // at the program's end a lost connection is no box: the work is done
    if (claseServidora_ || !mostrarErrores_ || (finDePrograma_ && conexionPerdida_)) return;
    QString m = e.descripcion + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QString::number(e.numero) + kCrLf + kCrLf;
    if (!e.origen.trimmed().isEmpty()) m += QStringLiteral("(Origen: ") + e.origen + QStringLiteral(")") + kCrLf;
    if (!e.estadoSQL.trimmed().isEmpty()) m += QStringLiteral("(Estado de SQL: ") + e.estadoSQL + QStringLiteral(")") + kCrLf;
    if (!e.errorNativo.trimmed().isEmpty()) m += QStringLiteral("(Error nativo: ") + e.errorNativo + QStringLiteral(")") + kCrLf;
    if (!e.archivoAyuda.isEmpty()) {
        m += QStringLiteral("(Archivo de Ayuda: ") + e.archivoAyuda + QStringLiteral(")") + kCrLf;
        m += QStringLiteral("(Contexto de Ayuda: ") + QString::number(e.contextoAyuda) + QStringLiteral(")") + kCrLf;
    }
    Interfaz::MsgBox(Enmascara(m), Interfaz::vbCritical, Titulo);
    Interfaz::DoEvents();
}

void clsConexion::GrabaLogErrores(const QString& Titulo, const ErrorBd& e, const QString& Sentencia)
{
    const AplicacionLlamadora app = Aplicacion();
    if (archivoDeLog_.trimmed().isEmpty()) {
        const QString carpeta = !directorioEmpresa_.trimmed().isEmpty() ? ConSeparador(directorioEmpresa_)
                                                                       : ConSeparador(app.Path);
        archivoDeLog_ = carpeta + app.EXEName + QStringLiteral(".log");
    }
    const QString cabecera = QStringLiteral("%1.%2.%3 ").arg(app.Major).arg(app.Minor).arg(app.Revision) + Sello() +
                             QStringLiteral(" Usuario: ") + appUserLoggin_ + QStringLiteral(" PC Name: ") +
                             computerName_ + QStringLiteral(" Usuario de red: ") + userName_ +
                             QStringLiteral(" ADO Version: ") + QStringLiteral("Qt Sql ") + QString::fromLatin1(qVersion());
    QString ruta = archivoDeLog_;
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (EscribeLogErrores(ruta, cabecera, Titulo, e, Sentencia) != 0 && app_) {
        EscribeLogErrores(ConSeparador(app_->Path) + app_->EXEName + QStringLiteral(".log"), cabecera, Titulo, e,
                          Sentencia);
    }
}

int clsConexion::EscribeLogErrores(const QString& Ruta, const QString& Cabecera, const QString& Titulo,
                                   const ErrorBd& e, const QString& Sentencia)
{
    const QString numero = e.numero >= 0 ? QStringLiteral(" ") + QString::number(e.numero) : QString::number(e.numero);
    QString t = Cabecera + kCrLf;
    t += QStringLiteral("       Operacion: ") + Titulo + QStringLiteral(" Error Nro.:") + numero +
         QStringLiteral(" ") + QStringLiteral(" Descripcion: ") + e.descripcion + kCrLf;
    t += QStringLiteral("       Origen: ") + e.origen + QStringLiteral("  Estado de SQL: ") + e.estadoSQL +
         QStringLiteral("   Error nativo: ") + e.errorNativo + kCrLf;
    if (!Sentencia.trimmed().isEmpty()) t += QStringLiteral("       Sentencia: ") + Sentencia + kCrLf;
    t += kCrLf;
    QString fallo;
    if (Anexar(Ruta, Cp1252(Enmascara(t)), fallo)) return 0;
    if (!claseServidora_ && mostrarErrores_) {
        Interfaz::MsgBox(fallo + kCrLf + kCrLf + Ruta + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QStringLiteral("75"),
                         Interfaz::vbCritical, QStringLiteral("Grabando Archivo Log de Errores"));
        Interfaz::DoEvents();
    }
    return 75;   // path/file access error
}

void clsConexion::GrabaTraza(const QString& Tipo, const QString& Texto, QString& SelloTraza)
{
    const AplicacionLlamadora app = Aplicacion();
    const QString carpeta = !directorioEmpresa_.trimmed().isEmpty() ? ConSeparador(directorioEmpresa_)
                                                                   : ConSeparador(app.Path);
    EscribeTraza(carpeta + app.EXEName + QStringLiteral("Traza.log"), Tipo, Texto, SelloTraza);
}

void clsConexion::EscribeTraza(const QString& Ruta, const QString& Tipo, const QString& Texto, QString& SelloTraza)
{
    QString t;
    if (Tipo == QLatin1String("E")) {
        SelloTraza = Sello() + QStringLiteral(" Usuario: ") + appUserLoggin_ + QStringLiteral(" PC Name: ") +
                     computerName_ + QStringLiteral(" Usuario de red: ") + userName_;
        t = QStringLiteral("Enviado: ") + SelloTraza + kCrLf + QStringLiteral("Sentencia: ") + Texto + kCrLf + kCrLf;
    } else {
        if (!SelloTraza.isEmpty()) t = QStringLiteral("Respuesta de: ") + SelloTraza + kCrLf;
        t += QStringLiteral("Resultado: ") + Texto + kCrLf + kCrLf + kCrLf;
    }
    QString fallo;
    if (Anexar(Ruta, Cp1252(Enmascara(t)), fallo)) return;
    if (!claseServidora_ && mostrarErrores_) {
        Interfaz::MsgBox(fallo + kCrLf + kCrLf + Ruta + kCrLf + kCrLf + QStringLiteral("Error Nº: 75"),
                         Interfaz::vbCritical, QStringLiteral("Grabando Archivo de Trazas"));
        Interfaz::DoEvents();
    }
}

TransaccionMotor clsConexion::EstadoTransaccion() const
{
    TransaccionMotor t;
    t.enCurso = transaccionEnCurso_;
    t.enviada = transaccionEnCurso_ && !comienzoPendiente_;
    t.sinPuntos = SinPuntos();
    return t;
}

bool clsConexion::Reintenta(qint64 transcurrido, const std::vector<ErrorBd>& errores, bool retenida)
{
    // a transaction that failed tries nothing again
    if (fallo_) return false;
    const QSqlDatabase db = ConexionActiva();
    const TransaccionMotor t = EstadoTransaccion();
    // The retry is bounded: a lock never released ends in the normal error path.
    if (motor_->Reintentable(errores, db, t) && transcurrido + EsperaBloqueoMs < LimiteEspera()) {
        // The wait does not process window events: the user interface stays
        // frozen, as in the original.
        Esperas::Esperar(EsperaBloqueoMs);
        return true;
    }
    // A connection that is gone ended its transaction with it: it is never
    // opened again inside one, and nothing more is sent on it.
    const bool perdida = Perdida(errores);
    const bool bloqueo = !perdida && std::any_of(errores.begin(), errores.end(),
                                                 [&](const ErrorBd& e) { return motor_->EsBloqueo(e, t); });
    const bool terminada = t.enviada && (perdida || motor_->TerminaTransaccion(errores, db, t));
    // What failed alone, and can be undone alone, leaves the transaction to the caller.
    if (transaccionEnCurso_ && !errores.empty() && (bloqueo || terminada || perdida || retenida || SinPuntos())) {
        std::vector<ErrorBd> dichos = errores;
        SinRespuesta(dichos);
        fallo_ = dichos.front();
        perdida_ = perdida;
        paraDeshacer_ = true;
    }
    return false;
}

bool clsConexion::RepiteFallo()
{
    if (!fallo_) return false;
    err_ = *fallo_;
    Levanta();
    return true;
}

QSqlDatabase clsConexion::Sesion()
{
    if (fallo_) {
        rechazada_ = true;
        return QSqlDatabase();
    }
    if (conexionPerdida_) {
        FinConexionPerdida();
        return QSqlDatabase();
    }
    return ConexionActiva();
}

bool clsConexion::Perdida(const std::vector<ErrorBd>& errores)
{
    if (state_ == 1 && !errores.empty() && motor_->ConexionPerdida(errores, ConexionActiva())) conexionPerdida_ = true;
    return conexionPerdida_;
}

void clsConexion::FallaApertura(const std::vector<ErrorBd>& errores)
{
    // Nothing of the transaction may run in autocommit after it, and the
    // caller's rollback ends it (sent only while the connection lives: the
    // opening may have begun it on the server).
    comienzoPendiente_ = false;
    std::vector<ErrorBd> dichos = errores;
    SinRespuesta(dichos);
    fallo_ = dichos.front();
    perdida_ = Perdida(errores);
    paraDeshacer_ = true;
    TrazaFinTransaccion(QString(), true);
}

QString clsConexion::TextoConexionPerdida()
{
    return QStringLiteral("Se perdió la conexión con el servidor de la base de datos.") + kCrLf + kCrLf +
           QStringLiteral("El programa debe iniciarse nuevamente.");
}

void clsConexion::FinConexionPerdida()
{
    if (finDePrograma_) return;
    // Never opened again under the program: what it was doing may have
    // reached the server or not, and only a new start reads it afresh.
    if (!claseServidora_) {
        Interfaz::MsgBox(TextoConexionPerdida(), Interfaz::vbCritical,
                         nombre_.isEmpty() ? QStringLiteral("Conexión con el servidor") : nombre_);
        Interfaz::DoEvents();
    }
    Proceso::Terminar(ConstantesInicio::SalidaRechazada);
}

clsConexion::ErrorBd clsConexion::ErrorSinSesion() const { return fallo_ ? *fallo_ : ErrorCerrado(); }

void clsConexion::Deshace(QSqlDatabase& db)
{
    if (perdida_ || !db.isOpen()) return;
    ++viajes_;
    Puerta(db, [&](Plazo&) { db.rollback(); });
}

qint64 clsConexion::LimiteEspera() const
{
    const qint64 limite = std::max(1, LimiteBloqueoMs);
    // Each try of a statement is a new statement to the server's limit: without
    // this the retries would wait past the command time-out.
    if (limiteComandoMs_ > 0 && motor_->LimitaSentencias()) return std::min(limite, limiteComandoMs_);
    return limite;
}

qint64 clsConexion::EsperaRespuesta() const
{
    // no limit in force (an asynchronous operation, a server that refused it): no bound of the program's either
    if (limiteComandoMs_ <= 0) return 0;
    return limiteComandoMs_ + std::max(0, MargenRespuestaMs);
}

bool clsConexion::AbrePorPuerta(QSqlDatabase& db, bool* cortada)
{
    if (cortada) *cortada = false;
    if (!motor_->Servidor()) return db.open();
    // the login within the connection time-out, what the driver sends after it
    // within the command time-out and the margin; a login the program does
    // not see ends nowhere: the opening is bound whole
    const qint64 ingreso = qint64(std::max(1, coneccionTimeOut_)) * 1000;
    const qint64 trasIngreso = qint64(comandoTimeOut_) * 1000 + std::max(0, MargenRespuestaMs);
    const bool visible = IngresoServidor::Visible(db.driver());
    const Plazo plazo = Plazo::Apertura(visible ? ingreso : ingreso + trasIngreso, std::max(0, db.port()),
                                        &sinRespuesta_, visible ? trasIngreso : 0);
    const bool abierta = db.open();
    // a list's own link too: the server this connection talks to is silent
    if (!Cortada(plazo)) return abierta;
    if (cortada) *cortada = true;
    db.close();
    return false;
}

QString clsConexion::OpcionesApertura(const QSqlDatabase& db) const
{
    // the program's own wait for an answer: above the command time-out, the server's limit of a statement
    const qint64 esperaRespuesta = qint64(comandoTimeOut_) * 1000 + std::max(0, MargenRespuestaMs);
    // On a server the program bounds the login itself (AbrePorPuerta): the
    // client library's own time-out comes a margin later, so that a silent
    // login takes the one path of every cut.
    const int segundosConexion =
        motor_->Servidor() && IngresoServidor::Visible(db.driver())
            ? std::max(1, coneccionTimeOut_) + (std::max(0, MargenRespuestaMs) + 999) / 1000
            : coneccionTimeOut_;
    return motor_->OpcionesConexion(segundosConexion, EsperaMotorBloqueoMs, esperaRespuesta);
}

bool clsConexion::AbreEnlacePropio(QSqlDatabase& db, bool* cortada)
{
    if (state_ != 1) motor_ = MotorBase::Para(db.driverName(), TipoMayus());
    db.setConnectOptions(OpcionesApertura(db));
    const bool abierta = AbrePorPuerta(db, cortada);
    // no session of the program's: the bound is the command time-out and the margin
    if (abierta && state_ != 1) limiteComandoMs_ = qint64(comandoTimeOut_) * 1000;
    return abierta;
}

Plazo clsConexion::Vigila(const QSqlDatabase& db, qint64 ademasMs) const
{
    const qint64 ms = EsperaRespuesta();
    if (ms <= 0) return {};
    return Plazo(motor_->Socket(db), ms + std::max<qint64>(0, ademasMs), &sinRespuesta_);
}

QString clsConexion::TextoSinRespuesta(qint64 ms)
{
    const QString segundos = ms % 1000 == 0 ? QString::number(ms / 1000)
                                            : QString::number(double(ms) / 1000.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("El servidor de la base de datos no respondió en ") + segundos + QStringLiteral(" segundos.");
}

bool clsConexion::Cortada(const Plazo& plazo)
{
    if (!plazo.Vencido()) return false;
    cortadoMs_ = plazo.Ms();
    if (state_ == 1) conexionPerdida_ = true;
    return true;
}

clsConexion::ErrorBd clsConexion::CortadaPorPlazo()
{
    if (state_ == 1) conexionPerdida_ = true;
    ErrorBd e;
    e.numero = kErrProveedor;
    e.descripcion = TextoSinRespuesta(cortadoMs_ > 0 ? cortadoMs_ : EsperaRespuesta());
    e.origen = motor_->Driver();
    e.errorNativo = QStringLiteral("0");
    return e;
}

void clsConexion::SinRespuesta(std::vector<ErrorBd>& errores) const
{
    // what the driver made of a link the program shut says the server did not answer
    if (!sinRespuesta_ || cortadoMs_ <= 0 || errores.empty() || !conexionPerdida_) return;
    const QString texto = TextoSinRespuesta(cortadoMs_);
    for (ErrorBd& e : errores) e.descripcion = texto;
}

void clsConexion::MarcaConfirmacion(const std::vector<ErrorBd>& errores, bool antesDeConfirmar)
{
    if (errores.empty() || !Perdida(errores)) return;
    // A server that names a statement before the commit as where it ended the
    // session ran nothing after it; otherwise the answer was lost on the way,
    // and the commit may have been made.
    confirmacionIncierta_ = !(antesDeConfirmar && std::all_of(errores.begin(), errores.end(), [this](const ErrorBd& e) {
                                  return motor_->RespuestaDelServidor(e);
                              }));
}

// ================================================================ open/close

bool clsConexion::OpenDB(const QString& Titulo, bool CatalogoBases)
{
    preparadas_->Vacia();
    LimpiaError();
    QString titulo = QStringLiteral("Abriendo Base de Datos");
    if (!Titulo.trimmed().isEmpty()) titulo += QStringLiteral(": ") + Titulo;
    else if (!nombre_.isEmpty()) titulo += QStringLiteral(": ") + nombre_;

    CloseDB();
    finDePrograma_ = false;
    confirmacionIncierta_ = false;
    cadenasEstandar_.reset();
    versionServidor_.clear();
    limiteComandoMs_ = 0;
    const QString driver = Driver();
    motor_ = MotorBase::Para(driver, TipoMayus());
    CalculaReglas();
    auto falla = [&](const QString& descripcion) {
        ErrorBd e;
        e.numero = kErrProveedor;
        e.descripcion = descripcion;
        e.origen = driver;
        e.errorNativo = QStringLiteral("0");
        ReportaErrores(titulo, QString(), {e});
        Levanta();
        return false;
    };
    if (!QSqlDatabase::isDriverAvailable(driver))
        return falla(QStringLiteral("No está disponible el controlador de base de datos ") + driver + QStringLiteral("."));

    if (QSqlDatabase::contains(nombreConexion_)) {
        if (QSqlDatabase::database(nombreConexion_, false).driverName() != driver)
            QSqlDatabase::removeDatabase(nombreConexion_);
    }
    QSqlDatabase db = QSqlDatabase::contains(nombreConexion_) ? QSqlDatabase::database(nombreConexion_, false)
                                                               : QSqlDatabase::addDatabase(driver, nombreConexion_);
    // registered once Qt's registry and the driver stand, so it runs before they go
    static std::once_flag alFinal;
    std::call_once(alFinal, [] { std::atexit(&clsConexion::Cierre); });
    QString descripcion;
    if (motor_->Archivo()) {
        QString archivo = !dataSource_.trimmed().isEmpty() ? dataSource_.trimmed() : initialCatalog_.trimmed();
        archivo.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The file engine never creates a missing database: opening it is an error.
        if (archivo.isEmpty() || !QFileInfo(archivo).isFile())
            return falla(QStringLiteral("No se encuentra el archivo de base de datos '") + archivo + QStringLiteral("'."));
        // SQLite reads the file only at its first statement: one that is not
        // a database is refused here, by name, before anything is attached or
        // made beside it. The header is read without a lock (an empty file is
        // a new database).
        QFile cabecera(archivo);
        if (cabecera.open(QIODevice::ReadOnly)) {
            const QByteArray inicio = cabecera.read(16);
            if (!inicio.isEmpty() && inicio != QByteArray("SQLite format 3\0", 16))
                return falla(QStringLiteral("El archivo '") + archivo + QStringLiteral("' no es una base de datos SQLite."));
        }
        db.setDatabaseName(archivo);
        descripcion = QStringLiteral("Driver=%1;Data Source=").arg(driver) + archivo + QLatin1Char(';');
    } else if (motor_->Servidor()) {
        QString servidor = dataSource_.trimmed(), base = initialCatalog_.trimmed(), usuario = userID_,
                clave = password_;
        int puerto = -1;
        const QString prov = provider_.trimmed().toUpper();
        if (connectionString_.isEmpty() && (prov == QLatin1String("MYSQLPROV") || prov == QLatin1String("POSTGRESQL")) &&
            servidor.toUpper() == computerName_.toUpper() && !servidor.isEmpty()) {
            servidor.clear(); usuario.clear(); clave.clear();
        }
        // An explicit string names its own values (keys as ODBC writes them).
        for (const QString& par : connectionString_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int i = int(par.indexOf(QLatin1Char('=')));
            if (i <= 0) continue;
            const QString k = par.left(i).trimmed().toUpper(), v = par.mid(i + 1).trimmed();
            if (k == QLatin1String("SERVER") || k == QLatin1String("HOST") || k == QLatin1String("DATA SOURCE")) servidor = v;
            else if (k == QLatin1String("PORT")) puerto = v.toInt();
            else if (k == QLatin1String("DATABASE") || k == QLatin1String("INITIAL CATALOG")) base = v;
            else if (k == QLatin1String("UID") || k == QLatin1String("USER ID") || k == QLatin1String("USER")) usuario = v;
            else if (k == QLatin1String("PWD") || k == QLatin1String("PASSWORD")) clave = v;
        }
        static const QRegularExpression rePuerto(QStringLiteral(R"(^(.*)[:,](\d+)$)"));
        const auto m = rePuerto.match(servidor);
        if (m.hasMatch()) { servidor = m.captured(1); puerto = m.captured(2).toInt(); }
        if (CatalogoBases) base = motor_->BaseDelCatalogo();
        db.setHostName(servidor);
        if (puerto > 0) db.setPort(puerto);
        db.setDatabaseName(base);
        db.setUserName(usuario);
        db.setPassword(clave);
        Credenciales::RegistrarSecreto(clave);
        descripcion = QStringLiteral("Driver=%1;Server=%2;Port=%3;Database=%4;User ID=%5;Password=%6;")
                          .arg(driver, servidor, puerto > 0 ? QString::number(puerto) : QString(), base, usuario,
                               clave.isEmpty() ? QString() : QStringLiteral("****"));
    } else {
        QString cadena = CadenaConexion(CatalogoBases);
        if (cadena.isEmpty()) {
            // SQL Server and Sybase through FreeTDS when no string is given.
            cadena = QStringLiteral("DRIVER={FreeTDS};SERVER=") + dataSource_ + QStringLiteral(";DATABASE=") +
                     (CatalogoBases ? QString() : initialCatalog_) + QStringLiteral(";UID=") + userID_ +
                     QStringLiteral(";PWD=") + password_ + QLatin1Char(';');
        }
        db.setDatabaseName(cadena);
        descripcion = Enmascara(cadena);
    }
    db.setConnectOptions(OpcionesApertura(db));

    // a silent server at the opening is a lost connection, under the opening's title
    auto sinRespuesta = [&] {
        const ErrorBd e = CortadaPorPlazo();
        conexionPerdida_ = true;
        ReportaErrores(titulo, QString(), {e});
        Levanta();
        return false;
    };
    bool cortada = false;
    if (!AbrePorPuerta(db, &cortada)) {
        if (cortada) return sinRespuesta();
        const auto errores = ErroresDe(db.lastError());
        ReportaErrores(titulo, QString(), errores);
        Levanta();
        return false;
    }
    state_ = 1;
    {
        PedidoSesion pedido;
        pedido.comandoTimeOut = comandoTimeOut_;
        pedido.esperaMotorMs = EsperaMotorBloqueoMs;
        pedido.limiteBloqueoMs = LimiteBloqueoMs;
        pedido.diarioAnticipado = DiarioAnticipado;
        SesionMotor sesion;
        // the session's own statements are bound by the limit they set
        limiteComandoMs_ = qint64(comandoTimeOut_) * 1000;
        if (Puerta(db, [&](Plazo& plazo) {
                pedido.alResponder = [&plazo] { plazo.Renueva(); };
                sesion = motor_->Prepara(db, pedido);
            })) {
            db.close();
            state_ = 0;
            limiteComandoMs_ = 0;
            return sinRespuesta();
        }
        limiteComandoMs_ = sesion.limiteComandoMs;
        cadenasEstandar_ = sesion.cadenasEstandar;
        versionServidor_ = sesion.versionServidor;
        diarioAnticipado_ = sesion.diarioAnticipado;
        // the version decides forms of the translation (ROUND's cast): kept forms no longer hold
        if (!versionServidor_.isEmpty()) CalculaReglas();
    }
    connectionStringADO_ = descripcion;
    TerminaTransaccion();
    return true;
}

// Whether a statement is translated is part of the key of the kept ones.
void clsConexion::SetConvertirSentencia(bool v) { convertirSentencia_ = v; }

// The kind of engine decides the engine's form of a statement: the kept ones no longer hold.
void clsConexion::SetTipoDeBase(const QString& v)
{
    if (v != tipoDeBase_) preparadas_->Vacia();
    tipoDeBase_ = v;
    tipoMayus_ = v.trimmed().toUpper();
    // an open connection keeps the engine it was opened on
    if (state_ != 1 && !MotorVigente()) motor_ = MotorBase::Para(Driver(), TipoMayus());
    CalculaReglas();
}

void clsConexion::SetVersionBaseDeDatos(const QString& v)
{
    versionBaseDeDatos_ = v;
    CalculaReglas();
}

void clsConexion::SetEngine(int v)
{
    engine_ = v == 1 ? 1 : 0;
    formas_->mapa.clear();
}

void clsConexion::SetWildCard(const QString& v)
{
    wildCard_ = v;
    formas_->mapa.clear();
}

void clsConexion::CloseDB()
{
    LeeLecturasAbiertas();
    preparadas_->Vacia();
    sinRespuesta_ = false;
    cortadoMs_ = 0;
    if (!FinDelProceso() && QSqlDatabase::contains(nombreConexion_)) {
        QSqlDatabase db = QSqlDatabase::database(nombreConexion_, false);
        if (db.isOpen()) db.close();
    }
    connectionStringADO_.clear();
    state_ = 0;
    conexionPerdida_ = false;
    TerminaTransaccion();
    if (!MotorVigente()) motor_ = MotorBase::Para(Driver(), TipoMayus());
}

// =================================================================== literals

QString clsConexion::Comillas(const QString& vData) const
{
    return RutinasBaseDatos::Dialecto::Comillas(vData, TipoMayus(), versionBaseDeDatos_, cadenasEstandar_);
}

QString clsConexion::Fecha(const QDateTime& vData) const
{
    if (!vData.isValid() || Vb::FechaOle(vData) <= 0) return QStringLiteral("NULL");
    if (EsSqlite()) return TextoFechaSqlite(QDateTime(vData.date(), QTime(0, 0)), true);
    const QString f = formatoFecha_;
    if (f.isEmpty()) return vData.toString(QStringLiteral("dd/MM/yyyy"));
    if (f == QLatin1String("TO_DATE"))
        return QStringLiteral("TO_DATE(") + Comillas(vData.toString(QStringLiteral("MM/dd/yyyy"))) + QLatin1Char(',') +
               Comillas(QStringLiteral("MM/DD/YYYY")) + QLatin1Char(')');
    if (f == QLatin1String("TS"))
        return QStringLiteral("{d ") + Comillas(vData.toString(QStringLiteral("yyyy-MM-dd"))) + QLatin1Char('}');
    return entrecomilladorFecha_ + FormatearPatron(vData, f) + entrecomilladorFecha_;
}

QString clsConexion::FechaHora(const QDateTime& vData) const
{
    if (!vData.isValid() || Vb::FechaOle(vData) <= 0) return QStringLiteral("NULL");
    if (EsSqlite()) return TextoFechaSqlite(vData, true);
    const QString f = formatoFecha_;
    if (f.isEmpty()) return vData.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (f == QLatin1String("TO_DATE"))
        return QStringLiteral("TO_DATE(") + Comillas(vData.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"))) +
               QLatin1Char(',') + Comillas(QStringLiteral("MM/DD/YYYY HH24:MI:SS")) + QLatin1Char(')');
    if (f == QLatin1String("TS"))
        return QStringLiteral("{ts ") + Comillas(vData.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + QLatin1Char('}');
    return entrecomilladorFecha_ + FormatearPatron(vData, f) + vData.toString(QStringLiteral(" HH:mm:ss")) +
           entrecomilladorFecha_;
}

QString clsConexion::Fecha(double vData) const
{
    return vData <= 0 ? QStringLiteral("NULL") : Fecha(Vb::DesdeOleHora(vData));
}

QString clsConexion::FechaHora(double vData) const
{
    return vData <= 0 ? QStringLiteral("NULL") : FechaHora(Vb::DesdeOleHora(vData));
}

QString clsConexion::FechaNow() const { return Fecha(QDateTime(QDate::currentDate(), QTime(0, 0))); }
QString clsConexion::FechaHoraNow() const { return FechaHora(QDateTime::currentDateTime()); }

QString clsConexion::Concatenar(const QString& vData1, const QString& vData2, const QString& vData3,
                                const QString& vData4) const
{
    const QString t = TipoMayus();
    if (t == QLatin1String("MYSQL") || t == QLatin1String("MYSQL UNIX") || t == QLatin1String("DB2 EXPRESS")) {
        QString r = QStringLiteral("CONCAT(") + vData1 + QLatin1Char(',') + vData2;
        if (!vData3.isEmpty()) r += QLatin1Char(',') + vData3;
        if (!vData4.isEmpty()) r += QLatin1Char(',') + vData4;
        return r + QLatin1Char(')');
    }
    QString r = vData1 + concatenacion_ + vData2;
    if (!vData3.isEmpty()) r += concatenacion_ + vData3;
    if (!vData4.isEmpty()) r += concatenacion_ + vData4;
    return r;
}

double clsConexion::Redondear(double Importe, int Decimales)
{
    const double f = std::pow(10.0, Decimales);
    const double signo = Importe < 0 ? -1.0 : (Importe > 0 ? 1.0 : 0.0);
    return signo * std::floor(std::fabs(Importe) * f + 0.5) / f;
}

bool clsConexion::AdjuntarBase(const QString& Archivo, const QString& Esquema)
{
    LimpiaError();
    if (!EsSqlite()) return true;
    static const QRegularExpression reNombre(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*$)"));
    QString archivo = Archivo.trimmed();
    archivo.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString motivo;
    if (!reNombre.match(Esquema).hasMatch()) motivo = QStringLiteral("Nombre de esquema no válido: ") + Esquema;
    else if (!QFileInfo(archivo).isFile())
        motivo = QStringLiteral("No se encuentra el archivo de base de datos '") + archivo + QStringLiteral("'.");
    if (!motivo.isEmpty()) {
        ReportaFalla(QStringLiteral("Adjuntar Base de Datos"), motivo);
        return false;
    }
    QString literal = archivo;
    literal.replace(QLatin1String("'"), QLatin1String("''"));
    QSqlQuery q(Sesion());
    const QString sql = QStringLiteral("ATTACH DATABASE '") + literal + QStringLiteral("' AS ") + Esquema;
    if (!q.exec(sql)) {
        ReportaErrores(QStringLiteral("Adjuntar Base de Datos"), sql, ErroresDe(q.lastError()));
        Levanta();
        return false;
    }
    return true;
}

void clsConexion::ReportaFalla(const QString& Titulo, const QString& Descripcion, const QString& Sentencia)
{
    ErrorBd e;
    e.origen = motor_->Driver();
    e.errorNativo = QStringLiteral("0");
    e.numero = kErrProveedor;
    e.descripcion = Descripcion;
    ReportaErrores(Titulo, Sentencia, {e});
    Levanta();
}

// ================================================================= recordsets

clsConexion::ErrorBd clsConexion::ErrorCerrado() const
{
    ErrorBd e;
    e.numero = 3704;
    e.descripcion = QStringLiteral("La operación no está permitida si el objeto está cerrado.");
    e.origen = Driver();
    e.errorNativo = QStringLiteral("0");
    return e;
}

namespace ConexionInterna {

QString TextoFechaSqlite(const QDateTime& v, bool comillas)
{
    const QString t = DialectoSqlite::TextoFecha(v);
    return comillas ? QLatin1Char('\'') + t + QLatin1Char('\'') : t;
}

// The columns of a PostgreSQL result, straight from it: reads of the same
// columns (a batch reads the same few shapes again and again) share one list
// and its memo of names.
std::shared_ptr<ColumnasLectura> ColumnasPostgres(const void* resultado)
{
    thread_local std::vector<std::pair<QByteArray, std::shared_ptr<ColumnasLectura>>> vistas;
    const QByteArray clave = PostgresDirecto::ClaveColumnas(resultado);
    for (size_t i = 0; i < vistas.size(); ++i)
        if (vistas[i].first == clave) {
            if (i > 0) std::rotate(vistas.begin(), vistas.begin() + qsizetype(i), vistas.begin() + qsizetype(i) + 1);
            return vistas.front().second;
        }
    auto c = std::make_shared<ColumnasLectura>();
    c->nombres = PostgresDirecto::NombresColumnas(resultado);
    c->clasesFecha.assign(size_t(c->nombres.size()), 0);
    c->Indexa();
    if (vistas.size() >= 32) vistas.pop_back();
    vistas.insert(vistas.begin(), {clave, c});
    return c;
}

// The columns of a query's read: names and, on SQLite, which hold dates.
std::shared_ptr<ColumnasLectura> LeeColumnas(const QSqlQuery& q, bool sqlite)
{
    if (const void* pg = sqlite ? nullptr : PostgresDirecto::Resultado(q)) return ColumnasPostgres(pg);
    auto c = std::make_shared<ColumnasLectura>();
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) c->nombres << rec.fieldName(i);
    c->clasesFecha.assign(rec.count(), 0);
    if (sqlite) {
        auto* stmt = SentenciaSqlite(q);
        for (int i = 0; stmt && i < rec.count(); ++i) {
            const char* dt = sqlite3_column_decltype(stmt, i);
            const QString tipo = QString::fromLatin1(dt ? dt : "").toUpper();
            if (tipo.contains(QLatin1String("TIME"))) c->clasesFecha[i] = 2;
            else if (tipo.contains(QLatin1String("DATE"))) c->clasesFecha[i] = 1;
        }
    }
    c->Indexa();
    return c;
}

} // namespace ConexionInterna

bool clsConexion::AbrirInterno(const QString& sql, Recordset& Rst, int CursorType, std::vector<ErrorBd>& errores,
                               const QString& titulo, QSqlQuery* preparada, const std::vector<QVariant>* valores)
{
    QSqlDatabase db = Sesion();
    if (!db.isOpen()) {
        errores = {ErrorSinSesion()};
        return false;
    }
    auto d = std::make_shared<Recordset::Datos>();
    d->cursor = CursorType;
    d->fuente = sql;
    d->sqlite = motor_->Archivo();
    // each row the read waits for, and each run again, is a call to the server as any
    if (motor_->Servidor())
        d->puerta = [this, vida = std::weak_ptr<const bool>(vida_)](const std::function<void(Plazo&)>& llamada) {
            if (vida.expired()) {
                Plazo ninguno;
                llamada(ninguno);
                return false;
            }
            return Puerta(ConexionActiva(), llamada);
        };
    std::unique_ptr<QSqlQuery> propia;
    if (!preparada) {
        propia = std::make_unique<QSqlQuery>(db);
        propia->setForwardOnly(true);
        propia->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }
    QSqlQuery* q = preparada ? preparada : propia.get();
    if (preparada) SentenciasPreparadas::Cache::Enlaza(*preparada, *valores);
    // A read may write (UPDATE ... RETURNING) or lock (FOR UPDATE): inside a
    // PostgreSQL transaction it moves the save point as any statement does,
    // so that a later failure or retry does not undo it, and a failure of its
    // own undoes itself alone.
    // A plain read leaves the point where the last write set it.
    const bool enPunto = !preparada && ConPuntoGuardado();
    const bool punto = enPunto && !SoloLectura(sql);
    ++viajes_;
    bool ejecutada = false;
    const bool cortada = Puerta(db, [&](Plazo&) {
        ejecutada = preparada ? q->exec() : q->exec(punto ? sql + QLatin1Char('\n') + QLatin1String(kMuevePunto) : sql);
    });
    if (!ejecutada || cortada) {
        errores = cortada ? std::vector<ErrorBd>{CortadaPorPlazo()} : ErroresDe(q->lastError());
        if (preparada) q->finish();
        if (enPunto) VuelveAlPunto(errores);
        else if (SinPuntos()) paraDeshacer_ = true;
        return false;
    }
    // the columns of a kept statement are worked out once
    std::shared_ptr<const ColumnasLectura> columnas;
    if (preparada) {
        auto& anexo = preparadas_->Anexo(preparada);
        auto* stmt = SentenciaSqlite(*preparada);
        auto guardadas = std::static_pointer_cast<ColumnasLectura>(anexo);
        // the engine compiles it again when another connection changed the table
        if (!guardadas || !stmt || sqlite3_column_count(stmt) != guardadas->nombres.size()) {
            guardadas = LeeColumnas(*preparada, true);
            anexo = guardadas;
        }
        columnas = guardadas;
    } else {
        columnas = LeeColumnas(*q, d->sqlite);
    }
    d->columnas = columnas;
    d->nombres = columnas->nombres;
    d->clasesFecha = columnas->clasesFecha;
    d->abierto = true;
    if (CursorType == 0) {
        d->adelante = true;
        d->consulta = std::move(propia);
        d->posAdelante = -1;
        QSqlError fallo;
        d->alFallar = [&fallo](const QSqlError& e, const QString&) { fallo = e; };
        d->Siguiente();
        if (fallo.isValid() || conexionPerdida_) {
            // the first row failed: the open fails
            errores = conexionPerdida_ ? std::vector<ErrorBd>{CortadaPorPlazo()} : ErroresDe(fallo);
            d->alFallar = nullptr;
            // what the server still has to give of the text is read out (PostgreSQL)
            if (!conexionPerdida_) Puerta(db, [&](Plazo&) { PostgresDirecto::Descartar(PostgresDirecto::Conexion(db)); });
            if (enPunto) VuelveAlPunto(errores);
            else if (SinPuntos()) paraDeshacer_ = true;
            return false;
        }
        d->vacioAdelante = d->finAdelante;
        // The driver streams the rows: one that fails later on ends the read
        // as a failure, reported as a failed open is; inside a transaction
        // the read goes back to its save point, so the transaction goes on.
        d->alFallar = [this, titulo](const QSqlError& e, const QString& fuente) {
            if (!conexionPerdida_) {
                const QSqlDatabase db = ConexionActiva();
                Puerta(db, [&](Plazo&) { PostgresDirecto::Descartar(PostgresDirecto::Conexion(db)); });
            }
            if (ConPuntoGuardado()) VuelveAlPunto(ErroresDe(e));
            else if (SinPuntos()) paraDeshacer_ = true;
            ReportaLecturaFallida(e, fuente, titulo);
        };
        // running the read again is a call to the engine as any other
        d->antesDeEnviar = [this] {
            if (Sesion().isOpen()) return true;
            err_ = ErrorSinSesion();
            Levanta();
            return false;
        };
    } else {
        // Rows are read as the position reaches them on SQLite and MariaDB.
        // SQLite holds the read open meanwhile: the next operation of the
        // connection reads the rest first (see LimpiaError); in its rollback
        // journal an open read would hold other terminals' writes back.
        // PostgreSQL answers whole and the rest of its text is checked at
        // once; other drivers are not known to keep their rows.
        const bool alPaso = motor_->LeeAlPaso(diarioAnticipado_);
        if (alPaso) {
            d->vivo = q;
            d->vivoPropio = !preparada;
            if (propia) d->consulta = std::move(propia);
            QSqlError fallo;
            d->alFallar = [&fallo](const QSqlError& e, const QString&) { fallo = e; };
            d->Hasta(0);
            if (fallo.isValid() || conexionPerdida_) {
                // the first row failed: the open fails
                errores = conexionPerdida_ ? std::vector<ErrorBd>{CortadaPorPlazo()} : ErroresDe(fallo);
                d->alFallar = nullptr;
                d->Suelta();
                return false;
            }
            // a row that fails later on ends the read and is reported as a failed open is
            d->alFallar = [this, titulo](const QSqlError& e, const QString& fuente) {
                ReportaLecturaFallida(e, fuente, titulo);
            };
            if (d->vivo) {
                if (lecturasAbiertas_.size() >= 64)
                    std::erase_if(lecturasAbiertas_, [](const std::weak_ptr<Recordset::Datos>& w) {
                        const auto x = w.lock();
                        return !x || !x->vivo;
                    });
                lecturasAbiertas_.push_back(d);
            }
        } else {
            bool resto = true;
            PostgresDirecto::Falla falla;
            void* pg = preparada ? nullptr : PostgresDirecto::Conexion(db);
            // each row is an answer; then, on PostgreSQL, the rest of the text
            const bool cortada = Puerta(db, [&](Plazo& plazo) {
                while (q->next()) {
                    d->filas.push_back(d->LeerFila(*q));
                    plazo.Renueva();
                }
                if (pg) {
                    // The driver answers for the first statement of the text only: the
                    // results of the rest are read here, and one that failed fails the
                    // read (outside a transaction the server has undone the whole text).
                    q->finish();
                    resto = PostgresDirecto::Descartar(pg, &falla);
                }
            });
            bool fallo = cortada || q->lastError().isValid();
            if (fallo) errores = cortada ? std::vector<ErrorBd>{CortadaPorPlazo()} : ErroresDe(q->lastError());
            if (pg) {
                if (!fallo && (!resto || PostgresDirecto::Estado(pg) == PostgresDirecto::EstadoTransaccion::Fallida)) {
                    ErrorBd e;
                    e.numero = kErrProveedor;
                    e.descripcion = !falla.mensaje.isEmpty() ? falla.mensaje : PostgresDirecto::UltimoMensaje(pg);
                    if (e.descripcion.isEmpty()) e.descripcion = QStringLiteral("Error no especificado");
                    e.origen = motor_->Driver();
                    e.estadoSQL = falla.estado;
                    e.errorNativo = QStringLiteral("0");
                    errores = {e};
                    fallo = true;
                }
                if (fallo && enPunto) VuelveAlPunto(errores);
                else if (fallo && SinPuntos()) paraDeshacer_ = true;
            }
            // the kept statement lets go of what the read holds
            if (preparada) q->finish();
            if (fallo) return false;
        }
        d->pos = d->filas.empty() ? -1 : 0;
    }
    Rst.d_ = d;
    return true;
}

void clsConexion::ReportaLecturaFallida(const QSqlError& Error, const QString& Sentencia, const QString& Titulo)
{
    const QString titulo = !Titulo.isEmpty() ? Titulo
                           : engine_ == 1 ? QStringLiteral("Abrir Recordset DAO")
                                          : QStringLiteral("Abrir Recordset ADO");
    const auto errores = ErroresDe(Error);
    ReportaErrores(titulo, Sentencia, errores);
    Levanta();
    // nothing is tried again past the open
    Reintenta(LimiteEspera(), errores);
}

bool clsConexion::Intenta(const QString& titulo, const QString& original, const QString& s, bool valida, bool traza,
                          QString& sello, const std::function<bool(std::vector<ErrorBd>&)>& intento,
                          const ClaveNumero* tolerada)
{
    if (!valida) {
        ErrorBd e;
        e.numero = kErrArgumento;
        e.descripcion = QStringLiteral("Argumento o llamada a procedimiento no válida");
        e.origen = Aplicacion().EXEName;
        if (traza) GrabaTraza(QStringLiteral("R"), QStringLiteral("** Error **"), sello);
        ReportaErrores(titulo, original, {e});
        Levanta();
        return false;
    }
    if (traza) GrabaTraza(QStringLiteral("E"), s, sello);
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        std::vector<ErrorBd> errores;
        if (intento(errores) || RepetidaAdmitida(errores, tolerada)) return true;
        if (Reintenta(reloj.elapsed(), errores)) continue;
        if (traza) GrabaTraza(QStringLiteral("R"), QStringLiteral("** Error **"), sello);
        ReportaErrores(titulo, s, errores);
        Levanta();
        return false;
    }
}

bool clsConexion::RepetidaAdmitida(const std::vector<ErrorBd>& errores, const ClaveNumero* tolerada)
{
    if (!tolerada || errores.empty() || Perdida(errores)) return false;
    if (!std::all_of(errores.begin(), errores.end(), [&](const ErrorBd& e) { return motor_->ClaveRepetida(e, *tolerada); }))
        return false;
    const QString lectura = motor_->LecturaNumeroTomado(*tolerada);
    if (lectura.isEmpty()) return true;
    // only on a repeat: the normal path sends nothing more
    QSqlDatabase db = ConexionActiva();
    QSqlQuery q(db);
    ++viajes_;
    bool hay = false;
    // a cut is no answer: the repeat is not let pass, and the connection is gone
    const bool cortada = Puerta(db, [&](Plazo&) {
        if (!q.prepare(lectura)) return;
        for (const QString& v : tolerada->valores) q.addBindValue(v);
        hay = q.exec() && q.next();
    });
    return hay && !cortada;
}

bool clsConexion::OpenRecordset(const QString& Sentencia, Recordset& Rst, int CursorType, int CursorLocation,
                                const QString& Titulo)
{
    Q_UNUSED(CursorLocation);
    ocupadoAbriendoRS_ = true;
    Rst.Close();   // before the reads still open are read out: this one's rows are dropped
    LimpiaError();
    const QString titulo = !Titulo.isEmpty() ? Titulo
                           : engine_ == 1 ? QStringLiteral("Abrir Recordset DAO")
                                          : QStringLiteral("Abrir Recordset ADO");
    if (!trazaSelect_) {
        qint32 sinUso = 0;
        const int r = Reutilizada(Sentencia, titulo, &Rst, CursorType, sinUso);
        if (r >= 0) {
            ocupadoAbriendoRS_ = false;
            return r == 1 && !(Rst.Eof() && Rst.Bof());
        }
    }
    bool ok = true;
    const QString s = SentenciaParaMotor(Sentencia, &ok);
    if (Agrupando() && (!pendientes_.empty() || comienzoPendiente_)) {
        // the held-back statements travel with the read
        if (ok && CursorType != 0 && !trazaSelect_ && UnaSola(s)) {
            const bool bien = EnviaLote(&s, titulo, Sentencia, &Rst, CursorType, nullptr, false);
            ocupadoAbriendoRS_ = false;
            return bien && !(Rst.Eof() && Rst.Bof());
        }
        if (!EnviaPendientes()) {
            ocupadoAbriendoRS_ = false;
            return false;
        }
    }
    QString sello;
    if (!Intenta(titulo, Sentencia, s, ok, trazaSelect_, sello,
                 [&](std::vector<ErrorBd>& errores) { return AbrirInterno(s, Rst, CursorType, errores, titulo); })) {
        ocupadoAbriendoRS_ = false;
        return false;
    }
    const bool hay = !(Rst.Eof() && Rst.Bof());
    if (trazaSelect_)
        GrabaTraza(QStringLiteral("R"), QStringLiteral("Registro(s) Leido(s): ") + QString::number(RecordsetRecordCount(Rst)),
                   sello);
    ocupadoAbriendoRS_ = false;
    return hay;
}

bool clsConexion::OpenRecordsetAsincronico(const QString& Sentencia, Recordset& Rst, int CursorType,
                                           int CursorLocation, const QString& Titulo)
{
    // The open runs to its end before returning; without a trace entry and without the command time-out.
    const bool traza = trazaSelect_;
    trazaSelect_ = false;
    LimiteSentencia(true);
    const bool r = OpenRecordset(Sentencia, Rst, CursorType, CursorLocation,
                                 !Titulo.isEmpty() ? Titulo
                                 : engine_ == 1    ? QStringLiteral("Abrir Recordset Asincronico DAO")
                                                   : QStringLiteral("Abrir Recordset Asincronico ADO"));
    LimiteSentencia(false);
    trazaSelect_ = traza;
    Interfaz::DoEvents();
    return r;
}

void clsConexion::CloseRecordset(Recordset& RS) { RS.Close(); }

qint32 clsConexion::RecordsetRecordCount(Recordset& Rst)
{
    if (!Rst.IsOpen()) return 0;
    if (Rst.Eof() && Rst.Bof()) return 0;
    if (Rst.RecordCount() > 1) return Rst.RecordCount();
    qint32 n = 0;
    Rst.MoveFirst();
    while (!Rst.Eof()) {
        ++n;
        Rst.MoveNext();
    }
    Rst.MoveFirst();
    return n;
}

bool clsConexion::EditRecordset(Recordset& RS)
{
    Q_UNUSED(RS);
    LimpiaError();
    return true;
}

void clsConexion::RefreshJet()
{
    // SQLite keeps no cache of its own between connections: nothing to do.
}

// ================================================================= statements

bool clsConexion::ConPuntoGuardado() const
{
    return motor_->PuntosDeGuardado() && transaccionEnCurso_ && conPuntos_;
}

bool clsConexion::SinPuntos() const
{
    return motor_->PuntosDeGuardado() && transaccionEnCurso_ && !conPuntos_ && !comienzoPendiente_;
}

void clsConexion::VuelveAlPunto(const std::vector<ErrorBd>& errores)
{
    void* pg = PostgresDirecto::Conexion(ConexionActiva());
    if (!pg || Perdida(errores)) return;
    ++viajes_;
    qint32 n = 0;
    PostgresDirecto::Falla f;
    Puerta(ConexionActiva(), [&](Plazo&) {
        PostgresDirecto::Ejecutar(pg, QByteArrayLiteral("ROLLBACK TO SAVEPOINT rivi_sentencia"), n, f);
    });
}

bool clsConexion::Agrupando() const
{
    // a failed transaction holds nothing back: nothing of it is sent
    return agrupaEscrituras_ && transaccionEnCurso_ && state_ == 1 && !fallo_ &&
           (motor_->Agrupa() || (RetieneEnSqlite && motor_->Archivo()));
}

void clsConexion::SetAgrupaEscrituras(bool v)
{
    if (!v && agrupaEscrituras_) EnviaPendientes();
    agrupaEscrituras_ = v;
}

bool clsConexion::EnviaPendientes(bool Confirmar)
{
    // a doomed transaction is not committed: its end rolls it back and says so
    if (Confirmar && paraDeshacer_ && transaccionEnCurso_ && profundidad_ <= 1) {
        const bool antes = transacciones_;
        transacciones_ = true;
        const bool r = Transaction(1);
        transacciones_ = antes;
        return r;
    }
    if (Confirmar && transaccionEnCurso_ && profundidad_ <= 1 && AntesDeConfirmar) {
        const auto antes = AntesDeConfirmar;
        if (!antes() || paraDeshacer_) {
            // the write that failed keeps its own reason, not the roll-back's
            const ErrorBd primero = err_;
            const bool levantado = levantado_;
            const bool previo = transacciones_;
            transacciones_ = true;
            paraDeshacer_ = true;
            Transaction(1);
            transacciones_ = previo;
            if (levantado) err_ = primero;
            return false;
        }
    }
    if (fallo_) {
        LimpiaError();
        return !RepiteFallo();
    }
    if (pendientes_.empty() && !comienzoPendiente_) return true;
    // an opening alone is not sent for a commit: the transaction ends with nothing written
    if (pendientes_.empty() && Confirmar) return true;
    LimpiaError();
    // inside a nested transaction only the outermost commit commits
    const bool confirmar = Confirmar && profundidad_ <= 1;
    return EnviaLote(nullptr, QString(), QString(), nullptr, 0, nullptr, confirmar);
}

bool clsConexion::EjecutarInterno(const QString& sql, bool contar, qint32& afectados, std::vector<ErrorBd>& errores)
{
    Q_UNUSED(contar);
    QSqlDatabase db = Sesion();
    if (!db.isOpen()) {
        errores = {ErrorSinSesion()};
        return false;
    }
    // a change of the schema or of the attached files: kept statements are compiled anew
    if (motor_->Archivo()) {
        static const QRegularExpression esquema(QStringLiteral(R"(^\s*(CREATE|ALTER|DROP|ATTACH|DETACH)\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (esquema.match(sql).hasMatch()) preparadas_->Vacia();
    }
    if (void* pg = PostgresDirecto::Conexion(db)) {
        // On PostgreSQL a failed statement spoils the whole transaction; a save
        // point keeps it usable, so that a lock conflict can be retried and the
        // caller still decides to commit or roll back. The point moves past the
        // statement in the same round trip, and every result of the text is
        // read: a text of several statements fails when any of them does.
        const bool enPunto = ConPuntoGuardado();
        const bool punto = enPunto && !SoloLectura(sql);
        PostgresDirecto::Falla falla;
        const QString texto = punto ? sql + QLatin1Char('\n') + QLatin1String(kMuevePunto) : sql;
        ++viajes_;
        bool bien = false;
        const bool cortada = Puerta(db, [&](Plazo&) { bien = PostgresDirecto::Ejecutar(pg, texto.toUtf8(), afectados, falla); });
        if (cortada) {
            errores = {CortadaPorPlazo()};
            return false;
        }
        if (bien) return true;
        ErrorBd e;
        e.numero = kErrProveedor;
        e.descripcion = falla.mensaje.isEmpty() ? QStringLiteral("Error no especificado") : falla.mensaje;
        e.origen = motor_->Driver();
        e.estadoSQL = falla.estado;
        e.errorNativo = QStringLiteral("0");
        errores = {e};
        if (enPunto) VuelveAlPunto(errores);
        else if (SinPuntos()) paraDeshacer_ = true;
        return false;
    }
    QSqlQuery q(db);
    ++viajes_;
    bool ejecutada = false;
    const bool cortada = Puerta(db, [&](Plazo&) { ejecutada = q.exec(sql); });
    if (!ejecutada || cortada) {
        errores = cortada ? std::vector<ErrorBd>{CortadaPorPlazo()} : ErroresDe(q.lastError());
        return false;
    }
    afectados = q.numRowsAffected();
    return true;
}

int clsConexion::Reutilizada(const QString& Sentencia, const QString& titulo, Recordset* Rst, int CursorType,
                             qint32& afectados)
{
    if (!ReusaSentencias || !motor_->Archivo() || state_ != 1 || Agrupando()) return -1;
    if (Rst && CursorType == 0) return -1;   // a forward-only read streams from its own statement
    QString plantilla;
    std::vector<QVariant> valores;
    if (!SentenciasPreparadas::Parametriza(Sentencia, plantilla, valores)) return -1;
    // statements sent as they stand are another template than translated ones
    plantilla.prepend(convertirSentencia_ ? QLatin1Char('T') : QLatin1Char('L'));
    QSqlDatabase db = Sesion();
    if (!db.isOpen()) return -1;
    QSqlQuery* q = preparadas_->Busca(db, plantilla);
    if (!q) {
        // The translation leaves literals alone: the engine's form of the template is the
        // template of the engine's form, as long as it holds the same values in the same order.
        bool ok = true;
        const QString s = SentenciaParaMotor(Sentencia, &ok);
        if (!ok) return -1;
        QString plantillaMotor;
        if (s == Sentencia) {
            // nothing translated: the template stands (its values are not read again)
            plantillaMotor = plantilla.mid(1);
        } else {
            std::vector<QVariant> valoresMotor;
            if (!SentenciasPreparadas::Parametriza(s, plantillaMotor, valoresMotor) || valoresMotor.size() != valores.size())
                return -1;
            for (size_t i = 0; i < valores.size(); ++i)
                if (valores[i].typeId() != valoresMotor[i].typeId() || valores[i] != valoresMotor[i]) return -1;
        }
        q = preparadas_->Guarda(db, plantilla, plantillaMotor);
        if (!q) return -1;
    }
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        std::vector<ErrorBd> errores;
        bool bien;
        if (Rst) {
            bien = AbrirInterno(QString(), *Rst, CursorType, errores, titulo, q, &valores);
            // the text the read stands for, made when asked (as it was translated now, or not)
            if (bien)
                Rst->d_->fuenteDiferida = [this, Sentencia, convertir = convertirSentencia_] {
                    const bool antes = convertirSentencia_;
                    convertirSentencia_ = convertir;
                    const QString s = SentenciaParaMotor(Sentencia);
                    convertirSentencia_ = antes;
                    return s;
                };
        } else {
            const QSqlError e = SentenciasPreparadas::Cache::Escribe(*q, valores, afectados);
            bien = !e.isValid();
            if (!bien) errores = ErroresDe(e);
        }
        if (bien) return 1;
        if (Reintenta(reloj.elapsed(), errores)) continue;
        ReportaErrores(titulo, SentenciaParaMotor(Sentencia), errores);
        Levanta();
        return 0;
    }
}

bool clsConexion::Execute(const QString& Sentencia, const QString& Titulo, qint32* RegistrosAfectados)
{
    return Ejecuta(Sentencia, Titulo, RegistrosAfectados, nullptr);
}

bool clsConexion::Ejecuta(const QString& Sentencia, const QString& Titulo, qint32* RegistrosAfectados,
                          const ClaveNumero* tolerada)
{
    ocupadoEjecutando_ = true;
    LimpiaError();
    const QString titulo = Titulo.isEmpty() ? QStringLiteral("Execute") : Titulo;
    const bool contar = RegistrosAfectados || trazaInsert_ || trazaUpdate_ || trazaDelete_;
    if (!trazaInsert_ && !trazaUpdate_ && !trazaDelete_ && !tolerada) {
        qint32 afectados = 0;
        const int r = Reutilizada(Sentencia, titulo, nullptr, 0, afectados);
        if (r >= 0) {
            ocupadoEjecutando_ = false;
            if (r == 0) return false;
            if (RegistrosAfectados) *RegistrosAfectados = afectados;
            Interfaz::DoEvents();
            return true;
        }
    }
    bool ok = true;
    const QString s = SentenciaParaMotor(Sentencia, &ok);
    const QString clase = s.trimmed().toUpper().left(6);
    const bool traza = (clase == QLatin1String("INSERT") && trazaInsert_) ||
                       (clase == QLatin1String("UPDATE") && trazaUpdate_) ||
                       (clase == QLatin1String("DELETE") && trazaDelete_);
    if (Agrupando()) {
        if (ok && !traza && UnaSola(s)) {
            const bool unaFila = RegistrosAfectados && AltaDeUnaFila(s) && !tolerada;
            if (!RegistrosAfectados || unaFila) {
                pendientes_.push_back({titulo, Sentencia, s});
                if (unaFila) *RegistrosAfectados = 1;
                ocupadoEjecutando_ = false;
                return true;
            }
            qint32 n = 0;
            const bool bien = EnviaLote(&s, titulo, Sentencia, nullptr, 0, &n, false, tolerada);
            ocupadoEjecutando_ = false;
            if (!bien) return false;
            *RegistrosAfectados = n;
            Interfaz::DoEvents();
            return true;
        }
        if (!EnviaPendientes()) {
            ocupadoEjecutando_ = false;
            return false;
        }
    }
    QString sello;
    qint32 afectados = 0;
    if (!Intenta(titulo, Sentencia, s, ok, traza, sello,
                 [&](std::vector<ErrorBd>& errores) { return EjecutarInterno(s, contar, afectados, errores); },
                 tolerada)) {
        ocupadoEjecutando_ = false;
        return false;
    }
    if (RegistrosAfectados) *RegistrosAfectados = afectados;
    Interfaz::DoEvents();
    if (traza) GrabaTraza(QStringLiteral("R"), QString::number(afectados) + QStringLiteral(" Registro(s) Afectado(s)"), sello);
    ocupadoEjecutando_ = false;
    return true;
}

bool clsConexion::ExecuteSinDuplicar(const QString& Sentencia, const QString& Titulo, qint32& RegistrosAfectados,
                                     const ClaveNumero& clave)
{
    RegistrosAfectados = 0;
    return Ejecuta(Sentencia, Titulo, &RegistrosAfectados, &clave);
}

bool clsConexion::ExecuteAsincronico(const QString& Sentencia, const QString& Titulo, qint32* RegistrosAfectados)
{
    LimiteSentencia(true);
    bool r = Execute(Sentencia, Titulo, RegistrosAfectados);
    // a held-back statement would run later, under the limit
    if (r && !pendientes_.empty()) r = EnviaPendientes(false);
    LimiteSentencia(false);
    return r;
}

// Lifts the server's statement limit for one asynchronous operation, or sets it back. What is held
// back goes first, so the change lands after it and, inside a transaction, is undone with the
// transaction should it roll back; a plain failure here leaves the limit as it was.
void clsConexion::LimiteSentencia(bool quitar)
{
    if (!motor_->LimitaSentencias()) return;
    if (quitar && (!pendientes_.empty() || comienzoPendiente_)) EnviaPendientes(false);
    QSqlDatabase db = Sesion();
    if (!db.isOpen()) return;
    const qint64 segundos = quitar ? 0 : comandoTimeOut_;
    bool puesto = false;
    if (!Puerta(db, [&](Plazo&) { puesto = motor_->LimiteSentencia(db, segundos); }) && puesto)
        limiteComandoMs_ = segundos * 1000;
}

// =============================================================== transactions

void clsConexion::TerminaTransaccion()
{
    transaccionEnCurso_ = false;
    profundidad_ = 0;
    paraDeshacer_ = false;
    fallo_.reset();
    comienzoPendiente_ = false;
    pendientes_.clear();
    perdida_ = false;
}

bool clsConexion::Transaction(int Action)
{
    LimpiaError();
    if (!transacciones_) return true;
    QString titulo;
    // the one call that passes a failed transaction: its end (a commit
    // becomes its rollback)
    QSqlDatabase db = ConexionActiva();
    bool ok = true;
    QString sello;
    QSqlError errorApertura;
    bool deshecha = false;
    std::optional<ErrorBd> fallo;   // a failed transaction's first error
    bool cortada = false;           // the program cut the call: the connection is gone
    if (Action == 0) {
        titulo = QStringLiteral("Transaccion [Comenzar]");
        if (transaccionEnCurso_) {
            // a routine that begins its own transaction joins the caller's
            if (RepiteFallo()) return false;
            ++profundidad_;
            return true;
        }
        confirmacionIncierta_ = false;
        // a connection that is gone opens nothing more
        if (conexionPerdida_) {
            FinConexionPerdida();
            db = QSqlDatabase();
        }
        if (trazaTransaccion_) GrabaTraza(QStringLiteral("E"), titulo, sello);
        // the session's lock wait follows the bound where a time-out ends the
        // transaction (only when the bound changed since it was set)
        if (state_ == 1) {
            const QString ajuste = motor_->AjusteEspera(LimiteEspera());
            if (!ajuste.isEmpty() && db.isOpen()) {
                QSqlQuery q(db);
                ++viajes_;
                Puerta(db, [&](Plazo&) { q.exec(ajuste); });
            }
        }
        if (agrupaEscrituras_ && state_ == 1 && motor_->Agrupa()) {
            // the opening travels with the first statement
            conPuntos_ = false;
            numeroTransaccion_ = ++ultimaTransaccion_;
            transaccionEnCurso_ = true;
            profundidad_ = 1;
            paraDeshacer_ = false;
            fallo_.reset();
            comienzoPendiente_ = true;
            return true;
        }
        ++viajes_;
        const QByteArray apertura = motor_->Apertura(LimiteEspera(), true);
        cortada = Puerta(db, [&](Plazo&) {
            if (!apertura.isEmpty()) {
                // the statements' save point goes with the opening, in one round trip
                QSqlQuery q(db);
                ok = db.isOpen() && q.exec(QString::fromLatin1(apertura));
                if (!ok) errorApertura = q.lastError();
            } else {
                ok = db.isOpen() && db.transaction();
            }
        });
        if (cortada) ok = false;
        if (ok) {
            numeroTransaccion_ = ++ultimaTransaccion_;
            transaccionEnCurso_ = true;
            conPuntos_ = true;
            profundidad_ = 1;
            paraDeshacer_ = false;
            fallo_.reset();
        }
    } else if (Action == 1 || Action == 2) {
        titulo = Action == 1 ? QStringLiteral("Transaccion [Finalizar]") : QStringLiteral("Transaccion [Deshacer]");
        if (!transaccionEnCurso_) return true;
        if (profundidad_ > 1) {
            // only the outermost end ends it; an inner roll-back dooms it
            --profundidad_;
            if (Action == 2) paraDeshacer_ = true;
            return Action == 2 || !RepiteFallo();
        }
        deshecha = Action == 1 && paraDeshacer_;
        if (Action == 1 && !deshecha && AntesDeConfirmar) {
            const auto antes = AntesDeConfirmar;
            deshecha = !antes() || paraDeshacer_;
            LimpiaError();
            if (!transaccionEnCurso_) return !deshecha;
        }
        if (Action == 1 && !deshecha && !pendientes_.empty()) {
            // the commit travels with the held-back statements (which trace how it ended)
            const bool bien = EnviaLote(nullptr, QString(), QString(), nullptr, 0, nullptr, true);
            if (!bien && transaccionEnCurso_) {
                pendientes_.clear();
                Deshace(db);
                TerminaTransaccion();
            }
            return bien;
        }
        // nothing reached the server when the opening is still held back
        const bool enviada = !comienzoPendiente_;
        fallo = fallo_;
        const bool perdida = perdida_;
        TerminaTransaccion();
        if (trazaTransaccion_)
            GrabaTraza(QStringLiteral("E"), deshecha ? QStringLiteral("Transaccion [Deshacer]") : titulo, sello);
        // A connection that is gone took its transaction with it: there is no
        // rollback to send, and none to fail.
        if (enviada && !(perdida && (Action == 2 || deshecha))) {
            ++viajes_;
            const bool confirma = Action == 1 && !deshecha;
            const bool abierta = db.isOpen();
            cortada = Puerta(db, [&](Plazo&) { ok = abierta && (confirma ? db.commit() : db.rollback()); });
            if (cortada) ok = false;
            // a commit the engine refused (a full disk) may leave its transaction open there;
            // one whose answer the link lost may have been made, and nothing more is sent
            if (!ok && confirma && abierta) {
                const QSqlError e = db.lastError();
                MarcaConfirmacion(cortada ? std::vector<ErrorBd>{CortadaPorPlazo()} : ErroresDe(e), false);
                if (!conexionPerdida_) Deshace(db);
                errorApertura = e;
            }
            if (!ok && !confirma && !cortada && motor_->ConexionPerdida(db.isOpen() ? ErroresDe(db.lastError()) : std::vector<ErrorBd>{},
                                                          db))
                ok = true;
        }
    } else {
        return true;
    }
    if (ok && !deshecha) return true;
    if (fallo && deshecha) {
        // the failure was reported when it happened: the commit gives its reason back
        TrazaFinTransaccion(QString(), true);
        err_ = *fallo;
        Levanta();
        return false;
    }
    std::vector<ErrorBd> errores;
    if (ok) {
        // The commit asked for could not be made: a routine inside the
        // transaction rolled it back, and its work and the caller's are undone.
        ErrorBd e;
        e.numero = kErrProveedor;
        e.descripcion = QStringLiteral(
            "La transacción se deshizo: una operación incluida en ella la canceló. No se grabó ningún cambio.");
        e.origen = motor_->Driver();
        e.errorNativo = QStringLiteral("0");
        errores = {e};
    } else if (cortada) {
        errores = {CortadaPorPlazo()};
    } else {
        const QSqlError e = errorApertura.isValid() ? errorApertura : db.isOpen() ? db.lastError() : QSqlError();
        const QString texto = e.text().toLower();
        // "No transaction is open" is not a failure.
        if (texto.contains(QLatin1String("no transaction is active")) ||
            texto.contains(QLatin1String("no transaction in progress")))
            return true;
        // the statement sent says why, even where the driver then calls a broken link closed
        if (db.isOpen() || errorApertura.isValid()) errores = ErroresDe(e);
        else errores = {ErrorCerrado()};
    }
    if (trazaTransaccion_) {
        QString sinSello;
        GrabaTraza(QStringLiteral("R"), QStringLiteral("** Error en Transaccion **"), sinSello);
    }
    ReportaErrores(titulo, QString(), errores);
    Levanta();
    return false;
}

// =========================================================== generated keys

QString clsConexion::AutonumericoInsert(const QString& Campo) const
{
    const QString t = TipoMayus();
    if (t == QLatin1String("ORACLE") || t == QLatin1String("ORACLE 10G") || t == QLatin1String("INTERBASE"))
        return Campo + QLatin1Char(',');
    return {};
}

QString clsConexion::AutonumericoValue(const QString& Tabla, const QString& Campo) const
{
    const QString t = TipoMayus();
    if (t == QLatin1String("ORACLE") || t == QLatin1String("ORACLE 10G"))
        return Tabla + QLatin1Char('_') + Campo + QStringLiteral(".NEXTVAL,");
    if (t == QLatin1String("INTERBASE")) return QStringLiteral("GEN_ID (") + Tabla + QLatin1Char('_') + Campo + QStringLiteral(",1),");
    return {};
}

qint32 clsConexion::AutonumericoInsertado(const QString& Tabla, const QString& Campo)
{
    const QString sql = motor_->ConsultaUltimoId(Tabla, Campo);
    Recordset rs;
    qint32 r = 0;
    if (OpenRecordset(sql, rs, tipoDeCursor_, ubicacionCursor_, QStringLiteral("Ultimo ID Insertado")))
        r = qint32(rs.Numero(QStringLiteral("ULTIMOID")));
    rs.Close();
    return r;
}

// ========================================================== server questions

QDateTime clsConexion::FechayHoraDelServidor()
{
    QDateTime r = QDateTime::currentDateTime();
    const QString sql = motor_->ConsultaFecha();
    if (sql.isEmpty()) return r;
    Recordset rs;
    if (OpenRecordset(sql, rs, tipoDeCursor_, ubicacionCursor_, QStringLiteral("Fecha del Servidor"))) {
        const QVariant v = rs.Field(QStringLiteral("FECHA"));
        QDateTime f = v.toDateTime();
        if (f.isValid()) r = f.toLocalTime();
    }
    rs.Close();
    return r;
}

bool clsConexion::BasesDeDatos(QStringList& Bases)
{
    Bases = QStringList{QString()};
    const QString sql = motor_->ConsultaBases();
    if (sql.isEmpty()) return false;
    Recordset rs;
    bool r = false;
    if (OpenRecordset(sql, rs, tipoDeCursor_, ubicacionCursor_, QStringLiteral("Bases de Datos del Servidor"))) {
        Bases.clear();
        rs.MoveFirst();
        while (!rs.Eof()) {
            Bases << rs.Texto(QStringLiteral("NOMBRE")).trimmed();
            rs.MoveNext();
        }
        Bases << QString();
        r = true;
    }
    rs.Close();
    return r;
}

qint32 clsConexion::BaseDeDatosSize()
{
    if (motor_->TamanioDelArchivo()) {
        QString archivo = !dataSource_.trimmed().isEmpty() ? dataSource_.trimmed() : initialCatalog_.trimmed();
        archivo.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return qint32(std::nearbyint(double(QFileInfo(archivo).size()) / 1024.0));
    }
    const QString sql = motor_->ConsultaTamanio(initialCatalog_.isEmpty() ? QString() : Comillas(initialCatalog_));
    if (sql.isEmpty()) return 0;
    Recordset rs;
    qint32 r = 0;
    if (OpenRecordset(sql, rs, tipoDeCursor_, ubicacionCursor_, QStringLiteral("Tamaño de la Base de Datos")))
        r = qint32(rs.Numero(QStringLiteral("TAMANIO")));
    rs.Close();
    return r;
}

QStringList clsConexion::Tablas(bool Views)
{
    LimpiaError();
    QSqlDatabase db = Sesion();
    if (!db.isOpen()) {
        ReportaErrores(QStringLiteral("Existe Tabla"), QString(), {ErrorSinSesion()});
        Levanta();
        return {};
    }
    QStringList tablas, vistas;
    if (Puerta(db, [&](Plazo&) {
            tablas = db.tables(QSql::Tables);
            if (Views) vistas = db.tables(QSql::Views);
        }))
        return SinTablas(QStringLiteral("Tablas"));
    QStringList r;
    for (const QString& n : tablas)
        if (n.trimmed().toUpper() != QLatin1String("DTPROPERTIES")) r << n;
    return r + vistas;
}

// A list of the tables cut by the program's bound: no list, the connection is gone.
QStringList clsConexion::SinTablas(const QString& titulo)
{
    ReportaErrores(titulo, QString(), {CortadaPorPlazo()});
    Levanta();
    return {};
}

bool clsConexion::ExisteTabla(const QString& Tabla)
{
    LimpiaError();
    QSqlDatabase db = Sesion();
    if (!db.isOpen()) {
        ReportaErrores(QStringLiteral("Existe Tabla"), QString(), {ErrorSinSesion()});
        Levanta();
        return false;
    }
    const QString buscada = Tabla.trimmed().toUpper();
    QStringList tablas;
    if (Puerta(db, [&](Plazo&) { tablas = db.tables(QSql::AllTables); })) {
        SinTablas(QStringLiteral("Existe Tabla"));
        return false;
    }
    for (const QString& n : tablas) {
        const QString u = n.toUpper();
        if (u == buscada || u == buscada + QChar(0) || u.endsWith(QLatin1Char('.') + buscada)) return true;
    }
    return false;
}

bool clsConexion::ExisteCampo(const QString& Tabla, const QString& Campo)
{
    Recordset rs;
    OpenRecordset(QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" WHERE 1=2"), rs, 3, 3,
                  QStringLiteral("Existe Campo"));
    if (ErrorLevantado()) return false;
    const bool r = rs.HasField(Campo.trimmed());
    rs.Close();
    return r;
}

bool clsConexion::HayRegistros(const QString& Tabla)
{
    Recordset rs;
    bool r = false;
    if (OpenRecordset(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ") + Tabla, rs, 3, 3,
                      QStringLiteral("Hay Registros")))
        r = rs.Numero(QStringLiteral("CANTIDAD")) != 0;
    rs.Close();
    return r;
}
