#include "WorkPlace.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "BrixLabel.h"
#include "DocFont.h"
#include "LayoutFixture.h"
#include "ScriptedPrompt.h"
#include "ToolOutput.h"

namespace platdoc {
namespace {

using test::NoPrinter;
using test::PrinterOf;
using test::SheetFixture;

TEST(WorkPlaceMetrics, FallbackA4PageWithDefaultMargins) {
    SheetFixture sheet;
    TSheet& wp = *sheet.Place;
    EXPECT_EQ(wp.ScreenDpiY, 96);
    EXPECT_EQ(wp.PrinterDpiX, 600);
    EXPECT_EQ(wp.PhysWidth, 4962);
    EXPECT_EQ(wp.PhysHeight, 7014);
    EXPECT_EQ(wp.PhysOffsetX, 150);
    EXPECT_EQ(wp.NetWidth, 36);
    EXPECT_EQ(wp.NetTotal, 56);
    EXPECT_EQ(wp.NetHeight(), 54);
    EXPECT_EQ(wp.RoundKoef(), 6);
    EXPECT_EQ(sheet.View->width(), 827);
    EXPECT_EQ(sheet.View->height(), 1169);
    // 8 points at 600 dpi: Liberation Sans is 75 pixels high.
    EXPECT_EQ(wp.PadY, 7);
    EXPECT_EQ(wp.PadX, 25);
}

TEST(WorkPlaceMetrics, EachMissingPrinterValueFallsBackAlone) {
    TPrinterMetrics partial;
    partial.DpiX = 300;
    partial.PhysHeight = 3508;
    SheetFixture sheet(partial);
    EXPECT_EQ(sheet.Place->PrinterDpiX, 300);
    EXPECT_EQ(sheet.Place->PrinterDpiY, 600);
    EXPECT_EQ(sheet.Place->PhysWidth, 4962);
    EXPECT_EQ(sheet.Place->PhysHeight, 3508);
    // The ratio is vertical over horizontal resolution, here the fallback 600 over the supplied
    // 300.
    EXPECT_DOUBLE_EQ(static_cast<double>(sheet.Place->AspectRatio), 2.0);
}

struct KoefCase {
    const char* Name;
    int DpiY;
    int Scale;
    int Expected;
};

class RoundKoefTest : public ::testing::TestWithParam<KoefCase> {};

// The coefficient is DpiY * 100 / (96 * Scale). At 600 dpi and 50 percent that is 12.5, which goes
// to the even 12, not to 13. At 150 dpi and 400 percent it is 0.39, which would round to 0 and
// could not serve as a divisor, so it is raised to 1.
TEST_P(RoundKoefTest, IsPrinterOverScreenPixelsRoundedToEvenAndAtLeastOne) {
    const KoefCase& c = GetParam();
    SheetFixture sheet(PrinterOf(c.DpiY, c.DpiY, 4962, 7014));
    sheet.Place->SetScale(c.Scale);
    EXPECT_EQ(sheet.Place->RoundKoef(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoundKoefTest,
                         ::testing::Values(KoefCase{"Dpi600Scale100", 600, 100, 6},
                                           KoefCase{"Dpi600Scale50HalfToEven", 600, 50,
                                                    12},                                    // 12.5
                                           KoefCase{"Dpi300Scale400", 300, 400, 1},         // 0.78
                                           KoefCase{"Dpi150Scale400NotZero", 150, 400, 1},  // 0.39
                                           KoefCase{"Dpi600Scale48", 600, 48, 13}),         // 13.02
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(WorkPlaceMetrics, ScaleOutsideRangeIsIgnoredButStillRescales) {
    SheetFixture sheet;
    TSheet& wp = *sheet.Place;
    TSheetLabel* label = wp.NewLabel();
    const TBrixLabel* control = sheet.ControlOf(*label);
    wp.SetScale(50);
    SheetFixture::Drain();
    label->SetLocked(true);
    const auto background = [control] {
        return control->Bitmap().pixelColor(control->width() - 5, control->height() - 5);
    };
    // A locked label keeps its picture when the sheet lays out again, and redraws it when the
    // scale is set, also to a value that is ignored.
    label->BackColor = Qt::red;
    wp.UpdateMetrics();
    SheetFixture::Drain();
    EXPECT_EQ(background(), QColor(Qt::white));
    for (const int scale : {0, 401}) {
        label->BackColor = scale == 0 ? Qt::red : Qt::blue;
        wp.SetScale(scale);
        SheetFixture::Drain();
        EXPECT_EQ(background(), label->BackColor) << scale;
    }
    EXPECT_EQ(wp.Scale(), 50);
    EXPECT_EQ(wp.RoundKoef(), 12);
    EXPECT_TRUE(label->Locked());
    wp.SetRoundKoef(-3);
    EXPECT_EQ(wp.RoundKoef(), 1);
}

TEST(WorkPlaceMetrics, NetHeightWrittenWithBandsIsStoredAsTotal) {
    SheetFixture sheet;
    TSheet& wp = *sheet.Place;
    wp.HeaderHeight = 2;
    wp.FooterHeight = 1;
    wp.SetNetHeight(54);
    EXPECT_EQ(wp.NetTotal, 54);
    EXPECT_EQ(wp.NetHeight(), 49);
}

TEST(WorkPlaceMetrics, EditorSheetIsAsHighAsItsRows) {
    SheetFixture sheet;
    TSheet& wp = *sheet.Place;
    wp.FullPage = false;
    wp.NetTotal = 100;
    wp.UpdateMetrics();
    // 100 rows of 115.38 pixels and the two margins of 230.77.
    EXPECT_EQ(wp.PhysHeight, 12000);
    EXPECT_EQ(wp.NetTotal, 100);
    EXPECT_EQ(sheet.View->height(), 2000);
}

TEST(WorkPlaceMetrics, AnisotropicPrinterHalvesRowHeights) {
    SheetFixture sheet(PrinterOf(600, 300, 4962, 3507));
    TSheet& wp = *sheet.Place;
    EXPECT_DOUBLE_EQ(static_cast<double>(wp.AspectRatio), 0.5);
    int w = 2, h = 2;
    EXPECT_EQ(wp.GridWidthToPx(w), 231);   // 2 x 115.38
    EXPECT_EQ(wp.GridHeightToPx(h), 115);  // 2 x 57.69
    // X values use the Y resolution on screen: 4962 x 0.5 over RoundKoef round(300 / 96) = 3.
    EXPECT_EQ(wp.RoundKoef(), 3);
    EXPECT_EQ(sheet.View->width(), 827);
}

// Clamping on the fallback page: L 462, R 4731, T 231, B 6783, cells of 115.38 pixels.
struct ClampCase {
    const char* Name;
    // The argument is taken by reference: a cell number out of range is corrected in the caller's
    // variable as well as converted.
    int (TSheet::*Convert)(int&) const;
    int In;
    int Out;
    int Px;
};

class GridClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(GridClampTest, CorrectsTheArgumentAndConverts) {
    const ClampCase& c = GetParam();
    SheetFixture sheet;
    int value = c.In;
    TSheet& place = *sheet.Place;
    EXPECT_EQ((place.*c.Convert)(value), c.Px);
    EXPECT_EQ(value, c.Out);
}

// Column 3 lies at 461.54 + 3 * 115.38 = 808, and 35 is the last column because it is NetWidth -
// 1. Body row 0 lies one row below the top margin, 231 + 115 = 346. A negative row is set to 0,
// but its pixel value is the margin itself, 231. Widths stay within 1 to 36 cells, and the height
// stops at 56.
INSTANTIATE_TEST_SUITE_P(
    Conversions, GridClampTest,
    ::testing::Values(ClampCase{"ColInside", &TSheet::GridColToX, 3, 3, 808},
                      ClampCase{"ColBeyondRightMargin", &TSheet::GridColToX, 50, 35, 4500},
                      ClampCase{"ColHuge", &TSheet::GridColToX, 2000000000, 35, 4500},
                      ClampCase{"ColNegative", &TSheet::GridColToX, -4, 0, 462},
                      ClampCase{"RowFirstBody", &TSheet::GridRowToY, 0, 0, 346},
                      ClampCase{"RowBeyondBottom", &TSheet::GridRowToY, 80, 54, 6577},
                      ClampCase{"RowAboveTopMargin", &TSheet::GridRowToY, -5, 0, 231},
                      ClampCase{"WidthZeroIsOneCell", &TSheet::GridWidthToPx, 0, 1, 115},
                      ClampCase{"WidthNegative", &TSheet::GridWidthToPx, -7, 1, 115},
                      ClampCase{"WidthTooWide", &TSheet::GridWidthToPx, 40, 36, 4154},
                      ClampCase{"HeightTooHigh", &TSheet::GridHeightToPx, 70, 56, 6462}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WorkPlaceGrid, PixelsToCellsAreAtLeastOne) {
    SheetFixture sheet;
    EXPECT_EQ(sheet.Place->PxToGridHeight(321), 3);  // 2.78
    EXPECT_EQ(sheet.Place->PxToGridHeight(0), 1);
    // The exact step matters: 173 / 115.38 is just under 1.5, while a step rounded to 115 would
    // give 1.504 and so 2 cells.
    EXPECT_EQ(sheet.Place->PxToGridWidth(173), 1);  // 1.4993
    EXPECT_EQ(sheet.Place->PxToGridWidth(404), 4);  // 3.5014
}

TEST(WorkPlaceGrid, ZeroGridStepReportsInsteadOfDividing) {
    SheetFixture sheet;
    ScopedScriptedPrompt prompt;
    // With a step of 0 there is nothing to divide by. NetWidth becomes 0 without a prompt; the
    // conversion shows one message and answers with its minimum of 1.
    sheet.Place->SetNetConst(0);
    EXPECT_EQ(sheet.Place->NetWidth, 0);
    EXPECT_EQ(sheet.Place->PxToGridHeight(500), 1);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text, "WP must die!!!");
}

TEST(WorkPlaceTexts, HeaderAndFooterPassThroughTheHost) {
    SheetFixture sheet;
    sheet.Host.Rewrite = [](const QString& s) { return QString(s).replace("{PAGE}", "3"); };
    sheet.Place->SetHeaderStr("Страница {PAGE}");
    sheet.Place->SetFooterStr("{PAGE}");
    EXPECT_EQ(sheet.Place->HeaderStr(), "Страница 3");
    EXPECT_EQ(sheet.Place->FooterStr(), "3");
    EXPECT_EQ(sheet.Host.Count(TTextPlace::Header), 1);
    EXPECT_EQ(sheet.Host.Count(TTextPlace::Footer), 1);

    sheet.Place->TextHost = nullptr;
    sheet.Place->SetHeaderStr("{PAGE}");
    EXPECT_EQ(sheet.Place->HeaderStr(), "{PAGE}");
}

// The sheet owns its components, the work place the controls showing them: a control goes with
// its component, and whichever of the sheet and its work place goes first leaves the other whole.
TEST(WorkPlaceOwnership, ControlsFollowTheComponentsAndEitherSideMayGoFirst) {
    ScopedPrinterMetrics metrics(NoPrinter());
    auto sheet = std::make_unique<TSheet>();
    TSheetLabel* label = sheet->NewLabel();  // made before the sheet is shown
    auto view = std::make_unique<TWorkPlace>(*sheet, nullptr);
    TSheetTable* table = sheet->NewTable();
    ASSERT_EQ(view->Controls().size(), 2u);
    QPointer<QWidget> labelControl = view->ControlOf(*label);
    ASSERT_TRUE(labelControl);
    EXPECT_EQ(view->ControlOf(*table), view->Controls()[1]);
    EXPECT_EQ(label->View(), view->Controls()[0]);

    delete label;
    EXPECT_FALSE(labelControl);
    ASSERT_EQ(view->Controls().size(), 1u);

    // The work place goes first: the sheet and its table stay, shown by nothing.
    view.reset();
    EXPECT_EQ(sheet->View(), nullptr);
    EXPECT_EQ(table->View(), nullptr);
    sheet->UpdateMetrics();
    table->Repaint();

    // The sheet goes first (a preview page freed by its paginator): the work place is left empty.
    view = std::make_unique<TWorkPlace>(*sheet, nullptr);
    QPointer<QWidget> tableControl = view->ControlOf(*table);
    ASSERT_TRUE(tableControl);
    sheet.reset();
    EXPECT_FALSE(tableControl);
    EXPECT_FALSE(view->HasSheet());
    EXPECT_TRUE(view->Controls().empty());
    view->grab();  // paints nothing, touches nothing freed
}

// The [first, last] pixel runs darker than mid grey along a line of the image.
std::vector<std::pair<int, int>> DarkRuns(const QImage& image, bool vertical, int at) {
    std::vector<std::pair<int, int>> runs;
    const int length = vertical ? image.height() : image.width();
    for (int i = 0; i < length; ++i) {
        const QColor c = vertical ? image.pixelColor(at, i) : image.pixelColor(i, at);
        if (c.lightness() >= 128) {
            continue;
        }
        // A dark pixel right after the last run extends it; otherwise it starts a new one. Dark
        // pixels 4, 5, 6 and 9 give [4, 6] and [9, 9]. Both ends belong to the run, so its length
        // is last - first + 1.
        if (!runs.empty() && runs.back().second == i - 1) {
            runs.back().second = i;
        } else {
            runs.emplace_back(i, i);
        }
    }
    return runs;
}

TEST(WorkPlacePrint, BandFramesStayInsideTheBandsOnPaper) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("bands.pdf");
    Printer().SetPdfOutput(pdf);
    TWorkPlace view;
    TSheet& wp = view.Sheet();
    wp.HeaderHeight = 2;
    wp.FooterHeight = 3;
    // 3/260 inch at 600 dpi: 7 pixels on every side.
    wp.HeaderFrameLeft = wp.HeaderFrameRight = wp.HeaderFrameTop = wp.HeaderFrameBottom = 3;
    wp.FooterFrameLeft = wp.FooterFrameRight = wp.FooterFrameTop = wp.FooterFrameBottom = 3;
    wp.UpdateMetrics();
    ASSERT_EQ(wp.PrinterDpiY, 600);
    ASSERT_TRUE(Printer().BeginDoc());
    wp.PrintPage();
    Printer().EndDoc();

    // Two strips of the page at printer resolution (the whole page is too big an image): the
    // top with the header band, the bottom with the footer band.
    auto strip = [&](int y, int height) {
        const QString png = dir.filePath(QString("bands%1").arg(y));
        ToolOutput("pdftoppm", {"-r", "600", "-gray", "-aa", "no", "-aaVector", "no", "-x", "0",
                                "-y", QString::number(y), "-W", "5000", "-H",
                                QString::number(height), "-png", "-singlefile", pdf, png});
        return QImage(png + ".png");
    };
    // Bands are [left, right) x [top, bottom): 462 pixels in from the page's left edge to 231
    // in from its right edge, the header 2 rows (231 pixels) and the footer 3 rows (346
    // pixels) high. A frame line drawn on the
    // bottom or right edge itself would make the span one pixel larger.
    for (const auto& [image, height] : {std::pair{strip(0, 1000), 231}, {strip(5500, 1516), 346}}) {
        ASSERT_FALSE(image.isNull());
        const auto down = DarkRuns(image, true, image.width() / 2);
        ASSERT_EQ(down.size(), 2u);
        EXPECT_EQ(down[0].second - down[0].first + 1, 7);
        EXPECT_EQ(down[1].second - down[1].first + 1, 7);
        EXPECT_EQ(down[1].second - down[0].first + 1, height);
        const auto across = DarkRuns(image, false, (down[0].first + down[1].second) / 2);
        ASSERT_EQ(across.size(), 2u);
        EXPECT_EQ(across[0].second - across[0].first + 1, 7);
        EXPECT_EQ(across[1].second - across[1].first + 1, 7);
        EXPECT_EQ(across[1].second - across[0].first + 1, wp.PhysWidth - 231 - 462);
    }
}

TEST(WorkPlaceHelpers, TrimBlanksDropsSpacesAndLineFeedsOnly) {
    // A carriage return or a tab stops the trimming: in "\nx\r\n" the last line feed goes, but the
    // carriage return before it stays.
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},           {"  \n ", ""},    {" \n a b \n", "a b"}, {"\r\n x \r", "\r\n x \r"},
        {"\nx\r\n", "x\r"}, {"\t x", "\t x"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(TrimBlanks(in), out) << in.toStdString();
    }
}

TEST(WorkPlaceHelpers, CopyFontKeepsCharsetAndResolution) {
    TDocFont src;
    src.Name = "Times New Roman";
    src.Size = 14;
    src.Color = Qt::red;
    src.Style = fsBold | fsItalic;
    src.Charset = 0;
    src.PixelsPerInch = 300;
    TDocFont dest;
    dest.PixelsPerInch = 600;
    // The source's charset 0 and its 300 dpi are not carried over. The pixel height follows the
    // destination: 14 * 600 / 72 = 116.67, so 117, where 300 dpi would give 58.
    CopyFont(dest, src);
    EXPECT_EQ(dest.Name, "Times New Roman");
    EXPECT_EQ(dest.Size, 14);
    EXPECT_EQ(dest.Color, QColor(Qt::red));
    EXPECT_EQ(dest.Style, fsBold | fsItalic);
    EXPECT_EQ(dest.Charset, 204);
    EXPECT_EQ(dest.PixelsPerInch, 600);
    EXPECT_EQ(dest.PixelHeight(), 117);
}

}  // namespace
}  // namespace platdoc
