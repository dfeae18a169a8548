#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "DateTime.h"

namespace platdoc {

class TDiagnostics;

// Value kind of a document variable or of a query's input or output variable.
enum TVarKind : int { vkInteger = 0, vkMoney = 1, vkString = 2, vkDate = 3 };

// One variable: a document variable, or an input or output variable of a named query.
class TVar {
  public:
    QString Name;
    QString FieldName;  // output variables: the result column read by name
    int Aux = 0;        // kept from the template, not used
    int Kind = vkString;
    QString Source;  // input variables: the document variable that supplies the value
    QString Value;
    QStringList Values;  // output variables: one formatted string per result row
};

// Appends the values of one result column, equal texts sharing one string: the values a long
// answer repeats (dates, names, banks) are held once. A column whose values hardly repeat is
// soon left to append as they come.
class TColumnAppender {
  public:
    explicit TColumnAppender(TVar& var) : FVar(&var) {}
    void Append(const QString& value);

  private:
    TVar* FVar;
    QSet<QString> FSeen;
    int FAppended = 0;
    bool FSharing = true;
};

// An ordered list of variables. A list that owns its items frees them with itself; the document
// variables of an editor window live in such a list, a query's input and output lists likewise.
class TVarList {
  public:
    explicit TVarList(bool ownsItems = false) : FOwnsItems(ownsItems) {}
    ~TVarList();
    TVarList(const TVarList&) = delete;
    TVarList& operator=(const TVarList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TVar* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
    TVar* operator[](int index) const { return Items(index); }
    int Add(TVar* item);
    void Insert(int index, TVar* item);
    int IndexOf(const TVar* item) const;
    // Frees the items when the list owns them.
    void Clear();

    // The first variable named exactly `name`; without one the run's findings get the warning
    // "Не найдено поле "name" !" and the result is null.
    TVar* FindByName(const QString& name, TDiagnostics* diagnostics = nullptr) const;
    // The same search without the message, for callers that fall back to something else.
    TVar* Find(const QString& name) const;

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

  private:
    bool FOwnsItems;
    std::vector<TVar*> FItems;
};

// One named query with its input parameters and output columns.
class TQue {
  public:
    QString Name;
    QString StorageName;
    int Kind = 0;  // 0 host, > 0 stored procedure, < 0 builder query
    int Aux = 0;
    TVarList InVars{true};
    TVarList OutVars{true};

    // The number of result rows: the values of the first output variable. Raises when the query
    // declares no output variable.
    int RowCount() const;
};

// The named queries of a document, in template order; owns them.
using TQueList = std::vector<std::unique_ptr<TQue>>;

// The query of that name (exact comparison of trimmed names), or null.
TQue* FindQuery(const TQueList& queries, const QString& name);

// Date texts as the program reads and writes them.
// Parses a date (and optional time) in the process short date format ("dd/mm/yyyy" with the
// process date separator) or as the ISO form databases return (yyyy-mm-dd[ hh:mm:ss]).
// Raises EConvertError with "'text' is not a valid date" in Russian when it is neither.
TDateTime StrToDateTimeValue(const QString& text);
bool TryStrToDateTimeValue(const QString& text, TDateTime* value);
// The date written as "dd/mm/yyyy", "/" standing for the process date separator.
QString FormatDateDdMmYyyy(TDateTime value);
// The date written in the process short date format.
QString FormatShortDate(TDateTime value);

}  // namespace platdoc
