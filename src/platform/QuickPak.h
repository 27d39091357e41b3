#pragma once
// Text routines of the old numbering library the entry numbers rely on.
#include <QString>

namespace QuickPak {

// Turns the text into the following number in place: the digits at its end
// grow by one and the text keeps its length ("PR0012" -> "PR0013",
// "000000" -> "000001"). False, text unchanged, when the digits are all 9 or
// the text ends in no digit: there is no following number of that length.
bool Sequence(QString& texto);

} // namespace QuickPak
