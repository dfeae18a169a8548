#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platdoc {

// Template and document files are 8-bit Windows Cyrillic (code page 1251) text with CR LF line
// ends; in memory text is always QString.

// Characters code page 1251 lacks become '?'; bytes it does not define become U+FFFD.
QByteArray ToCp1251(const QString& text);
QString FromCp1251(const QByteArray& bytes);
// The characters of text that code page 1251 lacks, each once, in the order they first appear.
QString CharactersOutsideCp1251(const QString& text);

// Told how many lines of how many were converted so far, every few thousand lines and at the
// end: a document file of a long report takes seconds.
using TLinesProgress = std::function<void(qsizetype done, qsizetype total)>;

// Splits bytes into lines, accepting CR LF, LF and a lone CR as line ends. A final line end does
// not start another (empty) line. The lines stay undecoded, for a file that names its encoding.
QList<QByteArray> SplitByteLines(const QByteArray& bytes);
// The same lines decoded from 1251.
QStringList SplitCp1251Lines(const QByteArray& bytes, const TLinesProgress& progress = {});

// Reads a whole file into lines; false when it cannot be opened or read.
bool ReadCp1251Lines(const QString& path, QStringList* lines, const TLinesProgress& progress = {});

// Every line in 1251 followed by CR LF: the bytes of the file WriteCp1251File writes.
QByteArray JoinCp1251Lines(const QStringList& lines, const TLinesProgress& progress = {});

// Writes every line followed by CR LF through the one output writer; empty on success, else
// why the file could not be written.
QString WriteCp1251File(const QString& path, const QStringList& lines,
                        const TLinesProgress& progress = {});
// The same; false when the file cannot be written completely.
bool WriteCp1251Lines(const QString& path, const QStringList& lines);

}  // namespace platdoc
