/*
 * Gives new styles their defaults and finds a style by a front-to-back scan; the list still owns
 * the style returned.
 */
#include "Style.h"

namespace platdoc {

TStyle::TStyle()
    : Font(QStringLiteral("Arial"), 10),
      BackColor(Qt::white),
      FrameColor(Qt::black),
      Name(QStringLiteral("Normal")) {}

TStyle* FindStyle(const TStyleList& styles, const QString& name) {
    for (const auto& style : styles) {
        if (style->Name == name) {
            return style.get();
        }
    }
    return nullptr;
}

}  // namespace platdoc
