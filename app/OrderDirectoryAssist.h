#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QCompleter;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QModelIndex;

namespace platdoc {

class TBankTable;
class TFormPPOnly;

// Helps the clerk fill an order window from what the database knows: a BIK the directory holds
// fills its bank's name, settlement and account where they are empty (and warns where they
// disagree), and the recipients of earlier orders are offered while the recipient's INN or name
// is typed. Only typing triggers it: loading an order changes nothing.
class TOrderDirectoryAssist : public QObject {
    Q_OBJECT
  public:
    TOrderDirectoryAssist(TFormPPOnly* form, const QString& connectStr);
    ~TOrderDirectoryAssist() override;

    // The known recipients (the table saves keep), read again (first done when the
    // recipient's INN or name gets the focus).
    void LoadRecipients();
    QCompleter* InnCompleter() const { return FInnCompleter; }
    QCompleter* NameCompleter() const { return FNameCompleter; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TBankControls {
        QLineEdit* Bik;
        QPlainTextEdit* Name;
        QLineEdit* Account;
    };
    void BikEdited(const TBankControls& bank);
    void NameTyped();
    void RecipientChosen(const QModelIndex& index);

    TFormPPOnly* FForm;
    QString FConnectStr;
    std::unique_ptr<TBankTable> FBanks;
    QStandardItemModel* FRecipients = nullptr;
    QCompleter* FInnCompleter = nullptr;
    QCompleter* FNameCompleter = nullptr;
    bool FRecipientsLoaded = false;
};

}  // namespace platdoc
