#include "Text.h"

#include <QRegularExpression>

namespace platdoc {

void TText::SetItems(const QStringList& items) {
    FItems = items;
    for (int i = 1; i < FItems.size(); ++i) {
        FItems[i].replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
}

QString TText::Text() const {
    return FItems.join(QStringLiteral("\r\n"));
}

void TText::SetText(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    FItems = text.split(lineEnd);
    // A final line end does not start another line, as with any list of lines.
    if (!FItems.isEmpty() && FItems.last().isEmpty()) {
        FItems.removeLast();
    }
}

}  // namespace platdoc
