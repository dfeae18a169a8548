/*
 * Keeps one current date and derives a month grid from it: SetCurDate splits the date and finds
 * its cell, FillDayTexts labels the cells of that month, and the paint methods read the result.
 * Keys, title buttons and mouse drags are turned into day counts for MoveDays, the one way the
 * date changes after construction. CellRect and CellAt use the same font-based measures, set in
 * the constructor, so drawing and hit tests agree. The edit keeps its value until AcceptDate
 * passes the date to SetValue, which can refuse it with an EConvertError.
 */
#include "CalendarPopup.h"

#include <algorithm>
#include <iterator>

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScreen>

#include "DateEdit.h"
#include "Exceptions.h"

namespace platdoc {

namespace {

// Six weeks of seven days. The highest cell a day can take is 37, when a 31-day month starts on a
// Sunday (7 + 31 - 1). FDayTexts in the header has the same size and must change with it.
constexpr int CellCount = 42;
constexpr int GridLeft = 4;  // pixels
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor DarkGrey(0x80, 0x80, 0x80);
const QColor HolidayRed(0xFF, 0x00, 0x00);

// Index 0 is Monday, in step with QDate::dayOfWeek, where Monday is 1.
const char* const WeekdayNames[7] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

// Fixed public holidays as month * 100 + day, before 2005 and from 2005 on (when the New Year
// holidays became 1 to 8 January, 23 February and 4 November came and 2 May and 7 November went).
constexpr int FixedHolidays[] = {101, 102, 107, 308, 501, 502, 509, 612, 1107};
constexpr int FixedHolidaysFrom2005[] = {101, 102, 103, 104, 105, 106, 107,
                                         108, 223, 308, 501, 509, 612, 1104};
constexpr int FirstYearOfTheNewHolidays = 2005;

// The popup's text face, the order window's: Liberation Sans, which the package depends on; the
// metrics come from the face fontconfig actually resolves it to. The calendar was laid out for a
// bitmap face without sizes under 8 points, so its 6 points were always drawn at 8, and the title
// buttons (16 pixels high) are laid out for the row that gives; 6 points of a scalable face would
// crowd the title over the weekday row.
constexpr int PopupPointSize = 8;

QFont PopupFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSize(PopupPointSize);
    return font;
}

// One triangle pointing left or right inside a box, its point towards the given side.
void PaintTriangle(QPainter& painter, int left, int centreY, bool pointsLeft) {
    constexpr int Half = 4;   // pixels: half the height
    constexpr int Depth = 4;  // pixels: from the base to the point
    QPolygon triangle;
    if (pointsLeft) {
        triangle << QPoint(left, centreY) << QPoint(left + Depth, centreY - Half)
                 << QPoint(left + Depth, centreY + Half);
    } else {
        triangle << QPoint(left + Depth, centreY) << QPoint(left, centreY - Half)
                 << QPoint(left, centreY + Half);
    }
    painter.drawPolygon(triangle);
}

}  // namespace

TfrmCalPop::TfrmCalPop(TCustomDateEdit* edit)
    : QWidget(edit, Qt::Popup | Qt::FramelessWindowHint), FEdit(edit) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setFont(PopupFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Silver);
    setPalette(pal);
    setAutoFillBackground(true);

    const QFontMetrics metrics(font());
    // The width is 21 of these units: seven columns of three, plus 4 pixels on each side. The
    // height is eight rows (title, weekdays, six weeks), plus two pixels for the etched line and
    // one for the bottom bevel.
    FCellW = qRound(metrics.averageCharWidth() * 1.6);
    FRowH = qRound(metrics.height() * 4.0 / 3.0);
    setFixedSize(FCellW * 21 + 8, FRowH * 8 + 3);

    // Reads the stored value directly; the Value getter would commit typed text and could move the
    // focus. SetCurDate must come before FillDayTexts, which needs the month and its first cell.
    SetCurDate(edit->FValue != NoDate ? edit->FValue : Date());
    FPrevCell = FCurCell;
    FillDayTexts();

    const QRect editRect(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    QScreen* screen = edit->screen();
    move(PopupPosition(editRect, size(), screen ? screen->geometry() : QRect()));
}

QPoint TfrmCalPop::PopupPosition(const QRect& editRect, const QSize& popupSize,
                                 const QRect& screen) {
    QPoint pos(editRect.left() + 1, editRect.top() + editRect.height());
    if (screen.isEmpty()) {
        return pos;
    }
    // Uses left + width because QRect::right() is one less than the true edge. With a screen of 0
    // to 1920 and a popup 200 wide, an edit at 1850 gives 1851 + 200 > 1920, so the popup moves to
    // 1719.
    if (pos.x() + popupSize.width() > screen.left() + screen.width()) {
        pos.setX(screen.left() + screen.width() - popupSize.width() - 1);
    }
    // No room below the edit: the popup goes above it, its bottom touching the edit's top.
    if (pos.y() + popupSize.height() > screen.top() + screen.height()) {
        pos.setY(editRect.top() - popupSize.height());
    }
    return pos;
}

