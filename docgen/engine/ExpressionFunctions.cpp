/*
 * Replaces the {references} in label, cell, header and footer texts with values, and evaluates the
 * numbering and aggregate functions they may name. The rewriting functions get the references from
 * FindReferences and look each one up as a query column, then as a document variable, then as a
 * function call. Evaluate splits such a call into name and arguments, stores the arguments in the
 * shared TFunctionModule and runs the function by its place in the name list. The numbering
 * functions also read the module's counters, so these must be set before a text is rewritten. Init
 * has to come before Evaluate.
 */
#include "ExpressionFunctions.h"

#include <QLocale>

#include <QDate>
#include <cmath>

#include "Cp1251File.h"
#include "Decimal.h"
#include "DecimalText.h"
#include "Exceptions.h"
#include "MoneyWords.h"

namespace platdoc {

const QString ErrFunctionNotFound = QStringLiteral("!!! ошибка выражения: функция не найдена !!!");
const QString ErrWrongParameters =
    QStringLiteral("!!! ошибка выражения: неправильный набор параметров !!!");
const QString ErrSumOfDates = QStringLiteral("!!! ошибка выражения: нельзя получить сумму дат !!!");

namespace {

// A wrong set of arguments inside a function; Evaluate turns it into the parameter error text.
class EWrongParameters : public Exception {
  public:
    EWrongParameters() : Exception(ErrWrongParameters) {}
};

// The order must match SignatureLines: Evaluate finds a name's index there and Run switches on it.
// Index 5, for example, is Сумма in the list and fnSum here; moving a line in only one of them
// would run another function under that name.
enum FunctionIndex {
    fnPageNumbering,
    fnRowNumbering,
    fnRowCount,
    fnMaximum,
    fnMinimum,
    fnSum,
    fnSumInWords,
};

// Built on first use, so a module created during static initialization still gets the full list.
// SubstitutePageIndependent holds its own copy of the first name, so a rename has to change both.
const QStringList& SignatureLines() {
    static const QStringList lines = {
        QStringLiteral("Нумерация_страниц ( первая , интервал )"),
        QStringLiteral("Нумерация_выборки ( первая , интервал )"),
        QStringLiteral("Количество_строк ()"),
        QStringLiteral("Максимальное ()"),
        QStringLiteral("Минимальное ()"),
        QStringLiteral("Сумма ()"),
        QStringLiteral("Сумма_прописью ()"),
    };
    return lines;
}

// The whole trimmed text must be an integer that fits 64 bits: " 12 " gives 12, while "12.0", an
// empty text and "9223372036854775808" fail.
bool TryInteger(const QString& text, qint64* value) {
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok;
}

// An argument as a number: whole when it is an integer text, else a float with the process
// decimal separator (or ".").
QVariant ArgNumber(const QVariant& arg) {
    // Both integer types come out as qint64, because Numbering recognises whole numbers by the
    // LongLong type alone.
    if (arg.typeId() == QMetaType::LongLong || arg.typeId() == QMetaType::Int) {
        return arg.toLongLong();
    }
    if (arg.typeId() == QMetaType::Double) {
        return arg.toDouble();
    }
    const QString text = arg.toString().trimmed();
    qint64 whole = 0;
    if (TryInteger(text, &whole)) {
        return whole;
    }
    // The generator writes and reads its numbers with "." whatever the process uses.
    bool ok = false;
    const double real = QLocale::c().toDouble(text, &ok);
    if (!ok || text.isEmpty()) {
        throw EWrongParameters();
    }
    return real;
}

// Gives first + counter * interval. The counter is 0-based, so the first page or row gets `first`
// itself; first 5 and interval 2 at counter 3 give 11. The result stays an integer only when both
// parameters are whole: first 1 and interval 0.5 at counter 3 give 2.5.
QVariant Numbering(const QVariant& firstArg, const QVariant& intervalArg, int counter) {
    const QVariant first = ArgNumber(firstArg);
    const QVariant interval = ArgNumber(intervalArg);
    if (first.typeId() == QMetaType::LongLong && interval.typeId() == QMetaType::LongLong) {
        // A number past 64 bits is no page or row number: the parameters are wrong.
        qint64 step = 0, number = 0;
        if (__builtin_mul_overflow(qint64(counter), interval.toLongLong(), &step) ||
            __builtin_add_overflow(first.toLongLong(), step, &number)) {
            throw EWrongParameters();
        }
        return number;
    }
    const double number = first.toDouble() + counter * interval.toDouble();
    // A result too large for a double becomes infinite and is refused like the integer overflow
    // above.
    if (!std::isfinite(number)) {
        throw EWrongParameters();
    }
    return number;
}

// Money texts as the query runner stores them: "." between thousands, "=" before the kopecks.
bool TryParseMoney(const QString& text, QString* decimal) {
    // Works on a copy, so *decimal changes only when the text really is a number.
    QString normalized = text;
    if (!NormalizeNumberText(normalized, QLatin1Char('.'), QLatin1Char('='))) {
        return false;
    }
    *decimal = normalized;
    return true;
}

// An exact total in the printed figure form, 1.234=50.
QString FormatMoneyTotal(const QString& total) {
    TDecimal value(total);
    if (value.Precision() > 2) {
        value.Round(2);
    }
    return FormatDecimalText(value.AsText(), 2, QLatin1Char('.'), QLatin1Char('='));
}

struct Column {
    TQue* Query;
    TVar* Var;
};

// Made for one call over the module's arguments; it keeps nothing but the reference to the module.
// A lookup that finds nothing throws, so the calculations can use its result without a null check.
class Functions {
  public:
    explicit Functions(TFunctionModule& dm) : FModule(dm) {}

