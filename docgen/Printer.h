#pragma once

#include <QPainter>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "PrintDevice.h"

namespace platdoc {

// The process-wide system printer: the default printer of the system, or PDF output at 600 dpi
// on A4 when none is installed. Created, it becomes the device documents are laid out for and
// printed on.
class TPrinter : public TPrintDevice {
  public:
    TPrinter();
    ~TPrinter() override;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    QPrinter& Device() { return *FDevice; }
    // True when a system printer is the target; false for PDF output.
    bool Installed() const { return FInstalled; }

    // Switches output to a PDF file (600 dpi unless the resolution is changed on Device()). The
    // printer writes a scratch file of its own; EndDoc hands the whole document to the one
    // output writer, so the file of that name is replaced only by a complete one.
    void SetPdfOutput(const QString& fileName);
    const QString& PdfOutput() const { return FPdfOutput; }

    QString Title() const { return FTitle; }
    void SetTitle(const QString& title) override { FTitle = title; }

    void ApplyPaper(int paperSize, int orientation) override;
    TPaperAndOrientation PaperAndOrientation() const override;
    bool BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    QString OutputFailure() const override { return FOutputFailure; }
    bool Printing() const { return FCanvas != nullptr; }
    QPainter* Canvas() const override { return FCanvas.get(); }

  protected:
    TPrinterMetrics DeviceMetrics() const override;

  private:
    std::unique_ptr<QPrinter> FDevice;
    std::unique_ptr<QPainter> FCanvas;
    QString FTitle;
    QString FPdfOutput;
    QString FOutputFailure;
    std::unique_ptr<QTemporaryDir> FScratch;  // holds the PDF while the printer writes it
    bool FInstalled = false;
};

// The process-wide printer object (created on first use; needs the Qt application).
TPrinter& Printer();

}  // namespace platdoc
