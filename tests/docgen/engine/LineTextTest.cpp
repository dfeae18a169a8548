// One line of a label or cell drawn into its rectangle: drawn from the font's glyphs where that
// is possible, it looks exactly as the painter's own drawText draws it.
#include <gtest/gtest.h>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "TextBox.h"

namespace platdoc {
namespace {

QFont PixelFont(const QString& family, int pixels, bool bold = false, bool italic = false,
                bool underline = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The line drawn into rect on a white image, by the painter or by DrawLineText, with the canvas
// reduced `reduce` times as the screen image of a page is.
QImage Drawn(bool own, const TTextMeasure& measure, const QRect& rect, int alignment,
             const QString& text, int reduce) {
    QImage image(1400 / reduce, 200 / reduce, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    canvas.setTransform(QTransform::fromScale(1.0 / reduce, 1.0 / reduce));
    canvas.setFont(measure.Font());
    canvas.setPen(Qt::black);
    if (own) {
        DrawLineText(canvas, measure, rect, alignment, text);
    } else {
        canvas.drawText(rect, alignment | Qt::AlignTop, text);
    }
    return image;
}

TEST(LineText, DrawnAsThePainterDrawsItInEveryAlignmentFontAndScale) {
    const QFont fonts[] = {PixelFont("Arial", 67),
                           PixelFont("Arial", 50, true),
                           PixelFont("Arial", 83, false, true),
                           PixelFont("Times New Roman", 67),
                           PixelFont("Courier New", 60),
                           PixelFont("Arial", 67, false, false, true)};
    const QString texts[] = {
        QStringLiteral("платежное поручение №&nbsp;17"),
        QStringLiteral("Office fi AV To «Ёж» — 1.234=50 (ИНН) $€"),
        QStringLiteral("ВВЕРХУ  два  пробела"),
        QStringLiteral("знак с ударе\u0301нием, 中文, tab\tin"),
    };
    // A rectangle the text fits, one too narrow (clipped at its side), one shorter than a line.
    const QRect rects[] = {QRect(40, 30, 1320, 90), QRect(40, 30, 500, 90),
                           QRect(40, 30, 1320, 50)};
    for (const QFont& font : fonts) {
        const TTextMeasure measure(font);
        for (const QString& text : texts) {
            for (const QRect& rect : rects) {
                for (const int alignment :
                     {int(Qt::AlignLeft), int(Qt::AlignRight), int(Qt::AlignHCenter)}) {
                    for (const int reduce : {1, 3}) {
                        SCOPED_TRACE(testing::Message()
                                     << font.family().toStdString() << " " << font.pixelSize()
                                     << " " << text.toStdString() << " width " << rect.width()
                                     << " height " << rect.height() << " alignment " << alignment
                                     << " reduced " << reduce);
                        EXPECT_TRUE(Drawn(true, measure, rect, alignment, text, reduce) ==
                                    Drawn(false, measure, rect, alignment, text, reduce));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace platdoc
