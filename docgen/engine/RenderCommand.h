#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>
#include <vector>

namespace platdoc {

class TVarList;

// A table read from a CSV file: the header names the columns, one row per result row.
struct TCsvTable {
    QStringList Header;
    std::vector<QStringList> Rows;
};

// Parses UTF-8 CSV text: comma-separated fields, double quotes around fields that hold commas,
// quotes or line breaks, a doubled quote inside them. Blank lines are skipped. Raises Exception
// with the line number for an unclosed quote.
TCsvTable ParseCsv(const QString& text);

// Appends the table's values to the output variables whose names its header holds, one per
// row; a variable without a column gets an empty value per row.
void AppendCsvValues(const TCsvTable& table, TVarList& varsOut);

// "platdoc render": runs a document without a display, to a PDF file ("Print") or a document
// file ("ExecuteSave"), or both; with --open prints a saved document. Host-answered queries
// are answered from CSV files given with --data QUERY=FILE.csv. The system's messages go to
// err; a failure gives a non-zero result.
int RunRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err);

class TDocumentRun;

// The queue a command prints on: the one asked for, else the print server's default. Empty
// with the reason told on err when there is none or the server cannot be asked.
QString CommandQueue(const QString& requested, QTextStream& err);
// Prints the run on the queue as one job titled with the run's title and names the job on out
// ("QUEUE-N"). A form reaching past the queue's printable area is told on err and printed;
// false with the printer and the server's reason on err when the job was refused or lost.
bool PrintRunOnQueue(TDocumentRun& run, const QString& queue, int copies, QTextStream& out,
                     QTextStream& err);

// Keeps Qt's own warnings and notices off the command's error stream; critical and fatal
// messages still go there.
void RenderMessageHandler(QtMsgType type, const QMessageLogContext& context,
                          const QString& message);

}  // namespace platdoc
