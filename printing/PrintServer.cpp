/*
 * Talks to CUPS over IPP: lists the queues, reads a queue's papers, submits a PDF and follows its
 * job. The three calls that reach the server hand a lambda to RunAwayFromEventLoop; it opens a
 * TServerTalk, tests Connected(), builds its requests and puts them through Ask(). Answers are
 * copied into plain Qt values before the IPP message is freed, and failures become Russian texts
 * in Error or Problem. The timeout and the flag of a reached server are shared by the process and
 * atomic, because worker threads use them.
 */
#include "PrintServer.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "BoundedCall.h"

namespace platdoc {
namespace {

const QString kUnreachable = QStringLiteral("Сервер печати \"%1\" недоступен: %2");
const QString kSilent = QStringLiteral("Сервер печати \"%1\" не ответил за %2 с");
const QString kNoAnswer = QStringLiteral("Сервер печати \"%1\" не ответил: %2");
const QString kRefused = QStringLiteral("Принтер \"%1\" не принял задание: %2");
// QString::arg fills placeholders by number, not by position: the queue goes in first as %1,
// though the job number %2 stands before it in the text.
const QString kNotPrinted = QStringLiteral("Задание № %2 на принтере \"%1\" не напечатано: %3");
// Here the reason is %2 and the job number %3, the reverse of kNotPrinted, so the chained arg()
// calls differ in order too.
const QString kStoppedWaiting =
    QStringLiteral("Принтер \"%1\" остановлен: %2. Задание № %3 ждёт в очереди.");
const QString kStopped = QStringLiteral("остановлен");
const QString kNotAccepting = QStringLiteral("не принимает задания");
const QString kPrinting = QStringLiteral("печатает");
const QString kNoReason = QStringLiteral("причина не сообщается");

// Read by the worker threads while another thread may set it, hence atomic.
std::atomic<int> GTimeoutMs{10000};
// The server answered once in this process: losing it later is worth telling.
std::atomic<bool> GReached{false};

using Clock = std::chrono::steady_clock;

// Deleters that let unique_ptr own the library's C handles; an early return in any of the lambdas
// then closes the connection and frees the messages.
struct THttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct TIppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using THttp = std::unique_ptr<http_t, THttpClose>;
using TIpp = std::unique_ptr<ipp_t, TIppDelete>;

// The library hands out null for a missing text; it becomes a null QString, which isEmpty() treats
// like an empty one.
QString Text(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// One conversation: a connection whose every read and write waits at most the timeout.
class TServerTalk {
  public:
    // Connects at once, and callers must test Connected() before using Http() or Ask(). The
    // timeout is copied, so a later SetPrintServerTimeoutMs does not change a conversation already
    // begun.
    TServerTalk() : FStart(Clock::now()), FTimeoutMs(GTimeoutMs) {
        FServer = PrintServerName();
        // Made without connecting, so that the reason of a failed connection stays readable.
        FHttp.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 0, nullptr));
        if (FHttp && httpReconnect2(FHttp.get(), FTimeoutMs, nullptr) != 0) {
            // The error code lives in the connection, so it is read before reset() closes it. A
            // code of 0 leaves only the library's own last error to quote.
            const int code = httpError(FHttp.get());
            FHttp.reset();
            FError = TimedOut() ? kSilent.arg(FServer).arg(FTimeoutMs / 1000)
                                : kUnreachable.arg(
                                      FServer, code ? QString::fromLocal8Bit(std::strerror(code))
                                                    : Text(cupsLastErrorString()));
            return;
        }
        if (!FHttp) {
            FError = kUnreachable.arg(FServer, Text(cupsLastErrorString()));
            return;
        }
        // An open connection is enough to count as reached, even if the first request then fails.
        GReached = true;
        // The limit given to httpReconnect2 covers connecting only; this one covers the reads and
        // writes that follow. The library takes seconds here, so 10000 ms becomes 10.0.
        httpSetTimeout(FHttp.get(), FTimeoutMs / 1000.0, nullptr, nullptr);
    }

    http_t* Http() const { return FHttp.get(); }
    const QString& Error() const { return FError; }
    bool Connected() const { return FHttp != nullptr; }

