/*
 * Shows a running document's progress in a window and reports how the run ended. Progress updates
 * the label and gauge and now and then lets Qt handle waiting events, so the window stays alive
 * while the work holds its thread. Once the run is over, ShowRunFailure turns the collected
 * diagnostics into one error message.
 */
#include "WindowRunHost.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "Prompt.h"

namespace platdoc {
namespace {

const QString kWarningsHeading = QStringLiteral("Предупреждения:");
const QString kNotMade = QStringLiteral("Документ не сформирован.");

}  // namespace

// Either widget may be null; Progress then skips it but still pumps events.
TWindowRunHost::TWindowRunHost(QLabel* text, QProgressBar* gauge) : FText(text), FGauge(gauge) {
    FLastPump.start();
}

void TWindowRunHost::Progress(const QString& text, int position, int maximum) {
    // The same text object again is the same phase: most calls need no comparison of texts.
    if (maximum != FMaximum || (text.constData() != FPhase.constData() && text != FPhase)) {
        // A new phase is shown at once.
        FPhase = text;
        FMaximum = maximum;
        if (FText) {
            FText->setText(text);
        }
        if (FGauge) {
            // A range of 0 to 0 would turn the bar into Qt's busy indicator, so an empty phase
            // gets 0 to 1.
            FGauge->setRange(0, std::max(1, maximum));
            FGauge->setValue(std::clamp(position, 0, FGauge->maximum()));
            FThrottle.Reset(FGauge->maximum(), FGauge->width());
        }
        Pump();
        return;
    }
    if (FGauge && FThrottle.Due(position)) {
        FGauge->setValue(std::clamp(position, 0, FGauge->maximum()));
    }
    // The clock is read every few rows only: rows come in thousands a second.
    if ((++FCalls & (kCallsPerClockRead - 1)) == 0 && FLastPump.elapsed() >= kPumpIntervalMs) {
        Pump();
    }
}

void TWindowRunHost::Pump() {
    // Restarted before the events are handled, so a Progress call made from one of their handlers
    // does not find the interval already over.
    FLastPump.start();
    ++FPumps;
    QCoreApplication::processEvents();
}

bool TWindowRunHost::Confirm(const QString& caption, const QString& text) {
    return AskYesNo(caption, text);
}

bool TWindowRunHost::GoOn(const QString& caption, const QString& question, const QString& notice) {
    const bool goOn = AskToGoOn(caption, question, notice);
    if (!goOn) {
        // Only a refusal here is remembered; a "no" in Confirm goes back to the caller alone.
        FDeclined = true;
    }
    return goOn;
}

QString FindingText(const TDiagnostic& finding) {
    // The place is put in front only for a known line and when the message does not already begin
    // with the file name. An empty File counts as such a beginning, so the message then stands
    // alone.
    const QString where = finding.Line > 0 ? finding.Where() : QString();
    return where.isEmpty() || finding.Message.startsWith(finding.File)
               ? finding.Message
               : where + QStringLiteral(": ") + finding.Message;
}

QStringList FindingsOf(const TRenderResult& result, TSeverity severity) {
    QStringList lines;
    for (const TDiagnostic& finding : result.Diagnostics) {
        if (finding.Severity == severity) {
            lines << FindingText(finding);
        }
    }
    return lines;
}

bool ShowRunFailure(const QString& caption, const TRenderResult& result,
                    const TWindowRunHost& host) {
    // A successful run returns true without showing its warnings; they appear only beneath the
    // errors of a failed one.
    if (result.Ok) {
        return true;
    }
    if (host.StoppedByUser()) {
        return false;
    }
    QStringList errors = FindingsOf(result, TSeverity::Error);
    if (errors.isEmpty()) {
        errors << kNotMade;  // never a failure without a word
    }
    QString text = errors.join(QLatin1Char('\n'));
    const QStringList warnings = FindingsOf(result, TSeverity::Warning);
    if (!warnings.isEmpty()) {
        // Two errors and one warning give the two error lines, a blank line, the heading and the
        // warning.
        text += QStringLiteral("\n\n") + kWarningsHeading + QLatin1Char('\n') +
                warnings.join(QLatin1Char('\n'));
    }
    ShowError(caption, text);
    return false;
}

}  // namespace platdoc
