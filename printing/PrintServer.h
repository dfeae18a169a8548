#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platdoc {

enum class TQueueState { Idle, Printing, Stopped };

// A paper a queue prints on, with its unprintable edges (millimetres).
struct TPrintMedia {
    QString Name;  // the server's own name, "iso_a4_210x297mm"
    double WidthMm = 0, HeightMm = 0;
    double LeftMm = 0, RightMm = 0, TopMm = 0, BottomMm = 0;
};

// One print queue of the server as the clerk chooses it.
struct TPrintQueue {
    QString Name;
    QString Description;
    QString Location;
    TQueueState State = TQueueState::Idle;
    bool Accepting = true;
    QString StateMessage;  // the server's own words on the state
    bool IsDefault = false;

    // "Бухгалтерия, A4 (platdoc-a4) — Комната 101, остановлен: Замятие бумаги"
    QString Caption() const;
    // Why a job sent there would be refused or wait: empty when it prints.
    QString Problem() const;
};

struct TQueueList {
    QList<TPrintQueue> Queues;
    QString DefaultName;  // empty: none is marked default
    QString Error;        // the server could not be asked: why
    const TPrintQueue* Find(const QString& name) const;
};

// A queue's papers; Error when they could not be read.
struct TQueueMedia {
    QList<TPrintMedia> Media;
    int DefaultIndex = -1;
    QString Error;
    // The paper of that size (portrait, within a millimetre), else the queue's default; null
    // without any.
    const TPrintMedia* Match(double widthMm, double heightMm) const;
};

// What became of a job sent to a queue.
struct TJobOutcome {
    int JobId = 0;         // 0: the server did not take it
    bool Printed = false;  // done, or waiting on a queue that prints
    QString Problem;       // names the printer and the server's reason
};

// How long one conversation with the print server may wait for it (10 s; tests shorten it).
int PrintServerTimeoutMs();
void SetPrintServerTimeoutMs(int ms);
// The server asked: its socket or host and port.
QString PrintServerName();
// A server is named for the process (CUPS_SERVER) or answered before: failing to reach it is
// news, not a machine without printers.
bool PrintServerExpected();

// Runs work on this thread with the print server out of reach: code that would ask the server
// itself and wait on it without a bound (Qt's own printer support looks for a default printer
// when a QPrinter is made) gets its answer at once instead.
void WithoutPrintServer(const std::function<void()>& work);

// Each call talks to the server on a thread of its own within the bounded wait; on the
// application's thread its event loop keeps running meanwhile.
TQueueList ReadPrintQueues();
TQueueMedia ReadQueueMedia(const QString& queue);
// Sends a PDF file as one job titled title on the paper named media (empty: the queue's
// own), then checks the job and the printer until the job is done, the printer stops or the
// wait ends.
TJobOutcome SubmitPdfJob(const QString& queue, const QString& pdfFile, const QString& title,
                         const QString& media);

}  // namespace platdoc
