#include "RenderJob.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "DocFile.h"
#include "DocumentRun.h"
#include "Exceptions.h"
#include "OutputFile.h"
#include "PrintDevice.h"
#include "Sheet.h"
#include "TemplateLoader.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

const QString kNothingToRender = QStringLiteral("give a template or a document file, not both");
const QString kNoOutput = QStringLiteral("give a PDF file, a device or a document file");
const QString kNotBuilt = QStringLiteral("the document was not made");
const QString kDeclined = QStringLiteral("the run was stopped before a large result");
const QString kNotRegularFile = QStringLiteral("это не обычный файл");

// Why the target cannot take the output; empty when it can.
QString TargetProblem(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        return CannotWriteText(fileName, kNotRegularFile);
    }
    const QString problem = FileWriteProblem(fileName);
    return problem.isEmpty() ? QString() : CannotWriteText(fileName, problem);
}

// A PDF printed beside its target and moved over it whole: a failed run leaves an earlier file
// of that name as it was.
class TPdfPart {
  public:
    explicit TPdfPart(const QString& target) : FTarget(QFileInfo(target).absoluteFilePath()) {
        QTemporaryFile file(FTarget + QStringLiteral(".XXXXXX"));
        file.setAutoRemove(false);
        if (file.open()) {
            FPart = file.fileName();
        }
    }
    ~TPdfPart() {
        if (!FPart.isEmpty()) {
            QFile::remove(FPart);
        }
    }
    TPdfPart(const TPdfPart&) = delete;
    TPdfPart& operator=(const TPdfPart&) = delete;

    const QString& Part() const { return FPart; }

    // Flushes the part to the disk and puts it in the target's place; the reason when it fails.
    QString Commit() {
        const QString problem = PdfOutputProblem(FPart);
        if (!problem.isEmpty()) {
            return CannotWriteText(FTarget, problem);
        }
        const QByteArray part = QFile::encodeName(FPart);
        const QByteArray target = QFile::encodeName(FTarget);
        const int fd = ::open(part.constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!synced || std::rename(part.constData(), target.constData()) != 0) {
            return CannotWriteText(FTarget, WriteErrorReason(errno, FTarget));
        }
        FPart.clear();
        return QString();
    }

  private:
    QString FTarget;
    QString FPart;
};

}  // namespace

TRenderResult RunRenderJob(const TRenderJob& job) {
    TDiagnostics found;
    found.Host = job.Host;
    TRenderResult result;
    const auto finish = [&](bool done) {
        result.Ok = done && !found.HasErrors();
        result.Diagnostics = found.List();
        return result;
    };
    if (job.TemplateName.isEmpty() == job.DocumentFile.isEmpty()) {
        found.Error(kNothingToRender);
        return finish(false);
    }
    const bool printing = job.Device || !job.PdfFile.isEmpty();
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
    for (const QString& target : {job.Device ? QString() : job.PdfFile, job.DcmFile}) {
        if (!target.isEmpty()) {
            const QString problem = TargetProblem(target);
            if (!problem.isEmpty()) {
                found.Error(problem, target);
            }
        }
    }
    if (found.HasErrors()) {
        return finish(false);
    }

    TPdfDevice pdf;
    std::unique_ptr<TPdfPart> part;
    if (!job.Device && !job.PdfFile.isEmpty()) {
        part = std::make_unique<TPdfPart>(job.PdfFile);
        if (part->Part().isEmpty()) {
            found.Error(CannotWriteText(job.PdfFile, FileWriteProblem(job.PdfFile)), job.PdfFile);
            return finish(false);
        }
        pdf.SetFileName(part->Part());
    }
    try {
        TDocumentRun run(job.Device ? job.Device : &pdf);
        run.Sheet().SetDiagnostics(&found);
        run.Connect(job.ConnectionString);
        bool built = false;
        if (!job.DocumentFile.isEmpty()) {
            built = run.Open(job.DocumentFile);
        } else {
            const TExecuteQueryEvent answer = [&](const QString& name, TVarList& varsOut) {
                const auto it = job.DataSources.find(name.trimmed());
                if (it != job.DataSources.end()) {
                    it->second(varsOut, found);
                } else if (job.OtherSources) {
                    job.OtherSources(varsOut, found);
                }
            };
            bool declined = false;
            built = run.Build(job.TemplateName, job.Params, answer, declined);
            if (declined) {
                found.Error(kDeclined);
            }
        }
        if (!built && !found.HasErrors()) {
            found.Error(kNotBuilt);
        }
        if (found.HasErrors()) {
            return finish(false);
        }
        run.SetPaper(job.PaperSize, job.Orientation);
        if (!job.DcmFile.isEmpty()) {
            SaveDocument(run.Sheet(), job.DcmFile);
        }
        if (printing) {
            if (!run.Print(job.Copies)) {
                const QString target = job.Device ? QString() : job.PdfFile;
                found.Error(CannotWriteText(target, FileWriteProblem(target)), target);
            }
            result.Pages = run.PageCount();
        }
    } catch (const ETemplateFormatError& failure) {
        if (failure.FileName.isEmpty()) {
            found.Error(failure.Message());
        } else {
            found.Report({TSeverity::Error, failure.FileName, failure.Line, 0, failure.Reason});
        }
    } catch (const Exception& failure) {
        found.Error(failure.Message());
    } catch (const std::exception& failure) {
        found.Error(QString::fromLocal8Bit(failure.what()));
    }
    if (found.HasErrors()) {
        return finish(false);
    }
    if (part) {
        const QString problem = part->Commit();
        if (!problem.isEmpty()) {
            found.Error(problem, job.PdfFile);
        }
    }
    return finish(true);
}

}  // namespace platdoc