bool TfrmCalPop::IsHoliday(TDateTime date) {
    const QDate day = QDateFromDateTime(date);
    // Saturday (6) and Sunday (7) count as holidays in any year, before the lists are searched.
    if (day.dayOfWeek() >= 6) {
        return true;
    }
    const int key = day.month() * 100 + day.day();
    // A generic lambda, because the two lists are arrays of different lengths and std::end needs
    // the real array type. 8 March is searched for as 3 * 100 + 8 = 308.
    auto listed = [key](const auto& holidays) {
        return std::find(std::begin(holidays), std::end(holidays), key) != std::end(holidays);
    };
    return day.year() >= FirstYearOfTheNewHolidays ? listed(FixedHolidaysFrom2005)
                                                   : listed(FixedHolidays);
}

// A cell number outside the grid gives an empty string, unlike a blank cell inside it, which gives
// two spaces.
QString TfrmCalPop::DayText(int cell) const {
    return cell >= 1 && cell <= CellCount ? FDayTexts[cell - 1] : QString();
}

// Keeps the date, its parts and both cell numbers consistent, so they should be set only here. For
// 15 August 2024 the 1st is a Thursday, so the first cell is 4 and the current cell is 4 + 15 - 1
// = 18. The day texts are not refreshed; a caller that changes the month must do that.
void TfrmCalPop::SetCurDate(TDateTime date) {
    FCurDate = date;
    DecodeDate(date, &FYear, &FMonth, &FDay);
    FFirstCell = QDate(FYear, FMonth, 1).dayOfWeek();
    FCurCell = FFirstCell + FDay - 1;
}

void TfrmCalPop::FillDayTexts() {
    const int days = DaysInMonth(FYear, FMonth);
    for (int cell = 1; cell <= CellCount; ++cell) {
        const int day = cell - FFirstCell + 1;
        FDayTexts[cell - 1] =
            day >= 1 && day <= days ? QString::asprintf("%2d", day) : QStringLiteral("  ");
    }
}

void TfrmCalPop::MoveDays(int days) {
    // The old month and cell must be saved before SetCurDate overwrites them; they decide what is
    // repainted.
    FPrevMonth = FMonth;
    FPrevYear = FYear;
    FPrevCell = FCurCell;
    SetCurDate(FCurDate + days);
    if (FMonth != FPrevMonth || FYear != FPrevYear) {
        FillDayTexts();
        update();
    } else {
        // Within one month only the old cell, the new cell and the title look different.
        update(CellRect(FPrevCell));
        update(CellRect(FCurCell));
        update(TitleRect());
    }
}

// Going back by the length of the previous month keeps the day number when that month has it: 15
// March 2023 minus 28 days is 15 February. PageDown does the same with the length of the current
// month.
void TfrmCalPop::PageUp() {
    const int prevMonth = FMonth == 1 ? 12 : FMonth - 1;
    const int prevYear = FMonth == 1 ? FYear - 1 : FYear;
    MoveDays(-DaysInMonth(prevYear, prevMonth));
}

void TfrmCalPop::PageDown() {
    MoveDays(DaysInMonth(FYear, FMonth));
}

// A year forward by day counts, so that 29 February lands on 1 March and back again.
void TfrmCalPop::YearForward() {
    TDateTime date = FCurDate;
    // 365 days fall one short when the span contains a 29 February. This test covers one in the
    // starting year, the test below one in the year reached: 10 March 2023 plus 365 is 9 March
    // 2024, and one more day makes it 10 March.
    if (IsLeapYear(FYear) && FMonth <= 2) {
        date += 1;
    }
    date += 365;
    int year = 0, month = 0, day = 0;
    DecodeDate(date, &year, &month, &day);
    if (IsLeapYear(year) && month >= 3) {
        date += 1;
    }
    MoveDays(static_cast<int>(date - FCurDate));
}

// Mirrors YearForward: 10 January 2025 minus 365 days is 11 January 2024, and the second test
// takes off one more day to reach 10 January.
void TfrmCalPop::YearBack() {
    TDateTime date = FCurDate;
    if (IsLeapYear(FYear) && FMonth >= 3) {
        date -= 1;
    }
    date -= 365;
    int year = 0, month = 0, day = 0;
    DecodeDate(date, &year, &month, &day);
    if (IsLeapYear(year) && month <= 2) {
        date -= 1;
    }
    MoveDays(static_cast<int>(date - FCurDate));
}

