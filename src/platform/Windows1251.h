#pragma once

#include <QByteArray>
#include <QString>

// The Windows Cyrillic code page 1251, the text form of everything on the wire.
// A table of its own keeps the byte form exact on every build of the toolkit.
namespace velmora::cp1251 {

// One byte per character; a character the code page lacks becomes "?".
QByteArray encode(const QString &text);
// Every byte maps to one character (0x98, unassigned, maps to U+0098).
QString decode(const QByteArray &bytes);

} // namespace velmora::cp1251
