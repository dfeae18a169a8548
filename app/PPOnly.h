#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "OrderSignatures.h"
#include "RForm.h"
#include "Requisites.h"
#include "ServerRights.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace platdoc {

class TCurrencyEdit;
class TDateEdit;
class TDocPrint;
class THotLabel;
class TPlatDoc;
class TPlatDocOne;
class TOrderDirectoryAssist;
class TVarList;
class IZOLTextControl;
class IZOLDateControl;
class IZOLDecimalControl;
class TZOLString;

// One input of the order window: its control, the name readers and assistive technology know
// it by (the paper form's label), and the column it is saved in (empty for none).
struct TOrderField {
    QWidget* Control;
    QString Name;
    QString Column;
};

// The window in which one payment order is entered, saved and printed, laid out like the paper
// form. Its controls are bound to the values of a TPlatDocOne created on the first message that
// needs it; the list window drives it with the application's window messages.
class TFormPPOnly : public TRForm {
    Q_OBJECT
  public:
    explicit TFormPPOnly(QWidget* owner = nullptr);
    ~TFormPPOnly() override;

    // Set by the creator before the first message.
    const QString& ConnectStr() const { return FConnectStr; }
    void SetConnectStr(const QString& text) { FConnectStr = text; }

    // The order shown, or null before the first message or with an empty connection string.
    TPlatDocOne* PlatDoc() const { return FPlatDoc.get(); }

    // The payment-order template "PlatClnt.tpl" from the first of the template folders that
    // holds it: the user's "Шаблоны", "Шаблоны" beside the program, the program's folder, the
    // installation's "Шаблоны"; empty when none does.
    static QString FindTemplate(const QString& programDir);
    // The message when there is none: the fixed first line, then the folders searched.
    static QString TemplateNotFoundMessage(const QString& programDir);

    // The values the printout takes (PrintValuesOf), from the controls as they stand: they are
    // taken over into the order first, or into a record of their own without one.
    QStringList PrintValues();
    // Appends the print values to the host query's output variables (AppendPrintValues); the
    // query name does not matter.
    void DocPrintExecuteQuery(const QString& Name, TVarList& VarsOut);

    // The requisites as typed, and the fields whose check fails (their frames are red).
    TOrderRequisites Requisites() const;
    std::vector<TRequisiteFailure> RequisiteFailures() const;
    QWidget* RequisiteControl(TRequisiteField field) const;
    bool RequisiteFails(QWidget* control) const;
    // Runs the print without the question about failing requisites.
    void Print();

    // Replaces the document component (tests run the print with one of their own).
    void SetDocPrint(std::unique_ptr<TDocPrint> docPrint);

    // The order's inputs in the paper form's order, which is also the tab order.
    const std::vector<TOrderField>& Fields() const { return FFields; }
    // The characters a field takes from the clerk: its column's width, the purpose no more than
    // the paper form holds; 0 for no limit.
    static int MaxLength(const TOrderField& field);

    // The shown order differs from what was loaded or saved last.
    bool HasUnsavedChanges() const;

    // The payer of the shown order from the organisation's default account, when there is one.
    void FillPayerFromOwnCompany();
    // Shows a new, unsaved order with the requisites of the order with this key, today's date
    // and the year's next number.
    void CopyOrder(std::int32_t key);
    // True when the order was saved.
    bool SBSaveClick();
    void SBNewClick();
    void SBPrintClick();
    void SBExitClick();
    void CESummaChange();
    void HotLabel1Click();
    void ListView1Click();
    void ListView1Exit();

    QStackedWidget* Notebook1 = nullptr;
    QWidget* FormPage = nullptr;
    QWidget* TunePanel = nullptr;

    QLineEdit* edNumber = nullptr;
    TDateEdit* DateEdit1 = nullptr;
    THotLabel* HotLabel1 = nullptr;
    QLineEdit* edTypePlat = nullptr;
    QComboBox* CBDebetCredit = nullptr;
    QLineEdit* edInnPlat = nullptr;
    QPlainTextEdit* mmPlat = nullptr;
    QPlainTextEdit* mmBankPlat = nullptr;
    QPlainTextEdit* mmBankPoluch = nullptr;
    QLineEdit* edInnPoluch = nullptr;
    QPlainTextEdit* mmPoluch = nullptr;
    TCurrencyEdit* CESumma = nullptr;
    QPlainTextEdit* edMoney = nullptr;
    QLineEdit* edSchPlat = nullptr;
    QLineEdit* edBIKBankPlat = nullptr;
    QLineEdit* edSchBankPlat = nullptr;
    QLineEdit* edBIKBankPoluch = nullptr;
    QLineEdit* edSchBankPoluch = nullptr;
    QLineEdit* edSchPoluch = nullptr;
    QLineEdit* edVidOp = nullptr;
    QLineEdit* edNazPl = nullptr;
    QLineEdit* edKod = nullptr;
    TDateEdit* deSrokPlat = nullptr;
    QLineEdit* edOcherPlat = nullptr;
    QLineEdit* edRezPole = nullptr;
    QPlainTextEdit* mmNaznPlat = nullptr;
    // The purpose's length and its limit, kept up as the clerk types.
    QLabel* LabelPurposeCount = nullptr;
    QListWidget* ListView1 = nullptr;

