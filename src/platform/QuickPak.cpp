/*
 * Adds one from the last digit leftwards, carrying over nines in a copy: "A199" becomes "A200",
 * while "A99" fails and stays untouched.
 */
#include "platform/QuickPak.h"

namespace QuickPak {

bool Sequence(QString& texto)
{
    int i = int(texto.size()) - 1;
    if (i < 0 || !texto.at(i).isDigit()) return false;
    QString r = texto;
    for (; i >= 0 && r.at(i).isDigit(); --i) {
        if (r.at(i) != QLatin1Char('9')) {
            r[i] = QChar(r.at(i).unicode() + 1);
            texto = r;
            return true;
        }
        r[i] = QLatin1Char('0');
    }
    return false;
}

} // namespace QuickPak
