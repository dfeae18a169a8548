// The order window's requisites of today's form: KPPs, the payer status (101), the tax and
// budget fields 104-109, their checks as the clerk types, and the question before a save or a
// print with failing fields.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "BankTable.h"
#include "CurrencyEdit.h"
#include "Exceptions.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "Prompt.h"
#include "ZOLWidgetAdapters.h"

namespace platdoc {

namespace {

// Creates nine inputs of the order form, ties them to the order record and re-checks the form as
// it is edited. A text change leads to ShowRequisiteChecks, which has the controls read into a
// TOrderRequisites, checked by CheckOrderRequisites, and turned into frames, tooltips and the line
// under the form. FHints keeps the plain hints and FReasons the current reasons, so a hint can be
// put back once its field passes. Before a save or a print the check runs afresh and may end in a
// yes/no question.
const QString kQuestionCaption = QStringLiteral("Проверка реквизитов");
const QString kSaveAnyway = QStringLiteral("Сохранить все равно?");
const QString kPrintAnyway = QStringLiteral("Печатать все равно?");
// Also the mark by which RequisiteFails recognises a failing field, so it must differ from any
// style a checked control gets otherwise.
const QString kFailingStyle = QStringLiteral("border: 1px solid red;");

}  // namespace

// Needs the window's other checked controls to exist already: the loops at the end read their
// tooltips and connect to their signals, and a null pointer there would crash.
void TFormPPOnly::CreateRequisiteControls() {
    // Their maximum lengths, names and tab order come from the window's field table.
    auto edit = [this](const char* name, int x, int y, int w, int h, const QString& hint) {
        auto* e = new QLineEdit(FormPage);
        e->setObjectName(QLatin1String(name));
        e->setFrame(false);
        e->setGeometry(x, y, w, h);
        e->setToolTip(hint);
        return e;
    };
    edStatus = edit("edStatus", 443, 2, 24, 11, QStringLiteral("Статус составителя (101)"));
    edStatus->setAlignment(Qt::AlignCenter);
    edKppPlat = edit("edKppPlat", 196, 24, 122, 17, QStringLiteral("КПП плательщика"));
    edKppPoluch = edit("edKppPoluch", 196, 216, 122, 15, QStringLiteral("КПП получателя"));

    // The row 104-110 of the paper form, between the recipient and the purpose.
    const int y = kBudgetRowTop + 2;
    // Each box keeps room at its bottom for the field's number, its caption on the paper form.
    edKBK = edit("edKBK", 8, y, 146, 11, QStringLiteral("КБК (104)"));
    // edKBK ends at 8 + 146 = 154 and this box starts at 158; the 4 pixels between hold the
    // 2-pixel divider that CreateRequisiteLabels draws at 156. Moving or resizing a box in this
    // row means moving its divider and its number there too.
    edOKTMO = edit("edOKTMO", 158, y, 81, 11, QStringLiteral("ОКТМО (105)"));
    edOsnPlat = edit("edOsnPlat", 243, y, 31, 11, QStringLiteral("Основание платежа (106)"));
    edNalogPeriod = edit("edNalogPeriod", 278, y, 76, 11, QStringLiteral("Налоговый период (107)"));
    edNomDoc = edit("edNomDoc", 358, y, 101, 11, QStringLiteral("Номер документа (108)"));
    edDateDoc = edit("edDateDoc", 463, y, 76, 11, QStringLiteral("Дата документа (109)"));
    for (QLineEdit* budget : {edOsnPlat, edStatus}) {
        budget->setAlignment(Qt::AlignCenter);
    }

    // The hints the checks add their reasons to.
    for (QWidget* control : RequisiteControls()) {
        // Copied once, while the tooltips are still free of reasons. ShowRequisiteChecks builds
        // each tooltip from this copy; building it from the tooltip itself would pile up reasons
        // with every keystroke.
        FHints[control] = control->toolTip();
    }
    // Takes in the line edits that exist at this moment, not just the nine made here; one created
    // later would need its own connection. Each change re-checks the whole form, since one field's
    // rule may depend on another field.
    for (QLineEdit* control : findChildren<QLineEdit*>()) {
        connect(control, &QLineEdit::textChanged, this, [this] { ShowRequisiteChecks(); });
    }
    // These are not QLineEdits, so the search above misses them; they are the three memos whose
    // text Requisites reads.
    for (QPlainTextEdit* memo : {mmNaznPlat, mmPlat, mmPoluch}) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { ShowRequisiteChecks(); });
    }
}

