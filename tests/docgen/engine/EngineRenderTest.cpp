// The generator's engine on its own: no widget library is linked into this program, and its
// application object is a QGuiApplication.
#include <gtest/gtest.h>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "DocumentRun.h"
#include "PrintDevice.h"
#include "RenderCommand.h"
#include "ScriptedPrompt.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

QString Fixture(const QString& name) {
    return QString::fromLocal8Bit(std::getenv("PLATDOC_TEST_FIXTURES")) + QStringLiteral("/") +
           name;
}

QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(EngineRender, TemplateFilledByTheHostPrintsToPdf) {
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    QFile csv(Fixture(QStringLiteral("editor/orders.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const TCsvTable orders = ParseCsv(QString::fromUtf8(csv.readAll()));
    QTemporaryDir dir;
    TPdfDevice pdf;
    pdf.SetFileName(dir.filePath(QStringLiteral("invoice.pdf")));
    TScopedPrintDevice device(&pdf);

    TDocumentRun run;
    bool declined = false;
    ASSERT_TRUE(run.Build(
        Fixture(QStringLiteral("editor/invoice.tpl")),
        {QStringLiteral("17"), QStringLiteral("05/01/2001")},
        [&](const QString& name, TVarList& out) {
            if (name.trimmed() == QLatin1String("Orders"))
                AppendCsvValues(orders, out);
        },
        declined));
    ASSERT_TRUE(run.Print(2));

    const QString text = PdfText(pdf.FileName());
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Реестр № 17 от 05/01/2001, плательщик:")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Иванов, И.И."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Строк: 3")));
}

// A failure comes back to the caller: the message through the prompt, the result as false, and
// nothing printed.
TEST(EngineRender, UnreadableTemplateIsReportedAndBuildsNothing) {
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.tpl"));
    TDocumentRun run;
    bool declined = true;
    EXPECT_FALSE(run.Build(missing, {}, nullptr, declined));
    EXPECT_FALSE(declined);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History().front().Text, missing + QStringLiteral(" is corrupt!"));
    EXPECT_TRUE(run.Sheet().Components().isEmpty());
}

}  // namespace
}  // namespace platdoc

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
