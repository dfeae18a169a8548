/*
 * Shows the payment orders of a date range in a grid, with search, sorting, totals and a set of
 * chosen orders, and opens, copies, prints or deletes them. The grid and the purpose line share
 * the list's one read statement, so its cursor is the current order for every action. Whatever
 * changes the list ends in Reload, which counts first, then reads and puts the cursor back. A
 * change to an order is announced before and after by messages: the first notes its old state, the
 * second lets Reload carry the totals instead of adding them up.
 */
#include "ListP.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataFolders.h"
#include "DateEdit.h"
#include "DocPrint.h"
#include "MdiChildren.h"
#include "MoneyFormat.h"
#include "ODBCField.h"
#include "ODBCGrid.h"
#include "ODBCStmt.h"
#include "ODBCText.h"
#include "OrderBankState.h"
#include "PPOnly.h"
#include "PPOnlyIcons.h"
#include "PlatDoc.h"
#include "Prompt.h"
#include "ServerRights.h"
#include "VarsObj.h"
#include "WindowMessage.h"

namespace platdoc {

namespace {

const QString kCaption = QStringLiteral("Список платежных поручений");
// Where the list's range and size are kept between starts.
const QString kSettingsGroup = QStringLiteral("OrderList");
const QString kPurposeField = QStringLiteral("Назначение");
// This and the other field names are looked up in the list's result by FieldByName, so they must
// match its column names letter for letter.
const QString kKeyField = QStringLiteral("id");
const QString kRegisterTemplate = QStringLiteral("Реестр платежных поручений.tpl");
const QString kNumberField = QStringLiteral("Номер");
const QString kDateField = QStringLiteral("Дата");
const QString kAskDelete = QStringLiteral("Удалить платежное поручение № %1 от %2?");
const QString kTotals = QStringLiteral("Итого поручений: %1, на сумму %2");
// Grid columns count from 1, as column 0 is the indicator, while kColumnWidths counts from 0: the
// amount is column 3 and has the width at index 2.
const int kAmountColumn = 3;
// Widths of the grid columns Номер, Дата, Сумма, Плательщик, Получатель, and the bank's
// Состояние, Списано and Отправлено (pixels); the amount
// column is widened to its largest amount and the last one takes the rest of the window.
const int kColumnWidths[] = {50, 65, 100, 150, 150, 75, 65, 65};
// Only measured, never shown as data: the amount column is made wide enough for this text.
const QString kWidestAmount = QStringLiteral("9999999999999.99");

// The grid stands on an order. Eof alone is no test: on the last order after Ctrl+End, or
// after Down there, the statement is at Eof and still on that order.
bool OnAnOrder(const TODBCStatement& statement) {
    // Bof and Eof together mean there are no rows; either one alone may be true on an order.
    return statement.Active() && !(statement.Bof() && statement.Eof());
}

// An empty date stays an empty text instead of being formatted as some day.
QString ShortDateText(TDateTime value) {
    return value == NoDate ? QString() : FormatShortDate(value);
}

// A red cross (16 x 16 pixels).
QIcon DeleteIcon() {
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn; the icons
    // below do the same.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(4, 4, 12, 12);
    painter.drawLine(12, 4, 4, 12);
    return QIcon(pixmap);
}

// A list sheet: lines of text on a page (16 x 16 pixels).
QIcon ListIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(2, 1, 11, 13);
    painter.setPen(QColor(0, 0, 160));
    // Draws three lines, at y = 4, 7 and 10, all inside the sheet.
    for (int y = 4; y <= 11; y += 3) {
        painter.drawLine(4, y, 11, y);
    }
    return QIcon(pixmap);
}

// A page with a pencil across it (16 x 16 pixels).
QIcon EditIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(1, 1, 10, 13);
    QPen pencil(QColor(200, 150, 0), 3);
    painter.setPen(pencil);
    painter.drawLine(6, 12, 13, 4);
    painter.setPen(Qt::black);
    painter.drawPoint(5, 13);
    return QIcon(pixmap);
}

// Two pages, one over the other (16 x 16 pixels).
QIcon CopyIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(1, 1, 9, 10);
    painter.drawRect(5, 4, 9, 10);
    painter.setPen(QColor(0, 0, 160));
    for (int y = 7; y <= 11; y += 2) {
        painter.drawLine(7, y, 12, y);
    }
    return QIcon(pixmap);
}

// Makes a button that only looks right: the caller connects its click. The parent owns it, and
// since all are 25 pixels wide, the caller's x values keep them from overlapping.
QToolButton* FlatButton(QWidget* parent, const QString& name, const QString& hint,
                        const QIcon& icon, int x) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);  // the button shows only its icon
    button->setIcon(icon);
    button->setGeometry(x, 1, 25, 25);
    return button;
}

}  // namespace

// Builds the window without reading any order: the connection string is set after construction,
// and the first list waits for amCreateObject. The controls must exist before the width is added
// up, since the amount column is measured with the grid's font, and before FormCreate, which fills
// the date fields.
TListPP::TListPP(QWidget* owner)
    : TRForm(owner), FDocPrint(std::make_unique<TGeneratorDocPrint>(this)) {
    setObjectName(QStringLiteral("ListPP"));
    setWindowTitle(kCaption);
    resize(400, 413);
    // Below this the dates, the buttons and the first columns no longer show.
    setMinimumSize(330, 200);
    setFont(FormFont(font()));
    CreateControls();
    // Wide enough at first for every column (the indicator, lines and a scroll bar besides).
    int columns = ODBCGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    // Each column brings one pixel for its line. With the amount at its least width the columns
    // take 720 + 8 = 728 pixels, to which the 16 and the scroll bar are added.
    for (int i = 0; i < int(std::size(kColumnWidths)); ++i) {
        columns += ColumnWidth(i) + 1;
    }
    resize(qMax(width(), columns), height());
    // The size the clerk left the list at, last time.
    QSettings kept(QStringLiteral("platdoc"), QStringLiteral("platdoc"));
    const QSize size = kept.value(kSettingsGroup + QStringLiteral("/Size")).toSize();
    // Without a kept size the value is an invalid QSize and the computed width stands. A kept 300
    // x 500 becomes 330 x 500, because expandedTo raises each side to the minimum.
    if (size.isValid()) {
        resize(size.expandedTo(minimumSize()));
    }
    FormCreate();
}