    // Tells silence from refusal by elapsed time. With a timeout of 10000 ms, a failure after 9000
    // ms or more counts as silence; the tenth of slack covers a wait that ends slightly early.
    bool TimedOut() const {
        return Clock::now() - FStart >= std::chrono::milliseconds(FTimeoutMs) * 9 / 10;
    }
    // Measured from the opening of the conversation, so connecting and sending use up the same
    // allowance as the job polling in SubmitPdfJob.
    bool Expired() const { return Clock::now() - FStart >= std::chrono::milliseconds(FTimeoutMs); }

    // The request's answer; null with Error() set when the server did not give one.
    TIpp Ask(ipp_t* request, const char* resource) {
        // Timed from this request and not from FStart: late in a long conversation a prompt
        // refusal would otherwise pass for silence.
        const Clock::time_point asked = Clock::now();
        // cupsDoRequest frees the request itself, which is why callers pass request.release().
        // Handing over get() would free it twice.
        TIpp answer(cupsDoRequest(FHttp.get(), request, resource));
        // An answer can arrive and still carry an error status. Statuses up to the
        // conflicting-attributes one are successes with remarks and are let through.
        if (!answer || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
            const bool silent =
                Clock::now() - asked >= std::chrono::milliseconds(FTimeoutMs) * 9 / 10;
            // kSilent already names the server, so ServerError() returns it as it is and wraps
            // only the library's text in kNoAnswer.
            FError =
                silent ? kSilent.arg(FServer).arg(FTimeoutMs / 1000) : Text(cupsLastErrorString());
            FSilent = silent;
            FStatus = cupsLastError();
            return TIpp();
        }
        return answer;
    }
    // Changed only by a failing Ask(); a later success does not reset it, so it has meaning only
    // right after a null answer.
    ipp_status_t Status() const { return FStatus; }
    // The server's words, or that it did not answer in time.
    QString ServerError() const { return FSilent ? FError : kNoAnswer.arg(FServer, FError); }

  private:
    Clock::time_point FStart;
    int FTimeoutMs;
    QString FServer;
    THttp FHttp;
    QString FError;
    ipp_status_t FStatus = IPP_STATUS_OK;
    bool FSilent = false;
};

// Percent-encodes the queue name, so a blank in it becomes %20. The host is a fixed "localhost"
// because the connection, not this URI, decides which server is asked.
QByteArray PrinterUri(const QString& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.toUtf8().constData());
    return QByteArray(uri);
}

// Starts a request about one queue with the printer's URI and the user's name; the caller adds
// what is particular to its operation.
TIpp PrinterRequest(ipp_op_t op, const QString& queue) {
    TIpp request(ippNewRequest(op));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(queue).constData());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

// Limits the answer to the named attributes. The vector supplies the contiguous array of pointers
// the C call wants and need only live until it returns, since the strings are copied.
void RequestAttributes(ipp_t* request, std::initializer_list<const char*> names) {
    std::vector<const char*> list(names);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(list.size()), nullptr, list.data());
}

// The reasons a printer or job gives beyond "none", joined.
QString Reasons(ipp_attribute_t* attr) {
    // A null attribute skips the loop and gives an empty text, so callers may pass the result of a
    // failed lookup. Likewise a lone "none" yields an empty text, not a reason.
    QStringList reasons;
    for (int i = 0; attr && i < ippGetCount(attr); ++i) {
        const QString reason = Text(ippGetString(attr, i, nullptr));
        if (reason != QLatin1String("none"))
            reasons << reason;
    }
    return reasons.join(QStringLiteral(", "));
}

