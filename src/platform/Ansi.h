#pragma once
// Windows-1252 texts: the single-byte character set of the files the
// system shares with the Windows side (settings, company list, users file).
#include <QByteArray>
#include <QString>

namespace Ansi {

// Text to bytes; a character outside the code page becomes "?".
QByteArray Codificar(const QString& texto);
// The same bytes appended to destino: a file written line by line reuses
// one buffer.
void Agregar(QByteArray& destino, const QString& texto);
// Bytes to text; the five unassigned bytes map to the control characters
// of the same value, so every byte reads back as written.
QString Decodificar(const QByteArray& bytes);
// The code of one character in the code page (63, "?", when absent).
int Codigo(QChar c);
QChar Caracter(int codigo);

} // namespace Ansi
