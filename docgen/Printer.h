#pragma once

#include <QPainter>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "PrintDevice.h"
#include "QueueDevice.h"

namespace platdoc {

// The process-wide printer: a queue of the system's print server, or PDF output. Documents are
// laid out as for the PDF, at 600 dpi on the document's paper from the paper's edge, whichever
// queue the job goes to, so a form sits where its PDF has it on every printer. Created, it
// becomes the device documents are laid out for and printed on.
class TPrinter : public TPrintDevice {
  public:
    TPrinter();
    ~TPrinter() override;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The PDF output, and the document's paper and orientation for every output.
    QPrinter& Device() { return *FDevice; }
    // The paper documents are laid out on from now on. A document being printed keeps the paper
    // it began on: the new one reaches the device with the next document.
    const QPageLayout& PaperLayout() const { return FLayout; }
    void SetPaperLayout(const QPageLayout& layout);
    // True when jobs go to a print queue; false for PDF output.
    bool Installed() const { return !FQueueName.isEmpty(); }
    // The queue jobs go to; empty for PDF output.
    QString QueueName() const { return FQueueName; }
    // The server's number of the latest job sent to a queue; 0 when none was taken.
    int JobId() const { return FQueue.JobId(); }
    // Jobs go to the named queue from now on. A document being printed keeps the queue or file
    // it began on: the new output is the next document's.
    void SelectQueue(const QString& name);
    // The queue's paper for the document's, read now (before a job, to check the form fits);
    // null with JobProblem() when the queue cannot be asked or another document is printing.
    const TPrintMedia* ReadQueueMedia();
    bool Landscape() const;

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
    bool EndDoc() override;
    QString OutputFailure() const override { return FOutputFailure; }
    // A document is being printed. The printer prints one document at a time: BeginDoc refuses
    // a second one until the first has ended (the windows tell kAnotherDocumentPrinting).
    bool Printing() const { return Canvas() != nullptr; }
    QPainter* Canvas() const override;
    QString JobProblem() const override;

  protected:
    TPrinterMetrics DeviceMetrics() const override;
    TPrinterMetrics JobDeviceMetrics() const override;

  private:
    // The queue's job takes the document's paper and orientation.
    void PaperToQueue();
    // The scratch file the device writes a PDF document to, made and removed around each job.
    bool BeginScratch();
    void EndScratch();

    std::unique_ptr<QPrinter> FDevice;
    QPageLayout FLayout;
    std::unique_ptr<QPainter> FCanvas;
    TQueueDevice FQueue;
    QString FTitle;
    QString FQueueName;
    QString FPdfOutput;
    QString FDocPdfOutput;  // the file of the document being printed
    QString FBusyProblem;   // why the queue's paper was not read
    QString FOutputFailure;
    std::unique_ptr<QTemporaryDir> FScratch;  // only while a PDF document is written
};

// Told when a print is asked for while another document is being printed.
extern const QString kAnotherDocumentPrinting;

// The process-wide printer object (created on first use; needs the Qt application).
TPrinter& Printer();

}  // namespace platdoc