TListPP::~TListPP() {
    // The grid and the text let go of the statement as it goes.
    try {
        FPlatDocList.reset();
    } catch (...) {
    }
}

// Creates the panel, grid, menu and bottom lines and connects them. Every widget has a Qt parent
// that frees it, so the pointers kept here are only for use. Nothing here needs the list to exist:
// the handlers test for it when they run.
void TListPP::CreateControls() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setFixedHeight(30);

    DateEditStart = new TDateEdit(Panel1);
    DateEditStart->setObjectName(QStringLiteral("DateEditStart"));
    DateEditStart->setGeometry(2, 2, 66, 21);
    DateEditEnd = new TDateEdit(Panel1);
    DateEditEnd->setObjectName(QStringLiteral("DateEditEnd"));
    DateEditEnd->setGeometry(77, 2, 66, 21);
    DateEditStart->setAccessibleName(QStringLiteral("Начало периода"));
    DateEditEnd->setAccessibleName(QStringLiteral("Конец периода"));
    DateEditStart->SetSlaveDateEdit(DateEditEnd);
    DateEditEnd->SetMasterDateEdit(DateEditStart);
    ShowInvalidDates(DateEditStart, QApplication::applicationDisplayName());
    ShowInvalidDates(DateEditEnd, QApplication::applicationDisplayName());

    SBList = FlatButton(Panel1, QStringLiteral("SBList"), QStringLiteral("Получить список"),
                        ListIcon(), 146);
    SBNew = FlatButton(Panel1, QStringLiteral("SBNew"), QStringLiteral("Новый"),
                       PPOnlyIcon(TPPOnlyIcon::NewDocument), 171);
    SBEdit = FlatButton(Panel1, QStringLiteral("SBEdit"), QStringLiteral("Редактировать"),
                        EditIcon(), 197);
    SBCopy =
        FlatButton(Panel1, QStringLiteral("SBCopy"), QStringLiteral("Копировать"), CopyIcon(), 223);
    SBDelete = FlatButton(Panel1, QStringLiteral("SBDelete"), QStringLiteral("Удалить"),
                          DeleteIcon(), 249);
    SBExit = FlatButton(Panel1, QStringLiteral("SBExit"), QStringLiteral("Выход"),
                        PPOnlyIcon(TPPOnlyIcon::Exit), 275);
    EditSearch = new QLineEdit(Panel1);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setPlaceholderText(QStringLiteral("Поиск"));
    EditSearch->setAccessibleName(QStringLiteral("Поиск"));
    EditSearch->setToolTip(
        QStringLiteral("Номер, получатель, ИНН получателя или назначение платежа (Enter)"));
    EditSearch->setClearButtonEnabled(true);
    EditSearch->setGeometry(306, 2, 170, 22);
    // The search starts on Enter and not at each letter, because applying it reads the list and
    // its totals again.
    connect(EditSearch, &QLineEdit::returnPressed, this, [this] { ApplyFilter(); });
    CBStatus = new QComboBox(Panel1);
    CBStatus->setObjectName(QStringLiteral("CBStatus"));
    CBStatus->setAccessibleName(QStringLiteral("Состояние в банке"));
    // The order of the items is part of the filter: the index goes to FilterCondition as the
    // status, 0 for all, 1 for not sent, 2 for sent and 3 for executed.
    CBStatus->addItems({QStringLiteral("Все"), QStringLiteral("Не отправлены"),
                        QStringLiteral("Отправлены"), QStringLiteral("Исполнены")});
    CBStatus->setGeometry(480, 2, 115, 22);
    // The activated signal comes only from the user's choice, so setting the index in code would
    // not read the list.
    connect(CBStatus, qOverload<int>(&QComboBox::activated), this, [this] { ApplyFilter(); });
    connect(SBList, &QToolButton::clicked, this, [this] { SBListClick(); });
    connect(SBNew, &QToolButton::clicked, this, [this] { SBNewClick(); });
    connect(SBEdit, &QToolButton::clicked, this, [this] { SBEditClick(); });
    connect(SBCopy, &QToolButton::clicked, this, [this] { SBCopyClick(); });
    connect(SBDelete, &QToolButton::clicked, this, [this] { SBDeleteClick(); });
    connect(SBExit, &QToolButton::clicked, this, [this] { SBExitClick(); });

    ODBCGrid = new TODBCGrid(this);
    ODBCGrid->setObjectName(QStringLiteral("ODBCGrid"));
    ODBCGrid->setAccessibleName(QStringLiteral("Платежные поручения"));
    ODBCGrid->SetOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                          dgRowSelect, dgConfirmDelete, dgCancelOnExit});
    ODBCGrid->SetTitleColor(palette().color(QPalette::Button));
    ODBCGrid->OnHeaderDblClick = [this](TCustomODBCGrid*, int col) { SortByColumn(col); };
    // The grid stands on each row it paints: the chosen ones show as selected.
    ODBCGrid->CheckSelected = [this](TCustomODBCGrid*, int, int, TODBCField*, bool& selected) {
        // With nothing chosen the key is not even looked up, as this runs while cells are painted.
        // A row the grid itself marks as selected stays so; the chosen ones are added to it.
        if (!FChosen.isEmpty() && FPlatDocList) {
            selected =
                selected || FChosen.contains(
                                FPlatDocList->ReadStatement()->FieldByName(kKeyField)->AsInteger());
        }
    };
    ODBCGrid->OnDrawDataCell = [this](TCustomODBCGrid* sender, int dataCol, TODBCField* column,
                                      QString& value, Qt::Alignment& alignment) {
        ODBCGridDrawDataCell(sender, dataCol, column, value, alignment);
    };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PMList = PopupMenu1->addAction(ListIcon(), QStringLiteral("&Получить список"), this,
                                   &TListPP::SBListClick);
    PMNew = PopupMenu1->addAction(PPOnlyIcon(TPPOnlyIcon::NewDocument),
                                  QStringLiteral("&Новый документ"), this, &TListPP::SBNewClick);
    PMEdit = PopupMenu1->addAction(EditIcon(), QStringLiteral("&Редактировать"), this,
                                   &TListPP::SBEditClick);
    PMCopy = PopupMenu1->addAction(CopyIcon(), QStringLiteral("&Копировать"), this,
                                   &TListPP::SBCopyClick);
    PMNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    PMCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    CreatePrintAction();
    PMRegister = PopupMenu1->addAction(PPOnlyIcon(TPPOnlyIcon::Print),
                                       QStringLiteral("Р&еестр платежных поручений"), this,
                                       &TListPP::PrintRegister);
    PMDelete = PopupMenu1->addAction(DeleteIcon(), QStringLiteral("&Удалить"), this,
                                     &TListPP::SBDeleteClick);
    CreateExchangeActions();
    PopupMenu1->addSeparator();
    PMExit = PopupMenu1->addAction(PPOnlyIcon(TPPOnlyIcon::Exit), QStringLiteral("В&ыход"), this,
                                   &TListPP::SBExitClick);
    // The menu's keys work wherever the focus is in the window.
    for (QAction* action : PopupMenu1->actions()) {
        // Runs after the whole menu is built: an action added later would not be given to the
        // window, and its key would work only through the menu.
        if (!action->shortcut().isEmpty()) {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
    }
    ODBCGrid->installEventFilter(this);              // the Delete key
    ODBCGrid->viewport()->installEventFilter(this);  // resizes: the last column follows
    ODBCGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes relative to the grid, while a menu opens at screen coordinates.
    connect(ODBCGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ODBCGrid->mapToGlobal(pos)); });

    BottomPanel = new QFrame(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setFixedHeight(26);
    ODBCText = new TODBCText(BottomPanel);
    ODBCText->setObjectName(QStringLiteral("ODBCText"));
    ODBCText->setAccessibleName(QStringLiteral("Назначение платежа"));
    ODBCText->SetColor(Qt::white);
    ODBCText->SetAutoSize(false);
    auto* bottomLayout = new QVBoxLayout(BottomPanel);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(ODBCText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    // The grid alone has a stretch factor, so a taller window shows more orders while the panel,
    // totals and purpose line keep their height.
    layout->addWidget(ODBCGrid, 1);
    LabelTotals = new QLabel(this);
    LabelTotals->setObjectName(QStringLiteral("LabelTotals"));
    LabelTotals->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(LabelTotals);
    layout->addWidget(BottomPanel);
}

void TListPP::FormCreate() {
    // The range of the last list; an end that was that day's date is today's again. The first
    // time the current month: a list of every year would read the whole history on opening.
    QSettings kept(QStringLiteral("platdoc"), QStringLiteral("platdoc"));
    kept.beginGroup(kSettingsGroup);
    const QDate today = QDate::currentDate();
    QDate start =
        QDate::fromString(kept.value(QStringLiteral("PeriodStart")).toString(), Qt::ISODate);
    QDate end = QDate::fromString(kept.value(QStringLiteral("PeriodEnd")).toString(), Qt::ISODate);
    // On 17 May the first start lists from 1 May.
    if (!start.isValid()) {
        start = QDate(today.year(), today.month(), 1);
    }
    // The missing flag counts as true, so a first start ends today. A list closed on 10 May with
    // its end at 10 May opens on 12 May with the end at 12 May; an end left at 30 April stays 30
    // April.
    if (!end.isValid() || kept.value(QStringLiteral("PeriodEndWasToday"), true).toBool()) {
        // A kept start may lie after today; the end is then raised to it, so that the range is
        // never turned round.
        end = std::max(today, start);
    }
    DateEditStart->SetValue(DateTimeFromQDate(start));
    DateEditEnd->SetValue(DateTimeFromQDateTime(QDateTime(end, QTime::currentTime())));
}

void TListPP::KeepSettings() {
    QSettings kept(QStringLiteral("platdoc"), QStringLiteral("platdoc"));
    kept.beginGroup(kSettingsGroup);
    const QDate start = QDateFromDateTime(DateEditStart->Value());
    const QDate end = QDateFromDateTime(DateEditEnd->Value());
    // Both dates or neither: with one field empty or wrong, the last good range stays in the
    // settings. The size is kept in any case.
    if (start.isValid() && end.isValid()) {
        kept.setValue(QStringLiteral("PeriodStart"), start.toString(Qt::ISODate));
        kept.setValue(QStringLiteral("PeriodEnd"), end.toString(Qt::ISODate));
        // Compared on the day the window closes, since FormCreate cannot tell later whether the
        // end was a fixed date or simply that day.
        kept.setValue(QStringLiteral("PeriodEndWasToday"), end == QDate::currentDate());
    }
    kept.setValue(QStringLiteral("Size"), size());
}

void TListPP::closeEvent(QCloseEvent* event) {
    // Done first, while the fields and the size are still those the clerk sees.
    KeepSettings();
    try {
        FPlatDocList.reset();
    } catch (...) {
    }
    event->accept();  // an MDI child is freed when closed (ShowMdiChild/AddMdiChild)
}

// Makes the list at its first use and joins the grid and the purpose line to its statement. Later
// calls find both in place, so every action may call it. The connection string is taken only when
// the list is made.
void TListPP::EnsureList() {
    if (!FPlatDocList) {
        FPlatDocList = std::make_unique<TPlatDocList>(FConnectStr);
        FPlatDocList->SetShownOnly(true);
        FPlatDocList->SetPaged(true);
    }
    if (!ODBCGrid->ODBCStatement()) {
        ODBCGrid->SetODBCStatement(FPlatDocList->ReadStatement());
        ODBCText->SetODBCStatement(FPlatDocList->ReadStatement());
    }
    ODBCText->SetODBCFieldName(kPurposeField);
}

void TListPP::SetColumnWidths() {
    for (int i = 0; i < int(std::size(kColumnWidths)); ++i) {
        // Shifted by one past the indicator. The last column is stretched afterwards because its
        // width is what the others leave over.
        ODBCGrid->SetColWidths(i + 1, ColumnWidth(i));
    }
    StretchLastColumn();
}

// Takes an index from 0, not a grid column. The amount gets the larger of 100 pixels and its
// widest text plus 8, so a large font does not cut it; the rest have fixed widths. It needs no
// rows, so the constructor can use it too.
int TListPP::ColumnWidth(int index) const {
    if (index + 1 == kAmountColumn) {
        return qMax(
            kColumnWidths[index],
            ODBCGrid->fontMetrics().horizontalAdvance(FormatScreenAmount(kWidestAmount)) + 8);
    }
    return kColumnWidths[index];
}

void TListPP::StretchLastColumn() {
    const int last = static_cast<int>(std::size(kColumnWidths));
    // Until the grid has its eight columns and the indicator there is nothing to stretch; a resize
    // can come before the first list.
    if (ODBCGrid->ColCount() != last + 1) {
        return;
    }
    // With a 12 pixel indicator and the amount at 100, used comes to 13 + 655 + 7 = 675. A
    // viewport of 800 leaves 800 - 675 - 1 = 124 for the last column; one of 700 leaves 24, so the
    // column keeps its own 65 and the grid scrolls.
    int used = ODBCGrid->ColWidths(0) + 1;
    for (int col = 1; col < last; ++col) {
        used += ODBCGrid->ColWidths(col) + 1;
    }
    ODBCGrid->SetColWidths(last,
                           qMax(kColumnWidths[last - 1], ODBCGrid->viewport()->width() - used - 1));
}

void TListPP::ShowTotals(const TPlatDocList::TTotals& totals) {
    // Kept so that ToggleChosen can write the label again with a new number of chosen orders
    // without asking the database.
    FTotals = totals;
    LabelTotals->setText(
        kTotals.arg(totals.Count).arg(FormatScreenAmount(totals.Sum)) +
        (FChosen.isEmpty() ? QString() : QStringLiteral(", выбрано: %1").arg(FChosen.size())));
}

// Key is the order to stand on afterwards, 0 for the top. Without a change, or when the present
// totals are not known to be good, the totals are read from the database.
void TListPP::Reload(qintptr key, const TChange* change) {
    // Where the order stands is counted before the list is read again, so the list moves there
    // at once by the order's keys; the totals come on the same connection. The list then reads
    // the rows the grid shows and no others. A known change of one order moves the totals by
    // its amounts, so a save costs the same however long the range.
    const bool carried = change && FTotalsKnown;
    // Lowered until the very end: if a read below throws, the next call adds the totals up afresh
    // instead of carrying on from figures that may no longer match the rows.
    FTotalsKnown = false;
    FBefore = TBefore();
    int position = 0;
    std::vector<TODBCArg> keys;
    TPlatDocList::TTotals totals;
    FPlatDocList->ReadTogether([this, key, change, carried, &position, &keys, &totals] {
        if (carried) {
            const TPlatDocList::TListed after =
                change->Deleted ? TPlatDocList::TListed()
                                : FPlatDocList->Listed(static_cast<std::int32_t>(key));
            // The order's old share goes out and its new one comes in. Of 10 orders for 5000, one
            // saved with 300 instead of 100 gives 10 for 5200; one of 100 deleted gives 9 for
            // 4900.
            totals = TPlatDocList::Changed(FTotals, change->Before, after);
            // Saved with the same keys and still listed: the place the list read holds.
            if (!change->Deleted && change->Position >= 0 && after.SamePlace(change->Before) &&
                change->Position < totals.Count) {
                // The place noted before the save still holds, so the lambda returns here and
                // spares the search by PositionOf. The bound against the new count keeps a stale
                // place from pointing past the end.
                position = static_cast<int>(change->Position);
                keys = after.Keys;
                return;
            }
        } else {
            totals = FPlatDocList->Totals();
        }
        // Key 0 means the top and needs no search; an order the filter or range leaves out gives
        // -1.
        position = key == 0 ? 0
                            : FPlatDocList->PositionOf(static_cast<std::int32_t>(key), &keys,
                                                       totals.Count);
    });
    FPlatDocList->LoadCounted(totals.Count);
    SetColumnWidths();
    TODBCStatement* statement = FPlatDocList->ReadStatement();
    // Three cases: above 0 the cursor moves there by the order's keys, at 0 it stays on the first
    // row, and -1 goes to the end.
    if (position > 0) {
        statement->Locate(position, keys);
    } else if (position == -1) {
        statement->Last();  // not listed: the end, as a search through the list would leave it
    }
    // Called after the cursor has settled, so it takes the row the list now stands on and not the
    // first one.
    FPlatDocList->ReadRow();
    ShowTotals(totals);
    FTotalsKnown = true;
}

// Called before an order is written, as its old amount cannot be read afterwards. Clearing the
// note first means that a failure or an early return leaves no old note behind. Without known
// totals there is nothing to carry, so the database is not asked.
void TListPP::NoteBefore(qintptr writer, qintptr key) {
    FBefore = TBefore();
    if (!FPlatDocList || !FTotalsKnown) {
        return;
    }
    try {
        TPlatDocList::TListed state;
        FPlatDocList->ReadTogether(
            [this, key, &state] { state = FPlatDocList->Listed(static_cast<std::int32_t>(key)); });
        // The cursor on the order gives its place in what the list read.
        const TODBCStatement* statement = FPlatDocList->ReadStatement();
        // The place counts only when the cursor is on this very order; otherwise -1 makes Reload
        // search for it. Key 0 is an order not saved yet, which has no place.
        const std::int64_t position = key != 0 && OnAnOrder(*statement) &&
                                              statement->RecNo() >= 0 &&
                                              statement->FieldByName(kKeyField)->AsInteger() == key
                                          ? statement->RecNo()
                                          : -1;
        FBefore = {true, writer, key, state, position};
    } catch (const std::exception&) {
        // The save goes on; the list then adds its totals up again.
    }
}

// Matches a finished save or delete with the note made before it. The note is used up even when it
// does not fit, so it cannot serve a later message. A note of writer 7 with key 0 fits that
// writer's save of order 41; a note for order 12 does not, and the totals are then added up anew.
std::optional<TListPP::TChange> TListPP::TakeChange(qintptr writer, qintptr key, bool deleted) {
    const TBefore before = FBefore;
    FBefore = TBefore();
    // A new order had no place in the list; its key comes with the save.
    if (!before.Known || before.Writer != writer ||
        !(before.Key == key || (!deleted && before.Key == 0))) {
        return std::nullopt;
    }
    // For a new order the place is -1, since the note was made before it had a key.
    return TChange{before.State, deleted, before.Key == key ? before.Position : -1};
}

bool TListPP::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the key from the grid, which would otherwise act on it too. A key
    // pressed with a modifier is not handled here and goes on to the grid.
    if (watched == ODBCGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The keyboard's way to the buttons: Tab moves between the grid's columns.
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Delete:
                SBDeleteClick();
                return true;
            case Qt::Key_Space:
                ToggleChosen();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                SBEditClick();
                return true;
            case Qt::Key_Insert:
                SBNewClick();
                return true;
            default:
                break;
        }
    }
    // The press is not held back: it must still reach the grid, which moves to the clicked row
    // before the posted call runs.
    if (watched == ODBCGrid->viewport() && event->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        // The click moves the grid to its row first; that row is then taken in or out.
        QTimer::singleShot(0, this, [this] { ToggleChosen(); });
    }
    if (watched == ODBCGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on an order opens it as Enter does (its press made it the current
        // one); the blank below the orders opens nothing, the titles sort.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int y = mouse->position().toPoint().y();
        // Rows count from 1 below the titles. Only the height is compared, so a double click in
        // any column of the row counts. The added pixel takes in the line under the row: a cell
        // from 20 to 38 answers for 20 to 39.
        for (int row = 1; row <= ODBCGrid->DataRowCount(); ++row) {
            const QRect cell = ODBCGrid->CellRect(0, row);
            if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier &&
                y >= cell.top() && y <= cell.bottom() + 1) {
                SBEditClick();
                break;
            }
        }
    }
    if (watched == ODBCGrid->viewport() && event->type() == QEvent::Resize) {
        StretchLastColumn();
    }
    return TRForm::eventFilter(watched, event);
}

