#include "DocFont.h"

#include <QCoreApplication>
#include <vector>

namespace platdoc {

namespace {

struct TFontKey {
    QString Name;
    int Pixels, Style;
    bool operator==(const TFontKey& other) const {
        return Pixels == other.Pixels && Style == other.Style && Name == other.Name;
    }
};

// The Qt fonts made so far; freed with the application, before the font database goes.
std::vector<std::pair<TFontKey, QFont>>* GMadeFonts = nullptr;

void FreeMadeFonts() {
    delete GMadeFonts;
    GMadeFonts = nullptr;
}

}  // namespace

QFont TDocFont::ToQFont() const {
    // Every cell of a long table keeps its font: equal fonts share one Qt font (its data is
    // shared on copy) instead of each holding a private one.
    if (!GMadeFonts) {
        GMadeFonts = new std::vector<std::pair<TFontKey, QFont>>;
        qAddPostRoutine(FreeMadeFonts);
    }
    std::vector<std::pair<TFontKey, QFont>>& made = *GMadeFonts;
    const TFontKey key{Name, std::max(1, PixelHeight()), Style};
    for (const auto& [known, font] : made) {
        if (known == key) {
            return font;
        }
    }
    QFont font(Name);
    font.setPixelSize(std::max(1, PixelHeight()));
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    font.setUnderline((Style & fsUnderline) != 0);
    font.setStrikeOut((Style & fsStrikeOut) != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    // A document uses a handful of fonts; a file naming thousands only stops sharing.
    if (made.size() < 64) {
        made.emplace_back(key, font);
    }
    return font;
}

TDocFont TDocFont::ForCanvas(int ppi) const {
    TDocFont font = *this;
    font.Charset = units::kRussianCharset;
    font.PixelsPerInch = ppi;
    return font;
}

bool TDocFont::operator==(const TDocFont& other) const {
    return Name == other.Name && Size == other.Size && Color == other.Color &&
           Style == other.Style && Charset == other.Charset && PixelsPerInch == other.PixelsPerInch;
}

void CopyFont(TDocFont& dest, const TDocFont& src) {
    dest.Size = src.Size;
    dest.Color = src.Color;
    dest.Name = src.Name;
    dest.Style = src.Style;
}

}  // namespace platdoc
