/*
 * Turns progress steps into a percentage and rewrites one padded terminal line, using the last
 * text, percentage, draw time and width to decide what to write.
 */
#include "TerminalProgress.h"

#include <unistd.h>

#include <QFile>
#include <algorithm>

namespace platdoc {

TTerminalProgress::TTerminalProgress(QTextStream& out, TClock clock)
    : FOut(out), FClock(std::move(clock)) {
    FStarted.start();
}

qint64 TTerminalProgress::Now() const {
    return FClock ? FClock() : FStarted.elapsed();
}

void TTerminalProgress::Show(const QString& text, int position, int maximum) {
    if (maximum <= 0) {
        return;
    }
    // The 64-bit product keeps a large position from overflowing; 1 of 3 gives 33.
    const int percent =
        int(static_cast<long long>(std::clamp(position, 0, maximum)) * 100 / maximum);
    // Called for every row: a step that changes nothing asks for no time.
    if (percent == FPercent && text == FText) {
        return;
    }
    FPercent = percent;
    FText = text;
    const qint64 now = Now();
    if (now < kDelayMs || (FDrawnAt >= 0 && now - FDrawnAt < kIntervalMs)) {
        return;
    }
    FDrawnAt = now;
    const QString line = text + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%');
    // A shorter line covers what is left of a longer one.
    FOut << QLatin1Char('\r') << line
         << QString(std::max<qsizetype>(0, FWidth - line.size()), QLatin1Char(' ')) << Qt::flush;
    // Padding counts too: 15 characters after 20 add 5 blanks, and the width stays 20 for Clear to
    // wipe.
    FWidth = std::max(FWidth, line.size());
}

void TTerminalProgress::Clear() {
    if (FWidth > 0) {
        FOut << QLatin1Char('\r') << QString(FWidth, QLatin1Char(' ')) << QLatin1Char('\r')
             << Qt::flush;
    }
    FWidth = 0;
    FDrawnAt = -1;
    // No real percentage is -1, so the next Show passes its no-change test even with the same
    // text.
    FPercent = -1;
}

bool IsTerminalStream(QTextStream& stream) {
    // A stream over a string has no device, so the cast gives null and the result is false.
    const auto* file = qobject_cast<QFile*>(stream.device());
    return file && file->handle() >= 0 && isatty(file->handle()) == 1;
}

}  // namespace platdoc
