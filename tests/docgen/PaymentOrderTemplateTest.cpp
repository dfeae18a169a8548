#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "Paginator.h"
#include "PrintSetup.h"
#include "Printer.h"
#include "ScriptedPrompt.h"
#include "TemplateLoader.h"
#include "TestDatabases.h"
#include "ToolOutput.h"
#include "WorkPlace.h"

namespace platdoc {
namespace {

// The values in the order the payment-order window supplies them: the 24 of the first form, then
// today's requisites; a purpose of 210 characters.
const QStringList kOrder = {
    "317",
    "05/06/1998",
    "почтой",
    "Одна тысяча двести тридцать четыре рубля 50 копеек",
    "1.234=50",
    "7707083893",
    "АО \"Ромашка\"",
    "ПАО Сбербанк г. Москва",
    "40702810938000012345",
    "044525225",
    "30101810400000000225",
    "7702070139",
    "ООО \"Василек\"",
    "Банк ВТБ (ПАО) г. Москва",
    "40702810500000054321",
    "044525187",
    "30101810700000000187",
    "Оплата по счету № 12 от 01.06.1998 за канцелярские товары: бумага офисная А4, папки, "
    "ручки шариковые и карандаши, по договору поставки № 45-Д от 15.05.1998, в том числе НДС "
    "20% - 205.75 руб. КОНЕЦ",
    "01",
    "НП",
    "1234567890123456789012345",
    "10/06/1998",
    "5",
    "РЕЗЕРВ",
    "770401001",
    "7702AB001",
    "01",
    "18210102010011000110",
    "45382000",
    "ТП",
    "МС.05.1998",
    "0",
    "0",
    "1234-50",
};

// Today's form writes the amount as value 33 ("1234-50"), not in the first form's figures.
constexpr int kOldFigures = 4;

// The payment-order template answered by the host as the window answers it: one value per
// output variable, by position. The printed page carries every value on one sheet.
TEST(PaymentOrderTemplate, OneSheetWithEveryValueOfTheWindow) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("platclnt.pdf");
    Printer().SetPdfOutput(pdf);

    TWorkPlace view;  // shows the sheet and owns it
    TSheet& sheet = view.Sheet();
    sheet.FullPage = false;
    sheet.SetOutScaleNet(false);
    sheet.SetScale(1);
    TTemplateLoader loader(&sheet);
    ASSERT_TRUE(loader.LoadTemplate(test::FixturePath("../../templates/PlatClnt.tpl")));
    ASSERT_EQ(loader.Queries.size(), 1u);
    TQue& query = *loader.Queries[0];
    EXPECT_EQ(query.Kind, 0);  // answered by the host
    ASSERT_EQ(query.OutVars.Count(), kOrder.size());
    for (int i = 0; i < kOrder.size(); ++i) {
        query.OutVars[i]->Values = QStringList{kOrder[i]};
    }
    loader.BuildComponents();
    EXPECT_TRUE(prompt->History().empty());

    TPaginator pages;
    pages.OnApplyPaper = [](int paper, int orientation) {
        SetPaperAndOrientation(paper, orientation);
    };
    TPaginationSource source;
    source.Sheet = &sheet;
    source.Queries = &loader.Queries;
    source.PaperSize = loader.PaperSize;
    source.Orientation = loader.Orientation;
    pages.Paginate(source);
    ASSERT_EQ(pages.PageCount(), 1);
    ASSERT_TRUE(pages.PrintPages(1));

    const QString text = ToolOutput("pdftotext", {"-raw", pdf, "-"}).simplified();
    for (int i = 0; i < kOrder.size(); ++i) {
        const QString first = kOrder[i].section(' ', 0, 1);  // wrapped values: their first words
        EXPECT_EQ(text.contains(first), i != kOldFigures) << i << ": " << first.toStdString();
    }
    EXPECT_TRUE(text.contains("КОНЕЦ")) << "the purpose is printed whole";
    EXPECT_TRUE(text.contains("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 317"));
    EXPECT_TRUE(text.contains("Банк получателя"));
    EXPECT_TRUE(text.contains("Очер. плат."));

    // A picture of the sheet for people to look at.
    const QString shots = QDir::cleanPath(QDir(qEnvironmentVariable("PLATDOC_TEST_FIXTURES"))
                                              .absoluteFilePath("../../build/screenshots"));
    QDir().mkpath(shots);
    ToolOutput("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, shots + "/platclnt"});
}

}  // namespace
}  // namespace platdoc
