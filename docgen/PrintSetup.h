#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "PrintDevice.h"
#include "PrintServer.h"

namespace platdoc {

class TPaginator;

// Applies the codes to the current printer: a paper code Qt has no size for, or an
// orientation other than 1 or 2, leaves that setting as it is. Without a device mode nothing
// changes. Failures are swallowed; always true.
bool SetPaperAndOrientation(int paperSize, int orientation);
// Both -1 without a device mode.
TPaperAndOrientation GetPaperAndOrientation();

// The print server's queues as they are now, the default first; a server that cannot be
// asked gives none.
QStringList InstalledPrinters();
// Jobs go to the named queue from now on; false for an empty name.
bool SelectCurrentPrinter(const QString& name);

// What one printing run goes to.
struct TPrintOutput {
    bool Ready = false;   // there is something to print to
    QString PdfFile;      // the run's PDF file; empty: a print queue
    bool Asked = false;   // the user chose the file for this run
    QString Queue;        // the queue the run prints on
    bool Chosen = false;  // the user chose that queue for this run
    TQueueList Queues;    // the server's queues as the run found them
};

// Asks the user for a queue of the list; empty: none chosen.
using TChooseQueue = std::function<QString(const TQueueList& queues)>;

// The output of one printing run, set on the printer at once: the PDF file given for the run,
// else a queue of the print server, read now: the one chosen before while it is there, else
// the default, else the one chooseQueue gives (the printer selection dialog when unset). Without
// any queue the host is told first (onNotFound, when set), then askFileName(proposed) supplies
// the file; an existing file is replaced only when the user agrees, else the file is asked
// again. An empty name means the document cannot be had at all: not Ready. A server that
// cannot be asked is told before.
TPrintOutput PrepareOutput(const QString& givenPdf, const QString& proposedPdf,
                           const std::function<void()>& onNotFound,
                           const std::function<QString(const QString& proposed)>& askFileName,
                           const TChooseQueue& chooseQueue = {});

// Prints the pages into the run's output. A PDF that could not be written is reported with the
// reason; a file the user chose is named after printing. On a queue the user is asked first
// when it is stopped or takes no jobs, or when the form reaches past its printable area; a job
// the queue refused or lost is reported with the printer and the server's reason. False when
// nothing usable was printed.
bool PrintToOutput(const TPrintOutput& output, TPaginator& pages, int copies, int first = 0,
                   int last = -1);

// The one-line message without a printer.
extern const QString
    kNoPrinterToPdf;  // "Принтер не установлен: документ будет записан в файл PDF."

// Test seam: while the guard lives the current printer behaves as one without a device mode.
class ScopedPrinterWithoutDeviceMode {
  public:
    ScopedPrinterWithoutDeviceMode();
    ~ScopedPrinterWithoutDeviceMode();
    ScopedPrinterWithoutDeviceMode(const ScopedPrinterWithoutDeviceMode&) = delete;
    ScopedPrinterWithoutDeviceMode& operator=(const ScopedPrinterWithoutDeviceMode&) = delete;

  private:
    bool FPrevious;
};

// The editor window's message for a system without any printer (its Text1 lines).
extern const QStringList kNoPrinterLines;

}  // namespace platdoc
