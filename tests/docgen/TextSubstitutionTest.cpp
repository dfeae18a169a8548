/*
 * Checks how references in braces inside template texts are replaced and how the column and
 * numbering functions compute their values. A fixture fills two in-memory queries and a list of
 * document variables, and its tests pass texts either through the rewriting functions or straight
 * to the expression evaluator. The evaluator works on the fixture's query list and carries a row
 * and a page counter that callers set before evaluating. Separator and date settings are shared by
 * the whole process, so they are fixed before each test and reset after it. Errors inside a
 * function come back as its text, while a bad date variable throws.
 */
#include <gtest/gtest.h>

#include "Diagnostics.h"
#include "Exceptions.h"
#include "ExpressionFunctions.h"
#include "MoneyWords.h"
#include "ProcessSettings.h"
#include "ScriptedPrompt.h"
#include "Sheet.h"
#include "TemplateLoader.h"
#include "VarsTestSupport.h"

using namespace platdoc;
using test::AddVar;

namespace {

// Two queries and three document variables, as a loaded template would have after its run.
class Substitution : public ::testing::Test {
  protected:
    // The separators must be set first: expected texts such as 05/01/2001 and 1234.50 depend on
    // them, and the machine's locale could give others.
    void SetUp() override {
        ProcessSettings& settings = ProcessSettings::Instance();
        settings.SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        settings.SetDateSeparator(QLatin1Char('/'));
        settings.SetDecimalSeparator(QLatin1Char('.'));

        auto pay = std::make_unique<TQue>();
        pay->Name = QStringLiteral("Pay");
        // The x is a deliberate non-number. It adds nothing to the sum: 5 + 0 - 3 = 2.
        AddVar(pay->OutVars, QStringLiteral("Num"), vkInteger, {}, {}, {"5", "x", "-3"});
        // Money is stored with dots between thousands and = before the kopecks. This column has
        // four values while its neighbours have three, yet the row count expected of Pay is 3. The
        // entry bad is passed over by the sum, the maximum and the minimum.
        AddVar(pay->OutVars, QStringLiteral("Sum"), vkMoney, {}, {},
               {"1.234=50", "10=00", "bad", "-5=00"});
        AddVar(pay->OutVars, QStringLiteral("Who"), vkString, {}, {}, {"а", "ё", "Б"});
        AddVar(pay->OutVars, QStringLiteral("Day"), vkDate, {}, {},
               {"05/01/2001", "31/12/2000", "06/01/2001"});
        Queries.push_back(std::move(pay));
        // A query with columns but no rows, for the edge cases: sums give a zero or an empty text,
        // while the maximum and minimum give the parameter error.
        auto empty = std::make_unique<TQue>();
        empty->Name = QStringLiteral("Empty");
        AddVar(empty->OutVars, QStringLiteral("Sum"), vkMoney);
        AddVar(empty->OutVars, QStringLiteral("Num"), vkInteger);
        AddVar(empty->OutVars, QStringLiteral("Who"), vkString);
        Queries.push_back(std::move(empty));

        AddVar(DocVars, QStringLiteral("Client"), vkString, QStringLiteral("ООО Ромашка"));
        AddVar(DocVars, QStringLiteral("OnDate"), vkDate, QStringLiteral("2001-01-05"));
        AddVar(DocVars, QStringLiteral("BadDate"), vkDate, QStringLiteral("вчера"));
        // The evaluator gets the address of the list, so queries that a test appends later, such
        // as Big and Two, are found without another Init.
        Fun.Init(&Queries);
    }
    // The settings are a process-wide singleton; without this reset the separators chosen here
    // would leak into tests that run later in the same program.
    void TearDown() override { ProcessSettings::Instance().ResetFromSystemLocale(); }

    QString Editor(const QString& text, bool inserting = false, int row = 0) {
        return RewriteEditorText(text, Queries, DocVars, Fun, inserting, row);
    }
    QString Eval(const QString& expression) { return ResultToText(Fun.Evaluate(expression)); }

