#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platdoc {

// Paper size and orientation of the current printer as the printer driver's device-mode codes:
// paper as dmPaperSize (9 A4, 8 A3, 11 A5, 1 Letter, 5 Legal, ...), orientation 1 portrait,
// 2 landscape; -1 when the printer reports none.
struct TPaperAndOrientation {
    int PaperSize = -1;
    int Orientation = -1;
};

// The paper code of the custom size a printer may use (a size that has no code of its own).
constexpr int kUserPaperCode = 256;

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

// What printing goes to: the current printer, or, when none is installed, a PDF file. Without
// a printer the host is told first (onNotFound, when set), then askFileName supplies the file;
// an empty name means the document cannot be had at all and gives false.
bool PrepareOutput(const std::function<void()>& onNotFound,
                   const std::function<QString()>& askFileName);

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