void TListPP::MessageReceived(const TWindowMessage& message) {
    switch (message.Msg()) {
        case amCreateObject:
            // The creator sets the connection string before this message arrives; without one the
            // window stays empty. Rights are applied before the first list is read.
            if (!FConnectStr.isEmpty()) {
                ApplyRights();
                SBListClick();
            }
            break;
        case amOrderChanging:
            // Comes before the order is written and only takes a note; the list is not read again
            // until the save or delete is announced.
            NoteBefore(message.WParam(), message.LParam());
            break;
        case amOrderSaved:
            // A window that has not listed anything yet has nothing to bring up to date.
            if (FPlatDocList) {
                // A refresh of its own (WParam -1) reads everything anew.
                const std::optional<TChange> change =
                    message.WParam() == -1 ? std::nullopt
                                           : TakeChange(message.WParam(), message.LParam(), false);
                RunShowingErrors(QApplication::applicationDisplayName(), [this, &message, &change] {
                    Reload(message.LParam(), change ? &*change : nullptr);
                });
            }
            break;
        case amOrderDeleted:
            // SBDeleteClick has already read the list again for this order, so its own message
            // coming back is dropped, once. A delete made elsewhere goes on to the reading below.
            if (FDeletedHere != 0 && FDeletedHere == message.LParam()) {
                FDeletedHere = 0;  // read again when it was deleted
                break;
            }
            if (FPlatDocList) {
                const std::optional<TChange> change =
                    TakeChange(message.WParam(), message.LParam(), true);
                RunShowingErrors(QApplication::applicationDisplayName(), [this, &message, &change] {
                    // The rows read earlier still hold the deleted order, so its neighbour can be
                    // found in them before Reload replaces them.
                    Reload(KeyAfterDelete(message.LParam()), change ? &*change : nullptr);
                });
            }
            break;
        default:
            break;
    }
}

