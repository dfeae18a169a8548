/*
 * Carries out one render job: it checks the request, builds or opens the document, then writes the
 * outputs asked for. The order is fixed: the document file, the PDF, and last either the pages
 * handed to the host or the print on the device. Errors from all steps gather in one TDiagnostics,
 * and an error before or during the PDF keeps the later steps from starting. THostProgress passes
 * the engine's progress on to the job's host.
 */
#include "RenderJob.h"

#include "DocFile.h"
#include "DocumentRun.h"
#include "Exceptions.h"
#include "OutputWriter.h"
#include "Paginator.h"
#include "PrintDevice.h"
#include "Sheet.h"
#include "TemplateLoader.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

const QString kNothingToRender = QStringLiteral("give a template or a document file, not both");
const QString kNoOutput = QStringLiteral("give a PDF file, a device or a document file");
const QString kNotBuilt = QStringLiteral("the document was not made");
const QString kNotPrinted = QStringLiteral("документ не напечатан");
const QString kCancelled = QStringLiteral("the run was cancelled");
const QString kDeclined = QStringLiteral("the run was stopped before a large result");
// The engine's progress of one phase after another, told to the host as text and position.
class THostProgress : public IProgress {
  public:
    explicit THostProgress(IRunHost& host) : FHost(host) {}
    void ShowProgress(const QString& text, int maximum, int position) override {
        // Text and maximum are kept because SetProgressPosition brings only a position, while the
        // host is told all three each time.
        FText = text;
        FMaximum = maximum;
        FHost.Progress(FText, position, FMaximum);
    }
    void SetProgressPosition(int position) override { FHost.Progress(FText, position, FMaximum); }
    // The end of a phase is told as a full count, for instance 40 of 40.
    void HideProgress() override { FHost.Progress(FText, FMaximum, FMaximum); }

  private:
    IRunHost& FHost;
    QString FText;
    int FMaximum = 0;
};

}  // namespace