    // Today's requisites: KPPs, the payer status (101) and the tax and budget fields 104-109.
    QLineEdit* edStatus = nullptr;
    QLineEdit* edKppPlat = nullptr;
    QLineEdit* edKppPoluch = nullptr;
    QLineEdit* edKBK = nullptr;
    QLineEdit* edOKTMO = nullptr;
    QLineEdit* edOsnPlat = nullptr;
    QLineEdit* edNalogPeriod = nullptr;
    QLineEdit* edNomDoc = nullptr;
    QLineEdit* edDateDoc = nullptr;

    QFrame* BottomPanel = nullptr;
    QToolButton* SBPrint = nullptr;
    QToolButton* SBSave = nullptr;
    QToolButton* SBNew = nullptr;
    QToolButton* SBExit = nullptr;
    // Why the field with the focus has a red frame, or why a keystroke was refused.
    QLabel* LabelReason = nullptr;

    // The page of the order's two signatures and its history, shown by SBSignatures.
    QWidget* SignaturePage = nullptr;
    QToolButton* SBSignatures = nullptr;
    QLabel* lbSignature[2] = {};
    QPushButton* btSign[2] = {};
    QTreeWidget* HistoryList = nullptr;
    // Signs the saved order; on SQLite the signer's name is asked through AskSignerName.
    void SignClick(TSignatureKind signature);
    std::function<QString(const QString& question)> AskSignerName;
    // What the connection's user may do, read with the order.
    const TSessionRights& Rights() const { return FRights; }

    TDocPrint* DocPrint() const { return FDocPrint.get(); }
    // BIK filling from the directory and the completion of known recipients; null until the
    // window has its order object.
    TOrderDirectoryAssist* DirectoryAssist() const { return FDirectoryAssist; }

  protected:
    void MessageReceived(const TWindowMessage& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    // Tab order, accessible names and maximum lengths, all from the field table.
    void CreateFieldTable();
    void ApplyFieldTable();
    void CreatePaperFormLabels();
    void CreateKindList();
    void CreateBottomPanel();
    void FormCreate();

    // The requisites of today's form (PPOnlyRequisites.cpp).
    static constexpr int kBudgetRowTop = 310;  // pixels: the row 104-110 under the recipient
    void CreateRequisiteControls();
    void CreateRequisiteLabels(const std::function<void(int, int, int, int)>& line);
    void BindRequisiteControls(TPlatDoc& doc,
                               const std::function<void(TZOLString&, QLineEdit*)>& bindText);
    QList<QWidget*> RequisiteControls() const;
    // Red frames and the reasons in the hints of the failing fields.
    void ShowRequisiteChecks();
    // True when every requisite passes or the clerk answers the question with yes.
    bool ConfirmRequisites(const QString& question, const QStringList& warnings = {});
    // What the BIK directory holds against the order's banks and accounts (closed, restricted).
    QStringList DirectoryWarnings() const;
    bool ConfirmSave();
    // An order the bank may hold (sent or executed) is saved changed only when the clerk says so.
    bool ConfirmChangeOfSentOrder();
    bool ConfirmPrint();

    // Signatures, history and rights (PPOnlySignatures.cpp).
    void CreateSignaturePage();
    void ShowSignatures();
    // A signed order is saved changed, taking its signatures off, only when the user says so.
    bool ConfirmChangeOfSignedOrder();
    void ReadRights();
    static QString AskSignerNameByDialog(QWidget* parent, const QString& question);

    // Creates the order from the connection string and binds the controls, once; false when
    // there is none (empty connection string or a failed connection).
    bool EnsurePlatDoc();
    void AttachDirectoryAssist();
    // The adapters through which a record's values read and write the inputs; they outlive the
    // record, whose values point at them.
    struct TControlAdapters {
        std::vector<std::unique_ptr<IZOLTextControl>> Texts;
        std::vector<std::unique_ptr<IZOLDateControl>> Dates;
        std::unique_ptr<IZOLDecimalControl> Summa;
    };
    void BindControls(TPlatDoc& doc, TControlAdapters& adapters);
    // Runs a database action; a failure goes to the error box and the result is false.
    template <class Action>
    bool Guarded(Action action);
    // Takes every typed date over; a refused one keeps the focus and stops the save.
    bool CommitDates();
    // A text longer than its column, or an amount beyond the column's digits, is named in an
    // error box before any database sees it.
    bool CheckFieldWidths();
    // The texts of every input, to tell an edited order from the one loaded or saved last.
    QStringList ShownTexts() const;
    // The order as shown is the one loaded or saved: the title follows it.
    void MarkUnchanged();
    void UpdateTitle();
    void OpenKindList();
    void CloseKindList(bool take);

    QString FConnectStr;
    std::unique_ptr<TDocPrint> FDocPrint;
    TControlAdapters FAdapters;
    std::unique_ptr<TPlatDocOne> FPlatDoc;
    std::vector<TOrderField> FFields;
    QStringList FUnchangedTexts;
    std::map<QWidget*, QString> FHints;    // the checked fields' own hints
    std::map<QWidget*, QString> FReasons;  // the failing fields' reasons
    // The reason of the focused field's red frame under the form; empty when it has none.
    void ShowFocusedReason();
    TOrderDirectoryAssist* FDirectoryAssist = nullptr;  // a child of the window
    TSessionRights FRights;
    std::vector<TOrderSignature> FSignatures;
};

}  // namespace platdoc