    QVariant Run(int index) {
        switch (index) {
            case fnPageNumbering:
                return Numbering(FModule.Args[0], FModule.Args[1], FModule.PageNumber);
            case fnRowNumbering:
                return Numbering(FModule.Args[0], FModule.Args[1], FModule.RowNumber);
            case fnRowCount:
                return qint64(QueryOf(FModule.Args[0].toString())->RowCount());
            case fnMaximum:
                return Extreme(ColumnOf(FModule.Args[0].toString()), +1);
            case fnMinimum:
                return Extreme(ColumnOf(FModule.Args[0].toString()), -1);
            case fnSum:
                return Sum(ColumnOf(FModule.Args[0].toString()), false);
            case fnSumInWords:
                return Sum(ColumnOf(FModule.Args[0].toString()), true);
            default:
                throw EWrongParameters();
        }
    }

  private:
    // Takes the query name from "Q.F" or from a bare "Q", so Количество_строк accepts either form.
    // A null query list, an unknown query and a query without output variables all count as wrong
    // parameters.
    TQue* QueryOf(const QString& arg) const {
        const int dot = arg.indexOf(QLatin1Char('.'));
        TQue* query = FModule.Queries == nullptr
                          ? nullptr
                          : FindQuery(*FModule.Queries, dot < 0 ? arg : arg.left(dot));
        if (query == nullptr || query->OutVars.Count() == 0) {
            throw EWrongParameters();
        }
        return query;
    }

    Column ColumnOf(const QString& arg) const {
        TQue* query = QueryOf(arg);
        const int dot = arg.indexOf(QLatin1Char('.'));
        TVar* var =
            query->OutVars.FindByName(dot < 0 ? QString() : arg.mid(dot + 1), FModule.Diagnostics);
        if (var == nullptr) {
            throw EWrongParameters();
        }
        return {query, var};
    }