void TfrmCalPop::AcceptDate() {
    if (!FEdit) {
        close();
        return;
    }
    // SetValue throws when the date lies outside the edit's range. The close is then skipped, so
    // the popup stays open for another choice while the edit reports the message.
    try {
        FEdit->SetValue(FCurDate);
        close();
    } catch (const EConvertError& e) {
        FEdit->ReportInvalidDate(e.Message());
        FEdit->Beep();
    }
}

QRect TfrmCalPop::TitleRect() const {
    return QRect(20, 1, width() - 40, FRowH);
}

// Inverse of CellAt. Cell 18 has index 17, so it lies in column 3 of week row 2, both counted from
// 0. The two extra pixels leave room for the etched line under the weekdays.
QRect TfrmCalPop::CellRect(int cell) const {
    const int index = cell - 1;
    return QRect(GridLeft + (index % 7) * 3 * FCellW, 2 * FRowH + 2 + (index / 7) * FRowH,
                 3 * FCellW, FRowH);
}

// Both corners are inclusive, so each button is 17 pixels square. Neighbouring year and month
// buttons share two pixel columns; mousePressEvent tests the year button first, so it wins there.
QRect TfrmCalPop::ButtonRect(TTitleButton button) const {
    const int right = FCellW * 21;
    switch (button) {
        case tbPrevYear:
            return QRect(QPoint(4, 2), QPoint(20, 18));
        case tbPrevMonth:
            return QRect(QPoint(19, 2), QPoint(35, 18));
        case tbNextMonth:
            return QRect(QPoint(right - 27, 2), QPoint(right - 11, 18));
        case tbNextYear:
            return QRect(QPoint(right - 12, 2), QPoint(right + 4, 18));
        case tbNone:
            break;
    }
    return QRect();
}

int TfrmCalPop::CellAt(const QPoint& pos) const {
    const int x = pos.x() - GridLeft;
    const int y = pos.y() - (2 * FRowH + 2);
    // Negative offsets must be rejected before dividing: integer division rounds towards zero and
    // would count a point just left of the grid as column 0.
    if (x < 0 || y < 0 || x >= 21 * FCellW || y >= 6 * FRowH) {
        return 0;
    }
    return (y / FRowH) * 7 + x / (3 * FCellW) + 1;
}

// Also rejects the 0 that CellAt returns outside the grid, since the first cell is at least 1.
bool TfrmCalPop::IsDayCell(int cell) const {
    return cell >= FFirstCell && cell < FFirstCell + DaysInMonth(FYear, FMonth);
}

// Cells of a month are consecutive days, so the cell difference is the day count. Callers check
// IsDayCell first; a blank cell would move the date into a neighbouring month.
void TfrmCalPop::SelectCell(int cell) {
    MoveDays(cell - FCurCell);
}

void TfrmCalPop::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            MoveDays(-1);
            break;
        case Qt::Key_Right:
            MoveDays(1);
            break;
        case Qt::Key_Up:
            MoveDays(-7);
            break;
        case Qt::Key_Down:
            MoveDays(7);
            break;
        case Qt::Key_PageUp:
            PageUp();
            break;
        case Qt::Key_PageDown:
            PageDown();
            break;
        case Qt::Key_Home:
            YearForward();
            break;
        case Qt::Key_End:
            YearBack();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            AcceptDate();
            break;
        case Qt::Key_Escape:
            close();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TfrmCalPop::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos)) {
        QWidget::mousePressEvent(event);  // a popup closes on a press outside itself
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Each button does what its arrows show: one triangle a month, two triangles a year.
    if (ButtonRect(tbPrevYear).contains(pos)) {
        YearBack();
    } else if (ButtonRect(tbPrevMonth).contains(pos)) {
        PageUp();
    } else if (ButtonRect(tbNextYear).contains(pos)) {
        YearForward();
    } else if (ButtonRect(tbNextMonth).contains(pos)) {
        PageDown();
    } else {
        const int cell = CellAt(pos);
        if (IsDayCell(cell)) {
            SelectCell(cell);
            // Set only by a press on a day, so releasing the mouse after a title button changes
            // the date without accepting it.
            FTracking = true;
        }
    }
}

void TfrmCalPop::mouseMoveEvent(QMouseEvent* event) {
    if (!FTracking) {
        return;
    }
    const int cell = CellAt(event->position().toPoint());
    // Dragging over blank cells or off the grid keeps the last day selected, and the release then
    // accepts that day. Skipping the current cell avoids needless repaints.
    if (IsDayCell(cell) && cell != FCurCell) {
        SelectCell(cell);
    }
}

