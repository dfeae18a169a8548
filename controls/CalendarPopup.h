#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "DateTime.h"

namespace platdoc {

class TCustomDateEdit;

// The calendar a date edit opens on double click: a borderless grey popup under the edit with a
// title row (the date and four buttons), a weekday row starting on Monday and six week rows.
// Keys and the mouse move the current date; Enter or a click on a day assigns it to the edit.
// It closes when it loses activation and frees itself on close.
class TfrmCalPop : public QWidget {
    Q_OBJECT

  public:
    enum TTitleButton { tbPrevYear, tbPrevMonth, tbNextMonth, tbNextYear, tbNone };

    // Owned by the edit; starts from the edit's value, or today when the edit has none, and is
    // placed under it.
    explicit TfrmCalPop(TCustomDateEdit* edit);

    TDateTime CurDate() const { return FCurDate; }
    int Day() const { return FDay; }
    int Month() const { return FMonth; }
    int Year() const { return FYear; }
    // Grid cell of the 1st of the month (1 Monday ... 7 Sunday) and of the current day.
    int FirstCell() const { return FFirstCell; }
    int CurCell() const { return FCurCell; }
    int CellW() const { return FCellW; }  // pixels; a day cell is three of them wide
    int RowH() const { return FRowH; }    // pixels
    // The two-character text of a grid cell 1..42; blanks outside the month.
    QString DayText(int cell) const;

    // Moves the current date by a number of days and repaints what changed.
    void MoveDays(int days);
    // Rectangles in window pixels, for painting and hit tests.
    QRect CellRect(int cell) const;
    QRect ButtonRect(TTitleButton button) const;
    int CellAt(const QPoint& pos) const;  // 0 outside the day grid

    // Where a popup of this size goes for an edit with this global rectangle on this screen.
    static QPoint PopupPosition(const QRect& editRect, const QSize& popupSize, const QRect& screen);
    static bool IsHoliday(TDateTime date);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void SetCurDate(TDateTime date);
    void FillDayTexts();
    void AcceptDate();
    void PageUp();
    void PageDown();
    void YearForward();
    void YearBack();
    void SelectCell(int cell);
    bool IsDayCell(int cell) const;
    QRect TitleRect() const;
    void PaintBevel(class QPainter& painter) const;
    void PaintTitle(QPainter& painter) const;
    void PaintButtons(QPainter& painter) const;
    void PaintWeekdays(QPainter& painter) const;
    void PaintDays(QPainter& painter) const;

    QPointer<TCustomDateEdit> FEdit;
    TDateTime FCurDate = NoDate;
    int FDay = 0;
    int FMonth = 0;
    int FYear = 0;
    int FPrevMonth = 0;
    int FPrevYear = 0;
    int FFirstCell = 1;
    int FCurCell = 1;
    int FPrevCell = 1;
    bool FTracking = false;
    QString FDayTexts[42];
    int FCellW = 0;
    int FRowH = 0;
};

}  // namespace platdoc
