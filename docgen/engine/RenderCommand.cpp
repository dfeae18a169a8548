/*
 * Runs the render command: it turns command-line arguments into a TRenderJob, has RunRenderJob
 * carry it out and gives back an exit code. RunRenderCommand settles everything that can fail
 * early, in order: options, template file, connection, CSV files and print queue. RunCommandJob
 * then attaches the queue device and the terminal host to the job, runs it and writes the
 * findings. Messages go to err, while out gets the name of a printed job. CommandQueue,
 * RunCommandJob and MissingSqliteDatabase take plain arguments, so other commands can use them as
 * well.
 */
#include "RenderCommand.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "CommandLine.h"
#include "Exceptions.h"
#include "ODBCDataSources.h"
#include "Prompt.h"
#include "QueueDevice.h"
#include "RenderJob.h"
#include "TerminalProgress.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

const QString kNoQueues = QStringLiteral("Принтер не установлен: на сервере печати нет принтеров");
const QString kNoDefaultQueue =
    QStringLiteral("Принтер по умолчанию не назначен: укажите его, --printer QUEUE");
// Takes the queue as %1 and the server as %2.
const QString kUnknownQueue = QStringLiteral("Принтер \"%1\" не найден на сервере печати \"%2\"");
const QString kQueueState = QStringLiteral("Принтер \"%1\" %2");
// The text for %2 is the list of sides from FormOverflowText, such as "на 2,4 мм справа".
const QString kDoesNotFit =
    QStringLiteral("Форма не помещается в область печати принтера \"%1\": выходит за неё %2");

// Whether a long run goes on is asked only at a terminal and without --yes; elsewhere it is a
// warning on the error stream and the run goes on. The findings are printed with the result.
// When the error stream is a terminal, a long run shows its progress there as a percentage.
class TCommandDiagnosticsHost : public IRunHost {
  public:
    // Neither the stream nor the progress is owned; both must outlive the host. A null progress
    // means that none is shown.
    TCommandDiagnosticsHost(QTextStream& err, bool assumeYes, TTerminalProgress* progress)
        : FErr(err), FAssumeYes(assumeYes), FProgress(progress) {}

    bool GoOn(const QString&, const QString& question, const QString& notice) override {
        // The progress is cleared first, so that the question does not land on its line.
        if (FProgress) {
            FProgress->Clear();
        }
        return CommandGoOn(FErr, CommandTerminal(), question, notice, FAssumeYes);
    }
    void Progress(const QString& text, int position, int maximum) override {
        if (FProgress) {
            FProgress->Show(text, position, maximum);
        }
    }

  private:
    QTextStream& FErr;
    bool FAssumeYes;
    TTerminalProgress* FProgress;
};

// The options as given, before any file is looked up. Once ParseOptions accepts them, exactly one
// of TemplateName and OpenFile is filled and at least one output is asked for.
struct TRenderOptions {
    QString TemplateName;
    QString OpenFile;
    QStringList Params;
    QString ConnectionString;
    QString PdfFile, DcmFile;
    bool Print = false;  // on a print queue
    QString Queue;       // empty: the server's default
    int Copies = 1;
    QHash<QString, QString> DataFiles;  // query name -> CSV file
    bool AssumeYes = false;
};