    TQueList Queries;
    TVarList DocVars{true};
    TExpressionFunctions Fun;
};

TEST_F(Substitution, ReferencesAreFoundInOrderAndAnUnclosedBraceRunsToTheEnd) {
    // Spaces inside the braces are kept at this stage. Dropping them is left to the rewriting,
    // which accepts { Pay . Sum }.
    EXPECT_EQ(FindReferences(QStringLiteral("a {X} b { Y.Z } c")), (QStringList{"X", " Y.Z "}));
    EXPECT_EQ(FindReferences(QStringLiteral("a {X} b {Y")), (QStringList{"X", "Y"}));
    EXPECT_TRUE(FindReferences(QStringLiteral("no braces")).isEmpty());
}

TEST_F(Substitution, EditorReplacesVariablesColumnsAndFunctionsInPlace) {
    EXPECT_EQ(Editor(QStringLiteral("no braces")), QStringLiteral("no braces"));
    EXPECT_EQ(Editor(QStringLiteral("Кому: {Client}, {Client}!")),
              QStringLiteral("Кому: ООО Ромашка, ООО Ромашка!"));
    EXPECT_EQ(Editor(QStringLiteral("[{ Pay . Sum }]")), QStringLiteral("[1.234=50]"));
    // The variable holds its date as 2001-01-05; the rewriting turns it into the short date format
    // set in SetUp.
    EXPECT_EQ(Editor(QStringLiteral("{OnDate}")), QStringLiteral("05/01/2001"));
    EXPECT_EQ(Editor(QStringLiteral("{Количество_строк(Pay)} rows")), QStringLiteral("3 rows"));
    // Without its closing brace the reference is not removed; its value goes to the start.
    EXPECT_EQ(Editor(QStringLiteral("x {Client")), QStringLiteral("ООО Ромашкаx {Client"));
}

TEST_F(Substitution, ColumnGivesTheExpandedRowOrTheFirstValue) {
    // With inserting set, the row index counts from 0, so row 2 is the third value. Row 7 lies
    // past the end and gives an empty text, not an error. Without inserting the row is ignored and
    // the first value, 5, is taken.
    EXPECT_EQ(Editor(QStringLiteral("{Pay.Num}"), true, 2), QStringLiteral("-3"));
    EXPECT_EQ(Editor(QStringLiteral("<{Pay.Num}>"), true, 7), QStringLiteral("<>"));
    EXPECT_EQ(Editor(QStringLiteral("{Pay.Num}"), false, 2), QStringLiteral("5"));
    EXPECT_EQ(Editor(QStringLiteral("<{Empty.Num}>")), QStringLiteral("<>"));
}

TEST_F(Substitution, DateVariableThatIsNoDateRaisesAndTheDateSeparatorIsTheProcessOne) {
    EXPECT_THROW(Editor(QStringLiteral("{BadDate}")), EConvertError);
    // The slash in dd/mm/yyyy stands for the date separator, so changing the separator alone
    // changes the output; the format stays as it was.
    ProcessSettings::Instance().SetDateSeparator(QLatin1Char('.'));
    EXPECT_EQ(Editor(QStringLiteral("{OnDate}")), QStringLiteral("05.01.2001"));
}

TEST_F(Substitution, PreviewKeepsTheLastAtFieldAndNumbersPages) {
    TExpressionFunctions preview;
    preview.Init(&Queries);
    QStringList footers;
    for (int page = 0; page < 3; ++page) {
        // The page index starts at 0 and the number is start + index * step, so (1,1) gives 1, 2,
        // 3 for the three pages.
        preview.SetCounters(page, QStringLiteral("@old"));
        footers << RewriteHeaderFooterText(QStringLiteral("Стр. {Нумерация_страниц(1,1)}"), Queries,
                                           DocVars, preview);
    }
    EXPECT_EQ(footers, (QStringList{"Стр. 1", "Стр. 2", "Стр. 3"}));
    // Header and footer texts keep what follows the last @, so left and the middle field vanish
    // and the remaining reference still gets its value.
    EXPECT_EQ(RewriteHeaderFooterText(QStringLiteral("left@{Pay.Num}@right {Pay.Num}"), Queries,
                                      DocVars, preview),
              QStringLiteral("right 5"));
    // The editor's own module does not follow the preview's pages.
    EXPECT_EQ(Editor(QStringLiteral("{Нумерация_страниц(1,1)}")), QStringLiteral("1"));
}

// The document's loader substitutes the texts of labels and cells as they are set; page headers
// and footers stay as set, for each page to substitute with its own number.
TEST_F(Substitution, LoaderSubstitutesLabelsAndCellsNotHeadersAndFooters) {
    TSheet sheet;
    TTemplateLoader loader(&sheet);
    EXPECT_EQ(sheet.TextHost, &loader);
    AddVar(loader.DocVars, QStringLiteral("Client"), vkString, QStringLiteral("ООО Ромашка"));
    const QString text = QStringLiteral("a@{Client}");
    // Labels and cells keep everything before the @, unlike the header and footer rewriting, which
    // cuts it off.
    EXPECT_EQ(loader.SubstituteText(TTextPlace::Label, text, nullptr, nullptr), "a@ООО Ромашка");
    EXPECT_EQ(loader.SubstituteText(TTextPlace::Cell, text, nullptr, nullptr), "a@ООО Ромашка");
    EXPECT_EQ(loader.SubstituteText(TTextPlace::Header, text, nullptr, nullptr), text);
    EXPECT_EQ(loader.SubstituteText(TTextPlace::Footer, text, nullptr, nullptr), text);
}

TEST_F(Substitution, ErrorTextsAndLetterCase) {
    TDiagnostics found;
    Fun.Module()->Diagnostics = &found;
    EXPECT_EQ(Eval(QStringLiteral("НетТакой(1)")), ErrFunctionNotFound);
    EXPECT_EQ(Eval(QStringLiteral("сумма(Pay.Day)")), ErrSumOfDates);
    // Function names match in any letter case and with spaces around the brackets. The sum is
    // 1234.50 + 10.00 - 5.00 = 1239.50, written back in the money form.
    EXPECT_EQ(Eval(QStringLiteral("СУММА ( Pay.Sum )")), QStringLiteral("1.239=50"));
    EXPECT_EQ(Eval(QStringLiteral("Нумерация_страниц(один,1)")), ErrWrongParameters);
    EXPECT_EQ(Eval(QStringLiteral("Сумма(Nobody.Sum)")), ErrWrongParameters);
    // An unknown query gives the error text without a diagnostic; an unknown column of a known
    // query also records one message.
    EXPECT_TRUE(found.List().empty());
    EXPECT_EQ(Eval(QStringLiteral("Сумма(Pay.Nothing)")), ErrWrongParameters);
    ASSERT_EQ(found.List().size(), 1u);
    EXPECT_EQ(found.List()[0].Message, QStringLiteral("Не найдено поле \"Nothing\" !"));
    EXPECT_EQ(Eval(QStringLiteral("Максимальное(Empty.Num)")), ErrWrongParameters);
    EXPECT_EQ(Eval(QStringLiteral("Минимальное(Empty.Sum)")), ErrWrongParameters);
}

TEST_F(Substitution, UpTo101ArgumentsAreAccepted) {
    QStringList args;
    for (int i = 0; i < 101; ++i) {
        args << QString::number(i + 3);
    }
    // Just the first two arguments matter to the result: at row 0 the numbering is its start, 3.
    // The rest test the limit, with the 101st argument, 103, landing at index 100; a 102nd turns
    // the call into the parameter error.
    EXPECT_EQ(Eval("Нумерация_выборки(" + args.join(',') + ")"), QStringLiteral("3"));
    EXPECT_EQ(Fun.Module()->Args[100].toString(), QStringLiteral("103"));
    args << QStringLiteral("104");
    EXPECT_EQ(Eval("Нумерация_выборки(" + args.join(',') + ")"), ErrWrongParameters);
}

TEST_F(Substitution, NumberingFollowsTheCounters) {
    QStringList byOnes, byTens;
    for (int row = 0; row < 3; ++row) {
        // SetCounters has two overloads told apart by argument order: text first sets the row,
        // number first sets the page. The other counter keeps its value, which the checks of
        // PageNumber and RowNumber confirm.
        Fun.SetCounters(QStringLiteral("@old"), row);
        byOnes << Eval(QStringLiteral("Нумерация_выборки(1,1)"));
        byTens << Eval(QStringLiteral("Нумерация_выборки ( 10 , 10 )"));
    }
    EXPECT_EQ(byOnes, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(byTens, (QStringList{"10", "20", "30"}));
    EXPECT_EQ(Fun.Module()->PageNumber, 0);
    Fun.SetCounters(4, QStringLiteral("@old"));
    // Fractions are allowed in start and step: at page index 4, 1 + 4 * 0.5 = 3, printed without a
    // decimal part, and 0.5 + 4 * 0.5 = 2.5.
    EXPECT_EQ(Eval(QStringLiteral("Нумерация_страниц(1,0.5)")), QStringLiteral("3"));
    EXPECT_EQ(Eval(QStringLiteral("Нумерация_страниц(0.5,0.5)")), QStringLiteral("2.5"));
    EXPECT_EQ(Fun.Module()->RowNumber, 2);
}

// A numbering past 64 bits is the parameter error, not a number wrapped round to its sign.
TEST_F(Substitution, NumberingThatLeaves64BitsIsAParameterError) {
    QStringList rows;
    for (int row = 0; row < 3; ++row) {
        Fun.SetCounters(QStringLiteral("@old"), row);
        // Row 0 gives 1 + 0 = 1. Row 1 would need 1 + 9223372036854775807, one more than a signed
        // 64-bit integer holds.
        rows << Eval(QStringLiteral("Нумерация_выборки(1,9223372036854775807)"));
    }
    EXPECT_EQ(rows, (QStringList{"1", ErrWrongParameters, ErrWrongParameters}));
    Fun.SetCounters(1, QStringLiteral("@old"));
    EXPECT_EQ(Eval(QStringLiteral("Нумерация_страниц(-9223372036854775808,-1)")),
              ErrWrongParameters);
    // The same rule holds for fractions: 1e308 + 1e308 exceeds the largest double.
    EXPECT_EQ(Eval(QStringLiteral("Нумерация_страниц(1e308,1e308)")), ErrWrongParameters);
}

TEST_F(Substitution, IntegerSumPast64BitsIsExact) {
    auto que = std::make_unique<TQue>();
    que->Name = QStringLiteral("Big");
    AddVar(que->OutVars, QStringLiteral("Num"), vkInteger, {}, {},
           {"9223372036854775807", "1", "9223372036854775807"});
    Queries.push_back(std::move(que));
    // Twice 9223372036854775807 plus 1 is 2^64 - 1, beyond the signed 64-bit range and too long
    // for a double to hold exactly.
    EXPECT_EQ(Eval(QStringLiteral("Сумма(Big.Num)")), QStringLiteral("18446744073709551615"));
}

// One row per function and column: the value each kind gives.
struct ColumnCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest demands.
    const char* Label;
    const char* Expression;
    const char* Expected;
};

class ColumnFunctions : public Substitution, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnFunctions, GiveTheValueOfTheirKind) {
    ScopedScriptedPrompt prompt;
    EXPECT_EQ(Eval(QString::fromUtf8(GetParam().Expression)),
              QString::fromUtf8(GetParam().Expected));
}