// Reads one printer's attributes from attr on, while they belong to the same printer.
ipp_attribute_t* ReadQueue(ipp_t* answer, ipp_attribute_t* attr, TPrintQueue& queue) {
    // Kept aside until the loop ends, because the server may send the reasons before or after the
    // state message that takes precedence over them.
    QString reasons;
    // The position is kept inside answer, so attr must be the attribute the library returned last.
    // The loop stops at the first one outside the printer group, which is what separates two
    // printers in a list.
    for (; attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER; attr = ippNextAttribute(answer)) {
        const char* name = ippGetName(attr);
        if (!name)
            continue;
        if (!std::strcmp(name, "printer-name")) {
            queue.Name = Text(ippGetString(attr, 0, nullptr));
        } else if (!std::strcmp(name, "printer-info")) {
            queue.Description = Text(ippGetString(attr, 0, nullptr));
        } else if (!std::strcmp(name, "printer-location")) {
            queue.Location = Text(ippGetString(attr, 0, nullptr));
        } else if (!std::strcmp(name, "printer-state")) {
            const int state = ippGetInteger(attr, 0);
            // Whatever is neither stopped nor processing is taken as idle.
            queue.State = state == IPP_PSTATE_STOPPED      ? TQueueState::Stopped
                          : state == IPP_PSTATE_PROCESSING ? TQueueState::Printing
                                                           : TQueueState::Idle;
        } else if (!std::strcmp(name, "printer-is-accepting-jobs")) {
            queue.Accepting = ippGetBoolean(attr, 0);
        } else if (!std::strcmp(name, "printer-state-message")) {
            queue.StateMessage = Text(ippGetString(attr, 0, nullptr));
        } else if (!std::strcmp(name, "printer-state-reasons")) {
            reasons = Reasons(attr);
        }
    }
    if (queue.StateMessage.isEmpty())
        queue.StateMessage = reasons;
    // Null at the end of the answer, otherwise the attribute where the search for the next printer
    // resumes.
    return attr;
}

// The state of one queue; false with talk's error when it could not be read.
bool ReadOneQueue(TServerTalk& talk, const QString& name, TPrintQueue& queue) {
    TIpp request = PrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
    RequestAttributes(request.get(), {"printer-name", "printer-info", "printer-location",
                                      "printer-state", "printer-state-message",
                                      "printer-state-reasons", "printer-is-accepting-jobs"});
    // Ownership passes to Ask(); request is null from here on.
    TIpp answer = talk.Ask(request.release(), "/");
    if (!answer)
        return false;
    ipp_attribute_t* attr = ippFirstAttribute(answer.get());
    // The answer opens with its operation attributes, which are skipped to reach the printer
    // group.
    while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
        attr = ippNextAttribute(answer.get());
    ReadQueue(answer.get(), attr, queue);
    // An answer without a printer group leaves the name empty and counts as not read.
    return !queue.Name.isEmpty();
}

// Looks up an integer only. A custom size whose dimension is a range is not found and gives 0,
// which ReadMedia rejects for a dimension and takes as no edge for a margin.
int Hundredths(ipp_t* collection, const char* name) {
    ipp_attribute_t* attr = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attr ? ippGetInteger(attr, 0) : 0;
}

// Turns one media collection into millimetres; IPP gives hundredths, so 21000 by 29700 becomes 210
// by 297. Returns false with media untouched when there is no positive fixed size, and the caller
// relies on that to recognise an unread default.
bool ReadMedia(ipp_t* col, TPrintMedia& media) {
    ipp_attribute_t* sizeAttr = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* size = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
    if (!size)
        return false;
    const int x = Hundredths(size, "x-dimension"), y = Hundredths(size, "y-dimension");
    if (x <= 0 || y <= 0)
        return false;
    media.WidthMm = x / 100.0;
    media.HeightMm = y / 100.0;
    media.LeftMm = Hundredths(col, "media-left-margin") / 100.0;
    media.RightMm = Hundredths(col, "media-right-margin") / 100.0;
    media.TopMm = Hundredths(col, "media-top-margin") / 100.0;
    media.BottomMm = Hundredths(col, "media-bottom-margin") / 100.0;
    // The name comes from the dimensions and not from the collection, so entries of one size share
    // a name whatever their margins.
    if (const pwg_media_t* pwg = pwgMediaForSize(x, y))
        media.Name = Text(pwg->pwg);
    return true;
}

bool Final(int jobState) {
    return jobState >= IPP_JSTATE_STOPPED;
}

}  // namespace

