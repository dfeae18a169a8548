/*
 * Prints a list of payment orders one after another, each on the queue or all into one PDF file,
 * and reports how many were printed, with the failures and warnings by order. Every order is read
 * anew, turned into print values and run as a render job of its own; one that fails is noted and
 * the next is taken. For a PDF the jobs share one device that stays open between them, so the
 * outcome is known only when that device is finished after the loop.
 */
#include "PrintOrders.h"

#include <memory>

#include "Exceptions.h"
#include "ODBCStmt.h"
#include "OrderPrintValues.h"
#include "OutputWriter.h"
#include "PlatDoc.h"
#include "PrintDevice.h"
#include "QueueDevice.h"
#include "RenderJob.h"
#include "VarsObj.h"

namespace platdoc {

const QString kPrintingOrdersText = QStringLiteral("идет печать платежных поручений...");

namespace {

// One PDF file for several documents: each document's start is a new page of the one job, and
// the file is written when Finish ends it.
class TBundlePdfDevice : public TPdfDevice {
  public:
    bool BeginDoc() override {
        // An existing canvas is the sign of an open job: of three orders the first opens it, the
        // other two start a new page, and Finish writes the file once.
        if (Canvas()) {
            NewPage();
            return true;
        }
        return TPdfDevice::BeginDoc();
    }
    // The documents' own ends keep the job open.
    bool EndDoc() override { return Canvas() != nullptr; }
    // The file's title is the bundle's, not its first document's.
    void SetTitle(const QString& title) override {
        if (!Canvas() && !FTitleFixed) {
            TPdfDevice::SetTitle(title);
        }
    }
    void FixTitle(const QString& title) {
        // The base setter is called directly, past the check in SetTitle; from here on the titles
        // of the single documents are ignored.
        TPdfDevice::SetTitle(title);
        FTitleFixed = true;
    }
    bool Started() const { return Canvas() != nullptr; }
    bool Finish() { return TPdfDevice::EndDoc(); }

  private:
    bool FTitleFixed = false;
};

QString ErrorsOf(const TRenderResult& result) {
    QStringList errors;
    for (const TDiagnostic& diagnostic : result.Diagnostics) {
        if (diagnostic.Severity == TSeverity::Error) {
            errors << diagnostic.Text();
        }
    }
    return errors.isEmpty() ? QStringLiteral("документ не напечатан")
                            : errors.join(QStringLiteral("; "));
}

}  // namespace

TOrdersPrinted PrintOrders(const QString& connectStr, const QString& templateName,
                           const QList<int>& ids, const QString& pdfFile, const QString& queue,
                           const QString& pdfTitle, IRunHost* host) {
    TOrdersPrinted outcome;
    TBundlePdfDevice bundle;
    if (!pdfFile.isEmpty()) {
        // An unusable target is found before the first order is read, and the whole run ends with
        // this one failure.
        const QString problem = OutputTargetProblem(pdfFile);
        if (!problem.isEmpty()) {
            outcome.Failures << CannotWriteText(pdfFile, problem);
            return outcome;
        }
        bundle.SetFileName(pdfFile);
        bundle.FixTitle(pdfTitle);
    }
    QStringList printed;
    int done = 0;
    for (const int id : ids) {
        if (host) {
            if (host->Cancelled()) {
                outcome.Cancelled = true;
                break;
            }
            // done counts the orders already dealt with, failed ones too: three orders report 0, 1
            // and 2 of 3.
            host->Progress(kPrintingOrdersText, done++, static_cast<int>(ids.size()));
        }
        // Declared outside the try so that the catch can use it; until the order is read, the key
        // is all there is to name it by.
        QString name = QStringLiteral("код %1").arg(id);
        try {
            TPlatDocOne order(connectStr);
            order.id().SetValue(id);
            order.Load();
            if (order.ReadStatement()->Eof()) {
                outcome.Failures << name + QStringLiteral(": платежного поручения больше нет");
                continue;
            }
            const QStringList values = PrintValuesOf(order);
            name = PrintedDate(order.PlatDate().Value()).isEmpty()
                       ? QStringLiteral("№ %1").arg(order.PlatNum().Value())
                       : QStringLiteral("№ %1 от %2")
                             .arg(order.PlatNum().Value(), PrintedDate(order.PlatDate().Value()));
            TRenderJob job;
            job.TemplateName = templateName;
            job.ConnectionString = connectStr;
            job.Title = PrintedOrderName(order);
            job.OtherSources = [&values](const QString&, TVarList& varsOut, TDiagnostics&) {
                AppendPrintValues(values, varsOut);
            };
            // Holds the queue device of this order until the pass ends, since job.Device is only a
            // plain pointer; the bundle outlives the loop.
            std::unique_ptr<TQueueDevice> device;
            if (pdfFile.isEmpty()) {
                device = std::make_unique<TQueueDevice>(queue);
                job.Device = device.get();
            } else {
                job.Device = &bundle;
            }
            const TRenderResult result = RunRenderJob(job);
            if (!result.Ok) {
                outcome.Failures << name + QStringLiteral(": ") + ErrorsOf(result);
                continue;
            }
            for (const TDiagnostic& diagnostic : result.Diagnostics) {
                if (diagnostic.Severity == TSeverity::Warning) {
                    outcome.Warnings << name + QStringLiteral(": ") + diagnostic.Message;
                }
            }
            // For a PDF this is provisional: the list is emptied below when the file does not come
            // about.
            printed << name;
        } catch (const Exception& failure) {
            outcome.Failures << name + QStringLiteral(": ") + failure.Message();
        }
    }
    // A cancelled queue run keeps its list: two orders printed before the stop still count as 2.
    if (outcome.Cancelled && !pdfFile.isEmpty()) {
        // The file is written whole or not at all: what went into it so far is not printed.
        printed.clear();
    } else if (!pdfFile.isEmpty() && bundle.Started() && !bundle.Finish()) {
        // Nothing of the file was written: the orders that went into it are not printed either.
        for (const QString& name : printed) {
            outcome.Failures << name + QStringLiteral(": ") +
                                    CannotWriteText(pdfFile, bundle.OutputFailure());
        }
        printed.clear();
    }
    outcome.Printed = printed.size();
    return outcome;
}

}  // namespace platdoc
