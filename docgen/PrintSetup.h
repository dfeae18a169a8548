#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "PrintDevice.h"

namespace platdoc {

class TPaginator;

// Applies the codes to the current printer: a paper code Qt has no size for, or an
// orientation other than 1 or 2, leaves that setting as it is. Without a device mode nothing
// changes. Failures are swallowed; always true.
bool SetPaperAndOrientation(int paperSize, int orientation);
// Both -1 without a device mode.
TPaperAndOrientation GetPaperAndOrientation();

// The installed printers' names, the default first.
QStringList InstalledPrinters();
// Makes the named installed printer the current one; false when there is none of that name.
bool SelectCurrentPrinter(const QString& name);

// What one printing run goes to.
struct TPrintOutput {
    bool Ready = false;  // there is something to print to
    QString PdfFile;     // the run's PDF file; empty: the system printer
    bool Asked = false;  // the user chose the file for this run
};

// The output of one printing run, set on the printer at once: the PDF file given for the run,
// else the current printer, else a PDF file asked for now. Without a printer the host is told
// first (onNotFound, when set), then askFileName(proposed) supplies the file; an existing file
// is replaced only when the user agrees, else the file is asked again. An empty name means the
// document cannot be had at all: not Ready.
TPrintOutput PrepareOutput(const QString& givenPdf, const QString& proposedPdf,
                           const std::function<void()>& onNotFound,
                           const std::function<QString(const QString& proposed)>& askFileName);

// Prints the pages into the run's output. A PDF that could not be written is reported with the
// reason; a file the user chose is named after printing. False when nothing usable was printed.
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
