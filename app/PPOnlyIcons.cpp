/*
 * Paints the window's icons with drawing calls, so no image files are needed. PPOnlyIcon prepares
 * a transparent pixmap, opens a painter on it and passes that painter to the one helper that
 * matches the requested value. The helpers work in pixel coordinates of that 16 x 16 grid and set
 * their own pen before drawing. They leave pen and brush changed, which is fine because a painter
 * serves a single icon.
 */
#include "PPOnlyIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace platdoc {

namespace {

void DrawMail(QPainter& p) {
    p.setPen(QPen(QColor(90, 70, 30), 1));
    p.setBrush(QColor(250, 235, 190));
    // With a one-pixel pen drawRect covers one pixel more than its size, so x = 1 and width 14
    // reach column 15, the last one.
    p.drawRect(1, 3, 14, 10);
    p.drawLine(1, 3, 8, 9);
    p.drawLine(15, 3, 8, 9);
}

void DrawTelegraph(QPainter& p) {
    p.setPen(QPen(QColor(110, 70, 30), 2));
    p.drawLine(8, 2, 8, 15);
    p.drawLine(3, 4, 13, 4);
    p.setPen(QPen(QColor(40, 40, 160), 1));
    p.drawLine(0, 7, 3, 4);
    p.drawLine(13, 4, 16, 7);
    p.setPen(QPen(QColor(220, 170, 0), 2));
    p.drawLine(11, 8, 13, 11);
    p.drawLine(13, 11, 11, 13);
}

void DrawMonitor(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(60, 120, 200));
    p.drawRect(1, 2, 14, 9);
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(6, 12, 4, 1);
    p.drawRect(3, 14, 10, 1);
}

void DrawPrinter(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 8, 5);
    p.setBrush(QColor(170, 170, 170));
    // The order gives the depth: the body covers the lower edge of the first sheet, and the second
    // sheet is painted over the body.
    p.drawRect(1, 6, 14, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 8, 5);
    p.setPen(QPen(QColor(0, 150, 0), 1));
    p.drawPoint(13, 8);
}

void DrawFloppy(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(40, 60, 140));
    p.drawRect(1, 1, 14, 14);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 8, 5);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(4, 9, 8, 6);
}

void DrawNewDocument(QPainter& p) {
    QPainterPath sheet;
    sheet.moveTo(3, 1);
    sheet.lineTo(10, 1);
    sheet.lineTo(13, 4);
    sheet.lineTo(13, 15);
    sheet.lineTo(3, 15);
    sheet.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    // Text lines at y = 7, 9, 11 and 13, clear of the fold above and the edge at 15.
    for (int y = 7; y <= 13; y += 2) {
        p.drawLine(5, y, 11, y);
    }
}

void DrawExit(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(150, 100, 50));
    p.drawRect(2, 1, 8, 14);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(8, 8, 15, 8);
    p.drawLine(12, 5, 15, 8);
    p.drawLine(12, 11, 15, 8);
}

}  // namespace

// The switch has no default: a value outside the enumerators would give a fully transparent icon.
QIcon PPOnlyIcon(TPPOnlyIcon icon) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    switch (icon) {
        case TPPOnlyIcon::Mail:
            DrawMail(painter);
            break;
        case TPPOnlyIcon::Telegraph:
            DrawTelegraph(painter);
            break;
        case TPPOnlyIcon::Electronic:
            DrawMonitor(painter);
            break;
        case TPPOnlyIcon::Print:
            DrawPrinter(painter);
            break;
        case TPPOnlyIcon::Save:
            DrawFloppy(painter);
            break;
        case TPPOnlyIcon::NewDocument:
            DrawNewDocument(painter);
            break;
        case TPPOnlyIcon::Exit:
            DrawExit(painter);
            break;
    }
    painter.end();
    return QIcon(pixmap);
}

}  // namespace platdoc