// The line callback takes x, y, width and height. Positions here repeat those of
// CreateRequisiteControls, so the two methods have to be changed together.
void TFormPPOnly::CreateRequisiteLabels(const std::function<void(int, int, int, int)>& line) {
    auto small = [this](const QString& text, int x, int y, bool bold = false) {
        auto* l = new QLabel(text, FormPage);
        QFont f = l->font();
        f.setPixelSize(bold ? 11 : 9);
        f.setBold(bold);
        l->setFont(f);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    // "ИНН … КПП …" pairs of payer and recipient.
    small(QStringLiteral("КПП"), 166, 26, true);
    small(QStringLiteral("КПП"), 166, 217, true);
    line(162, 21, 2, 20);
    line(162, 214, 2, 18);
    // The status box right of the payment kind.
    line(440, 2, 2, 19);
    line(469, 2, 2, 19);
    // The row 104-110: seven boxes, the last (110) left empty as today's rules want it; each
    // box's number stands at its bottom, as the paper form prints it.
    line(4, kBudgetRowTop + 22, 586, 2);
    const std::pair<const char*, int> numbers[] = {{"104", 8},   {"105", 158}, {"106", 243},
                                                   {"107", 278}, {"108", 358}, {"109", 463},
                                                   {"110", 545}};
    for (const auto& [number, x] : numbers) {
        auto* caption = new QLabel(QString::fromLatin1(number), FormPage);
        QFont f = caption->font();
        f.setPixelSize(8);
        caption->setFont(f);
        caption->setStyleSheet(QStringLiteral("color: #606060;"));
        // The inputs of the row start at 310 + 2 = 312 and are 11 pixels high, so they end at 323,
        // exactly where the numbers begin (310 + 13).
        caption->move(x, kBudgetRowTop + 13);
        caption->adjustSize();
        caption->setObjectName(QStringLiteral("Caption") + QString::fromLatin1(number));
    }
    auto* status = new QLabel(QStringLiteral("101"), FormPage);
    QFont statusFont = status->font();
    statusFont.setPixelSize(8);
    status->setFont(statusFont);
    status->setStyleSheet(QStringLiteral("color: #606060;"));
    status->move(446, 13);
    status->adjustSize();
    status->setObjectName(QStringLiteral("Caption101"));
    // Each divider sits in the gap between two boxes, and its height of 23 takes it from 310 to
    // 333, into the horizontal line that starts at 332, so the corners close.
    for (int x : {156, 241, 276, 356, 461, 541}) {
        line(x, kBudgetRowTop, 2, 23);
    }
}

// A control that RequisiteControl can return must be listed here as well: its reason would
// otherwise reach FReasons, but it would get neither a red frame nor a tooltip. The pointers are
// read at the time of the call, so the list is complete only after all controls are created.
QList<QWidget*> TFormPPOnly::RequisiteControls() const {
    return {edStatus,        edKppPlat,       edKppPoluch, edKBK,         edOKTMO,
            edOsnPlat,       edNalogPeriod,   edNomDoc,    edDateDoc,     edInnPlat,
            edInnPoluch,     CESumma,         edSchPlat,   edBIKBankPlat, edSchBankPlat,
            edBIKBankPoluch, edSchBankPoluch, edSchPoluch, edOcherPlat,   edKod,
            mmNaznPlat,      mmPlat,          mmPoluch};
}

// The caller supplies bindText, so the same pairs of value and input can serve whichever record
// and set of adapters the caller is binding.
void TFormPPOnly::BindRequisiteControls(
    TPlatDoc& doc, const std::function<void(TZOLString&, QLineEdit*)>& bindText) {
    bindText(doc.Kpp_debet(), edKppPlat);
    bindText(doc.Kpp_credit(), edKppPoluch);
    bindText(doc.Status_sost(), edStatus);
    bindText(doc.KBK(), edKBK);
    bindText(doc.OKTMO(), edOKTMO);
    bindText(doc.Osn_plat(), edOsnPlat);
    bindText(doc.Nalog_period(), edNalogPeriod);
    bindText(doc.Nom_doc(), edNomDoc);
    bindText(doc.Date_doc(), edDateDoc);
}

// Reads the controls rather than the bound record, so the checks see unsaved typing and work
// before there is an order object. Texts are passed on untrimmed, and the names and the purpose
// keep the line breaks of their memos.
TOrderRequisites TFormPPOnly::Requisites() const {
    TOrderRequisites order;
    order.PayerInn = edInnPlat->text();
    order.PayerKpp = edKppPlat->text();
    order.PayerName = mmPlat->toPlainText();
    order.PayerAccount = edSchPlat->text();
    order.PayerBik = edBIKBankPlat->text();
    order.PayerBankAccount = edSchBankPlat->text();
    order.RecipientInn = edInnPoluch->text();
    order.RecipientKpp = edKppPoluch->text();
    order.RecipientName = mmPoluch->toPlainText();
    order.RecipientAccount = edSchPoluch->text();
    order.RecipientBik = edBIKBankPoluch->text();
    order.RecipientBankAccount = edSchBankPoluch->text();
    order.Amount = CESumma->Value();
    order.Purpose = mmNaznPlat->toPlainText();
    order.Priority = edOcherPlat->text();
    order.Status = edStatus->text();
    order.Kbk = edKBK->text();
    order.Oktmo = edOKTMO->text();
    order.Basis = edOsnPlat->text();
    order.Period = edNalogPeriod->text();
    order.DocumentNumber = edNomDoc->text();
    order.DocumentDate = edDateDoc->text();
    order.Uin = edKod->text();
    return order;
}

std::vector<TRequisiteFailure> TFormPPOnly::RequisiteFailures() const {
    return CheckOrderRequisites(Requisites());
}

// Maps a failure back to the input that shows it; a field without a case gives null. There is no
// default branch, which lets a compiler warn when a new enumerator is left out.
QWidget* TFormPPOnly::RequisiteControl(TRequisiteField field) const {
    switch (field) {
        case ofStatus:
            return edStatus;
        case ofPayerInn:
            return edInnPlat;
        case ofPayerKpp:
            return edKppPlat;
        case ofAmount:
            return CESumma;
        case ofPayerAccount:
            return edSchPlat;
        case ofPayerBik:
            return edBIKBankPlat;
        case ofPayerBankAccount:
            return edSchBankPlat;
        case ofRecipientBik:
            return edBIKBankPoluch;
        case ofRecipientBankAccount:
            return edSchBankPoluch;
        case ofRecipientInn:
            return edInnPoluch;
        case ofRecipientKpp:
            return edKppPoluch;
        case ofPayerName:
            return mmPlat;
        case ofRecipientName:
            return mmPoluch;
        case ofRecipientAccount:
            return edSchPoluch;
        case ofPriority:
            return edOcherPlat;
        case ofUin:
            return edKod;
        case ofKbk:
            return edKBK;
        case ofOktmo:
            return edOKTMO;
        case ofPurpose:
            return mmNaznPlat;
    }
    return nullptr;
}

// The style sheet itself holds the state, so the answer is that of the last ShowRequisiteChecks.
// The control must not be null.
bool TFormPPOnly::RequisiteFails(QWidget* control) const {
    return control->styleSheet() == kFailingStyle;
}

void TFormPPOnly::ShowRequisiteChecks() {
    // edDateDoc is the last input CreateRequisiteControls makes, so once it is set the others it
    // creates exist too; Requisites reads them without null checks.
    if (!edDateDoc) {
        return;  // still creating the controls
    }
    std::map<QWidget*, QString>& reasons = FReasons;
    reasons.clear();
    for (const TRequisiteFailure& failure : RequisiteFailures()) {
        // One reason is kept per control: when several failures name the same field, the last one
        // in the list is shown.
        reasons[RequisiteControl(failure.Field)] = failure.Reason;
    }
    for (QWidget* control : RequisiteControls()) {
        const auto reason = reasons.find(control);
        const bool fails = reason != reasons.end();
        const QString hint = FHints[control];
        // An empty style sheet takes the red frame off again once the field passes. The tooltip
        // goes back to the plain hint, or reads "КПП плательщика: " followed by the reason while
        // it fails.
        control->setStyleSheet(fails ? kFailingStyle : QString());
        control->setToolTip(!fails           ? hint
                            : hint.isEmpty() ? reason->second
                                             : hint + QStringLiteral(": ") + reason->second);
    }
    ShowFocusedReason();
}

// Depends on FReasons being current, which is why ShowRequisiteChecks calls it last. A focused
// widget that is not a failing field, or one of another window, clears the text.
void TFormPPOnly::ShowFocusedReason() {
    if (!LabelReason) {
        return;
    }
    const auto reason = FReasons.find(QApplication::focusWidget());
    LabelReason->setText(reason == FReasons.end() ? QString()
                         : FHints[reason->first].isEmpty()
                             ? reason->second
                             : FHints[reason->first] + QStringLiteral(": ") + reason->second);
}

// Gathers failures first, then warnings, and puts the question at the end of one message. With
// neither there is no question and the answer is true. The failures are computed anew here rather
// than taken from FReasons.
bool TFormPPOnly::ConfirmRequisites(const QString& question, const QStringList& warnings) {
    const std::vector<TRequisiteFailure> failures = RequisiteFailures();
    if (failures.empty() && warnings.isEmpty()) {
        return true;
    }
    QString text;
    if (!failures.empty()) {
        text += QStringLiteral("Реквизиты с ошибками:\n") + FailureList(failures) +
                QStringLiteral("\n\n");
    }
    if (!warnings.isEmpty()) {
        text += QStringLiteral("Справочник БИК предупреждает:\n") +
                warnings.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    return AskYesNo(kQuestionCaption, text + question);
}

// Looks up both banks by the BIKs as typed and lets each entry judge the client's account and the
// bank's own account together. A BIK the directory does not hold adds no warning, and an empty
// connection string means no lookup at all.
QStringList TFormPPOnly::DirectoryWarnings() const {
    QStringList warnings;
    if (FConnectStr.isEmpty()) {
        return warnings;
    }
    try {
        // The list is declared outside the try block, so warnings collected before a failure are
        // still returned.
        TBankTable banks(FConnectStr);
        const std::pair<QString, QStringList> sides[] = {
            {edBIKBankPlat->text().trimmed(),
             {edSchPlat->text().trimmed(), edSchBankPlat->text().trimmed()}},
            {edBIKBankPoluch->text().trimmed(),
             {edSchPoluch->text().trimmed(), edSchBankPoluch->text().trimmed()}}};
        for (const auto& [bik, accounts] : sides) {
            if (const std::optional<TBankEntry> bank = banks.Find(bik)) {
                warnings << bank->Warnings(accounts);
            }
        }
    } catch (const Exception&) {
        // A database without the directory warns of nothing; the save itself reports its errors.
    }
    // Payer and recipient may use the same bank, whose warnings would then appear twice.
    warnings.removeDuplicates();
    return warnings;
}

// The directory is read only here, at the moment of saving, and not on each keystroke, which would
// cost a database access every time.
bool TFormPPOnly::ConfirmSave() {
    return ConfirmRequisites(kSaveAnyway, DirectoryWarnings());
}

// Passes no directory warnings, so the question before a print rests on the form's own checks and
// needs no database.
bool TFormPPOnly::ConfirmPrint() {
    return ConfirmRequisites(kPrintAnyway);
}

}  // namespace platdoc
