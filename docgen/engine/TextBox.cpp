#include "TextBox.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <vector>

#include "PrintDevice.h"
#include "Sheet.h"

namespace platdoc {
namespace {
const QChar kCR(0x0D);
const QChar kSpace(0x20);

// Characters that HarfBuzz gives a glyph of their own at the font's advance, unless the font's
// tables say otherwise: letters, digits, punctuation and signs of the Latin and Cyrillic
// alphabets. Not marks, spaces of other widths, separators, controls, the fraction slash or the
// soft hyphen and no-break space, which shaping treats apart.
bool PlainChar(char16_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0x24F && c != 0xAD) ||
           (c >= 0x400 && c <= 0x52F && !(c >= 0x483 && c <= 0x489)) ||
           (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E && c != 0x2044) ||
           (c >= 0x20A0 && c <= 0x20C0) || (c >= 0x2100 && c <= 0x214F);
}

// The feature tags of an OpenType layout table (GSUB or GPOS); none when it has none.
QList<QByteArray> FeatureTags(const QByteArray& table) {
    QList<QByteArray> tags;
    const auto u16 = [&table](int at) {
        return at + 2 <= table.size()
                   ? (static_cast<uchar>(table[at]) << 8) | static_cast<uchar>(table[at + 1])
                   : -1;
    };
    const int list = u16(6);
    const int count = list < 0 ? -1 : u16(list);
    for (int i = 0; i < count; ++i) {
        const int record = list + 2 + 6 * i;
        if (record + 4 > table.size()) {
            break;
        }
        tags.append(table.mid(record, 4));
    }
    return tags;
}

// Whether shaping plain text in the font, kerning off, leaves each character its glyph at its
// advance: the font has no substitution or positioning that shaping applies by default.
bool ShapesOneByOne(const QRawFont& raw) {
    if (!raw.isValid() || !raw.fontTable("morx").isEmpty() || !raw.fontTable("mort").isEmpty()) {
        return false;
    }
    static const QList<QByteArray> applied = {
        "abvm", "blwm", "calt", "ccmp", "clig", "curs", "dist", "frac", "liga", "locl", "ltra",
        "ltrm", "mark", "mkmk", "rand", "rclt", "rlig", "rvrn", "trak", "dnom", "numr"};
    for (const char* table : {"GSUB", "GPOS"}) {
        for (const QByteArray& tag : FeatureTags(raw.fontTable(table))) {
            if (applied.contains(tag)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TTextMeasure::TTextMeasure(const QFont& font) : FFont(&FontAdvances(font)) {}

const QFont& TTextMeasure::Font() const {
    return FFont->Font;
}

int TTextMeasure::TextHeight() const {
    return FFont->Height;
}

int TTextMeasure::TextWidth(QStringView s) const {
    QHash<char16_t, int>& advances = FFont->Advances;
    int width = 0;
    for (const QChar c : s) {
        if (c == kCR) {
            continue;
        }
        auto it = advances.constFind(c.unicode());
        if (it == advances.constEnd()) {
            it = advances.insert(c.unicode(), FFont->Metrics.horizontalAdvance(c));
        }
        width += *it;
    }
    return width;
}

TFontGlyphs& TTextMeasure::Glyphs() const {
    TFontGlyphs& glyphs = FFont->Glyphs;
    if (!glyphs.Made) {
        glyphs.Made = true;
        const QFont& font = FFont->Font;
        glyphs.Raw = QRawFont::fromFont(font);
        glyphs.OneByOne = !font.underline() && !font.strikeOut() && !font.overline() &&
                          ShapesOneByOne(glyphs.Raw);
        // Where a line of text puts its baseline and how high it is, as the painter lays it out.
        QTextLayout probe(QStringLiteral("0"), font);
        probe.beginLayout();
        const QTextLine line = probe.createLine();
        probe.endLayout();
        glyphs.Ascent = line.ascent();
        glyphs.LineHeight = line.ascent() + line.descent();
    }
    return glyphs;
}

QStringList TTextWrapper::Wrap(const QString& text) const {
    // A line feed alone ends a paragraph too: texts typed on this system break lines with it,
    // and a CR LF pair is one break.
    QString t = TrimBlanks(text);
    if (t.isEmpty()) {
        return {QString(kCR)};  // one empty paragraph
    }
    t.replace(QStringLiteral("\r\n"), QString(kCR));
    t.replace(QChar(0x0A), kCR);
    QStringList lines;
    // Widths add up character by character: the line being filled is measured as it grows.
    const int space = FMeasure.TextWidth(QString(kSpace));
    for (const QStringView paragraph : QStringView(t).split(kCR)) {
        // Trimmed before the end mark goes on, so that blanks at a paragraph's end are dropped
        // like those at its start.
        const QString p = TrimBlanks(paragraph.toString()) + kCR;
        QString acc;
        int width = 0;  // of acc, without the line's extra
        bool first = true;
        for (const QStringView w : QStringView(p).split(kSpace)) {
            acc += w;
            width += FMeasure.TextWidth(w);
            if (width + FExtra > FWidth) {
                if (!first) {
                    // The word goes on to the next line.
                    lines.append(acc.left(acc.length() - w.length() - 1));
                    acc = w.toString();
                    width = FMeasure.TextWidth(w);
                }
                if (first || width + FExtra > FWidth) {
                    acc = BreakWord(acc, lines);
                    width = FMeasure.TextWidth(acc);
                }
            }
            acc += kSpace;
            width += space;
            first = false;
        }
        if (acc != QString(kSpace)) {
            lines.append(acc);
        }
    }
    for (QString& line : lines) {
        line = TrimBlanks(line);
    }
    return lines;
}

QString TTextWrapper::BreakWord(QString word, QStringList& lines) const {
    // Widths add up character by character: one pass of running sums finds every line's end,
    // so a word of any length is broken in time linear in its length.
    const int n = static_cast<int>(word.length());
    std::vector<int> sum(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        sum[i + 1] = sum[i] + FMeasure.TextWidth(QString(word[i]));
    }
    const auto fits = [&](int from, int length) {
        return sum[from + length] - sum[from] + FExtra <= FWidth;
    };
    int start = 0;
    while (n - start > 1 && !fits(start, n - start)) {
        // The longest part that fits, at least one character.
        int prefix = 1;
        while (prefix < n - start && fits(start, prefix)) {
            ++prefix;
        }
        const int take = prefix == 1 ? 1 : prefix - 1;
        lines.append(word.mid(start, take));
        start += take;
    }
    return word.mid(start);
}

QVector<int> JustifyGaps(const QString& line, int available, const TTextMeasure& measure) {
    const QStringList words = line.split(kSpace);
    const int n = words.size();
    QVector<int> gaps(n, 0);
    if (n != 1) {
        const int w = measure.TextWidth(words.join(QString()));
        // For 100 pixels and three words 77 wide in total, 23 are spare: q is 11, r is 1, and the
        // gaps are 12, 11 and an unused 11.
        const int q = (available - w) / (n - 1);  // both truncate, as the remainder's sign
        const int r = (available - w) % (n - 1);
        for (int i = 0; i < n; ++i) {
            gaps[i] = q + (i < r ? 1 : 0);
        }
    }
    return gaps;
}

void DrawLineText(QPainter& canvas, const TTextMeasure& measure, const QRect& rect, int alignment,
                  const QString& text) {
    if (text.isEmpty() || canvas.pen().style() == Qt::NoPen) {
        return;
    }
    // Only engines known to keep a glyph run as text get one: others (a picture or SVG file, a
    // recording device) take the characters, which they keep.
    const QPaintEngine* engine = canvas.paintEngine();
    const bool takesGlyphs =
        engine && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::Raster);
    TFontGlyphs& font = measure.Glyphs();
    bool plain = takesGlyphs && font.OneByOne;
    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal advance = 0, overhang = 0;
    if (plain) {
        indexes.reserve(text.size());
        positions.reserve(text.size());
        for (const QChar c : text) {
            if (!PlainChar(c.unicode())) {
                plain = false;
                break;
            }
            auto it = font.Glyphs.constFind(c.unicode());
            if (it == font.Glyphs.constEnd()) {
                TFontGlyphs::TGlyph glyph;
                const QList<quint32> found = font.Raw.glyphIndexesForString(QString(c));
                if (found.size() == 1 && found[0] != 0) {
                    glyph.Index = found[0];
                    glyph.Advance = font.Raw.advancesForGlyphIndexes(found).value(0).x();
                    glyph.Overhang =
                        std::max<qreal>(0, font.Raw.boundingRect(found[0]).right() - glyph.Advance);
                }
                it = font.Glyphs.insert(c.unicode(), glyph);
            }
            if (it->Index == 0) {
                plain = false;  // another font draws it
                break;
            }
            indexes.append(it->Index);
            positions.append(QPointF(advance, font.Ascent));
            overhang = std::max(overhang, it->Overhang);
            advance += it->Advance;
        }
    }
    // The painter clips a line whose ink (its advance and the overhang of its last glyph, in
    // whole pixels) does not fit the rectangle: near that edge it decides itself.
    const QRectF r(rect);
    const bool fits = advance + overhang + 1 <= r.width();
    const bool overflows = advance > r.width();
    const bool fitsHeight = std::ceil(font.LineHeight) <= r.height();
    const bool overflowsHeight = font.LineHeight > r.height();
    if (!plain || !(fits || overflows) || !(fitsHeight || overflowsHeight)) {
        canvas.drawText(rect, alignment | Qt::AlignTop, text);
        return;
    }
    // Placed as the painter places a line: its start in 1/64 pixels, cut towards zero.
    qreal x = r.x();
    if (alignment & Qt::AlignRight) {
        x += r.width() - advance;
    } else if (alignment & Qt::AlignHCenter) {
        x += (r.width() - advance) / 2;
    }
    x = std::trunc(x * 64) / 64;
    QGlyphRun run;
    run.setRawFont(font.Raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    const bool clip = overflows || overflowsHeight;
    if (clip) {
        canvas.save();
        canvas.setClipRect(r, Qt::IntersectClip);
    }
    canvas.drawGlyphRun(QPointF(x, r.y()), run);
    if (clip) {
        canvas.restore();
    }
}

void DrawTextLines(QPainter& canvas, const TTextMeasure& measure, const TTextBox& box,
                   const TLinePlacement& placement) {
    canvas.setFont(measure.Font());
    canvas.setPen(box.Font.Color);
    const long double h = measure.TextHeight();
    const long double s = placement.Scale;
    long double y = placement.FirstY;
    for (const QString& line : box.Lines) {
        const int top = units::Round(y);
        const int bottom = std::min(units::Round(h + y), placement.BottomLimit);
        QRect rect(QPoint(placement.Left, top), QPoint(placement.Right - 1, bottom - 1));
        if (rect.height() > 0 && rect.width() > 0) {
            const bool lastOfParagraph = line.endsWith(kCR);
            QString visible = line;
            visible.remove(kCR);
            if (box.Alignment == taJustify && !lastOfParagraph) {
                const QVector<int> gaps = JustifyGaps(line, placement.Available, measure);
                const QStringList words = line.split(kSpace);
                for (int i = 0; i < words.size(); ++i) {
                    DrawLineText(canvas, measure, rect, Qt::AlignLeft, words[i]);
                    rect.setLeft(
                        units::Round(measure.TextWidth(words[i]) * s + rect.left() + gaps[i] * s));
                    if (rect.width() <= 0) {
                        break;
                    }
                }
            } else {
                int flags = Qt::AlignLeft;
                if (box.Alignment == taRightJustify) {
                    flags = Qt::AlignRight;
                } else if (box.Alignment == taCenter) {
                    flags = Qt::AlignHCenter;
                }
                DrawLineText(canvas, measure, rect, flags, visible);
            }
        }
        y = y + h * box.LineSpacing + h;
    }
}

void FillScreenStrip(QPainter& canvas, int k, int left, int top, int right, int bottom,
                     const QColor& color) {
    k = std::max(1, k);
    canvas.save();
    canvas.resetTransform();
    // Integer division maps both inclusive corners to screen pixels: with k = 4, logical 5 to 6
    // fills pixel 1, and 3 to 4 fills pixels 0 and 1. The transform is reset because these are
    // already device coordinates.
    canvas.fillRect(QRect(QPoint(left / k, top / k), QPoint(right / k, bottom / k)), color);
    canvas.restore();
}

namespace {

// The strips of frame runs, logical and inclusive; empty sides give none.
std::vector<QRect> FrameStrips(const TFrameRuns& f) {
    std::vector<QRect> strips;
    const int x2 = f.Right - f.EndInset;
    const int y2 = f.Bottom - f.EndInset;
    if (f.TopCount > 0) {
        strips.emplace_back(QPoint(f.Left, f.Top), QPoint(x2 - 1, f.Top + f.TopCount - 1));
    }
    if (f.BottomCount > 0) {
        strips.emplace_back(QPoint(f.Left, f.Bottom - f.K - f.BottomCount + 1),
                            QPoint(x2 - 1, f.Bottom - f.K));
    }
    if (f.LeftCount > 0) {
        strips.emplace_back(QPoint(f.Left, f.Top), QPoint(f.Left + f.LeftCount - 1, y2 - 1));
    }
    if (f.RightCount > 0) {
        strips.emplace_back(QPoint(f.Right - f.K - f.RightCount + 1, f.Top),
                            QPoint(f.Right - f.K, y2 - 1));
    }
    return strips;
}

// Fills rectangles in one colour, each as filling it alone does (one path each: a path of
// several is filled a pixel wider at their shared edges by some viewers), with one change of
// colour for all of them.
void FillRects(QPainter& canvas, const QRect* rects, int count, const QColor& color) {
    const QPen pen = canvas.pen();
    const QBrush brush = canvas.brush();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    for (int i = 0; i < count; ++i) {
        canvas.drawRect(rects[i]);
    }
    canvas.setBrush(brush);
    canvas.setPen(pen);
}

}  // namespace

void DrawFrameRuns(QPainter& canvas, bool printer, const QColor& color, const TFrameRuns& f) {
    // A run of one-pixel lines is filled as one strip; lines end before their end point. On the
    // screen every logical line still covers at least one screen pixel, as a one-pixel pen does,
    // so the strip covers the screen pixels its lines fall on.
    const std::vector<QRect> strips = FrameStrips(f);
    if (strips.empty()) {
        return;
    }
    if (printer) {
        FillRects(canvas, strips.data(), static_cast<int>(strips.size()), color);
        return;
    }
    for (const QRect& strip : strips) {
        FillScreenStrip(canvas, f.K, strip.left(), strip.top(), strip.right(), strip.bottom(),
                        color);
    }
}

void TBoxBatch::Add(std::vector<TStrips>& layer, const QRect& rect, const QColor& color) {
    for (TStrips& strips : layer) {
        if (strips.Color == color) {
            strips.Rects.push_back(rect);
            return;
        }
    }
    layer.push_back({color, {rect}});
}

void TBoxBatch::Fill(const QRect& rect, const QColor& color) {
    if (!(BlankPaper && color == QColor(Qt::white))) {
        Add(FFills, rect, color);
    }
}

void TBoxBatch::Frame(const QRect& rect, const QColor& color) {
    Add(FFrames, rect, color);
}

void TBoxBatch::Text(const TTextBox& box, const TTextMeasure& measure,
                     const TLinePlacement& placement) {
    FTexts.push_back({&box, measure, placement});
}

void TBoxBatch::Paint(QPainter& canvas) {
    canvas.save();
    for (const auto* layer : {&FFills, &FFrames}) {
        for (const TStrips& strips : *layer) {
            FillRects(canvas, strips.Rects.data(), static_cast<int>(strips.Rects.size()),
                      strips.Color);
        }
    }
    for (const TText& text : FTexts) {
        DrawTextLines(canvas, text.Measure, *text.Box, text.Placement);
    }
    canvas.restore();
    FFills.clear();
    FFrames.clear();
    FTexts.clear();
}

int LineExtraPx(const TSheet& wp, const TTextBox& box) {
    // Rounded once on the sum. DrawTextBox takes the same frames and paddings off the inner width,
    // so a change here has to be made there too, or lines wrap at a different width than they are
    // drawn in.
    return units::Round(units::FrameToPxF(box.FrameLeft, wp.PrinterDpiX) +
                        units::FrameToPxF(box.FrameRight, wp.PrinterDpiX) + 2 * wp.PadX);
}

void DrawTextBox(QPainter& canvas, const TSheet& wp, const TTextBox& box,
                 const TTextMeasure& measure, const TBoxTarget& t, TBoxBatch* batch) {
    using units::FrameToPx;
    using units::FrameToPxF;
    using units::Round;
    const int dpiX = wp.PrinterDpiX;
    const int dpiY = wp.PrinterDpiY;
    const long double s = t.Scale;

    if (!t.Printer) {
        batch = nullptr;
    }
    if (!batch) {
        canvas.save();
    }
    if (!t.Printer) {
        const int k = std::max(1, t.K);
        canvas.setTransform(QTransform::fromScale(1.0 / k, 1.0 / k));
    }
    const int left = Round(t.Left * s + t.Ox);
    const int right = Round(t.PrnWidth * s + left);
    const int top = t.Top + t.Oy;
    const int bottom = top + t.PrnHeight;
    const QRect background(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // The box covers [top, bottom) and [left, right): the bottom and right runs end one pixel
    // inside it on the printer as on the screen (K logical units are one screen pixel), else
    // their last line lies on the neighbouring cell, whose background covers it.
    const int inset = t.Printer ? 1 : t.K;
    const TFrameRuns runs{left,
                          top,
                          right,
                          bottom,
                          FrameToPx(box.FrameTop, dpiY),
                          FrameToPx(box.FrameBottom, dpiY),
                          FrameToPx(box.FrameLeft * s, dpiX),
                          FrameToPx(box.FrameRight * s, dpiX),
                          inset,
                          0};
    if (batch) {
        batch->Fill(background, box.BackColor);
        for (const QRect& strip : FrameStrips(runs)) {
            batch->Frame(strip, box.FrameColor);
        }
    } else {
        canvas.fillRect(background, box.BackColor);
        DrawFrameRuns(canvas, t.Printer, box.FrameColor, runs);
    }

    const long double h = measure.TextHeight();
    const long double spacing = h * box.LineSpacing;
    const long double fl = FrameToPxF(box.FrameLeft, dpiX);
    const long double fr = FrameToPxF(box.FrameRight, dpiX);
    TLinePlacement placement;
    placement.Scale = s;
    placement.FirstY = (t.RoundFirstSpacing ? Round(spacing) : spacing) +
                       FrameToPxF(box.FrameTop, dpiY) + t.Oy + t.Top;
    placement.Left = Round(FrameToPxF(box.FrameLeft * s, dpiX) + wp.PadX + t.Ox + t.Left * s);
    placement.Right = Round(t.PrnWidth * s + placement.Left - FrameToPxF(box.FrameLeft * s, dpiX) -
                            FrameToPxF(box.FrameRight * s, dpiX) - 2 * wp.PadX);
    placement.BottomLimit = bottom - inset - FrameToPx(box.FrameBottom, dpiY) + 1;
    // The printer pixels a justified line fills: the inner width, unscaled.
    placement.Available = Round(placement.Left + t.PrnWidth - t.Left * s - fl - fr - 2 * wp.PadX -
                                (fl + wp.PadX + t.Ox));
    if (batch) {
        batch->Text(box, measure, placement);
        return;
    }
    DrawTextLines(canvas, measure, box, placement);
    canvas.restore();
}

QString DisplayText(const QString& s) {
    QString text = s;
    // Pairs are replaced first; otherwise the CR of each pair would become a second line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(kCR, QChar(0x0A));
    return text;
}

}  // namespace platdoc