// Reads the options; an error text when they are wrong.
QString ParseOptions(const TCommandLine& line, TRenderOptions& options) {
    const QStringList arguments = line.Arguments();
    if (arguments.size() > 1) {
        return QStringLiteral("more than one template: ") + arguments[1];
    }
    // Gives an empty name when there is no argument; whether that is allowed depends on --open and
    // is decided further down.
    options.TemplateName = arguments.value(0);
    options.OpenFile = line.Value(QStringLiteral("open"));
    options.Params = line.Values(QStringLiteral("param"));
    options.ConnectionString = line.Value(QStringLiteral("connect"));
    options.PdfFile = line.Value(QStringLiteral("pdf"));
    options.DcmFile = line.Value(QStringLiteral("dcm"));
    // Whether the option is there and what it names are kept apart: a bare --printer sets Print
    // and leaves Queue empty, which later stands for the server's default.
    options.Print = line.IsSet(QStringLiteral("printer"));
    options.Queue = line.Value(QStringLiteral("printer"));
    options.AssumeYes = line.IsSet(QStringLiteral("yes"));
    if (line.IsSet(QStringLiteral("copies"))) {
        bool ok = false;
        options.Copies = line.Value(QStringLiteral("copies")).toInt(&ok);
        // Refuses "abc" as well as "0" and "-2"; without the option Copies keeps its 1.
        if (!ok || options.Copies < 1)
            return QStringLiteral("--copies needs a number above 0");
    }
    for (const QString& binding : line.Values(QStringLiteral("data"))) {
        // Only the first "=" divides, so "sales=a=b.csv" binds the query "sales" to the file
        // "a=b.csv".
        const int equals = binding.indexOf(QLatin1Char('='));
        // Catches a missing "=" (-1), an empty query as in "=a.csv" (0) and an empty file as in
        // "sales=", where the sign is the last character.
        if (equals <= 0 || equals == binding.size() - 1) {
            return QStringLiteral("--data needs QUERY=FILE.csv");
        }
        // A query bound twice keeps its last file. The name is trimmed because RunRenderJob looks
        // it up trimmed; the file name is taken as typed.
        options.DataFiles.insert(binding.left(equals).trimmed(), binding.mid(equals + 1));
    }
    // A connection string with a password stays off the command line, where every user of the
    // machine can read it, when it comes from the environment instead.
    if (options.ConnectionString.isEmpty()) {
        options.ConnectionString = qEnvironmentVariable("PLATDOC_CONNECT");
    }
    // A saved document is already the outcome of a template, so it can only be printed: a template
    // name or --dcm beside it is refused, and so is giving no place to print.
    if (!options.OpenFile.isEmpty()) {
        if (!options.TemplateName.isEmpty() || !options.DcmFile.isEmpty() ||
            (options.PdfFile.isEmpty() && !options.Print)) {
            return QStringLiteral(
                "--open prints a document: give --pdf or --printer and no template");
        }
        return QString();
    }
    if (options.TemplateName.isEmpty())
        return QStringLiteral("no template given");
    if (options.PdfFile.isEmpty() && options.DcmFile.isEmpty() && !options.Print) {
        return QStringLiteral("give --pdf FILE, --dcm FILE or --printer [QUEUE]");
    }
    return QString();
}

// The job is titled with the document: its file or template name.
QString JobTitle(const TRenderOptions& options) {
    // Only the last extension is cut off: "forms/act.v2.dcm" is titled "act.v2".
    return QFileInfo(options.OpenFile.isEmpty() ? options.TemplateName : options.OpenFile)
        .completeBaseName();
}

// The file of the template: the path as given when it names a file, else the name looked up
// in the host's template folders (with its folders, then its file name alone). Empty when
// neither holds it.
QString LocateTemplate(const QString& name, const TRenderHost& host) {
    const QFileInfo info(name);
    // An existing file wins over the template folders, and a relative path is taken from the
    // working directory.
    if (info.isFile()) {
        return name;
    }
    // An absolute path names one place only, so it is not searched for elsewhere.
    if (!host.FindTemplate || info.isAbsolute()) {
        return QString();
    }
    const QString found = host.FindTemplate(name);
    // For "acts/transfer" the host is asked for that name first, and for "transfer" only when that
    // gives nothing.
    return found.isEmpty() ? host.FindTemplate(info.fileName()) : found;
}

// The attributes of an ODBC connection string, keys in lower case; a braced value may hold ";"
// and a doubled "}".
QHash<QString, QString> ConnectionAttributes(const QString& text) {
    QHash<QString, QString> attributes;
    qsizetype i = 0;
    // Each turn reads one key and its value and leaves i behind the next ";" or at the end of the
    // text, so the loop always moves on.
    while (i < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        // Text without a further "=" holds no attribute and is left out.
        if (equals < 0) {
            break;
        }
        const QString key = text.mid(i, equals - i).trimmed().toLower();
        QString value;
        i = equals + 1;
        if (i < text.size() && text[i] == QLatin1Char('{')) {
            for (++i; i < text.size(); ++i) {
                if (text[i] == QLatin1Char('}')) {
                    // A doubled brace stands for one and does not end the value: "{a}};b}" is read
                    // as "a};b". Without a closing brace the value runs to the end of the text.
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
                value += text[i];
            }
            // Whatever stands between the closing brace and the next ";" is skipped.
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            i = end < 0 ? text.size() : end + 1;
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(';'), i);
            // A length of -1 makes mid() take the rest, for a last value without ";". Blanks
            // around an unbraced value are dropped, those inside braces are kept.
            value = text.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end < 0 ? text.size() : end + 1;
        }
        if (!key.isEmpty()) {
            attributes.insert(key, value);
        }
    }
    return attributes;
}

}  // namespace

