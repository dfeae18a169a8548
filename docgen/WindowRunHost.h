#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "Progress.h"
#include "RenderJob.h"

class QLabel;
class QProgressBar;

namespace platdoc {

// The host of a document job a window runs: the job's progress goes to the window's text and
// gauge, and between rows the window's own events are handled (about 25 times a second, never
// more), so that it repaints and its cancel button is heard. Questions are asked in boxes;
// findings stay in the job's result, which the window shows when the run is over.
class TWindowRunHost : public IRunHost {
  public:
    static constexpr int kPumpIntervalMs = 40;
    static constexpr unsigned kCallsPerClockRead = 8;

    // Either control may be null; both are only written while they exist.
    TWindowRunHost(QLabel* text, QProgressBar* gauge);

    void Progress(const QString& text, int position, int maximum) override;
    bool Cancelled() override { return FCancel; }
    bool Confirm(const QString& caption, const QString& text) override;
    bool GoOn(const QString& caption, const QString& question, const QString& notice) override;

    // The user asked to stop: the run ends at its next row.
    void Cancel() { FCancel = true; }
    // The user stopped the run, by cancelling or by declining to go on: its failure needs no
    // box.
    bool StoppedByUser() const { return FCancel || FDeclined; }
    // How often the window's events were handled (a figure for the benchmark).
    int Pumps() const { return FPumps; }

  private:
    void Pump();

    QPointer<QLabel> FText;
    QPointer<QProgressBar> FGauge;
    QString FPhase;
    int FMaximum = -1;
    TProgressThrottle FThrottle;
    QElapsedTimer FLastPump;
    bool FCancel = false;
    bool FDeclined = false;
    int FPumps = 0;
    unsigned FCalls = 0;
};

// A finding as a clerk reads it: its place (file and line, when the message does not name the
// file already) before its message.
QString FindingText(const TDiagnostic& finding);
// The findings of a result of one severity, one line each.
QStringList FindingsOf(const TRenderResult& result, TSeverity severity);
// A failed run's errors in an error box, its warnings after them, unless the user stopped it.
// True when the run succeeded.
bool ShowRunFailure(const QString& caption, const TRenderResult& result,
                    const TWindowRunHost& host);

}  // namespace platdoc
