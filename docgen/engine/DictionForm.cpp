/*
 * Looks up a name in the database by placing the text, quoted as a literal, in a one-column SELECT
 * on a borrowed statement.
 */
#include "DictionForm.h"

#include "ODBCField.h"
#include "ODBCStmt.h"

namespace platdoc {

QString QuotedSqlString(const QString& text) {
    QString doubled = text;
    // The text a'b comes out as 'a''b'.
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString TDict::Lookup(const QString& storageName) {
    // The statement is reused, so its previous result is closed before the SQL changes.
    FStatement->Close();
    FStatement->SetSQL({QStringLiteral("SELECT eng_name FROM storage WHERE rus_name = ") +
                        QuotedSqlString(storageName)});
    FStatement->Open();
    FStatement->First();
    if (FStatement->Eof()) {
        return QString();
    }
    return FStatement->FieldByName(QStringLiteral("eng_name"))->AsString();
}

}  // namespace platdoc
