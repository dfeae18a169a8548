#pragma once

#include <QString>

namespace platdoc {

class TODBCStatement;

// The storage dictionary: translates a query's storage name into the name of its stored
// procedure through the table `storage` (rus_name → eng_name).
class TDict {
  public:
    explicit TDict(TODBCStatement* statement = nullptr) : FStatement(statement) {}

    TODBCStatement* Statement() const { return FStatement; }
    void SetStatement(TODBCStatement* statement) { FStatement = statement; }

    // The procedure name stored for `storageName`. A name without a row gives an empty text.
    QString Lookup(const QString& storageName);

  private:
    TODBCStatement* FStatement;  // not owned
};

// A text as an SQL string literal: between single quotes, each embedded quote doubled.
QString QuotedSqlString(const QString& text);

}  // namespace platdoc