// Works from the text alone, without opening a connection. For
// "Driver=SQLite3;Database=/data/a.db" it gives "/data/a.db" when there is no such file. An empty
// string names no driver and so gives an empty result.
QString MissingSqliteDatabase(const QString& connectionString) {
    const QHash<QString, QString> attributes = ConnectionAttributes(connectionString);
    QString driver = attributes.value(QStringLiteral("driver"));
    QString file = attributes.value(QStringLiteral("database"));
    // A data source by name: its driver and file from its section, unless the string names them.
    const QString dsn = attributes.value(QStringLiteral("dsn"));
    // A driver named in the string itself makes the section unnecessary, and it is not read.
    if (driver.isEmpty() && !dsn.isEmpty()) {
        for (const auto& [key, value] : ReadDataSourceSection(dsn)) {
            if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0) {
                driver = value;
            } else if (file.isEmpty() &&
                       key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) {
                file = value;
            }
        }
    }
    // The driver is known by "sqlite" anywhere in its name or path, in any case. A database in
    // memory has no file that could be missing, and other drivers are not checked.
    if (!driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive) || file.isEmpty() ||
        file == QLatin1String(":memory:") || QFileInfo::exists(file)) {
        return QString();
    }
    return file;
}

QString CommandQueue(const QString& requested, QTextStream& err) {
    const TQueueList list = ReadPrintQueues();
    if (!list.Error.isEmpty()) {
        err << list.Error << Qt::endl;
        return QString();
    }
    // The default is looked up in the list below just like a queue that was asked for.
    const QString queue = requested.isEmpty() ? list.DefaultName : requested;
    if (queue.isEmpty()) {
        // Reached only when no queue was named and the server has no default; the message tells
        // whether it has any queues at all.
        err << (list.Queues.isEmpty() ? kNoQueues : kNoDefaultQueue) << Qt::endl;
        return QString();
    }
    const TPrintQueue* found = list.Find(queue);
    if (!found) {
        // Both values go in with one call, so a "%2" inside a queue name is not taken for a place
        // to fill.
        err << kUnknownQueue.arg(queue, PrintServerName()) << Qt::endl;
        return QString();
    }
    // A stopped or closed queue is told; the server's answer decides.
    if (!found->Problem().isEmpty())
        err << kQueueState.arg(queue, found->Problem()) << Qt::endl;
    return queue;
}

int RunCommandJob(TRenderJob& job, const QString& queue, bool assumeYes, QTextStream& out,
                  QTextStream& err) {
    // The job gets plain pointers to the device and the host and a callback over local variables.
    // They hold only during this call, so a job run again needs them set anew.
    std::unique_ptr<TQueueDevice> device;
    if (!queue.isEmpty()) {
        device = std::make_unique<TQueueDevice>(queue);
        job.Device = device.get();
        // The overflow can be measured only on laid-out pages, hence a callback and not a check up
        // front. The paper read here stays in the device, and BeginDoc uses it without asking
        // again.
        job.BeforePrint = [&](TPaginator& pages) {
            // The reason stays in the device's JobProblem(), where RunRenderJob looks when
            // printing fails.
            if (!device->ReadMedia())
                return false;
            const QString overflow = FormOverflowText(
                pages, *device->Media(), device->Layout().orientation() == QPageLayout::Landscape);
            // Only a warning: the form is printed all the same.
            if (!overflow.isEmpty())
                err << kDoesNotFit.arg(queue, overflow) << Qt::endl;
            return true;
        };
    }
    TTerminalProgress progress(err);
    // The host gets the progress only at a terminal, so an error stream sent to a file holds no
    // progress text.
    TCommandDiagnosticsHost host(err, assumeYes, IsTerminalStream(err) ? &progress : nullptr);
    job.Host = &host;
    const TRenderResult result = RunRenderJob(job);
    // Clears the last progress before the findings are written on the same stream.
    progress.Clear();
    for (const TDiagnostic& diagnostic : result.Diagnostics) {
        err << diagnostic.Text() << Qt::endl;
    }
    // The device has its job number only after the job was sent. For the queue "office" and job 42
    // this writes "office-42"; a failed run writes nothing to out.
    if (result.Ok && device) {
        out << queue << QLatin1Char('-') << device->JobId() << Qt::endl;
    }
    return result.Ok ? 0 : 1;
}

void RenderMessageHandler(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    Q_UNUSED(context);
    // The display-less platform's notices are no messages of the system.
    if (type == QtFatalMsg || type == QtCriticalMsg) {
        QTextStream(stderr) << message << Qt::endl;
    }
}