void TListPP::SBListClick() {
    ApplyFilter();
}

// Builds the SQL condition and, in values, the arguments for its question marks in exactly the
// order they stand in the text. No search and status 0 give an empty condition, which filters
// nothing.
QString TListPP::FilterCondition(const QString& search, int status, std::vector<TODBCArg>& values) {
    values.clear();
    QStringList parts;
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // The clerk's "%" and "_" are characters, not patterns.
        QString escaped;
        for (const QChar ch : text) {
            // The escape sign itself is escaped too, or a typed "!" would swallow the character
            // after it. A search for 50% becomes the pattern %50!%%, which finds a real percent
            // sign.
            if (ch == QLatin1Char('!') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) {
                escaped += QLatin1Char('!');
            }
            escaped += ch;
        }
        const QString pattern = QLatin1Char('%') + escaped.toLower() + QLatin1Char('%');
        // SQLite's lower() folds ASCII letters only: the search's other letters ("Л" of
        // "лютик") are folded by replace(), so that a Russian search ignores case too.
        QString small;
        for (const QChar ch : pattern) {
            // Collects each letter once, and only those beyond ASCII that have a capital; digits,
            // signs and Latin letters need no replacing.
            if (ch.unicode() > 0x7f && ch.toUpper() != ch && !small.contains(ch)) {
                small += ch;
            }
        }
        QStringList any;
        for (const char* column : {"PlatNum", "Name_credit", "Inn_credit", "description"}) {
            QString folded = QStringLiteral("lower(Platechky.%1)").arg(QLatin1String(column));
            // Every letter wraps the expression in one more replace(), capital to small. The inner
            // call's marks stand first in the text, so values are added in the same order. For
            // "лютик" a column takes 5 x 2 letters and the pattern, 11 values, and the four
            // columns 44.
            for (const QChar ch : small) {
                folded = QStringLiteral("replace(%1, ?, ?)").arg(folded);
                values.emplace_back(QString(ch.toUpper()));
                values.emplace_back(QString(ch));
            }
            any << folded + QStringLiteral(" LIKE ? ESCAPE '!'");
            values.emplace_back(pattern);
        }
        // The brackets hold the ORs together; without them the status joined by AND would bind to
        // the last column alone.
        parts << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    switch (status) {
        case 1:
            // Both NULL and an empty text count as not sent.
            parts << QStringLiteral(
                "(Platechky.Status_bank IS NULL OR Platechky.Status_bank = '')");
            break;
        case 2:
        case 3:
            parts << QStringLiteral("Platechky.Status_bank = ?");
            // Added after the search values, as its mark stands after theirs in the joined
            // condition.
            values.emplace_back(status == 2 ? SentStatus() : ExecutedStatus());
            break;
        default:
            break;
    }
    return parts.join(QStringLiteral(" AND "));
}