// Strings compare by their Windows-1251 bytes: ё is B8, Б is C1 and а is E0, so ё is the least and
// а the greatest, whereas Unicode order would put Б first and ё last. Dates compare as dates; as
// text, 31/12/2000 would be the maximum. Maximum and minimum of money come as plain decimals, but
// its sum keeps the = form.
const ColumnCase kColumnCases[] = {
    {"CountIgnoresColumn", "Количество_строк(Pay.Whatever)", "3"},
    {"CountOfEmpty", "Количество_строк(Empty)", "0"},
    {"MaxInteger", "Максимальное(Pay.Num)", "5"},
    {"MinIntegerNonNumberIsZero", "Минимальное(Pay.Num)", "-3"},
    {"MaxMoneyAsPlainDecimal", "Максимальное(Pay.Sum)", "1234.50"},
    {"MinMoneySkipsUnparsed", "Минимальное(Pay.Sum)", "-5.00"},
    {"MaxStringBy1251Bytes", "Максимальное(Pay.Who)", "а"},
    {"MinStringBy1251Bytes", "Минимальное(Pay.Who)", "ё"},
    {"MaxDate", "Максимальное(Pay.Day)", "06/01/2001"},
    {"MinDate", "Минимальное(Pay.Day)", "31/12/2000"},
    {"SumInteger", "Сумма(Pay.Num)", "2"},
    {"SumMoney", "Сумма(Pay.Sum)", "1.239=50"},
    {"SumString", "Сумма(Pay.Who)", "аёБ"},
    {"SumEmptyMoney", "Сумма(Empty.Sum)", "0=00"},
    {"SumEmptyInteger", "Сумма(Empty.Num)", "0"},
    {"SumEmptyString", "Сумма(Empty.Who)", ""},
};

