#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "CommandLine.h"
#include "CsvData.h"

namespace platdoc {

// What the program lends the render command; each part may be left empty.
struct TRenderHost {
    // The file of a template given by name only, from the program's template folders; empty
    // when none holds it.
    std::function<QString(const QString& name)> FindTemplate;
    // Where FindTemplate looked, for the message of a template it did not find.
    std::function<QString(const QString& name)> TemplateSearch;
    // The connection string of the program's own data source, used when none is given; empty
    // when there is none (the reason written to err).
    std::function<QString(QTextStream& err)> ProgramConnection;
};

// The database file a connection string gives the SQLite driver when that file does not
// exist (the driver would make an empty database there); empty otherwise. A data source named
// by DSN= gives its driver and file from its odbc.ini section.
QString MissingSqliteDatabase(const QString& connectionString);

// "platdoc render": runs a document without a display, to a PDF file ("Print") or a document
// file ("ExecuteSave"), or both; with --open prints a saved document. Host-answered queries
// are answered from CSV files given with --data QUERY=FILE.csv. The system's messages go to
// err; a failure gives a non-zero result.
// A template named by a path that does not exist is looked for by its file name through the
// host; without --connect and PLATDOC_CONNECT the host's own data source is used.
int RunRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err,
                     const TRenderHost& host);
int RunRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err);
// Its option table.
const TCommandSyntax& RenderCommandSyntax();

struct TRenderJob;

// The queue a command prints on: the one asked for, else the print server's default. Empty
// with the reason told on err when there is none or the server cannot be asked.
QString CommandQueue(const QString& requested, QTextStream& err);
// Runs a command's job, printing it also on the queue when one is given as one job titled with
// the job's title, and names that job on out ("QUEUE-N"). A form reaching past the queue's
// printable area is told on err and printed. Every finding goes to err; a long run is asked
// about only at a terminal and without assumeYes. The command's exit code: 0 when the job
// succeeded, 1 otherwise.
int RunCommandJob(TRenderJob& job, const QString& queue, bool assumeYes, QTextStream& out,
                  QTextStream& err);

// Keeps Qt's own warnings and notices off the command's error stream; critical and fatal
// messages still go there.
void RenderMessageHandler(QtMsgType type, const QMessageLogContext& context,
                          const QString& message);

}  // namespace platdoc
