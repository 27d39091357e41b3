#pragma once
// The reversible scrambling of passwords kept in settings (the company
// settings file, certificate passwords, service secrets).
//
// Scrambling a text of n characters appends two blanks and, for each
// position i = 1..n, writes the four-digit number
//     code(i) + i + 101 + 3 * code(i+1) + 5 * code(i+2)
// where code is the Windows-1252 code of the character (the appended blanks
// are the neighbours of the last two). The digit string is then permuted:
// within every group of four the 1st and 3rd digits change places, and the
// 2nd and 4th digits of group g change places with those of group n+1-g.
// The permutation is its own inverse; unscrambling applies it and recovers
// the characters from the last group to the first. The largest number is
// 9 * 255 + 101 + n, so any text of up to 7,600 characters fits.
#include <QString>

namespace RutinasBaseDatos {

// direccion true: scramble; false: unscramble (result trimmed).
QString CodificaClave(const QString& texto, bool direccion);

} // namespace RutinasBaseDatos
