/*
 * Makes a label act as a link. Entering stores the current font colour in FSavedColor before
 * applying the hot one, and leaving puts it back. A click is a left press remembered in FPressed
 * plus a left release inside the label's rectangle, which then runs Click().
 */
#include "HotLabel.h"

#include <QMouseEvent>

namespace platdoc {

THotLabel::THotLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

QColor THotLabel::FontColor() const {
    return palette().color(QPalette::WindowText);
}

void THotLabel::SetFontColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void THotLabel::SetUnderline(bool underline) {
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

void THotLabel::Click() {
    if (OnClick) {
        OnClick();
    }
}

void THotLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    FSavedColor = FontColor();
    SetFontColor(FHotColor);
    SetUnderline(true);
}

void THotLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    // FSavedColor stays invalid until the first enter, so a leave without one keeps the colour.
    if (FSavedColor.isValid()) {
        SetFontColor(FSavedColor);
    }
    SetUnderline(false);
}

void THotLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    // Pressing another button meanwhile clears the flag and cancels the click.
    FPressed = event->button() == Qt::LeftButton;
}

void THotLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    if (click) {
        Click();
    }
}

}  // namespace platdoc