    // direction +1 finds the greatest value, -1 the least.
    static QVariant Extreme(const Column& column, int direction) {
        const QStringList& values = column.Var->Values;
        // The first value seeds the search, so an empty column is an error here, while Sum gives 0
        // for an empty integer column.
        if (values.isEmpty()) {
            throw EWrongParameters();
        }
        switch (column.Var->Kind) {
            case vkInteger: {
                qint64 best = 0;
                // An unreadable first value fails the call, but a later one counts as 0: the
                // maximum of "-5", "x" is 0, while "x", "-5" gives the parameter error.
                if (!TryInteger(values[0], &best)) {
                    throw EWrongParameters();
                }
                for (const QString& text : values.mid(1)) {
                    qint64 value = 0;
                    if (!TryInteger(text, &value)) {
                        value = 0;
                    }
                    if ((direction > 0 && value > best) || (direction < 0 && value < best)) {
                        best = value;
                    }
                }
                return best;
            }
            case vkMoney: {
                QString best;
                // Unlike the integer case, an unreadable first value starts the search at 0 and
                // later ones are skipped.
                if (!TryParseMoney(values[0], &best)) {
                    best = QStringLiteral("0");
                }
                for (const QString& text : values.mid(1)) {
                    QString value;
                    // The test needs the comparison to return exactly -1, 0 or +1, the values
                    // `direction` is given in.
                    if (TryParseMoney(text, &value) &&
                        CompareDecimalTexts(value, best) == direction) {
                        best = value;
                    }
                }
                return best;
            }
            case vkDate: {
                TDateTime best = StrToDateTimeValue(values[0]);
                for (const QString& text : values.mid(1)) {
                    const TDateTime value = StrToDateTimeValue(text);
                    if ((direction > 0 && value > best) || (direction < 0 && value < best)) {
                        best = value;
                    }
                }
                // The comparison uses the full date-time values; only the date of the winner is
                // returned, and ResultToText formats it.
                return QDateFromDateTime(best);
            }
            default: {
                // Texts compare by their 1251 bytes, as the documents store them.
                QString best = values[0];
                // The byte order differs from the Unicode one: "ё" is 0xB8 in 1251 and sorts
                // before "А" at 0xC0, though its Unicode code is the higher.
                QByteArray bestBytes = ToCp1251(best);
                for (const QString& text : values.mid(1)) {
                    const QByteArray bytes = ToCp1251(text);
                    if ((direction > 0 && bytes > bestBytes) ||
                        (direction < 0 && bytes < bestBytes)) {
                        best = text;
                        bestBytes = bytes;
                    }
                }
                return best;
            }
        }
    }

    // inWords matters only for a money column; an integer column gives figures either way. Rows
    // that do not parse are left out of both sums, so the integers "5", "x", "7" give 12.
    static QVariant Sum(const Column& column, bool inWords) {
        const QStringList& values = column.Var->Values;
        switch (column.Var->Kind) {
            case vkInteger: {
                qint64 total = 0;
                bool overflow = false;
                for (const QString& text : values) {
                    qint64 value = 0;
                    if (TryInteger(text, &value)) {
                        // The || stops the adding at the first overflow. The wrapped total is then
                        // dropped, and the second pass starts again from the texts.
                        overflow = overflow || __builtin_add_overflow(total, value, &total);
                    }
                }
                if (!overflow) {
                    return total;
                }
                // Past 64 bits the sum is added again exactly, as decimals.
                QString exact = QStringLiteral("0");
                for (const QString& text : values) {
                    qint64 value = 0;
                    if (TryInteger(text, &value)) {
                        exact = AddDecimalTexts(exact, QString::number(value));
                    }
                }
                // The result is a text here, since no qint64 could hold it: 9223372036854775807
                // and 1 give "9223372036854775808".
                return exact;
            }
            case vkMoney: {
                QString total = QStringLiteral("0");
                for (const QString& text : values) {
                    QString value;
                    if (TryParseMoney(text, &value)) {
                        total = AddDecimalTexts(total, value);
                    }
                }
                return inWords ? MoneyToWords(total, ctRUB, 2) : FormatMoneyTotal(total);
            }
            case vkDate:
                // Returned and not thrown: Evaluate would turn an exception into the parameter
                // error, and this message would be lost.
                return ErrSumOfDates;
            default:
                // Texts are joined in row order with nothing between them: "аб" and "в" give
                // "абв".
                return values.join(QString());
        }
    }