// Builds the line shown for the queue. A description equal to the name is not repeated in
// brackets, and "печатает" appears only when there is no problem to tell instead.
QString TPrintQueue::Caption() const {
    QString text = Description.isEmpty() || Description == Name
                       ? Name
                       : Description + QStringLiteral(" (") + Name + QLatin1Char(')');
    QStringList details;
    if (!Location.isEmpty())
        details << Location;
    const QString problem = Problem();
    if (!problem.isEmpty())
        details << problem;
    else if (State == TQueueState::Printing)
        details << kPrinting;
    if (!details.isEmpty())
        text += QStringLiteral(" — ") + details.join(QStringLiteral(", "));
    return text;
}

// The server's message is added only to an actual problem: an idle queue that accepts jobs gives
// an empty text even if it has a message. A queue with both problems reads "не принимает задания,
// остановлен: Замятие бумаги".
QString TPrintQueue::Problem() const {
    QStringList parts;
    if (!Accepting)
        parts << kNotAccepting;
    if (State == TQueueState::Stopped)
        parts << kStopped;
    if (parts.isEmpty())
        return QString();
    QString text = parts.join(QStringLiteral(", "));
    if (!StateMessage.isEmpty())
        text += QStringLiteral(": ") + StateMessage;
    return text;
}

// Exact, case-sensitive comparison. The pointer leads into Queues and lasts only as long as that
// list is left unchanged.
const TPrintQueue* TQueueList::Find(const QString& name) const {
    for (const TPrintQueue& queue : Queues) {
        if (queue.Name == name)
            return &queue;
    }
    return nullptr;
}

const TPrintMedia* TQueueMedia::Match(double widthMm, double heightMm) const {
    for (const TPrintMedia& media : Media) {
        // Both sides must differ by less than 1 mm: 210.4 by 297 finds a 210 by 297 paper, while
        // 211 by 297 does not. Sides are not swapped, so a landscape size does not find the
        // portrait paper.
        if (std::abs(media.WidthMm - widthMm) < 1 && std::abs(media.HeightMm - heightMm) < 1)
            return &media;
    }
    // No paper of that size: the default if its index is valid, then the first paper, then null.
    // The caller must compare sizes if it needs to know whether the match was real.
    if (DefaultIndex >= 0 && DefaultIndex < Media.size())
        return &Media[DefaultIndex];
    return Media.isEmpty() ? nullptr : &Media.first();
}

int PrintServerTimeoutMs() {
    return GTimeoutMs;
}

// Takes effect for conversations opened afterwards. The value is in milliseconds, and messages
// show it divided by 1000 in whole seconds.
void SetPrintServerTimeoutMs(int ms) {
    GTimeoutMs = ms;
}

bool PrintServerExpected() {
    return GReached || qEnvironmentVariableIsSet("CUPS_SERVER");
}

QString PrintServerName() {
    const QString host = Text(cupsServer());
    // A leading slash marks a local socket, which has no port; otherwise the result looks like
    // "localhost:631".
    if (host.startsWith(QLatin1Char('/')))
        return host;
    return host + QLatin1Char(':') + QString::number(ippPort());
}

void WithoutPrintServer(const std::function<void()>& work) {
    // Remembered apart from the value, because qgetenv gives an empty array both for an unset
    // variable and for one set to nothing.
    const bool named = qEnvironmentVariableIsSet("CUPS_SERVER");
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", "/nonexistent/platdoc-no-print-server.sock");
    // The library keeps the server it read for each thread: read again, now and after.
    cupsSetServer(nullptr);
    // Restoring in a destructor covers an exception thrown by work as well. The variable is put
    // back before the library is told to forget its server; the other way round it could read the
    // replacement again.
    struct TRestore {
        bool Named;
        QByteArray Server;
        ~TRestore() {
            if (Named)
                qputenv("CUPS_SERVER", Server);
            else
                qunsetenv("CUPS_SERVER");
            cupsSetServer(nullptr);
        }
    } restore{named, server};
    work();
}

