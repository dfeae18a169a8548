#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "PrintDevice.h"
#include "PrintServer.h"

class QTemporaryDir;

namespace platdoc {

class TPaginator;

// A print queue of the system's print server as a print device: the job is drawn into a PDF on
// the queue's paper (the document's own paper when the queue has it) and sent there as one job
// when it ends; what became of it is checked then. Pages are laid out as for the PDF device,
// from the paper's edge, so the form sits where the PDF has it whatever the queue's margins.
class TQueueDevice : public TPdfDevice {
  public:
    explicit TQueueDevice(const QString& queue = QString());
    ~TQueueDevice() override;

    void SetQueue(const QString& queue);
    const QString& Queue() const { return FQueue; }

    // Reads the queue's papers and picks the job's paper; false with JobProblem() when the
    // queue cannot be asked.
    bool ReadMedia();
    // The job's paper once read; null before.
    const TPrintMedia* Media() const { return FMedia ? &*FMedia : nullptr; }

    bool BeginDoc() override;
    bool EndDoc() override;
    QString JobProblem() const override { return FProblem; }
    int JobId() const { return FJobId; }

  protected:
    QPageLayout JobLayout() const override;

  private:
    QString FQueue;
    std::optional<TPrintMedia> FMedia;
    std::unique_ptr<QTemporaryDir> FSpool;
    QString FProblem;
    int FJobId = 0;
};

// How far the pages' ink (labels, tables, header and footer bands) reaches past the printable
// area of the paper, in the words shown to the user ("на 6,2 мм справа"); empty when it fits.
// Pages first..last, 0-based.
QString FormOverflowText(const TPaginator& pages, const TPrintMedia& media, bool landscape,
                         int first = 0, int last = -1);

}  // namespace platdoc