// The table is built on the first call and lives as long as the program, so the reference may be
// kept. ParseOptions reads the options by the same names, so a renamed option must be changed in
// both places.
const TCommandSyntax& RenderCommandSyntax() {
    static const TCommandSyntax syntax{
        QStringLiteral("render"),
        {QStringLiteral("TEMPLATE [--param VALUE]... [--connect CONNECTION-STRING] "
                        "[--data QUERY=FILE.csv]... (--pdf FILE | --dcm FILE | --printer [QUEUE]) "
                        "[--copies N] [--yes]"),
         QStringLiteral("--open FILE.dcm (--pdf FILE | --printer [QUEUE]) [--copies N]")},
        QStringLiteral(
            "runs a document template to a PDF, a document file or a printer without a display"),
        {{QStringLiteral("param"), QStringLiteral("VALUE"),
          QStringLiteral("the template's next parameter, in the order it asks for them")},
         {QStringLiteral("connect"), QStringLiteral("CONNECTION-STRING"),
          QStringLiteral("the ODBC connection for the template's queries; else "
                         "PLATDOC_CONNECT, else the program's data source")},
         {QStringLiteral("data"), QStringLiteral("QUERY=FILE.csv"),
          QStringLiteral("answers the template's host query QUERY from a CSV file")},
         {QStringLiteral("pdf"), QStringLiteral("FILE"),
          QStringLiteral("prints the document to this PDF file")},
         {QStringLiteral("dcm"), QStringLiteral("FILE"),
          QStringLiteral("saves the document to this document file")},
         {QStringLiteral("printer"), QStringLiteral("QUEUE"),
          QStringLiteral("prints on this queue of the print server, its default one when none is "
                         "named"),
          true},
         {QStringLiteral("copies"), QStringLiteral("N"),
          QStringLiteral("the number of copies printed, 1 when not given")},
         {QStringLiteral("open"), QStringLiteral("FILE.dcm"),
          QStringLiteral("prints a saved document file instead of running a template")},
         {QStringLiteral("yes"), QString(),
          QStringLiteral("a long run goes on without asking, also at a terminal")}}};
    return syntax;
}

int RunRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    // With an empty host a template is found only by its path, and no program connection is tried.
    return RunRenderCommand(args, out, err, TRenderHost());
}

int RunRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err,
                     const TRenderHost& host) {
    TCommandLine line(RenderCommandSyntax());
    // A value here is the exit code of a command that is already finished.
    if (const std::optional<int> done = line.Parse(args, out, err)) {
        return *done;
    }
    TRenderOptions options;
    const QString wrong = ParseOptions(line, options);
    if (!wrong.isEmpty()) {
        return line.Wrong(err, wrong);
    }
    if (!options.TemplateName.isEmpty()) {
        const QString file = LocateTemplate(options.TemplateName, host);
        if (file.isEmpty()) {
            err << QStringLiteral("no template ") << options.TemplateName << Qt::endl;
            // The folders are named only for a relative name, since an absolute path is not looked
            // up in them.
            if (host.TemplateSearch && !QFileInfo(options.TemplateName).isAbsolute()) {
                err << host.TemplateSearch(QFileInfo(options.TemplateName).fileName()) << Qt::endl;
            }
            return 1;
        }
        options.TemplateName = file;
    }
    // A saved document needs no database.
    if (options.ConnectionString.isEmpty() && options.OpenFile.isEmpty() &&
        host.ProgramConnection) {
        // The last source, after --connect and PLATDOC_CONNECT. An empty answer does not stop the
        // command: the run starts without a connection string.
        options.ConnectionString = host.ProgramConnection(err);
    }
    // Checked before the run connects, because the driver would make an empty database in place of
    // the missing one.
    const QString missingDatabase = MissingSqliteDatabase(options.ConnectionString);
    if (!missingDatabase.isEmpty()) {
        err << QStringLiteral("no database file ") << missingDatabase << Qt::endl;
        return 1;
    }

    TRenderJob job;
    job.TemplateName = options.TemplateName;
    job.DocumentFile = options.OpenFile;
    job.Params = options.Params;
    job.ConnectionString = options.ConnectionString;
    job.PdfFile = options.PdfFile;
    job.DcmFile = options.DcmFile;
    job.Copies = options.Copies;
    // What reading the data found is told first, then what the run found.
    TDiagnostics read;
    // All files are checked before the command gives up, so one call tells every unreadable one.
    // The hash has no fixed order, so the messages may not follow the command line.
    for (auto it = options.DataFiles.cbegin(); it != options.DataFiles.cend(); ++it) {
        // Read as the query runs, a part at a time: a long file is never held whole.
        const QString problem = CsvFileProblem(it.value());
        if (problem.isEmpty()) {
            job.DataSources[it.key()] = CsvFileDataSource(it.value(), it.key());
        } else {
            read.Error(problem);
        }
    }
    for (const TDiagnostic& diagnostic : read.List()) {
        err << diagnostic.Text() << Qt::endl;
    }
    if (read.HasErrors()) {
        return 1;
    }
    QString queue;
    if (options.Print) {
        queue = CommandQueue(options.Queue, err);
        // Must stop here: RunCommandJob takes an empty queue to mean that nothing is to be
        // printed.
        if (queue.isEmpty())
            return 1;
    }
    // By now TemplateName holds the file that was found, so the title comes from that file and not
    // from the name as typed.
    job.Title = JobTitle(options);
    return RunCommandJob(job, queue, options.AssumeYes, out, err);
}

}  // namespace platdoc
