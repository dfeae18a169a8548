#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <functional>

namespace platdoc {

// The progress of a long run as one line on a terminal: "<phase> NN%", rewritten in place with a
// carriage return. A short run prints nothing: the line first appears once the run has lasted
// kDelayMs, and is redrawn only when its text changes, at most every kIntervalMs, so a table
// stepping a million times costs a few hundred redraws.
class TTerminalProgress {
  public:
    static constexpr qint64 kDelayMs = 300;
    static constexpr qint64 kIntervalMs = 100;
    // Milliseconds since the run began; the default counts from construction.
    using TClock = std::function<qint64()>;

    explicit TTerminalProgress(QTextStream& out, TClock clock = TClock());

    // The phase `text` at `position` of `maximum` steps; a phase without steps shows nothing.
    void Show(const QString& text, int position, int maximum);
    // Blanks a shown line and puts the cursor back at its start, before other output or at the
    // end; the next step due draws it again.
    void Clear();

  private:
    qint64 Now() const;

    QTextStream& FOut;
    TClock FClock;
    QElapsedTimer FStarted;
    QString FText;         // the phase last asked for
    int FPercent = -1;     // and its percentage
    qint64 FDrawnAt = -1;  // when the line was last drawn; -1: not yet
    qsizetype FWidth = 0;  // characters on the terminal now
};

// Whether the stream writes to a file that is a terminal.
bool IsTerminalStream(QTextStream& stream);

}  // namespace platdoc