TRenderResult RunRenderJob(const TRenderJob& job) {
    TDiagnostics found;
    found.Host = job.Host;
    TRenderResult result;
    // Every return goes through here, so the findings always reach the caller. Ok needs both done
    // and a list without errors.
    const auto finish = [&](bool done) {
        result.Ok = done && !found.HasErrors();
        result.Diagnostics = found.List();
        return result;
    };
    // The two are equal when both are empty or both are given; either way there is not exactly one
    // source.
    if (job.TemplateName.isEmpty() == job.DocumentFile.isEmpty()) {
        found.Error(kNothingToRender);
        return finish(false);
    }
    // KeepPages counts as an output of its own: the host takes the pages, and no file or device is
    // needed.
    const bool printing = job.Device || !job.PdfFile.isEmpty() || job.KeepPages;
    if (!printing && job.DcmFile.isEmpty()) {
        found.Error(kNoOutput);
        return finish(false);
    }
    if (!KnownPaperCode(job.PaperSize)) {
        found.Error(UnknownPaperText(job.PaperSize));
    }
    if (!KnownOrientationCode(job.Orientation)) {
        found.Error(UnknownOrientationText(job.Orientation));
    }
    // Checked before the run, which may be long; each file is written whole at its end
    // through the one output writer, so a failed run leaves an earlier file as it was.
    for (const QString& target : {job.PdfFile, job.DcmFile}) {
        if (!target.isEmpty()) {
            const QString problem = OutputTargetProblem(target);
            if (!problem.isEmpty()) {
                found.Error(CannotWriteText(target, problem), target);
            }
        }
    }
    // Paper, orientation and both targets are checked before stopping, so the caller sees all
    // their problems at once.
    if (found.HasErrors()) {
        return finish(false);
    }

    // Declared before the run, which holds a pointer to it, and so destroyed after it.
    TPdfDevice pdf;
    pdf.SetFileName(job.PdfFile);
    try {
        // Kept pages live on with the host: they are laid out for its device (or the process's),
        // never for the job's own PDF device.
        TDocumentRun run(job.KeepPages                         ? job.Device
                         : job.PdfFile.isEmpty() && job.Device ? job.Device
                                                               : &pdf);
        run.Sheet().SetDiagnostics(&found);
        std::unique_ptr<THostProgress> progress;
        // Without a host there is no progress, no cancelling and nobody to ask for a missing
        // parameter.
        if (job.Host) {
            progress = std::make_unique<THostProgress>(*job.Host);
            run.Progress = progress.get();
            run.Sheet().Progress = progress.get();
            run.Cancel = [&job] { return job.Host->Cancelled(); };
            run.AskParameter = [&job](const QString& name, int index) {
                return job.Host->MissingParameter(name, index);
            };
        }
        run.Connect(job.ConnectionString);
        // A template printed once to a PDF and nothing else is read as it is printed: its long
        // tables are never held whole.
        const bool readAsPrinted = !job.TemplateName.isEmpty() && !job.PdfFile.isEmpty() &&
                                   !job.Device && job.DcmFile.isEmpty() && job.Copies <= 1;
        bool built = false;
        if (!job.DocumentFile.isEmpty()) {
            built = run.Open(job.DocumentFile);
        } else {
            const TExecuteQueryEvent answer = [&](const QString& name, TVarList& varsOut) {
                // A source bound by name comes first, and OtherSources is asked only for the
                // remaining queries. When neither answers, varsOut is left as it came.
                const auto it = job.DataSources.find(name.trimmed());
                if (it != job.DataSources.end()) {
                    it->second(varsOut, found);
                } else if (job.OtherSources) {
                    job.OtherSources(name, varsOut, found);
                }
            };
            bool declined = false;
            built = readAsPrinted
                        ? run.BuildForPrint(job.TemplateName, job.Params, answer, declined)
                        : run.Build(job.TemplateName, job.Params, answer, declined);
            // Recorded before the checks below, so a run the user stopped is not also reported as
            // a document that was not made.
            if (declined) {
                found.Error(kDeclined);
            }
        }
        if (run.Cancelled()) {
            found.Error(kCancelled);
        } else if (!built && !found.HasErrors()) {
            // The general message is used only when no finding explains the failure.
            found.Error(kNotBuilt);
        }
        if (found.HasErrors()) {
            return finish(false);
        }
        // Set once the document is there and before the first output is written.
        run.SetPaper(job.PaperSize, job.Orientation);
        run.Title = job.Title;
        if (!job.DcmFile.isEmpty()) {
            SaveDocument(run.Sheet(), job.DcmFile);
        }
        if (!job.PdfFile.isEmpty()) {
            run.SetDevice(&pdf);
            // PrintAsRead belongs with BuildForPrint and Print with Build or Open; the same flag
            // chooses both, so they must stay in step.
            if (!(readAsPrinted ? run.PrintAsRead() : run.Print(job.Copies))) {
                if (run.Cancelled()) {
                    found.Error(kCancelled);
                } else {
                    found.Error(CannotWriteText(job.PdfFile, pdf.OutputFailure().isEmpty()
                                                                 ? kNotPrinted
                                                                 : pdf.OutputFailure()),
                                job.PdfFile);
                }
            }
            result.Pages = run.PageCount();
        }
        // With KeepPages the device serves only for the layout and nothing is printed on it.
        if (job.KeepPages && !found.HasErrors()) {
            run.SetDevice(job.Device);
            std::unique_ptr<TPaginator> pages = run.Layout(job.NewPage);
            result.Pages = run.PageCount();
            if (run.Cancelled()) {
                found.Error(kCancelled);
            } else if (!found.HasErrors()) {
                // The run's findings and sheet end here; the pages live on with the host.
                for (const std::unique_ptr<TSheet>& page : pages->Pages()) {
                    // The pages would otherwise keep pointing at found, which ends with this
                    // function.
                    page->SetDiagnostics(nullptr);
                }
                if (pages->Fun().Module()) {
                    pages->Fun().Module()->Diagnostics = nullptr;
                }
                // Ownership passes to the host here, so the pages must not be used afterwards.
                job.KeepPages(std::move(pages));
            }
        } else if (job.Device && !found.HasErrors()) {
            run.SetDevice(job.Device);
            if (!run.Print(job.Copies, job.BeforePrint)) {
                // The most telling reason comes first: a cancelled run, then the queue's own
                // problem, then a failure to write. If all are empty, the general message stands
                // in.
                const QString problem = run.Cancelled() ? kCancelled
                                        : !job.Device->JobProblem().isEmpty()
                                            ? job.Device->JobProblem()
                                            : job.Device->OutputFailure();
                found.Error(problem.isEmpty() ? kNotPrinted : problem);
            }
            result.Pages = run.PageCount();
        }
    } catch (...) {
        // An exception ends the remaining steps and is turned into findings, so that it does not
        // leave this function.
        ReportCaughtFailure(found);
    }
    // True also after a failed print, because the errors in found already keep Ok false.
    return finish(true);
}

}  // namespace platdoc
