#include "PrintSetup.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "Printer.h"

namespace platdoc {

const QStringList kNoPrinterLines = {
    QStringLiteral("В операционной системе не установлен ни один принтер. "),
    QStringLiteral("Работа с отчетами без принтера не возможна."),
    QStringLiteral("Выйдите из программы, установите принтер и попробуйте "),
    QStringLiteral("еще раз."),
};

namespace {

bool GNoDeviceMode = false;

bool HasDeviceMode(const QPrinter& printer) {
    return !GNoDeviceMode && printer.isValid();
}

}  // namespace

bool SetPaperAndOrientation(int paperSize, int orientation) {
    try {
        QPrinter& printer = Printer().Device();
        if (!HasDeviceMode(printer)) {
            return true;
        }
        const QPageSize::PageSizeId id = QPageSize::id(paperSize);
        if (paperSize > 0 && id != QPageSize::Custom) {
            printer.setPageSize(QPageSize(id));
        }
        if (orientation == 1 || orientation == 2) {
            printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait);
        }
    } catch (...) {
        // The printer settings stay as they were.
    }
    return true;
}

TPaperAndOrientation GetPaperAndOrientation() {
    TPaperAndOrientation result;
    const QPrinter& printer = Printer().Device();
    if (!HasDeviceMode(printer)) {
        return result;
    }
    const QPageLayout layout = printer.pageLayout();
    const int code = layout.pageSize().windowsId();
    result.PaperSize = code > 0 ? code : kUserPaperCode;
    result.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    return result;
}

QStringList InstalledPrinters() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString preferred = QPrinterInfo::defaultPrinterName();
    if (names.removeOne(preferred)) {
        names.prepend(preferred);
    }
    return names;
}

bool SelectCurrentPrinter(const QString& name) {
    if (!QPrinterInfo::availablePrinterNames().contains(name)) {
        return false;
    }
    QPrinter& printer = Printer().Device();
    // The page setup of the document goes over to the chosen printer.
    const QPageLayout layout = printer.pageLayout();
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    printer.setPageLayout(layout);
    return true;
}

bool PrepareOutput(const std::function<void()>& onNotFound,
                   const std::function<QString()>& askFileName) {
    TPrinter& printer = Printer();
    if (printer.Installed()) {
        return true;
    }
    if (onNotFound) {
        onNotFound();
    }
    const QString fileName = askFileName ? askFileName() : QString();
    if (fileName.isEmpty()) {
        return false;
    }
    printer.SetPdfOutput(fileName);
    return true;
}

ScopedPrinterWithoutDeviceMode::ScopedPrinterWithoutDeviceMode() : FPrevious(GNoDeviceMode) {
    GNoDeviceMode = true;
}

ScopedPrinterWithoutDeviceMode::~ScopedPrinterWithoutDeviceMode() {
    GNoDeviceMode = FPrevious;
}

}  // namespace platdoc