void TListPP::ToggleChosen() {
    if (!FPlatDocList) {
        return;
    }
    TODBCStatement* statement = FPlatDocList->ReadStatement();
    if (!OnAnOrder(*statement)) {
        return;
    }
    const qintptr key = statement->FieldByName(kKeyField)->AsInteger();
    // Remove tells whether the order was in the set: if it was, it is now out; if not, it is put
    // in. Two calls on one row change nothing.
    if (!FChosen.remove(key)) {
        FChosen.insert(key);
    }
    // The totals are unchanged and only the number chosen differs, so the label is rewritten
    // without a query; the repaint then makes the grid ask CheckSelected again.
    ShowTotals(FTotals);
    ODBCGrid->viewport()->update();
}

// Only the key is set, the order is not loaded. A refusal is thrown on with RefusalText's wording
// for the right to edit orders, and callers run this inside RunShowingErrors, which shows it.
void TListPP::DeleteOrder(qintptr key) {
    TPlatDocOne order(FConnectStr);
    order.id().SetValue(static_cast<std::int32_t>(key));
    try {
        order.Delete(-1);
    } catch (const Exception& failure) {
        throw Exception(RefusalText(failure, TRight::EditOrders));
    }
}

void TListPP::DeleteChosen() {
    const QString question =
        QStringLiteral("Удалить выбранные платежные поручения (%1)?").arg(FChosen.size());
    // On a refusal the choice is kept, so the clerk can correct it.
    if (!AskYesNo(QApplication::applicationDisplayName(), question)) {
        return;
    }
    RunShowingErrors(QApplication::applicationDisplayName(), [this] {
        QStringList kept;
        QList<qintptr> deleted;
        // Each order's bank state is read just before its turn. A protected one is set aside with
        // its reason and does not stop the others: of three chosen with one protected, two are
        // deleted and one is named in the warning.
        for (const qintptr key : FChosen) {
            const TOrderBankState state = ReadOrderBankState(FConnectStr, static_cast<int>(key));
            if (state.Protected()) {
                TPlatDocOne order(FConnectStr);
                order.id().SetValue(static_cast<std::int32_t>(key));
                // Only keys are kept in the choice and the order may be far from the cursor, so
                // its number and date are loaded for the message.
                order.Load();
                kept << RefuseDeleteProtectedOrder(
                    QStringLiteral("№ %1 от %2")
                        .arg(order.PlatNum().Value(), ShortDateText(order.PlatDate().Value())),
                    state);
                continue;
            }
            DeleteOrder(key);
            deleted << key;
        }
        FChosen.clear();
        // No change is passed, since one describes a single order; after several deletions the
        // totals are added up anew.
        Reload(0);
        for (const qintptr key : deleted) {
            PostToMainForm(amOrderDeleted, 0, key);
        }
        // One warning for all the orders left, a line each, after the list already shows the
        // result.
        if (!kept.isEmpty()) {
            Prompt().Show(PromptKind::Warning, PromptButtons::Ok,
                          QApplication::applicationDisplayName(), kept.join(QLatin1Char('\n')));
        }
    });
}