// Three outcomes: queues found, none found with Error empty, or Error set. The lambda may hold
// list by reference because RunAwayFromEventLoop joins its thread before returning.
TQueueList ReadPrintQueues() {
    TQueueList list;
    RunAwayFromEventLoop([&list] {
        TServerTalk talk;
        if (!talk.Connected()) {
            list.Error = talk.Error();
            return;
        }
        TIpp request(ippNewRequest(IPP_OP_CUPS_GET_PRINTERS));
        RequestAttributes(request.get(), {"printer-name", "printer-info", "printer-location",
                                          "printer-state", "printer-state-message",
                                          "printer-state-reasons", "printer-is-accepting-jobs"});
        TIpp answer = talk.Ask(request.release(), "/");
        if (!answer) {
            // A server without a single queue answers "not found".
            if (talk.Status() != IPP_STATUS_ERROR_NOT_FOUND)
                list.Error = talk.ServerError();
            return;
        }
        // There is no step expression: ReadQueue moves attr past the printer it read, and the
        // inner loop skips the separator before the next one.
        for (ipp_attribute_t* attr = ippFirstAttribute(answer.get()); attr;) {
            while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
                attr = ippNextAttribute(answer.get());
            if (!attr)
                break;
            // A fresh object for each printer, so an attribute the server omits keeps its default
            // and not the previous printer's value.
            TPrintQueue queue;
            attr = ReadQueue(answer.get(), attr, queue);
            if (!queue.Name.isEmpty())
                list.Queues << queue;
        }
        // The default as the server and the account's LPDEST or PRINTER name it.
        list.DefaultName = Text(cupsGetDefault2(talk.Http()));
        // The environment may name a queue this server does not have; then nothing is marked
        // default. Listed queues have non-empty names, so an empty DefaultName matches none of
        // them below.
        if (!list.Find(list.DefaultName))
            list.DefaultName.clear();
        for (TPrintQueue& queue : list.Queues)
            queue.IsDefault = queue.Name == list.DefaultName;
    });
    return list;
}

