#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>

#include "Text.h"
#include "VarsObj.h"

namespace platdoc {

// The expression-function module: the signatures of the seven functions, the page and row
// counters and the arguments of the current call.
class TFunctionModule {
  public:
    static constexpr int MaxArgs = 101;

    TFunctionModule();

    TText Names;
    int PageNumber = 0;  // 0-based page being built
    int RowNumber = 0;   // 0-based result row being set in a table
    std::array<QVariant, MaxArgs> Args;
    QStringList FunctionNames;            // the part of each Names line before "(", trimmed
    const TQueList* Queries = nullptr;    // not owned
    TDiagnostics* Diagnostics = nullptr;  // the run's findings; not owned

    // Runs the function at `index` of FunctionNames over Args; raises on a wrong set of arguments.
    QVariant Call(int index);
};

// The wrapper the editor and preview windows each own: creates the module, evaluates expressions.
class TExpressionFunctions {
  public:
    void Init(const TQueList* queries);
    void Done();
    TFunctionModule* Module() const { return FModule.get(); }

    // One expression such as "Сумма ( Q.F )". Errors come back as the result text.
    QVariant Evaluate(const QString& expression);
    // "@old" leaves a counter as it is; any other value becomes the page or row number.
    void SetCounters(const QVariant& page, const QVariant& row);

  private:
    std::unique_ptr<TFunctionModule> FModule;
};

extern const QString ErrFunctionNotFound;  // "!!! ошибка выражения: функция не найдена !!!"
extern const QString
    ErrWrongParameters;  // "!!! ошибка выражения: неправильный набор параметров !!!"
extern const QString ErrSumOfDates;  // "!!! ошибка выражения: нельзя получить сумму дат !!!"

// A function result as it goes into a text: whole numbers without a fraction, dates in the
// process short date format.
QString ResultToText(const QVariant& value);

// The references in braces of a text, in order (an unclosed "{" collects to the end).
QStringList FindReferences(const QString& text);

// Rewrites a label or cell text: every reference becomes a query column value, a document
// variable or a function result. While a table's data row is expanded (`inserting`), a query
// column gives its value number `resultRow`, otherwise its first value. A date document
// variable that is no date raises EConvertError; the caller keeps the text it had.
QString RewriteEditorText(const QString& text, const TQueList& queries, const TVarList& docVars,
                          TExpressionFunctions& fun, bool inserting, int resultRow);

// A header or footer as a built document keeps it: every {reference} replaced by its value
// except those numbering the pages, which only the page they print on can give.
QString SubstitutePageIndependent(const QString& text, const TQueList& queries,
                                  const TVarList& docVars, TExpressionFunctions& fun);

// Rewrites a page header or footer for the preview: query columns give their first value, the
// functions run in the preview's own module, and the text becomes its last "@"-separated field.
QString RewriteHeaderFooterText(const QString& text, const TQueList& queries,
                                const TVarList& docVars, TExpressionFunctions& previewFun);

}  // namespace platdoc