void TListPP::ApplyFilter() {
    if (FConnectStr.isEmpty()) {
        return;
    }
    // A choice does not outlive its list: otherwise Delete would act on orders the new filter no
    // longer shows.
    FChosen.clear();
    RunShowingErrors(QApplication::applicationDisplayName(), [this] {
        // The list must exist before its condition and range can be set. All of them are set
        // before Reload, which counts and reads by them.
        EnsureList();
        std::vector<TODBCArg> values;
        const QString condition =
            FilterCondition(EditSearch->text(), CBStatus->currentIndex(), values);
        FPlatDocList->SetCondition(condition, values);
        FPlatDocList->SetPeriodStart(DateEditStart->Value());
        FPlatDocList->SetPeriodEnd(DateEditEnd->Value());
        // Back to the top with totals read anew, because the old ones belong to another range or
        // filter.
        Reload(0);
    });
}

void TListPP::SortByColumn(int gridColumn) {
    // The grid's columns: Номер, Дата, Сумма, Плательщик, Получатель, Состояние, Списано,
    // Отправлено. The amount is compared as a number, SQLite keeping it as text.
    struct TColumn {
        const char* Expression;
        const char* Field;
    };
    // In the order of the grid's columns, so that gridColumn - 1 is the index; a column moved in
    // the grid must move here too.
    static const TColumn columns[] = {{"Platechky.PlatNum", "Номер"},
                                      {"Platechky.PlatDate", "Дата"},
                                      {"CAST(Platechky.summa AS NUMERIC)", "Сумма"},
                                      {"Platechky.Name_debet", "Плательщик"},
                                      {"Platechky.Name_credit", "Получатель"},
                                      {"Platechky.Status_bank", "Состояние"},
                                      {"Platechky.Date_spisano", "Списано"},
                                      {"Platechky.Date_otpravleno", "Отправлено"}};
    // A double click on the indicator's title, column 0, sorts nothing.
    if (gridColumn < 1 || gridColumn > static_cast<int>(std::size(columns)) || !FPlatDocList) {
        return;
    }
    // A column sorts upwards first, and each further double click on it turns the order: date up,
    // date down, date up. Another column starts upwards again.
    FSortDescending = gridColumn == FSortColumn && !FSortDescending;
    FSortColumn = gridColumn;
    const TColumn& column = columns[gridColumn - 1];
    TODBCKey sorted{QString::fromUtf8(column.Expression), QString::fromUtf8(column.Field),
                    FSortDescending, true};
    if (gridColumn == kAmountColumn) {
        // A value compared with the amount needs the same cast as the column; as text it would
        // compare by SQLite's type order, where any text is above any number.
        sorted.Marker = QStringLiteral("CAST(? AS NUMERIC)");
    }
    // The key breaks ties. Several orders share a date or a payer, and without a second, unique
    // key their order and the place of one among them would not be definite.
    FPlatDocList->SetOrder(
        {sorted, {QStringLiteral("Platechky.id"), kKeyField, FSortDescending, false}});
    RunShowingErrors(QApplication::applicationDisplayName(), [this] {
        TODBCStatement* statement = FPlatDocList->ReadStatement();
        // Taken before the list is read again, so that the cursor stays on the same order at its
        // new place.
        const qintptr key =
            OnAnOrder(*statement) ? statement->FieldByName(kKeyField)->AsInteger() : 0;
        Reload(key);
    });
}

