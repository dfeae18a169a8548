/*
 * Prints a document on a print queue by drawing it into a PDF in a temporary folder and handing
 * that file to the print server when the document ends. ReadMedia settles the paper, JobLayout
 * turns it into a page layout, BeginDoc opens the file and EndDoc submits it, then drops both
 * folder and paper. FMedia carries the paper between these steps, and FProblem keeps the reason of
 * a failure. FormOverflowText works apart from the device: it measures laid-out pages against a
 * paper's margins.
 */
#include "QueueDevice.h"

#include <QLocale>
#include <QMarginsF>
#include <QPageSize>
#include <QTemporaryDir>
#include <algorithm>

#include "DocGenUnits.h"
#include "Paginator.h"
#include "Sheet.h"

namespace platdoc {
namespace {

const QString kNoQueue = QStringLiteral("Принтер не выбран");
const QString kCannotWrite = QStringLiteral("Не удалось подготовить задание для принтера \"%1\"");

// Millimetres of ink past an edge below this are rounding.
constexpr double kOverflowToleranceMm = 0.05;

// The Russian locale is fixed, so the decimal comma does not depend on the system: 12.34 gives
// "12,3 мм".
QString Millimetres(double mm) {
    return QLocale(QLocale::Russian).toString(mm, 'f', 1) + QStringLiteral(" мм");
}

}  // namespace

// Defined here, like the destructor, because the header only forward-declares QTemporaryDir and
// the unique_ptr member needs the whole type.
TQueueDevice::TQueueDevice(const QString& queue) : FQueue(queue) {}

// A job still open here was broken off: nothing is sent.
TQueueDevice::~TQueueDevice() = default;

void TQueueDevice::SetQueue(const QString& queue) {
    // The paper belongs to the old queue, so a new name drops it; the same name keeps it.
    if (queue != FQueue) {
        FQueue = queue;
        FMedia.reset();
    }
}

bool TQueueDevice::ReadMedia() {
    FProblem.clear();
    if (FQueue.isEmpty()) {
        FProblem = kNoQueue;
        return false;
    }
    const TQueueMedia media = ReadQueueMedia(FQueue);
    if (!media.Error.isEmpty()) {
        FProblem = media.Error;
        return false;
    }
    // The size comes without the layout's orientation: a landscape A4 form still asks for 210 x
    // 297 mm.
    const QSizeF paper = Layout().pageSize().size(QPageSize::Millimeter);
    if (const TPrintMedia* match = media.Match(paper.width(), paper.height())) {
        FMedia = *match;
    } else {
        // A queue that names no paper: the document's own, with the PDF's edges.
        TPrintMedia own;
        own.WidthMm = paper.width();
        own.HeightMm = paper.height();
        const QMarginsF margins = Layout().margins(QPageLayout::Millimeter);
        own.LeftMm = margins.left();
        own.TopMm = margins.top();
        own.RightMm = margins.right();
        own.BottomMm = margins.bottom();
        FMedia = own;
    }
    return true;
}

QPageLayout TQueueDevice::JobLayout() const {
    if (!FMedia) {
        return Layout();
    }
    // ExactMatch keeps the queue's own measures; a looser match could snap them to a nearby
    // standard size.
    const QPageSize size(QSizeF(FMedia->WidthMm, FMedia->HeightMm), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    QMarginsF margins(FMedia->LeftMm, FMedia->TopMm, FMedia->RightMm, FMedia->BottomMm);
    const QPageLayout::Orientation orientation = Layout().orientation();
    // Upright margins of left 3, top 5, right 4 and bottom 15 become left 5, top 4, right 15 and
    // bottom 3.
    if (orientation == QPageLayout::Landscape) {
        // The queue gives its margins for the sheet fed upright.
        margins = QMarginsF(margins.top(), margins.right(), margins.bottom(), margins.left());
    }
    QPageLayout layout(size, orientation, QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::StandardMode);
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(margins);
    return layout;
}

bool TQueueDevice::BeginDoc() {
    if (Canvas()) {
        return true;
    }
    // A job that fails before it is sent must not show the number of the one before.
    FJobId = 0;
    // Paper already read by the caller is used as it is, without asking the queue twice.
    if (!FMedia && !ReadMedia()) {
        return false;
    }
    FSpool = std::make_unique<QTemporaryDir>();
    if (!FSpool->isValid()) {
        FProblem = kCannotWrite.arg(FQueue);
        FSpool.reset();
        return false;
    }
    SetFileName(FSpool->filePath(QStringLiteral("job.pdf")));
    if (!TPdfDevice::BeginDoc()) {
        FProblem = kCannotWrite.arg(FQueue);
        // The spool folder lives only while a job is written.
        FSpool.reset();
        return false;
    }
    return true;
}

bool TQueueDevice::EndDoc() {
    if (!Canvas()) {
        return false;
    }
    const bool written = TPdfDevice::EndDoc();
    if (!written) {
        FProblem = kCannotWrite.arg(FQueue);
        FSpool.reset();
        return false;
    }
    // The PDF lies in the spool folder, so the folder goes only after this call. FMedia must still
    // be set, so the queue must not be changed while a job is open.
    const TJobOutcome outcome = SubmitPdfJob(FQueue, FileName(), Title(), FMedia->Name);
    FJobId = outcome.JobId;
    FProblem = outcome.Problem;
    FSpool.reset();
    // The next job reads the queue's papers again: they may have changed meanwhile.
    FMedia.reset();
    return outcome.Printed;
}

QString FormOverflowText(const TPaginator& pages, const TPrintMedia& media, bool landscape,
                         int first, int last) {
    if (pages.PageCount() == 0) {
        return QString();
    }
    // The default last of -1 means the final page: with 3 pages it becomes 2. It is settled before
    // first, which is clamped against it.
    if (last < 0 || last >= pages.PageCount()) {
        last = pages.PageCount() - 1;
    }
    first = std::clamp(first, 0, last);
    double paperW = media.WidthMm, paperH = media.HeightMm;
    double left = media.LeftMm, top = media.TopMm, right = media.RightMm, bottom = media.BottomMm;
    if (landscape) {
        std::swap(paperW, paperH);
        const double l = left;
        left = top;
        top = right;
        right = bottom;
        bottom = l;
    }
    double overLeft = 0, overTop = 0, overRight = 0, overBottom = 0;
    for (int i = first; i <= last; ++i) {
        const TSheet& page = *pages.Page(i);
        const QRect ink = page.InkRect();
        // An empty rectangle at 0,0 would otherwise count as ink inside the left and top margins.
        if (ink.isEmpty()) {
            continue;
        }
        const double mmX = 25.4 / std::max(1, page.PrinterDpiX);
        const double mmY = 25.4 / std::max(1, page.PrinterDpiY);
        overLeft = std::max(overLeft, left - ink.left() * mmX);
        overTop = std::max(overTop, top - ink.top() * mmY);
        // At 600 dpi, ink ending at dot 4900 reaches 207.43 mm; on 210 mm paper with a 5 mm right
        // margin that is 2.43 mm too far. Left plus width is used because QRect::right() is one
        // dot less. The largest value of each side is kept, so the sides may come from different
        // pages.
        overRight = std::max(overRight, (ink.left() + ink.width()) * mmX - (paperW - right));
        overBottom = std::max(overBottom, (ink.top() + ink.height()) * mmY - (paperH - bottom));
    }
    QStringList sides;
    const auto side = [&sides](double mm, const QString& where) {
        if (mm > kOverflowToleranceMm)
            sides << QStringLiteral("на ") + Millimetres(mm) + QLatin1Char(' ') + where;
    };
    side(overLeft, QStringLiteral("слева"));
    side(overTop, QStringLiteral("сверху"));
    side(overRight, QStringLiteral("справа"));
    side(overBottom, QStringLiteral("снизу"));
    return sides.join(QStringLiteral(", "));
}

}  // namespace platdoc
