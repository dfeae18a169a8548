/*
 * Builds the payment order's window, binds its inputs to a TPlatDocOne record and carries out what
 * buttons and window messages ask. The record comes only with the first message that needs it,
 * through EnsurePlatDoc, and its values then reach the controls through the adapters in FAdapters.
 * FUnchangedTexts holds the texts as last loaded or saved; a difference from it is what closing
 * asks about. Saving passes a chain of checks before the record is written and the main form told.
 * Printing pulls the screen's values through the OnExecuteQuery callback.
 */
#include "PPOnly.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>

#include "CurrencyEdit.h"
#include "DataFolders.h"
#include "DateEdit.h"
#include "DocPrint.h"
#include "Exceptions.h"
#include "HotLabel.h"
#include "MdiChildren.h"
#include "MoneyFormat.h"
#include "OrderBankState.h"
#include "OrderDirectoryAssist.h"
#include "OrderMemo.h"
#include "OrderPrintValues.h"
#include "OwnCompany.h"
#include "PPOnlyIcons.h"
#include "PlatDoc.h"
#include "Prompt.h"
#include "VarsObj.h"
#include "WindowHandle.h"
#include "WindowMessage.h"
#include "ZOLWidgetAdapters.h"

namespace platdoc {

namespace {

const QString kCaption = QStringLiteral("Платежное поручение");
// Serves both as the window's title, with the date in the short format, and as the printed
// document's name, with the date as DD.MM.YYYY.
const QString kNumberedCaption = QStringLiteral("Платежное поручение № %1 от %2");
const QString kNewCaption = QStringLiteral("Платежное поручение (новое)");
const QString kSavedStatus = QStringLiteral("Сохранено: № %1 от %2");
const QString kDeleted = QStringLiteral("Платежное поручение № %1 от %2 удалено.");
const QString kAskSave = QStringLiteral("Сохранить изменения в платежном поручении?");
// Said at saving, for a text wider than its column; kPasteTooLong is said at once, when a memo
// refuses a paste.
const QString kTooLong = QStringLiteral("Поле «%1» длиннее допустимого: не более %2 символов.");
const QString kPasteTooLong = QStringLiteral(
    "Текст не вставлен: поле «%1» вмещает не более %2 символов, а с ним было бы %3.");
const QString kPurposeCount = QStringLiteral("%1 из %2");
const QString kAmountTooLarge =
    QStringLiteral("Поле «%1» больше допустимого: не более %2 цифр до десятичного знака.");
const QString kErrorCaption = QStringLiteral("Ошибка");
const QString kTemplateNotFound = QStringLiteral("Шаблон Платежного поручения не найден!");
const QString kTemplateFile = QStringLiteral("PlatClnt.tpl");
const QString kReloadAfterConflict =
    QStringLiteral("Загрузить его заново? Введенные изменения будут потеряны.");
const QString kChangedInAnotherWindow =
    QStringLiteral("Платежное поручение изменено в другом окне. Загрузить заново?");

constexpr int kClientWidth = 594;   // pixels
constexpr int kClientHeight = 431;  // pixels: the first form's 409 and the row 104-110
// The button bar takes this off the fixed height, which leaves 431 - 31 = 400 pixels for the
// form's page.
constexpr int kPanelHeight = 31;    // pixels

// The next number is asked for by the year of today's date, not by that of the date typed in the
// order.
int CurrentYear() {
    return QDate::currentDate().year();
}

// Reads what the control shows, not the bound value, so typing that the record has not taken over
// yet counts too. A control of another class gives an empty text, which would hide it from the
// width check and from the search for unsaved changes.
QString ControlText(const QWidget* control) {
    if (const auto* line = qobject_cast<const QLineEdit*>(control)) {
        return line->text();
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->currentText();
    }
    return QString();
}

}  // namespace

TFormPPOnly::TFormPPOnly(QWidget* owner)
    : TRForm(owner), FDocPrint(std::make_unique<TGeneratorDocPrint>(this)) {
    setWindowTitle(kCaption);
    setWindowIcon(PPOnlyIcon(TPPOnlyIcon::NewDocument));
    setFixedSize(kClientWidth, kClientHeight);
    // The narrow sans-serif of the paper form's captions; the positions are made for it.
    setFont(FormFont(font()));
    // The order matters. The bottom panel hooks into CESumma, the field table copies the pointers
    // of the finished controls, ApplyFieldTable also needs the panel's buttons, and FormCreate
    // ends in MarkUnchanged, which reads the controls through the field table.
    CreateControls();
    CreateBottomPanel();
    CreateSignaturePage();
    CreateFieldTable();
    ApplyFieldTable();
    FormCreate();
}

// The order and its connections go before the adapters its values point at.
TFormPPOnly::~TFormPPOnly() {
    // Hiding the dying window moves the focus; the form's part is gone by then.
    disconnect(qApp, nullptr, this, nullptr);
    FPlatDoc.reset();
}

void TFormPPOnly::CreateControls() {
    Notebook1 = new QStackedWidget(this);
    Notebook1->setGeometry(0, 0, kClientWidth, kClientHeight - kPanelHeight);
    FormPage = new QWidget;
    FormPage->setObjectName(QStringLiteral("FormPage"));
    TunePanel = new QWidget;
    TunePanel->setObjectName(QStringLiteral("TunePanel"));
    Notebook1->addWidget(FormPage);
    Notebook1->addWidget(TunePanel);
    Notebook1->setCurrentWidget(FormPage);

    // Lines first, so that the edits are drawn over them.
    CreatePaperFormLabels();

    auto edit = [this](const char* name, int x, int y, int w, int h, const QString& text,
                       const QString& hint) {
        auto* e = new QLineEdit(text, FormPage);
        e->setObjectName(QLatin1String(name));
        e->setFrame(false);
        e->setGeometry(x, y, w, h);
        e->setToolTip(hint);
        e->setCursorPosition(0);
        return e;
    };
    auto memo = [this](const char* name, int x, int y, int w, int h, const QString& hint) {
        auto* m = new TOrderMemo(FormPage);
        m->setObjectName(QLatin1String(name));
        m->setFrameShape(QFrame::NoFrame);
        m->setGeometry(x, y, w, h);
        m->setToolTip(hint);
        // Tab moves on to the next field: a tab character would break the names and the print.
        m->setTabChangesFocus(true);
        // A narrow margin leaves more of these low boxes to the text.
        m->document()->setDocumentMargin(1);
        return m;
    };
    auto dateEdit = [this](const char* name, int x, int y, int w, int h) {
        auto* d = new TDateEdit(FormPage);
        d->setObjectName(QLatin1String(name));
        d->setFrame(false);
        d->setGeometry(x, y, w, h);
        return d;
    };

    edNumber = edit("edNumber", 25, 4, 127, 17, QStringLiteral("01"), QString());
    DateEdit1 = dateEdit("DateEdit1", 195, 4, 66, 17);
    HotLabel1 = new THotLabel(FormPage);
    HotLabel1->setObjectName(QStringLiteral("HotLabel1"));
    HotLabel1->setText(QStringLiteral("Вид платежа :"));
    HotLabel1->setGeometry(271, 4, 71, 13);
    HotLabel1->OnClick = [this] { HotLabel1Click(); };
    edTypePlat = edit("edTypePlat", 345, 4, 91, 18, QString(), QString());
    CBDebetCredit = new QComboBox(FormPage);
    CBDebetCredit->setObjectName(QStringLiteral("CBDebetCredit"));
    CBDebetCredit->addItems({QStringLiteral("Расходное"), QStringLiteral("Приходное")});
    // No choice is made for the clerk: with index -1 the box shows its placeholder.
    CBDebetCredit->setCurrentIndex(-1);
    CBDebetCredit->setPlaceholderText(QStringLiteral("Расх./Прих."));
    CBDebetCredit->setGeometry(474, 0, 112, 21);

    edInnPlat = edit("edInnPlat", 40, 24, 120, 17, QString(), QStringLiteral("ИНН плательщика"));
    mmPlat = memo("mmPlat", 8, 43, 310, 62, QStringLiteral("Плательщик"));
    mmBankPlat = memo("mmBankPlat", 8, 120, 311, 35, QStringLiteral("Банк плательщика"));
    mmBankPoluch = memo("mmBankPoluch", 8, 168, 310, 35, QStringLiteral("Банк получателя"));
    edInnPoluch =
        edit("edInnPoluch", 40, 216, 120, 15, QString(), QStringLiteral("ИНН получателя"));
    mmPoluch = memo("mmPoluch", 8, 233, 310, 63, QStringLiteral("Получатель"));

    CESumma = new TCurrencyEdit(FormPage);
    CESumma->setObjectName(QStringLiteral("CESumma"));
    CESumma->setFrame(false);
    CESumma->SetUseRegionalSettings(false);
    // The session's marks, as the list shows amounts; "," and "." both start the kopecks.
    CESumma->SetThousandSeparator(ScreenGroupSeparator());
    CESumma->SetDecimalSeparator(ScreenDecimalPoint());
    CESumma->SetValue(QStringLiteral("0.00"));
    CESumma->setGeometry(370, 24, 216, 21);
    // Hooked up only after the opening value is set: CESummaChange writes into edMoney, which is
    // created just below. FormCreate calls it once by hand for the words of that first amount.
    CESumma->OnChange = [this] { CESummaChange(); };
    CESumma->SetMaxIntegerDigits(TPlatDoc::AmountIntegerDigits);
    edMoney = memo("edMoney", 371, 43, 215, 30, QString());
    // Read-only stops the clerk, not setPlainText, which CESummaChange uses. The memo is not in
    // the field table either, so it gets no length limit that could matter to the words.
    edMoney->setReadOnly(true);
    edMoney->setFocusPolicy(Qt::NoFocus);  // read-only words: no stop on the way through
    edMoney->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    edSchPlat =
        edit("edSchPlat", 372, 74, 215, 44, QString(), QStringLiteral("№ счета плательщика"));
    edBIKBankPlat = edit("edBIKBankPlat", 372, 120, 215, 23, QString(),
                         QStringLiteral("БИК банка плательщика"));
    edSchBankPlat = edit("edSchBankPlat", 372, 144, 215, 22, QString(),
                         QStringLiteral("№ счета банка плательщика"));
    edBIKBankPoluch = edit("edBIKBankPoluch", 372, 170, 214, 21, QString(),
                           QStringLiteral("БИК банка получателя"));
    edSchBankPoluch = edit("edSchBankPoluch", 372, 192, 214, 23, QString(),
                           QStringLiteral("№ счета банка получателя"));
    edSchPoluch =
        edit("edSchPoluch", 372, 216, 214, 44, QString(), QStringLiteral("№ счета получателя"));
    // These two boxes are 44 pixels high, so a centred number would stand below the caption beside
    // it.
    for (QLineEdit* account : {edSchPlat, edSchPoluch}) {
        account->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    edVidOp = edit("edVidOp", 370, 264, 69, 14, QStringLiteral("01"), QString());
    edNazPl = edit("edNazPl", 370, 279, 70, 16, QString(), QString());
    // "Код" holds a 25-digit UIN: it reaches over the column of the term's captions.
    edKod = edit("edKod", 370, 296, 132, 14, QString(), QStringLiteral("Код (УИН)"));
    QFont codeFont = edKod->font();
    codeFont.setPixelSize(9);
    edKod->setFont(codeFont);
    deSrokPlat = dateEdit("deSrokPlat", 507, 263, 78, 15);
    edOcherPlat = edit("edOcherPlat", 507, 279, 78, 14, QStringLiteral("5"),
                       QStringLiteral("Очередность платежа"));
    edRezPole = edit("edRezPole", 548, 294, 38, 15, QString(), QStringLiteral("Резервное поле"));
    mmNaznPlat = memo("mmNaznPlat", 8, 347, 577, 45, QStringLiteral("Назначение платежа"));
    LabelPurposeCount = new QLabel(FormPage);
    LabelPurposeCount->setObjectName(QStringLiteral("LabelPurposeCount"));
    LabelPurposeCount->setAccessibleName(QStringLiteral("Длина назначения платежа"));
    QFont countFont = LabelPurposeCount->font();
    countFont.setPixelSize(9);
    LabelPurposeCount->setFont(countFont);
    LabelPurposeCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelPurposeCount->setGeometry(480, 334, 104, 12);
    // Counts by the size of the plain text, the same measure TOrderMemo::LengthWith uses, so the
    // figure shown and the point where typing is refused agree.
    auto showPurposeCount = [this] {
        const int length = static_cast<int>(mmNaznPlat->toPlainText().size());
        LabelPurposeCount->setText(kPurposeCount.arg(length).arg(kPurposeMaxLength));
        // An order kept before the limit may hold more: the count says so in red.
        LabelPurposeCount->setStyleSheet(length > kPurposeMaxLength ? QStringLiteral("color: red;")
                                                                    : QString());
    };
    connect(mmNaznPlat, &QPlainTextEdit::textChanged, this, showPurposeCount);
    // Called once by hand, since no text has changed yet and the label would stay blank until the
    // first edit.
    showPurposeCount();

    // Needs edTypePlat to exist, because the list puts an event filter on it.
    CreateKindList();
    CreateRequisiteControls();
}

void TFormPPOnly::CreatePaperFormLabels() {
    auto label = [this](const QString& text, int x, int y, bool bold = false, int pixels = 11) {
        auto* l = new QLabel(text, FormPage);
        QFont f = l->font();
        f.setPixelSize(pixels);
        f.setBold(bold);
        l->setFont(f);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    // A bevel line of the paper form's grid: horizontal when flat, vertical when narrow.
    auto line = [this](int x, int y, int w, int h) {
        auto* f = new QFrame(FormPage);
        // The height alone decides: 586 by 2 gives a horizontal line, 2 by 374 a vertical one.
        f->setFrameShape(h <= 2 ? QFrame::HLine : QFrame::VLine);
        f->setFrameShadow(QFrame::Sunken);
        f->setGeometry(x, y, w, h);
        return f;
    };

    // Outer frame and the three columns: names, field captions, numbers.
    line(4, 21, 586, 2);
    // The four lines close at the corners: 4 + 586 = 590 is the right edge of the line at 588, and
    // 21 + 374 = 395 the lower edge of the one at 393.
    line(4, 393, 586, 2);
    line(4, 21, 2, 374);
    line(588, 21, 2, 374);
    line(319, 21, 2, 290);
    line(366, 21, 2, 290);
    // Rows of payer, payer's bank, recipient's bank, recipient and the codes.
    line(6, 41, 314, 2);
    line(320, 72, 270, 2);
    line(4, 118, 586, 2);
    line(320, 143, 270, 2);
    line(4, 166, 586, 2);
    line(320, 191, 270, 2);
    line(4, 214, 586, 2);
    line(6, 231, 314, 2);
    line(320, 261, 270, 2);
    line(4, 310, 586, 2);
    line(440, 261, 2, 34);
    line(504, 261, 2, 50);

    label(QStringLiteral("№"), 10, 6);
    label(QStringLiteral("Дата :"), 160, 6);
    label(QStringLiteral("ИНН"), 10, 26, true);
    label(QStringLiteral("Плательщик"), 10, 105);
    label(QStringLiteral("Банк плательщика"), 10, 154);
    label(QStringLiteral("Банк получателя"), 10, 202);
    label(QStringLiteral("ИНН"), 10, 217, true);
    label(QStringLiteral("Получатель"), 10, 297);
    label(QStringLiteral("Назначение платежа, наименование товара, выполненных работ, оказанных "
                         "услуг..."),
          10, 335, false, 9);
    label(QStringLiteral("Сумма"), 323, 28);
    label(QStringLiteral("Сч. №"), 323, 76);
    label(QStringLiteral("БИК"), 323, 124);
    label(QStringLiteral("Сч. №"), 323, 148);
    label(QStringLiteral("БИК"), 323, 173);
    label(QStringLiteral("Сч. №"), 323, 196);
    label(QStringLiteral("Сч. №"), 323, 218);
    label(QStringLiteral("Вид. оп."), 323, 265);
    label(QStringLiteral("Наз. пл."), 323, 281);
    label(QStringLiteral("Код"), 323, 297);
    label(QStringLiteral("Срок плат."), 445, 264);
    label(QStringLiteral("Очер плат."), 445, 280);
    label(QStringLiteral("Рез. поле"), 506, 298, false, 9);
    // The same line helper is handed on, so that the added rows get the same kind of bevel.
    CreateRequisiteLabels(line);
}

// The list is a child of the page that stays hidden until OpenKindList places it under the field;
// it is not a popup window, so the event filter has to close it when the focus leaves.
void TFormPPOnly::CreateKindList() {
    ListView1 = new QListWidget(FormPage);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("Список видов платежа"));
    ListView1->setGeometry(346, 29, 92, 96);
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->setMouseTracking(true);  // hot tracking: the item under the mouse lights up
    ListView1->setStyleSheet(
        QStringLiteral("QListWidget::item:hover { color: blue; text-decoration: underline; }"));
    // Today's values (none, "срочно") first; the first form's three stay for older orders.
    const std::pair<const char*, TPPOnlyIcon> kinds[] = {
        {"", TPPOnlyIcon::Electronic},           {"срочно", TPPOnlyIcon::Telegraph},
        {"почтой", TPPOnlyIcon::Mail},           {"телеграфом", TPPOnlyIcon::Telegraph},
        {"электронно", TPPOnlyIcon::Electronic},
    };
    for (const auto& [value, icon] : kinds) {
        const QString text = QString::fromUtf8(value);
        auto* item = new QListWidgetItem(
            PPOnlyIcon(icon), text.isEmpty() ? QStringLiteral("(не указан)") : text, ListView1);
        // The value is kept apart from the caption. ListView1Click writes this data into the
        // field, so choosing "(не указан)" empties it instead of writing those words.
        item->setData(Qt::UserRole, text);
    }
    // Wide enough for the longest kind with its icon ("телеграфом" whole).
    int widest = 0;
    for (int i = 0; i < ListView1->count(); ++i) {
        widest =
            qMax(widest, ListView1->fontMetrics().horizontalAdvance(ListView1->item(i)->text()));
    }
    // To the longest text come 16 pixels for the icon and 16 more, but the list does not get
    // narrower than its 92: a text of 50 makes 82 and changes nothing, one of 70 makes 102.
    ListView1->resize(qMax(ListView1->width(), widest + 16 + 16), ListView1->height());
    ListView1->hide();
    ListView1->installEventFilter(this);
    // Where the desktop's style activates an item on a single click, both signals come for one
    // click. The second call sets the same text and hides a hidden list, so it changes nothing.
    connect(ListView1, &QListWidget::itemClicked, this, [this] { ListView1Click(); });
    connect(ListView1, &QListWidget::itemActivated, this, [this] { ListView1Click(); });
    // Space or Alt+Down on the kind opens the list, as on a drop-down list.
    edTypePlat->installEventFilter(this);
}

// A row ties a control to the name shown in messages and to its column in the record. Length
// limits, tab order, the check before saving and the search for unsaved changes all run over this
// table, so an input left out of it is missed by each of them. An empty column, as CBDebetCredit
// has, keeps the control in the tab order but out of the comparison.
void TFormPPOnly::CreateFieldTable() {
    // Issue-by-issue additions go in their place on the paper form: the table is the tab order.
    FFields = {
        {edNumber, QStringLiteral("Номер"), QStringLiteral("PlatNum")},
        {DateEdit1, QStringLiteral("Дата"), QStringLiteral("PlatDate")},
        {edTypePlat, QStringLiteral("Вид платежа"), QStringLiteral("vid")},
        {edStatus, QStringLiteral("Статус составителя (101)"), QStringLiteral("Status_sost")},
        {CBDebetCredit, QStringLiteral("Расходное или приходное"), QString()},
        {edInnPlat, QStringLiteral("ИНН плательщика"), QStringLiteral("Inn_debet")},
        {edKppPlat, QStringLiteral("КПП плательщика"), QStringLiteral("Kpp_debet")},
        {mmPlat, QStringLiteral("Плательщик"), QStringLiteral("Name_debet")},
        {edSchPlat, QStringLiteral("№ счета плательщика"), QStringLiteral("Acc_debet")},
        {mmBankPlat, QStringLiteral("Банк плательщика"), QStringLiteral("Name_bank_debet")},
        {edBIKBankPlat, QStringLiteral("БИК банка плательщика"), QStringLiteral("BIK_bank_debet")},
        {edSchBankPlat, QStringLiteral("№ счета банка плательщика"),
         QStringLiteral("Acc_bank_debet")},
        {mmBankPoluch, QStringLiteral("Банк получателя"), QStringLiteral("Name_bank_credit")},
        {edBIKBankPoluch, QStringLiteral("БИК банка получателя"),
         QStringLiteral("BIK_bank_credit")},
        {edSchBankPoluch, QStringLiteral("№ счета банка получателя"),
         QStringLiteral("Acc_bank_credit")},
        {edInnPoluch, QStringLiteral("ИНН получателя"), QStringLiteral("Inn_credit")},
        {edKppPoluch, QStringLiteral("КПП получателя"), QStringLiteral("Kpp_credit")},
        {mmPoluch, QStringLiteral("Получатель"), QStringLiteral("Name_credit")},
        {edSchPoluch, QStringLiteral("№ счета получателя"), QStringLiteral("Acc_credit")},
        {CESumma, QStringLiteral("Сумма"), QStringLiteral("summa")},
        {edVidOp, QStringLiteral("Вид. оп."), QStringLiteral("vid_op")},
        {edNazPl, QStringLiteral("Наз. пл."), QStringLiteral("naz_op")},
        {edKod, QStringLiteral("Код"), QStringLiteral("kod")},
        {deSrokPlat, QStringLiteral("Срок плат."), QStringLiteral("Srok_plat")},
        {edOcherPlat, QStringLiteral("Очер плат."), QStringLiteral("Ocher_plat")},
        {edRezPole, QStringLiteral("Рез. поле"), QStringLiteral("Reserve")},
        // The row 104-109 of today's form lies between the recipient and the purpose.
        {edKBK, QStringLiteral("КБК (104)"), QStringLiteral("KBK")},
        {edOKTMO, QStringLiteral("ОКТМО (105)"), QStringLiteral("OKTMO")},
        {edOsnPlat, QStringLiteral("Основание платежа (106)"), QStringLiteral("Osn_plat")},
        {edNalogPeriod, QStringLiteral("Налоговый период (107)"), QStringLiteral("Nalog_period")},
        {edNomDoc, QStringLiteral("Номер документа (108)"), QStringLiteral("Nom_doc")},
        {edDateDoc, QStringLiteral("Дата документа (109)"), QStringLiteral("Date_doc")},
        {mmNaznPlat, QStringLiteral("Назначение платежа"), QStringLiteral("description")},
    };
}

void TFormPPOnly::ApplyFieldTable() {
    QWidget* previous = nullptr;
    for (const TOrderField& field : FFields) {
        QWidget* control = field.Control;
        // Screen readers get the same name that the error messages use, and the tooltip as the
        // longer description where there is one.
        control->setAccessibleName(field.Name);
        control->setAccessibleDescription(control->toolTip().isEmpty() ? field.Name
                                                                       : control->toolTip());
        // A width of 0 or less means no limit is set. A control that is neither a line edit nor a
        // TOrderMemo gets none here; CheckFieldWidths still looks at it.
        if (const int width = MaxLength(field); width > 0) {
            if (auto* line = qobject_cast<QLineEdit*>(control)) {
                line->setMaxLength(width);
            } else if (auto* memo = qobject_cast<TOrderMemo*>(control)) {
                memo->SetMaxLength(width);
                // Name and width are copied into the callback, because it runs long after this
                // loop has ended. Line edits need no such message, as QLineEdit keeps to its
                // maximum by itself.
                memo->OnRefused = [this, name = field.Name, width](int attempted) {
                    ShowError(kErrorCaption, kPasteTooLong.arg(name).arg(width).arg(attempted));
                };
            }
        }
        // Qt chains the tab order pair by pair, so each control is linked to the one before it and
        // the first has no partner yet.
        if (previous) {
            setTabOrder(previous, control);
        }
        previous = control;
    }
    // Goes on from the last field, so Tab leads from the purpose to the buttons.
    for (QWidget* button : {SBPrint, SBSave, SBNew, SBExit}) {
        setTabOrder(previous, button);
        previous = button;
    }
    // Set by hand, as the words of the amount have no row in the field table.
    edMoney->setAccessibleName(QStringLiteral("Сумма прописью"));
    edMoney->setAccessibleDescription(QStringLiteral("Сумма прописью"));
}

void TFormPPOnly::CreateBottomPanel() {
    BottomPanel = new QFrame(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setFrameShape(QFrame::Panel);
    BottomPanel->setFrameShadow(QFrame::Raised);
    BottomPanel->setGeometry(0, kClientHeight - kPanelHeight, kClientWidth, kPanelHeight);
    auto button = [this](const char* name, TPPOnlyIcon icon, const QString& hint, int x) {
        auto* b = new QToolButton(BottomPanel);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setIcon(PPOnlyIcon(icon));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setGeometry(x, 3, 25, 25);
        return b;
    };
    SBPrint = button("SBPrint", TPPOnlyIcon::Print, QStringLiteral("Печать"), 6);
    SBSave = button("SBSave", TPPOnlyIcon::Save, QStringLiteral("Сохранить"), 34);
    SBNew = button("SBNew", TPPOnlyIcon::NewDocument, QStringLiteral("Новый документ"), 62);
    SBExit = button("SBExit", TPPOnlyIcon::Exit, QStringLiteral("Выход"), kClientWidth - 31);
    LabelReason = new QLabel(BottomPanel);
    LabelReason->setObjectName(QStringLiteral("LabelReason"));
    // Lies between the buttons: it starts at 92 and is 594 - 92 - 36 = 466 wide, so it ends at
    // 558, short of the exit button at 563.
    LabelReason->setGeometry(92, 3, kClientWidth - 92 - 36, 25);
    LabelReason->setStyleSheet(QStringLiteral("color: #b00000;"));
    LabelReason->setWordWrap(true);
    QFont reasonFont = LabelReason->font();
    reasonFont.setPixelSize(10);
    LabelReason->setFont(reasonFont);
    // The reason for a refused key in the amount appears in the panel without a dialog. This needs
    // both CESumma and the label, so the panel is built after the controls.
    CESumma->OnRefused = [this](const QString& reason) { LabelReason->setText(reason); };
    // The signal comes from the application, for focus moves in other windows as well; the
    // destructor cuts it before the form is taken apart.
    connect(qApp, &QApplication::focusChanged, this, [this] { ShowFocusedReason(); });

    // The buttons' keys, wherever the focus is in the window; the hints name them.
    const std::pair<QToolButton*, QKeySequence> keys[] = {
        {SBPrint, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {SBSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {SBNew, QKeySequence(Qt::CTRL | Qt::Key_N)},
    };
    for (const auto& [b, key] : keys) {
        auto* shortcut = new QShortcut(key, this);
        // Keeps the key to this form and its children. With a wider context, two order windows in
        // one frame would both claim Ctrl+S, and Qt runs neither of two ambiguous shortcuts by
        // activated.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Going through click means that a disabled button also disables its key: without a
        // template Ctrl+P does nothing.
        connect(shortcut, &QShortcut::activated, b, &QToolButton::click);
        // Only the tooltip gets the key added; the accessible name was set from the plain hint
        // earlier and stays without it.
        b->setToolTip(b->toolTip() + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                      QLatin1Char(')'));
    }
    connect(SBPrint, &QToolButton::clicked, this, [this] { SBPrintClick(); });
    connect(SBSave, &QToolButton::clicked, this, [this] { SBSaveClick(); });
    connect(SBNew, &QToolButton::clicked, this, [this] { SBNewClick(); });
    connect(SBExit, &QToolButton::clicked, this, [this] { SBExitClick(); });
}

// Gives the window its opening state while there is no record yet: today's dates, the print
// callback, the template and the words of the amount.
void TFormPPOnly::FormCreate() {
    const TDateTime now = DateTimeFromQDateTime(QDateTime::currentDateTime());
    deSrokPlat->SetValue(now);
    DateEdit1->SetValue(now);
    ShowInvalidDates(DateEdit1, kErrorCaption);
    ShowInvalidDates(deSrokPlat, kErrorCaption);
    // The printing code knows nothing of the order; it asks for values by this callback, which
    // SetDocPrint has to carry over to a replacement.
    FDocPrint->OnExecuteQuery = [this](const QString& name, TVarList& varsOut) {
        DocPrintExecuteQuery(name, varsOut);
    };
    const QString templatePath = FindTemplate(QCoreApplication::applicationDirPath());
    if (!templatePath.isEmpty()) {
        FDocPrint->SetTemplateName(templatePath);
    } else {
        // A missing template takes away printing alone. The clerk is told once, and the order can
        // still be filled in and saved.
        SBPrint->setEnabled(false);
        ShowError(kErrorCaption, TemplateNotFoundMessage(QCoreApplication::applicationDirPath()));
    }
    CESummaChange();
    ShowRequisiteChecks();
    // Comes last, so that the texts preset above, such as the dates, become the state that later
    // edits are compared with.
    MarkUnchanged();
}

QString TFormPPOnly::FindTemplate(const QString& programDir) {
    return FindTemplateFile(kTemplateFile, programDir);
}

QString TFormPPOnly::TemplateNotFoundMessage(const QString& programDir) {
    return kTemplateNotFound + QLatin1Char('\n') + TemplateSearchText(kTemplateFile, programDir);
}

// Takes over the new printer, which must not be null. Settings and callback are copied first,
// because the old object is destroyed by the move at the end and the reference to it is dead from
// then on.
void TFormPPOnly::SetDocPrint(std::unique_ptr<TDocPrint> docPrint) {
    const TDocPrint& old = *FDocPrint;
    docPrint->AssignSettings(old);
    docPrint->OnExecuteQuery = old.OnExecuteQuery;
    FDocPrint = std::move(docPrint);
}

// Runs the action with its errors shown under the common caption. Callers read true as "ran to the
// end" and false as "failed, and the clerk has been told".
template <class Action>
bool TFormPPOnly::Guarded(Action action) {
    return RunShowingErrors(kErrorCaption, action);
}

// Creates the record on first need and says whether there is one to work with. An empty connection
// string gives false without a message, and the window then stays a form without a record.
bool TFormPPOnly::EnsurePlatDoc() {
    if (FPlatDoc) {
        return true;
    }
    if (FConnectStr.isEmpty()) {
        return false;
    }
    return Guarded([this] {
        FPlatDoc = std::make_unique<TPlatDocOne>(FConnectStr);
        // Binding follows right after creation, so that a later Load or SetValue finds the
        // controls attached.
        BindControls(*FPlatDoc, FAdapters);
        AttachDirectoryAssist();
        ReadRights();
    });
}

// Attaches each value of the record to its control by way of an adapter that `adapters` owns. The
// values keep plain pointers to those adapters, so `adapters` must outlive `doc`. It serves the
// window's own record and also the passing one that PrintValues makes.
void TFormPPOnly::BindControls(TPlatDoc& doc, TControlAdapters& adapters) {
    auto bindText = [&adapters](TZOLString& value, QLineEdit* control) {
        // The vector holds pointers, so when it grows the adapters themselves stay where they are
        // and the address given to SetControl remains good.
        adapters.Texts.push_back(std::make_unique<TZOLLineEditAdapter>(control));
        value.SetControl(adapters.Texts.back().get());
    };
    auto bindMemo = [&adapters](TZOLString& value, QPlainTextEdit* control) {
        adapters.Texts.push_back(std::make_unique<TZOLPlainTextEditAdapter>(control));
        value.SetControl(adapters.Texts.back().get());
    };
    auto bindDate = [&adapters](TZOLDateTime& value, TDateEdit* control) {
        adapters.Dates.push_back(std::make_unique<TZOLDateEditAdapter>(control));
        value.SetControl(adapters.Dates.back().get());
    };
    bindText(doc.PlatNum(), edNumber);
    bindDate(doc.PlatDate(), DateEdit1);
    adapters.Summa = std::make_unique<TZOLDecimalEditAdapter>(CESumma);
    doc.summa().SetControl(adapters.Summa.get());
    bindText(doc.vid(), edTypePlat);
    bindMemo(doc.description(), mmNaznPlat);
    bindText(doc.Inn_debet(), edInnPlat);
    bindMemo(doc.Name_debet(), mmPlat);
    bindText(doc.Acc_debet(), edSchPlat);
    bindMemo(doc.Name_bank_debet(), mmBankPlat);
    bindText(doc.BIK_bank_debet(), edBIKBankPlat);
    bindText(doc.Acc_bank_debet(), edSchBankPlat);
    bindText(doc.Inn_credit(), edInnPoluch);
    bindMemo(doc.Name_credit(), mmPoluch);
    bindText(doc.Acc_credit(), edSchPoluch);
    bindMemo(doc.Name_bank_credit(), mmBankPoluch);
    bindText(doc.BIK_bank_credit(), edBIKBankPoluch);
    bindText(doc.Acc_bank_credit(), edSchBankPoluch);
    bindText(doc.vid_op(), edVidOp);
    bindText(doc.naz_op(), edNazPl);
    bindText(doc.kod(), edKod);
    bindDate(doc.Srok_plat(), deSrokPlat);
    bindText(doc.Ocher_plat(), edOcherPlat);
    bindText(doc.Reserve(), edRezPole);
    // The added requisites are bound by the same helper, so their adapters land in the same store.
    BindRequisiteControls(doc, bindText);
}

// The steps that work on the record go through EnsurePlatDoc first, or test FPlatDoc, since a
// message may arrive before there is a connection. For a load or a copy LParam is the order's key;
// for the notices it is the key of the order that changed.
void TFormPPOnly::MessageReceived(const TWindowMessage& message) {
    switch (message.Msg()) {
        case amCreateObject:
            // Acts only once: with a record already there, a repeated message must not overwrite
            // the amount on screen.
            if (!FPlatDoc && EnsurePlatDoc()) {
                Guarded([this] { CESumma->SetValue(FPlatDoc->summa().GetValue()); });
                CESummaChange();
                MarkUnchanged();
            }
            break;
        case amNewOrder:
            if (EnsurePlatDoc()) {
                Guarded([this] {
                    // Key 0 stands for an order not saved yet. Loading under it comes first, then
                    // the number and the payer are set, so that the load cannot undo them.
                    FPlatDoc->id().SetValue(0);
                    FPlatDoc->Load();
                    FPlatDoc->PlatNum().SetValue(FPlatDoc->NextNumber(CurrentYear()));
                    FillPayerFromOwnCompany();
                });
                // The number and payer filled in by the program do not count as edits: closing an
                // untouched new order asks nothing. CopyOrder does the opposite.
                MarkUnchanged();
            }
            break;
        case amLoadOrder:
            if (EnsurePlatDoc()) {
                Guarded([this, &message] {
                    FPlatDoc->id().SetValue(static_cast<std::int32_t>(message.LParam()));
                    FPlatDoc->Load();
                });
                CESummaChange();
                MarkUnchanged();
            }
            break;
        case amCopyOrder:
            if (EnsurePlatDoc()) {
                CopyOrder(static_cast<std::int32_t>(message.LParam()));
            }
            break;
        case amOrderSaved:
            // WParam carries the sender's handle. The window that saved the order gets its own
            // notice back and must not reload for it.
            if (message.WParam() >= 0 && message.WParam() == WindowHandle(this)) {
                break;
            }
            // What was typed here and not saved is thrown away only when the clerk agrees.
            if (FPlatDoc && FPlatDoc->id().Value() == message.LParam() &&
                (!HasUnsavedChanges() || AskYesNo(kCaption, kChangedInAnotherWindow))) {
                Guarded([this] { FPlatDoc->Load(); });
                CESummaChange();
                MarkUnchanged();
            }
            break;
        case amOrderDeleted:
            // An order not saved yet has key 0 and is left out, so a notice with 0 cannot close
            // it.
            if (FPlatDoc && FPlatDoc->id().Value() != 0 &&
                FPlatDoc->id().Value() == message.LParam()) {
                Prompt().Show(PromptKind::Information, PromptButtons::Ok, kCaption,
                              kDeleted.arg(FPlatDoc->PlatNum().Value(),
                                           PrintDateText(FPlatDoc->PlatDate().Value())));
                FUnchangedTexts = ShownTexts();  // nothing left to save it to
                SBExitClick();
            }
            break;
        default:
            break;
    }
}

// Fills the payer from the default own account. It is called inside the Guarded step of a new
// order, so an error in reading the accounts is shown there.
void TFormPPOnly::FillPayerFromOwnCompany() {
    const TOwnAccount own = DefaultOwnAccount(FConnectStr);
    // DefaultOwnAccount marks "none" by an empty name; the payer then stays as loaded, for the
    // clerk to fill in.
    if (own.Name.isEmpty()) {
        return;
    }
    TPlatDocOne& doc = *FPlatDoc;
    doc.Name_debet().SetValue(own.Name);
    doc.Inn_debet().SetValue(own.Inn);
    doc.Kpp_debet().SetValue(own.Kpp);
    doc.Acc_debet().SetValue(own.Account);
    doc.Name_bank_debet().SetValue(own.BankName);
    doc.BIK_bank_debet().SetValue(own.Bik);
    doc.Acc_bank_debet().SetValue(own.BankAccount);
}

// Loads the source order and then turns it into a new one by setting the key to 0. The load must
// come first, as it goes by the key. For order 17 the record is read under 17, after which
// SBSaveClick inserts a new row and leaves 17 as it was.
void TFormPPOnly::CopyOrder(std::int32_t key) {
    const bool copied = Guarded([this, key] {
        FPlatDoc->id().SetValue(key);
        FPlatDoc->Load();
        // A new order of today: the requisites stay, the number is the year's next.
        const TDateTime today = DateTimeFromQDateTime(QDateTime::currentDateTime());
        FPlatDoc->id().SetValue(0);
        FPlatDoc->PlatDate().SetValue(today);
        FPlatDoc->Srok_plat().SetValue(today);
        FPlatDoc->PlatNum().SetValue(FPlatDoc->NextNumber(CurrentYear()));
    });
    CESummaChange();
    // An empty list cannot equal the texts of the field table, so the copy counts as changed even
    // when nothing is typed. That is why the title is updated directly: MarkUnchanged would fill
    // the list again.
    if (copied) {
        // Nothing of the copy is saved yet: closing it asks.
        FUnchangedTexts.clear();
        UpdateTitle();
    } else {
        MarkUnchanged();
    }
}

bool TFormPPOnly::SBSaveClick() {
    // The checks stop at the first that says no. Dates and widths come first, so the clerk is not
    // asked to confirm an order that cannot be saved as typed. A false result also tells
    // closeEvent to keep the window open.
    if (!FPlatDoc || !CommitDates() || !CheckFieldWidths() || !ConfirmSave() ||
        !ConfirmChangeOfSentOrder() || !ConfirmChangeOfSignedOrder()) {
        return false;
    }
    bool changedElsewhere = false;
    QString conflict;
    const bool saved = Guarded([&] {
        try {
            // The lists note what the order was, to carry their totals across the save.
            SendToMainForm(amOrderChanging, WindowHandle(this), FPlatDoc->id().Value());
            // The key alone chooses between changing a row and adding one, which is what makes
            // setting it to 0 enough for a new order or a copy.
            if (FPlatDoc->id().Value() != 0) {
                FPlatDoc->Update(-1);
            } else {
                FPlatDoc->Insert(-1);
            }
        } catch (const EZOLUpdateConflict& e) {
            // Other kinds of conflict go on to Guarded with their own text. The handler below does
            // not see them, since a throw from one handler is not caught by its neighbours. This
            // handler has to stand before the one for Exception to be reached.
            if (e.Kind() != ckRowChanged) {
                throw;
            }
            // The question is put after Guarded has returned. As the exception ends here, `saved`
            // comes out true although nothing was written, so changedElsewhere must be tested
            // before it.
            changedElsewhere = true;
            conflict = e.Message();
        } catch (const Exception& e) {
            // Gives the failure the wording RefusalText has for the EditOrders right, then leaves
            // it to Guarded to show.
            throw Exception(RefusalText(e, TRight::EditOrders));
        }
    });
    if (changedElsewhere) {
        // Nothing was written; what was typed stays on screen unless the clerk reloads.
        if (AskYesNo(kCaption, conflict + QStringLiteral(".\n") + kReloadAfterConflict)) {
            Guarded([this] { FPlatDoc->Load(); });
            CESummaChange();
            MarkUnchanged();
        }
        // False even after a reload: the order typed was not saved, so a window being closed stays
        // open.
        return false;
    }
    if (saved) {
        // The record may have got another number while being saved; the clerk is told before the
        // title and the status line show it.
        if (!FPlatDoc->RenumberedFrom().isEmpty()) {
            Prompt().Show(PromptKind::Information, PromptButtons::Ok, kCaption,
                          FPlatDoc->RenumberedText());
        }
        MarkUnchanged();
        SetMainFormStatus(kSavedStatus.arg(FPlatDoc->PlatNum().Value(),
                                           PrintDateText(FPlatDoc->PlatDate().Value())));
        // Sent with this window's handle, so that MessageReceived can tell its own save from
        // another's. The key is read again here, while the notice before the save of a new order
        // carried 0.
        PostToMainForm(amOrderSaved, WindowHandle(this), FPlatDoc->id().Value());
    }
    return saved;
}

// Asks before an order that the bank state marks as protected is changed. A new order has no such
// state and passes at once.
bool TFormPPOnly::ConfirmChangeOfSentOrder() {
    if (FPlatDoc->id().Value() == 0) {
        return true;
    }
    bool confirmed = false;
    // Read at the moment of saving: an export or a statement may have come since the load.
    const bool read = Guarded([&] {
        const TOrderBankState state = ReadOrderBankState(FConnectStr, FPlatDoc->id().Value());
        confirmed = !state.Protected() || AskYesNo(kCaption, AskChangeProtectedOrder(state));
    });
    // When the state cannot be read the answer is no: a failed read must not pass for an order
    // free to change.
    return read && confirmed;
}

// Makes both date inputs settle the text typed in them. The first that fails gets the focus and
// stops the save, so a half-typed date is not replaced by an older value unnoticed.
bool TFormPPOnly::CommitDates() {
    for (TDateEdit* edit : {DateEdit1, deSrokPlat}) {
        if (!edit->CommitText()) {
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// Gives the limit for typing, which for the purpose is the smaller of the column's width and
// kPurposeMaxLength.
int TFormPPOnly::MaxLength(const TOrderField& field) {
    const int width = TPlatDoc::TextWidth(field.Column);
    // The column holds more than the paper form's purpose box.
    return field.Column == QLatin1String("description") ? std::min(width, kPurposeMaxLength)
                                                        : width;
}

// Checks against the column's width, not MaxLength. An order kept from before the purpose limit
// can therefore be saved again as long as its text fits the column. The first field that fails
// gets the message and the focus.
bool TFormPPOnly::CheckFieldWidths() {
    for (const TOrderField& field : FFields) {
        const int width = TPlatDoc::TextWidth(field.Column);
        QString problem;
        if (width > 0 && ControlText(field.Control).size() > width) {
            problem = kTooLong.arg(field.Name).arg(width);
        } else if (field.Control == CESumma) {
            // Counts the digits before the point without the sign: "-1234.50" leaves "1234", which
            // is 4.
            QString digits = CESumma->Value();
            digits.remove(QLatin1Char('-'));
            if (digits.section(QLatin1Char('.'), 0, 0).size() > TPlatDoc::AmountIntegerDigits) {
                problem = kAmountTooLarge.arg(field.Name).arg(TPlatDoc::AmountIntegerDigits);
            }
        }
        if (!problem.isEmpty()) {
            ShowError(kErrorCaption, problem);
            field.Control->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// The texts follow the order of the field table, so two lists can be compared place by place.
// Controls without a column are left out, as nothing of them is stored.
QStringList TFormPPOnly::ShownTexts() const {
    QStringList texts;
    for (const TOrderField& field : FFields) {
        if (!field.Column.isEmpty()) {
            texts.append(ControlText(field.Control));
        }
    }
    return texts;
}

// Without a record there is nothing to save to, so what is typed then does not count and the
// window closes without a question.
bool TFormPPOnly::HasUnsavedChanges() const {
    return FPlatDoc && ShownTexts() != FUnchangedTexts;
}

// Takes the present texts as the saved state. It has to run after the controls show the loaded or
// saved order, or the program's own changes would look like the clerk's.
void TFormPPOnly::MarkUnchanged() {
    FUnchangedTexts = ShownTexts();
    UpdateTitle();
    ShowSignatures();
}

// Number and date come from the record, not from the inputs, so typing another number does not
// rename the window until this runs again.
void TFormPPOnly::UpdateTitle() {
    if (!FPlatDoc) {
        setWindowTitle(kCaption);
    } else if (FPlatDoc->id().Value() == 0) {
        setWindowTitle(kNewCaption);
    } else {
        setWindowTitle(kNumberedCaption.arg(FPlatDoc->PlatNum().Value(),
                                            PrintDateText(FPlatDoc->PlatDate().Value())));
    }
}

void TFormPPOnly::closeEvent(QCloseEvent* event) {
    if (HasUnsavedChanges()) {
        switch (
            Prompt().Show(PromptKind::Question, PromptButtons::YesNoCancel, kCaption, kAskSave)) {
            case PromptAnswer::Yes:
                // "Yes" closes only after a save that succeeded. A failed check, a declined
                // question or a conflict keeps the window open with the texts in it.
                if (!SBSaveClick()) {
                    event->ignore();
                    return;
                }
                break;
            case PromptAnswer::No:
                break;
            // Anything but yes or no, such as cancelling the question, keeps the window open.
            default:
                event->ignore();
                return;
        }
    }
    event->accept();
}

// Makes a new order out of the one on screen: the key becomes 0 and the number is renewed, while
// the requisites stay. Unlike amNewOrder it loads nothing and leaves FUnchangedTexts alone.
void TFormPPOnly::SBNewClick() {
    if (!FPlatDoc) {
        return;
    }
    FPlatDoc->id().SetValue(0);
    // Stays "0" when the next number cannot be read; Guarded has then shown the error.
    QString number = QStringLiteral("0");
    Guarded([this, &number] { number = FPlatDoc->NextNumber(CurrentYear()); });
    FPlatDoc->PlatNum().SetValue(number);
    UpdateTitle();
}

// Asks through ConfirmPrint first; Print itself asks nothing and can be called where that question
// is not wanted.
void TFormPPOnly::SBPrintClick() {
    if (FConnectStr.isEmpty() || !ConfirmPrint()) {
        return;
    }
    Print();
}

void TFormPPOnly::Print() {
    if (FConnectStr.isEmpty()) {
        return;
    }
    FDocPrint->SetConnectionString(FConnectStr);
    // The order's own name titles the PDF and, without a printer, names the file proposed.
    FDocPrint->SetDocumentName(
        kNumberedCaption.arg(edNumber->text().trimmed(), PrintedDate(DateEdit1->Value())));
    // Execute comes back through OnExecuteQuery for the order's values, so they are collected
    // during this call and not before it.
    Guarded([this] { FDocPrint->Execute(); });
}

void TFormPPOnly::SBExitClick() {
    // Inside the MDI frame the sub-window around the form is what closes (and frees both).
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->close();
    } else {
        close();
    }
}

// Runs on each change of the amount and is also called after a load or a copy. AmountWordsText
// turns its Exception into text, so no guard is needed for that.
void TFormPPOnly::CESummaChange() {
    // An amount beyond the words' range: the window says so where the words would stand.
    edMoney->setPlainText(AmountWordsText(CESumma->Value()));
}

void TFormPPOnly::HotLabel1Click() {
    OpenKindList();
}

void TFormPPOnly::OpenKindList() {
    // Placed anew at each opening, right under the field.
    ListView1->move(edTypePlat->x(), edTypePlat->y() + edTypePlat->height());
    // The kind shown is where the arrows start; nothing is selected until one is chosen.
    // Items carry their kind as data: the empty kind shows as "(не указан)".
    QListWidgetItem* shown = ListView1->item(0);
    for (int i = 0; i < ListView1->count(); ++i) {
        if (ListView1->item(i)->data(Qt::UserRole).toString() == edTypePlat->text()) {
            shown = ListView1->item(i);
        }
    }
    ListView1->clearSelection();
    // NoUpdate makes the item current without selecting it. ListView1Click takes only a selected
    // item, so leaving the list without a choice keeps the field's text.
    ListView1->setCurrentItem(shown, QItemSelectionModel::NoUpdate);
    // Shown before it takes the focus, which a hidden widget cannot hold, and raised because
    // siblings created after it would be drawn over it.
    ListView1->show();
    ListView1->raise();
    ListView1->setFocus();
}

// Ends the list by keyboard, with or without the choice. The focus goes back to the field, and the
// FocusOut this may cause only hides the list once more.
void TFormPPOnly::CloseKindList(bool take) {
    if (take) {
        ListView1Click();
    } else {
        ListView1->hide();
    }
    edTypePlat->setFocus(Qt::OtherFocusReason);
}

void TFormPPOnly::ListView1Click() {
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    // With nothing selected the field keeps its text and the list is just hidden.
    if (!selected.isEmpty()) {
        edTypePlat->setText(selected.first()->data(Qt::UserRole).toString());
    }
    ListView1->hide();
}

void TFormPPOnly::ListView1Exit() {
    ListView1->hide();
}

bool TFormPPOnly::eventFilter(QObject* watched, QEvent* event) {
    // The list closes when the focus leaves it, but the event is not consumed: the list still has
    // to handle it.
    if (watched == ListView1 && event->type() == QEvent::FocusOut) {
        ListView1Exit();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space counts only without modifiers, while Alt+Down may come with others. Returning true
        // swallows the key, so no space is typed into the field.
        if (watched == edTypePlat &&
            ((key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) ||
             (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)))) {
            OpenKindList();
            return true;
        }
        if (watched == ListView1) {
            if (key->key() == Qt::Key_Escape) {
                CloseKindList(false);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // After opening, the current item is not selected yet, so Enter pressed at once
                // would choose nothing without this step.
                if (QListWidgetItem* current = ListView1->currentItem()) {
                    current->setSelected(true);
                }
                CloseKindList(true);
                return true;
            }
        }
    }
    return TRForm::eventFilter(watched, event);
}

// Gives the values as they stand on screen, saved or not: each value first takes over its
// control's text, then the record is turned into the list.
QStringList TFormPPOnly::PrintValues() {
    const auto takeOver = [](TPlatDoc& doc) {
        for (TZOLType* value : doc.Attributes()) {
            value->TakeOverControl();
        }
    };
    if (FPlatDoc) {
        takeOver(*FPlatDoc);
        return PrintValuesOf(*FPlatDoc);
    }
    // Without a data source the window has no order: the inputs go into a record of their own.
    TControlAdapters adapters;
    // Declared after the adapters and so destroyed before them, which keeps its values from
    // pointing at adapters already gone. It has no connection and is only read from.
    TPlatDoc shown{QString()};
    BindControls(shown, adapters);
    takeOver(shown);
    return PrintValuesOf(shown);
}

// The query's name plays no part: whichever query the template runs gets the order's values. With
// too few output variables AppendPrintValues raises an error, which the Guarded call in Print
// shows.
void TFormPPOnly::DocPrintExecuteQuery(const QString& /*Name*/, TVarList& VarsOut) {
    AppendPrintValues(PrintValues(), VarsOut);
}

// Made once for the window; a repeated call keeps the existing one, so the inputs are not hooked
// up twice.
void TFormPPOnly::AttachDirectoryAssist() {
    if (!FDirectoryAssist) {
        FDirectoryAssist = new TOrderDirectoryAssist(this, FConnectStr);
    }
}

}  // namespace platdoc