// The messages are posted, so the window handles them after it is shown and in this order: it must
// be set up before it can start a new order.
void TListPP::SBNewClick() {
    auto* form = new TFormPPOnly;
    form->SetConnectStr(FConnectStr);
    ShowMdiChild(form);
    PostMessage(form, amCreateObject);
    PostMessage(form, amNewOrder);
}

void TListPP::SBEditClick() {
    if (!FPlatDocList) {
        return;
    }
    RunShowingErrors(QApplication::applicationDisplayName(), [this] {
        // The editor gets only the key, in the message, and loads the order itself; changes come
        // back to the list as amOrderChanging and amOrderSaved.
        const qintptr key = FPlatDocList->ReadStatement()->FieldByName(kKeyField)->AsInteger();
        auto* form = new TFormPPOnly;
        form->SetConnectStr(FConnectStr);
        ShowMdiChild(form);
        PostMessage(form, amCreateObject);
        PostMessage(form, amLoadOrder, 0, key);
    });
}

void TListPP::SBCopyClick() {
    if (!FPlatDocList) {
        return;
    }
    TODBCStatement* statement = FPlatDocList->ReadStatement();
    // An empty result has no key to read, so nothing is opened.
    if (!statement->Active() || (statement->Bof() && statement->Eof())) {
        return;
    }
    RunShowingErrors(QApplication::applicationDisplayName(), [this, statement] {
        const qintptr key = statement->FieldByName(kKeyField)->AsInteger();
        auto* form = new TFormPPOnly;
        form->SetConnectStr(FConnectStr);
        ShowMdiChild(form);
        PostMessage(form, amCreateObject);
        // The key is that of the original; making the copy is left to the editor window.
        PostMessage(form, amCopyOrder, 0, key);
    });
}

