#include "BrixLabel.h"

#include <QPainter>

#include "Prompt.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

const QString kPaintFailed = QStringLiteral("Paint must die!!!");

}  // namespace

TBrixLabel::TBrixLabel(TWorkPlace* owner, TSheetLabel& label)
    : TPlaceComponent(owner, label), FLabel(label) {}

TBrixLabel::~TBrixLabel() = default;

void TBrixLabel::PaintControl() {
    try {
        // Locked only keeps the last image; a label locked before its first paint reached the
        // screen (its sheet shown, the label out of view) has none yet and renders it now.
        if (!FLabel.Locked() || !FBitmapDrawn) {
            FLabel.UpdateGeometry();
            FitBitmap();
            if (!FBitmap.isNull()) {
                QPainter painter(&FBitmap);
                FLabel.Render(painter);
                FBitmapDrawn = true;
            }
        }
    } catch (const std::exception&) {
        ShowError(QString(), kPaintFailed);
    }
}

void TBrixLabel::FitBitmap() {
    const QSize size = ScreenImageSize();
    if (size.width() > 0 && size.height() > 0 && FBitmap.size() != size) {
        FBitmap = NewScreenImage();
        FBitmapDrawn = false;
    }
}

void TBrixLabel::PaintScreen(QPainter& painter, const QRect&) {
    if (!FBitmap.isNull()) {
        painter.drawImage(0, 0, FBitmap);
    }
}

void TBrixLabel::mouseDoubleClickEvent(QMouseEvent*) {
    TWorkPlace& wp = *WorkPlace();
    wp.CurrentComponent = this;
    if (wp.OnEditText) {
        wp.OnEditText();
    }
}

}  // namespace platdoc
