#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cmath>

namespace platdoc::test {

// The folder of the tests' own print server (scripts/cups-server.sh): the one the CTest fixture
// started and named in print-server beside the test program, or PLATDOC_CUPS_DIR; empty without.
inline QString TestPrintServerDir() {
    QString dir = qEnvironmentVariable("PLATDOC_CUPS_DIR");
    if (dir.isEmpty()) {
        QFile named(QStringLiteral("print-server"));
        if (named.open(QIODevice::ReadOnly))
            dir = QString::fromLocal8Bit(named.readAll()).trimmed();
    }
    return !dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/cups.sock")) ? dir
                                                                                   : QString();
}

// True once this process's CUPS_SERVER points at the tests' own print server.
inline bool UseTestPrintServer() {
    const QString dir = TestPrintServerDir();
    if (dir.isEmpty())
        return false;
    qputenv("CUPS_SERVER", (dir + QStringLiteral("/cups.sock")).toLocal8Bit());
    return true;
}

#define PLATDOC_REQUIRE_PRINT_SERVER()          \
    if (!::platdoc::test::UseTestPrintServer()) \
    GTEST_SKIP() << "no test print server (ctest starts it: print_server_start)"

// Where the server's keep backend writes each job: QUEUE-JOBID.pdf and its .info.
inline QString KeptJobsDir() {
    return TestPrintServerDir() + QStringLiteral("/jobs");
}

// The file the server's keep backend wrote for a job, without its extension.
inline QString KeptJob(const QString& queue, int jobId) {
    return QDir(KeptJobsDir()).filePath(queue + QLatin1Char('-') + QString::number(jobId));
}

// A word of a PDF page: its box in points from the page's top left corner.
struct TPdfWord {
    int Page = 0;
    QString Text;
    double X = 0, Y = 0, X2 = 0, Y2 = 0;
    double PageWidth = 0, PageHeight = 0;
};

inline QVector<TPdfWord> PdfWords(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression pageSize(
        QStringLiteral("^width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QVector<TPdfWord> words;
    int page = 0;
    for (const QString& part : html.split(QStringLiteral("<page "))) {
        const auto size = pageSize.match(part);
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const auto m = it.next();
            words.push_back({page, m.captured(5), m.captured(1).toDouble(),
                             m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), size.captured(1).toDouble(),
                             size.captured(2).toDouble()});
        }
        ++page;
    }
    return words;
}

// The word as on the page turned a quarter back (clockwise when clockwise is true): a
// landscape page fed upright to a printer is turned onto the portrait paper.
inline TPdfWord TurnedBack(const TPdfWord& w, bool clockwise) {
    TPdfWord t = w;
    t.PageWidth = w.PageHeight;
    t.PageHeight = w.PageWidth;
    if (clockwise) {
        t.X = w.PageHeight - w.Y2;
        t.X2 = w.PageHeight - w.Y;
        t.Y = w.X;
        t.Y2 = w.X2;
    } else {
        t.X = w.Y;
        t.X2 = w.Y2;
        t.Y = w.PageWidth - w.X2;
        t.Y2 = w.PageWidth - w.X;
    }
    return t;
}

// The first difference between the words of a document's PDF and of a print job beyond the
// tolerance (points), or empty. Positions count from the paper's top left corner; job pages
// the print system turned onto upright paper are turned back first.
inline QString WordsDiffer(const QString& document, const QString& job, double tolerancePt) {
    const QVector<TPdfWord> left = PdfWords(document), printed = PdfWords(job);
    if (left.isEmpty())
        return QStringLiteral("no words in ") + document;
    if (left.size() != printed.size())
        return QStringLiteral("%1 words against %2").arg(left.size()).arg(printed.size());
    const auto near = [tolerancePt](const TPdfWord& l, const TPdfWord& r) {
        return std::abs(l.X - r.X) <= tolerancePt && std::abs(l.Y - r.Y) <= tolerancePt;
    };
    const bool turned =
        (left[0].PageWidth > left[0].PageHeight) != (printed[0].PageWidth > printed[0].PageHeight);
    const bool clockwise = turned && near(left[0], TurnedBack(printed[0], true));
    for (int i = 0; i < left.size(); ++i) {
        const TPdfWord& l = left[i];
        const TPdfWord r = turned ? TurnedBack(printed[i], clockwise) : printed[i];
        if (l.Page != r.Page || l.Text != r.Text || !near(l, r)) {
            return QStringLiteral("\"%1\" at %2,%3 on page %4 against \"%5\" at %6,%7 on page %8")
                .arg(l.Text)
                .arg(l.X)
                .arg(l.Y)
                .arg(l.Page)
                .arg(r.Text)
                .arg(r.X)
                .arg(r.Y)
                .arg(r.Page);
        }
    }
    return QString();
}

// "595 x 842" of the first page.
inline QString PdfPageSize(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? QStringLiteral("%1 x %2")
                              .arg(qRound(m.captured(1).toDouble()))
                              .arg(qRound(m.captured(2).toDouble()))
                        : QString();
}

}  // namespace platdoc::test