void TListPP::PrintRegister() {
    if (FConnectStr.isEmpty()) {
        return;
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString templatePath = FindTemplateFile(kRegisterTemplate, programDir);
    // The message lists the folders searched, so the clerk can see where the template belongs.
    if (templatePath.isEmpty()) {
        ShowError(QApplication::applicationDisplayName(),
                  QStringLiteral("Шаблон реестра платежных поручений не найден!\n") +
                      TemplateSearchText(kRegisterTemplate, programDir));
        return;
    }
    // The range of the list on screen, not of the fields, which may have been changed since
    // without asking for a new list. The fields serve only before the first list.
    const TDateTime start = FPlatDocList ? FPlatDocList->PeriodStart() : DateEditStart->Value();
    const TDateTime end = FPlatDocList ? FPlatDocList->PeriodEnd() : DateEditEnd->Value();
    // ISO dates read back whatever the regional date format.
    const auto iso = [](TDateTime value) {
        return QDateFromDateTime(value).toString(QStringLiteral("yyyy-MM-dd"));
    };
    FDocPrint->SetTemplateName(templatePath);
    FDocPrint->SetConnectionString(FConnectStr);
    // Taken by position: the start must come before the end.
    FDocPrint->Params = QStringList{iso(start), iso(end)};
    const auto shown = [](TDateTime value) {
        return QDateFromDateTime(value).toString(QStringLiteral("dd.MM.yyyy"));
    };
    // The register's name with its range titles the PDF and the print job, and names the file
    // proposed without a printer.
    FDocPrint->SetDocumentName(QFileInfo(kRegisterTemplate).completeBaseName() +
                               QStringLiteral(" с ") + shown(start) + QStringLiteral(" по ") +
                               shown(end));
    RunShowingErrors(QApplication::applicationDisplayName(), [this] { FDocPrint->Execute(); });
}

// Takes over the object and frees the one before it. PrintRegister uses it without a test, so it
// must not be null.
void TListPP::SetDocPrint(std::unique_ptr<TDocPrint> docPrint) {
    FDocPrint = std::move(docPrint);
}

void TListPP::SBDeleteClick() {
    if (!FPlatDocList) {
        return;
    }
    // Chosen orders go before the current one: with any chosen, the row under the cursor is not
    // deleted unless it is among them.
    if (!FChosen.isEmpty()) {
        DeleteChosen();
        return;
    }
    TODBCStatement* statement = FPlatDocList->ReadStatement();
    if (!statement->Active() || (statement->Bof() && statement->Eof())) {
        return;
    }
    RunShowingErrors(QApplication::applicationDisplayName(), [this, statement] {
        // Key, number and date are copied out here, because the cursor moves below and the fields
        // would then show another order.
        const qintptr key = statement->FieldByName(kKeyField)->AsInteger();
        const QString number = statement->FieldByName(kNumberField)->AsString();
        const QString date = ShortDateText(statement->FieldByName(kDateField)->AsDateTime());
        // Read anew: the grid's row may be older than the last export or statement.
        const TOrderBankState state = ReadOrderBankState(FConnectStr, static_cast<int>(key));
        if (state.Protected()) {
            Prompt().Show(
                PromptKind::Warning, PromptButtons::Ok, QApplication::applicationDisplayName(),
                RefuseDeleteProtectedOrder(QStringLiteral("№ %1 от %2").arg(number, date), state));
            return;
        }
        const QString question = kAskDelete.arg(number, date);
        if (!AskYesNo(QApplication::applicationDisplayName(), question)) {
            return;
        }
        // Asked while the rows still hold the order. With 5, 8 and 9 listed, deleting 8 leads to 9
        // and deleting 9 to 8; for a single order the result is 0, the top.
        const qintptr neighbour = KeyAfterDelete(key);
        // This list and the others note what the order was, to carry their totals.
        NoteBefore(0, key);
        // The message sent next can come back to this window, whose handler would write the note
        // again, now with the cursor on the neighbour; the copy restores the note with the order's
        // own place.
        const TBefore before = FBefore;
        // Sent, not posted, so that other lists can note the order's state before it is gone.
        SendToMainForm(amOrderChanging, 0, key);
        FBefore = before;
        DeleteOrder(key);
        const std::optional<TChange> change = TakeChange(0, key, true);
        Reload(neighbour, change ? &*change : nullptr);
        // Set before the message is posted, so that this window recognises its own notice when it
        // arrives.
        FDeletedHere = key;
        PostToMainForm(amOrderDeleted, 0, key);
    });
}

// Gives the order to stand on once one is deleted, 0 when none is left. It may move the cursor,
// which does no harm as Reload places it afterwards.
qintptr TListPP::KeyAfterDelete(qintptr deleted) {
    TODBCStatement* statement = FPlatDocList->ReadStatement();
    if (!statement->Active() || (statement->Bof() && statement->Eof())) {
        return 0;
    }
    const qintptr current = statement->FieldByName(kKeyField)->AsInteger();
    // The cursor is on another order, so the clerk's place is kept.
    if (current != deleted) {
        return current;
    }
    // The cursor goes to the order after the deleted one, else the one before. Next() on the
    // last order stays on it, so the moves are counted rather than read from Eof.
    if (statement->MoveBy(1) == 1 || statement->MoveBy(-1) == -1) {
        return statement->FieldByName(kKeyField)->AsInteger();
    }
    return 0;
}

void TListPP::SBExitClick() {
    // Inside an MDI area the sub-window is what closes.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
    } else {
        close();
    }
}

// Changes only how a cell is shown; the text and alignment are passed by reference and the row's
// data stay as they are.
void TListPP::ODBCGridDrawDataCell(TCustomODBCGrid*, int DataCol, TODBCField*, QString& Value,
                                   Qt::Alignment& Alignment) {
    if (DataCol == kAmountColumn) {
        // Right-aligned whatever type the database gives the column (text in SQLite).
        Alignment = Qt::AlignRight | Qt::AlignVCenter;
        // An empty amount stays blank and is not shown as a zero.
        if (!Value.isEmpty()) {
            Value = FormatScreenAmount(TZOLCustomObject::DecimalFromResultText(Value));
        }
    }
}

}  // namespace platdoc