// Collects the papers a queue offers and the index of its default. An empty Media with an empty
// Error means the server answered but listed no usable size.
TQueueMedia ReadQueueMedia(const QString& queue) {
    TQueueMedia result;
    RunAwayFromEventLoop([&] {
        TServerTalk talk;
        if (!talk.Connected()) {
            result.Error = talk.Error();
            return;
        }
        TIpp request = PrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
        RequestAttributes(request.get(), {"media-col-database", "media-col-default"});
        TIpp answer = talk.Ask(request.release(), "/");
        if (!answer) {
            result.Error = kRefused.arg(queue, talk.Error());
            return;
        }
        // Its width stays 0 unless ReadMedia succeeds, and that is the test further down for
        // whether a default was given at all.
        TPrintMedia fallback;
        if (ipp_attribute_t* def =
                ippFindAttribute(answer.get(), "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
            ReadMedia(ippGetCollection(def, 0), fallback);
        }
        if (ipp_attribute_t* all =
                ippFindAttribute(answer.get(), "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
            for (int i = 0; i < ippGetCount(all); ++i) {
                TPrintMedia media;
                if (!ReadMedia(ippGetCollection(all, i), media))
                    continue;
                // The database lists each paper once per set of margins: the widest printable
                // area is the one printing uses.
                bool known = false;
                for (TPrintMedia& seen : result.Media) {
                    if (seen.Name == media.Name) {
                        known = true;
                    }
                }
                if (!known)
                    result.Media << media;
            }
        }
        // Names are unique in the list by now, so at most one entry becomes the default.
        for (int i = 0; i < result.Media.size(); ++i) {
            if (result.Media[i].Name == fallback.Name)
                result.DefaultIndex = i;
        }
        // The default paper is missing from the database: it is appended, so that DefaultIndex
        // always points into Media when the server named a readable default.
        if (result.DefaultIndex < 0 && fallback.WidthMm > 0) {
            result.Media << fallback;
            result.DefaultIndex = static_cast<int>(result.Media.size()) - 1;
        }
    });
    return result;
}

// Connects, checks that the queue exists, sends the file, then polls the job. Problem is filled on
// every failure, while JobId stays set once the server has taken the job, even if printing then
// fails.
TJobOutcome SubmitPdfJob(const QString& queue, const QString& pdfFile, const QString& title,
                         const QString& media) {
    TJobOutcome outcome;
    RunAwayFromEventLoop([&] {
        TServerTalk talk;
        if (!talk.Connected()) {
            outcome.Problem = kRefused.arg(queue, talk.Error());
            return;
        }
        // A queue deleted meanwhile is told in the server's words before anything is sent.
        TPrintQueue printer;
        if (!ReadOneQueue(talk, queue, printer)) {
            outcome.Problem = kRefused.arg(queue, talk.Error());
            return;
        }
        // cupsAddOption may move the array and returns the new length, so both variables are fed
        // from call to call. It copies the strings, which lets the temporary UTF-8 arrays go away.
        cups_option_t* options = nullptr;
        int count = 0;
        if (!media.isEmpty())
            count = cupsAddOption("media", media.toUtf8().constData(), count, &options);
        // The pages are made for the paper: the server must not fit them to it again.
        count = cupsAddOption("print-scaling", "none", count, &options);
        const Clock::time_point sent = Clock::now();
        // The file path uses the local file-name encoding, while queue and title travel to the
        // server as UTF-8.
        outcome.JobId = cupsPrintFile2(talk.Http(), queue.toUtf8().constData(),
                                       pdfFile.toLocal8Bit().constData(),
                                       title.toUtf8().constData(), count, options);
        cupsFreeOptions(count, options);
        if (outcome.JobId == 0) {
            // Job number 0 stands for refusal and silence alike; the time spent tells which, by
            // the same nine tenths as in TServerTalk.
            const bool silent =
                Clock::now() - sent >= std::chrono::milliseconds(PrintServerTimeoutMs()) * 9 / 10;
            outcome.Problem = kRefused.arg(
                queue, silent ? kSilent.arg(PrintServerName()).arg(PrintServerTimeoutMs() / 1000)
                              : Text(cupsLastErrorString()));
            return;
        }
        // What became of it: done, refused by the printer, or waiting behind a stopped one.
        for (;;) {
            TIpp request = PrinterRequest(IPP_OP_GET_JOB_ATTRIBUTES, queue);
            // The number goes with the printer's URI, and together they name the job.
            ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id",
                          outcome.JobId);
            RequestAttributes(request.get(),
                              {"job-state", "job-state-reasons", "job-printer-state-message"});
            TIpp answer = talk.Ask(request.release(), "/");
            if (!answer) {
                outcome.Problem = kNotPrinted.arg(queue).arg(outcome.JobId).arg(talk.Error());
                return;
            }
            ipp_attribute_t* stateAttr = ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
            // An answer without a state is treated as pending, so polling goes on until another
            // exit is reached.
            const int state = stateAttr ? ippGetInteger(stateAttr, 0) : IPP_JSTATE_PENDING;
            if (Final(state)) {
                if (state == IPP_JSTATE_COMPLETED) {
                    outcome.Printed = true;
                    return;
                }
                // The printer's own message is preferred; the coded reasons serve when it is
                // empty, and kNoReason when both are.
                QString reason = Text(ippGetString(
                    ippFindAttribute(answer.get(), "job-printer-state-message", IPP_TAG_TEXT), 0,
                    nullptr));
                if (reason.isEmpty())
                    reason = Reasons(
                        ippFindAttribute(answer.get(), "job-state-reasons", IPP_TAG_KEYWORD));
                outcome.Problem = kNotPrinted.arg(queue)
                                      .arg(outcome.JobId)
                                      .arg(reason.isEmpty() ? kNoReason : reason);
                return;
            }
            // The printer after the job: a stopped one keeps it waiting or has failed on it.
            if (!ReadOneQueue(talk, queue, printer)) {
                outcome.Problem = kNotPrinted.arg(queue).arg(outcome.JobId).arg(talk.Error());
                return;
            }
            if (printer.State == TQueueState::Stopped) {
                outcome.Problem =
                    kStoppedWaiting.arg(queue)
                        .arg(printer.StateMessage.isEmpty() ? kNoReason : printer.StateMessage)
                        .arg(outcome.JobId);
                return;
            }
            // The sending counts too: with a 10 s timeout and 2 s spent on connecting and upload,
            // about 8 s remain for polling.
            if (talk.Expired()) {
                // Still waiting behind other jobs on a working printer: it is the server's now.
                outcome.Printed = true;
                return;
            }
            // Sleeps on the worker thread, so windows stay alive; it holds polling to at most 20
            // rounds a second.
            QThread::msleep(50);
        }
    });
    return outcome;
}

}  // namespace platdoc
