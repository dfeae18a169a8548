#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace platdoc::test {

// The folder of the tests' own print server (scripts/cups-server.sh): the one the CTest fixture
// started and named in its file, or PLATDOC_CUPS_DIR; empty without.
inline QString TestPrintServerDir() {
    QString dir = qEnvironmentVariable("PLATDOC_CUPS_DIR");
    if (dir.isEmpty()) {
        QFile named(QStringLiteral(PLATDOC_PRINT_SERVER_FILE));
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
// tolerance (points), or empty: each word of one must stand on the same page of the other, at
// the same place from the paper's top left corner. Job pages the print system turned onto
// upright paper are turned back first (their words then come in another order).
inline QString WordsDiffer(const QString& document, const QString& job, double tolerancePt) {
    const QVector<TPdfWord> left = PdfWords(document), printed = PdfWords(job);
    if (left.isEmpty())
        return QStringLiteral("no words in ") + document;
    if (left.size() != printed.size())
        return QStringLiteral("%1 words against %2").arg(left.size()).arg(printed.size());
    const auto near = [tolerancePt](const TPdfWord& l, const TPdfWord& r) {
        return l.Page == r.Page && l.Text == r.Text && std::abs(l.X - r.X) <= tolerancePt &&
               std::abs(l.Y - r.Y) <= tolerancePt;
    };
    const bool turned =
        (left[0].PageWidth > left[0].PageHeight) != (printed[0].PageWidth > printed[0].PageHeight);
    QVector<TPdfWord> right;
    for (bool clockwise : {true, false}) {
        right.clear();
        for (const TPdfWord& w : printed)
            right.push_back(turned ? TurnedBack(w, clockwise) : w);
        const bool found = std::any_of(right.begin(), right.end(),
                                       [&](const TPdfWord& r) { return near(left[0], r); });
        if (found || !turned)
            break;
    }
    QVector<bool> used(right.size(), false);
    for (const TPdfWord& l : left) {
        int match = -1;
        for (int i = 0; i < right.size() && match < 0; ++i) {
            if (!used[i] && near(l, right[i]))
                match = i;
        }
        if (match < 0) {
            return QStringLiteral("\"%1\" at %2,%3 on page %4 is not in the job")
                .arg(l.Text)
                .arg(l.X)
                .arg(l.Y)
                .arg(l.Page);
        }
        used[match] = true;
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

inline int PdfPageCount(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+([0-9]+)"));
    const auto m = pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// A TCP server on the loopback that takes connections and never reads or answers: a print
// server that hangs. Its address is "127.0.0.1:PORT".
class TSilentServer {
  public:
    TSilentServer() : FSocket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
            listen(FSocket, 16))
            return;
        socklen_t length = sizeof address;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
        FAddress = QStringLiteral("127.0.0.1:") + QString::number(ntohs(address.sin_port));
    }
    ~TSilentServer() {
        if (FSocket >= 0)
            close(FSocket);
    }
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;
    // Empty when the socket could not be opened.
    const QString& Address() const { return FAddress; }

  private:
    int FSocket;
    QString FAddress;
};

}  // namespace platdoc::test