INSTANTIATE_TEST_SUITE_P(ByKind, ColumnFunctions, ::testing::ValuesIn(kColumnCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(Substitution, MoneySumIsExactAndWrittenInWords) {
    auto que = std::make_unique<TQue>();
    que->Name = QStringLiteral("Two");
    AddVar(que->OutVars, QStringLiteral("Sum"), vkMoney, {}, {}, {"1.234=50", "10=00"});
    // The whole part is 2^53 + 1, which a double cannot represent, so the sum ending in 993=03
    // shows that no floating-point step is involved.
    AddVar(que->OutVars, QStringLiteral("Big"), vkMoney, {}, {},
           {"9.007.199.254.740.993=01", "0=02"});
    Queries.push_back(std::move(que));
    EXPECT_EQ(Eval(QStringLiteral("Сумма(Two.Sum)")), QStringLiteral("1.244=50"));
    EXPECT_EQ(Eval(QStringLiteral("Сумма(Two.Big)")), QStringLiteral("9.007.199.254.740.993=03"));
    EXPECT_EQ(Eval(QStringLiteral("Сумма_прописью(Two.Sum)")),
              MoneyToWords(QStringLiteral("1244.50"), ctRUB, 2));
    EXPECT_TRUE(Eval(QStringLiteral("Сумма_прописью(Two.Sum)")).contains(QStringLiteral("50")));
}

}  // namespace
