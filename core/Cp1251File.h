#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platdoc {

// Template and document files are 8-bit Windows Cyrillic (code page 1251) text with CR LF line
// ends; in memory text is always QString.

// Characters code page 1251 lacks become '?'; bytes it does not define become U+FFFD.
QByteArray ToCp1251(const QString& text);
QString FromCp1251(const QByteArray& bytes);
// The characters of text that code page 1251 lacks, each once, in the order they first appear.
QString CharactersOutsideCp1251(const QString& text);

// Splits bytes into lines, accepting CR LF, LF and a lone CR as line ends. A final line end does
// not start another (empty) line. The lines stay undecoded, for a file that names its encoding.
QList<QByteArray> SplitByteLines(const QByteArray& bytes);
// The same lines decoded from 1251.
QStringList SplitCp1251Lines(const QByteArray& bytes);

// Reads a whole file into lines; false when it cannot be opened or read.
bool ReadCp1251Lines(const QString& path, QStringList* lines);

// Writes every line followed by CR LF through the one output writer; empty on success, else
// why the file could not be written.
QString WriteCp1251File(const QString& path, const QStringList& lines);
// The same; false when the file cannot be written completely.
bool WriteCp1251Lines(const QString& path, const QStringList& lines);

}  // namespace platdoc