    TFunctionModule& FModule;
};

}  // namespace

TFunctionModule::TFunctionModule() {
    Names.SetItems(SignatureLines());
    for (const QString& line : Names.Items()) {
        // "Сумма ()" becomes "Сумма" and keeps the index of its signature line.
        FunctionNames << line.section(QLatin1Char('('), 0, 0).trimmed();
    }
}

QVariant TFunctionModule::Call(int index) {
    return Functions(*this).Run(index);
}

// Starts with a new module even when one exists, so the counters are 0 and Diagnostics is null
// afterwards; set them after Init. The query list is kept by pointer and must outlive its use
// here.
void TExpressionFunctions::Init(const TQueList* queries) {
    FModule = std::make_unique<TFunctionModule>();
    FModule->Queries = queries;
}

void TExpressionFunctions::Done() {
    FModule.reset();
}

QVariant TExpressionFunctions::Evaluate(const QString& expression) {
    if (!FModule) {
        return ErrFunctionNotFound;
    }
    const QString trimmed = expression.trimmed();
    const int open = trimmed.indexOf(QLatin1Char('('));
    const QString name = (open < 0 ? trimmed : trimmed.left(open)).trimmed();
    QString arguments;
    if (open >= 0) {
        const QString rest = trimmed.mid(open + 1);
        const int second = rest.indexOf(QLatin1Char('('));
        arguments = (second < 0 ? rest : rest.left(second)).trimmed();
        // Drops the closing ")": for "Сумма ( Q.F )" the text is "Q.F )" before this and "Q.F"
        // after the trim.
        arguments.chop(1);
        arguments = arguments.trimmed();
    }
    const int count = CountFields(arguments, QLatin1Char(','));
    // Args has MaxArgs places, so a longer list is refused before the loop writes past its end.
    if (count > TFunctionModule::MaxArgs) {
        return ErrWrongParameters;
    }
    for (int i = 0; i < count; ++i) {
        FModule->Args[static_cast<size_t>(i)] =
            ExtractField(arguments, QLatin1Char(','), i).trimmed();
    }
    for (int index = 0; index < FModule->FunctionNames.size(); ++index) {
        if (QString::compare(FModule->FunctionNames[index], name, Qt::CaseInsensitive) == 0) {
            // A failed function must not end the rewriting of the text around it, so a standard
            // exception becomes an error text in its place.
            try {
                return FModule->Call(index);
            } catch (const std::exception&) {
                return ErrWrongParameters;
            }
        }
    }
    return ErrFunctionNotFound;
}

void TExpressionFunctions::SetCounters(const QVariant& page, const QVariant& row) {
    if (!FModule) {
        return;
    }
    // The counter is written only after the value has parsed, so a bad value leaves it as it was.
    // The page is applied first and stays changed when the row then throws.
    auto apply = [](const QVariant& value, int* counter) {
        if (value.toString() == QStringLiteral("@old")) {
            return;
        }
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        if (!ok) {
            throw EConvertError(QStringLiteral("'") + value.toString() +
                                QStringLiteral("' - неверное целое число"));
        }
        *counter = number;
    };
    apply(page, &FModule->PageNumber);
    apply(row, &FModule->RowNumber);
}

QString ResultToText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double: {
            const double number = value.toDouble();
            // The bound keeps the cast within qint64. 3.0 prints as "3", while 1e15 takes the
            // branch below and prints as "1e+15".
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
                return QString::number(static_cast<qint64>(number));
            }
            // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
            return QString::number(number, 'g', 15);
        }
        case QMetaType::QDate:
            return FormatShortDate(DateTimeFromQDate(value.toDate()));
        default:
            return value.toString();
    }
}

// Gathers what stands inside the braces into one string with "@" between the references, then
// splits it: "a {X} b {Y}" gives "X@Y" and then X and Y. An "@" inside a reference therefore
// splits it too.
QStringList FindReferences(const QString& text) {
    QString collected;
    bool collecting = false;
    bool closeMet = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('{')) {
            // The separator waits for a first "}", so no empty field comes before the first
            // reference.
            if (closeMet) {
                collected += QLatin1Char('@');
            }
            collecting = true;
        } else if (c == QLatin1Char('}')) {
            collecting = false;
            closeMet = true;
        } else if (collecting) {
            collected += c;
        }
    }
    QStringList references;
    const int count = CountFields(collected, QLatin1Char('@'));
    for (int i = 0; i < count; ++i) {
        references << ExtractField(collected, QLatin1Char('@'), i);
    }
    return references;
}

