#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "RForm.h"
#include "Requisites.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace platdoc {

class TCurrencyEdit;
class TDateEdit;
class TDocPrint;
class THotLabel;
class TPlatDocOne;
class TVarList;
class IZOLTextControl;
class IZOLDateControl;
class IZOLDecimalControl;
class TZOLString;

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

    // The payment-order template beside the program: "Шаблоны/PlatClnt.tpl", else
    // "PlatClnt.tpl"; empty when neither exists.
    static QString FindTemplate(const QString& programDir);

    // The values the printout takes, in their order, from the controls as they stand: the 24 of
    // the first form, then KPP of payer and recipient, status (101), 104-109 and the amount in
    // today's figures ("7654321-09", "7654321=").
    QStringList PrintValues();
    // Appends one value to each of the first 24 output variables and to as many of the values
    // after them as the template declares; the query name does not matter. Fewer than 24
    // variables raise the variable list's index error.
    void DocPrintExecuteQuery(const QString& Name, TVarList& VarsOut);
    // The amount in figures as today's form writes it: roubles and kopecks parted by "-", whole
    // roubles followed by "=".
    static QString TodaysAmountFigures(const QString& decimalText);

    // The requisites as typed, and the fields whose check fails (their frames are red).
    TOrderRequisites Requisites() const;
    std::vector<TRequisiteFailure> RequisiteFailures() const;
    QWidget* RequisiteControl(TOrderField field) const;
    bool RequisiteFails(QWidget* control) const;
    // Runs the print without the question about failing requisites.
    void Print();

    // Replaces the document component (tests run the print with one of their own).
    void SetDocPrint(std::unique_ptr<TDocPrint> docPrint);

    void SBSaveClick();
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

    TDocPrint* DocPrint() const { return FDocPrint.get(); }

  protected:
    void MessageReceived(const TWindowMessage& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void CreatePaperFormLabels();
    void CreateKindList();
    void CreateBottomPanel();
    void FormCreate();

    // The requisites of today's form (PPOnlyRequisites.cpp).
    static constexpr int kBudgetRowTop = 310;  // pixels: the row 104-110 under the recipient
    void CreateRequisiteControls();
    void CreateRequisiteLabels(const std::function<void(int, int, int, int)>& line);
    void BindRequisiteControls(const std::function<void(TZOLString&, QLineEdit*)>& bindText);
    QList<QWidget*> RequisiteControls() const;
    // Red frames and the reasons in the hints of the failing fields.
    void ShowRequisiteChecks();
    // True when every requisite passes or the clerk answers the question with yes.
    bool ConfirmRequisites(const QString& question);
    bool ConfirmSave();
    bool ConfirmPrint();
    QStringList RequisitePrintValues() const;

    // Creates the order from the connection string and binds the controls, once; false when
    // there is none (empty connection string or a failed connection).
    bool EnsurePlatDoc();
    void BindControls();
    // True when a control holds something other than the order as loaded or last saved.
    bool HasUnsavedChanges();
    // Runs a database action; a failure goes to the error box and the result is false.
    template <class Action>
    bool Guarded(Action action);

    QString FConnectStr;
    std::unique_ptr<TDocPrint> FDocPrint;
    // The adapters outlive the order, whose values point at them.
    std::vector<std::unique_ptr<IZOLTextControl>> FTextControls;
    std::vector<std::unique_ptr<IZOLDateControl>> FDateControls;
    std::unique_ptr<IZOLDecimalControl> FSummaControl;
    std::unique_ptr<TPlatDocOne> FPlatDoc;
    std::map<QWidget*, QString> FHints;  // the checked fields' own hints
};

}  // namespace platdoc