void TfrmCalPop::mouseReleaseEvent(QMouseEvent* event) {
    Q_UNUSED(event);
    if (FTracking) {
        FTracking = false;
        AcceptDate();
    }
}

bool TfrmCalPop::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        // With WA_DeleteOnClose, Qt defers the deletion to the event loop, so the object is still
        // valid for the base class call below.
        close();
    }
    return QWidget::event(event);
}

void TfrmCalPop::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    PaintBevel(painter);
    PaintTitle(painter);
    PaintButtons(painter);
    PaintWeekdays(painter);
    PaintDays(painter);
}

void TfrmCalPop::PaintBevel(QPainter& painter) const {
    const int right = width() - 1;
    const int bottom = height() - 1;
    painter.setPen(Qt::white);
    // The white lines stop one pixel short, leaving the top right and bottom left corners to the
    // dark edges.
    painter.drawLine(0, 0, right - 1, 0);
    painter.drawLine(0, 0, 0, bottom - 1);
    painter.setPen(DarkGrey);
    painter.drawLine(right, 0, right, bottom);
    painter.drawLine(0, bottom, right, bottom);
}

void TfrmCalPop::PaintTitle(QPainter& painter) const {
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    // The locale is fixed, so the month name is Russian whatever the system language, matching the
    // weekday names.
    const QString title = QLocale(QLocale::Russian, QLocale::Russia)
                              .toString(QDateFromDateTime(FCurDate), QStringLiteral("d MMMM yyyy"));
    painter.drawText(TitleRect(), Qt::AlignCenter, title);
    painter.setFont(font());
}

void TfrmCalPop::PaintButtons(QPainter& painter) const {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    const QRect prevYear = ButtonRect(tbPrevYear);
    const QRect prevMonth = ButtonRect(tbPrevMonth);
    const QRect nextMonth = ButtonRect(tbNextMonth);
    const QRect nextYear = ButtonRect(tbNextYear);
    // All four buttons share the same top and bottom, so one centre line serves them all: (2 + 18)
    // / 2 = 10.
    const int centreY = prevYear.center().y();
    PaintTriangle(painter, prevYear.left() + 3, centreY, true);
    PaintTriangle(painter, prevYear.left() + 8, centreY, true);
    PaintTriangle(painter, prevMonth.left() + 6, centreY, true);
    PaintTriangle(painter, nextMonth.left() + 6, centreY, false);
    PaintTriangle(painter, nextYear.left() + 4, centreY, false);
    PaintTriangle(painter, nextYear.left() + 9, centreY, false);
    painter.setBrush(Qt::NoBrush);
}

void TfrmCalPop::PaintWeekdays(QPainter& painter) const {
    painter.setPen(Qt::black);
    for (int column = 0; column < 7; ++column) {
        const QRect cell(GridLeft + column * 3 * FCellW, FRowH, 3 * FCellW, FRowH);
        painter.drawText(cell, Qt::AlignCenter, QString::fromUtf8(WeekdayNames[column]));
    }
    // Etched line under the weekday row.
    const int y = 2 * FRowH;
    painter.setPen(DarkGrey);
    painter.drawLine(GridLeft, y, GridLeft + 21 * FCellW - 1, y);
    painter.setPen(Qt::white);
    painter.drawLine(GridLeft, y + 1, GridLeft + 21 * FCellW - 1, y + 1);
}

void TfrmCalPop::PaintDays(QPainter& painter) const {
    QFont bold = font();
    bold.setBold(true);
    for (int cell = 1; cell <= CellCount; ++cell) {
        if (!IsDayCell(cell)) {
            continue;
        }
        const QRect rect = CellRect(cell);
        const int day = cell - FFirstCell + 1;
        const bool current = cell == FCurCell;
        // Font and pen are set afresh for each day, because the current day leaves the bold font
        // and the white frame pen behind.
        painter.setFont(current ? bold : font());
        painter.setPen(IsHoliday(EncodeDate(FYear, FMonth, day)) ? HolidayRed : Qt::black);
        // Without trimming, the padding space of a one-digit day would push it off centre.
        painter.drawText(rect, Qt::AlignCenter, FDayTexts[cell - 1].trimmed());
        if (current) {
            // Sunken frame: dark above and left, light below and right.
            painter.setPen(DarkGrey);
            painter.drawLine(rect.topLeft(), rect.topRight());
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
            painter.setPen(Qt::white);
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            painter.drawLine(rect.topRight(), rect.bottomRight());
        }
    }
    painter.setFont(font());
}

}  // namespace platdoc