namespace {

// A dotted name whose query or column is not found goes on to the document variables and then to
// the functions, so a name that matches nothing ends as an error text.
QString ReferenceValue(const QString& reference, const TQueList& queries, const TVarList& docVars,
                       TExpressionFunctions& fun, bool inserting, int resultRow) {
    const QString name = reference.trimmed();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (TQue* query = FindQuery(queries, name.left(dot))) {
            if (TVar* column = query->OutVars.Find(name.mid(dot + 1).trimmed())) {
                const int row = inserting ? resultRow : 0;
                // Once the column is found the search ends here: a row outside its values gives an
                // empty text.
                return row >= 0 && row < column->Values.size() ? column->Values[row] : QString();
            }
        }
    }
    if (TVar* var = docVars.Find(name)) {
        return var->Kind == vkDate ? FormatDateDdMmYyyy(StrToDateTimeValue(var->Value))
                                   : var->Value;
    }
    return ResultToText(fun.Evaluate(reference));
}

QString Rewrite(const QString& text, const TQueList& queries, const TVarList& docVars,
                TExpressionFunctions& fun, bool inserting, int resultRow) {
    QString result = text;
    // The list comes from the original text, so braces brought in by a value add no references. A
    // reference written twice is listed twice, and each pass replaces the first copy left.
    for (const QString& reference : FindReferences(text)) {
        const QString braced = QLatin1Char('{') + reference + QLatin1Char('}');
        int position = result.indexOf(braced);
        // An unclosed "{" has no braced form to find; nothing is removed then, and the value goes
        // to the start of the text.
        if (position >= 0) {
            result.remove(position, braced.size());
        } else {
            position = 0;
        }
        result.insert(position,
                      ReferenceValue(reference, queries, docVars, fun, inserting, resultRow));
    }
    return result;
}

}  // namespace

QString RewriteEditorText(const QString& text, const TQueList& queries, const TVarList& docVars,
                          TExpressionFunctions& fun, bool inserting, int resultRow) {
    return Rewrite(text, queries, docVars, fun, inserting, resultRow);
}

QString SubstitutePageIndependent(const QString& text, const TQueList& queries,
                                  const TVarList& docVars, TExpressionFunctions& fun) {
    static const QString pageNumbering = QStringLiteral("нумерация_страниц");
    QString result = text;
    // Moves past each kept reference and each inserted value, so neither is searched again. In
    // "{Нумерация_страниц(1,1)} {D}" the first stays as written and the search for {D} starts
    // behind it.
    int from = 0;
    for (const QString& reference : FindReferences(text)) {
        const QString braced = QLatin1Char('{') + reference + QLatin1Char('}');
        const int position = static_cast<int>(result.indexOf(braced, from));
        // A reference without its braced form is left as written, where Rewrite would insert its
        // value at the start.
        if (position < 0) {
            continue;
        }
        if (reference.contains(pageNumbering, Qt::CaseInsensitive)) {
            from = position + static_cast<int>(braced.size());
            continue;
        }
        const QString value = ReferenceValue(reference, queries, docVars, fun, false, 0);
        result.replace(position, braced.size(), value);
        from = position + static_cast<int>(value.size());
    }
    return result;
}

QString RewriteHeaderFooterText(const QString& text, const TQueList& queries,
                                const TVarList& docVars, TExpressionFunctions& previewFun) {
    const QString result = Rewrite(text, queries, docVars, previewFun, false, 0);
    // The split comes after the rewriting, so an "@" inside a substituted value separates fields
    // as well. "A@B" has two fields, and field 1 gives "B".
    const int fields = CountFields(result, QLatin1Char('@'));
    return fields > 1 ? ExtractField(result, QLatin1Char('@'), fields - 1) : result;
}

}  // namespace platdoc
