#pragma once

// The long report of the benchmarks: a template whose one table repeats its data row over the
// rows of the host's query Q (8 columns, 8 pt Arial unless told, the header row repeated on every
// page, "Страница N" in the footer, A4 portrait), and that query's answer as a CSV file of
// Cyrillic text, one to three words a cell and more in every seventh row, so that cells take one
// to three lines.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace platdoc::bench {

constexpr int kCols = 8;
constexpr int kColGrid = 4;  // grid cells of 5/26 inch: 19.5 mm
constexpr int kFontPt = 8;

inline QString CellText(int row, int col) {
    static const QStringList words = {"платежное", "поручение", "получатель", "банк",
                                      "счет",      "сумма",     "назначение", "договор",
                                      "поставка",  "товаров",   "налог",      "стоимость",
                                      "Москва",    "филиал",    "операция",   "очередность"};
    const int count = row % 7 == 0 ? 6 : 1 + (row + col) % 3;
    QStringList text;
    for (int i = 0; i < count; ++i) {
        text << words[(row * 7 + col * 3 + i) % words.size()];
    }
    return text.join(' ');
}

// clang-format off
inline QStringList ReportTemplate(int fontPt = kFontPt) {
    QStringList t;
    auto font = [&t, fontPt] {
        t << "@#^font:" << "Arial" << QString::number(fontPt) << "0" << "false" << "false"
          << "false" << "false" << "@#^end_font";
    };
    auto str = [&t](const QString& s) { t << "@#^str:" << s << "@#^end_str"; };
    t << "*** ZOL Template File ***";
    t << "@#^vars:" << "@#^end_vars" << "@#^styles:" << "@#^end_styles";
    t << "@#^iqueries:" << "@#^iquery:" << "Q" << "q" << "0" << "0";
    t << "@#^invars:" << "0" << "@#^end_invars" << "@#^outvars:" << QString::number(kCols);
    for (int c = 1; c <= kCols; ++c) {
        t << QStringLiteral("A%1").arg(c) << QStringLiteral("a%1").arg(c) << "0" << "2" << "";
    }
    t << "@#^end_outvars" << "@#^end_iquery" << "@#^end_iqueries";
    t << "@#^list:" << "9" << "1" << "20" << "10" << "10" << "10" << "@#^end_list";
    t << "@#^headerfooters:";
    font();
    str(QString());
    t << "0" << "0" << "0" << "0" << "0" << "0" << "16777215" << "0";
    str(QStringLiteral("Страница {Нумерация_страниц(1,1)}"));
    t << "2" << "1" << "0" << "0" << "0" << "0" << "16777215" << "0";
    t << "@#^end_headerfooter";
    t << "@#^components:" << "@#^table:" << "1" << "0/1" << QString::number(kCols) << "2";
    t << "1" << "32" << "2" << "true" << "true" << "1" << "1" << "2" << "@#^widths:";
    for (int c = 0; c < kCols; ++c) {
        t << QString::number(kColGrid);
    }
    t << "@#^end_widths:";
    for (int r = 0; r < 2; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            t << "@#^cell:";
            font();
            t << "0.1" << QString::number(kColGrid) << "2" << "2" << "2" << "2" << "0";
            t << (r == 0 ? "15132390" : "16777215") << "0" << "0" << "0" << "0" << "0" << "0";
            str(r == 0 ? QStringLiteral("Графа %1").arg(c) : QStringLiteral("{Q.A%1}").arg(c));
            t << "@#^end_cell";
        }
    }
    t << "@#^end_table" << "@#^end_components";
    return t;
}
// clang-format on

// The host's answer as a CSV file in dir, written once per row count.
inline QString CsvFile(const QString& dir, int rows) {
    const QString name = QStringLiteral("%1/rows%2.csv").arg(dir).arg(rows);
    if (QFile::exists(name)) {
        return name;
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    QTextStream out(&file);
    QStringList header;
    for (int c = 1; c <= kCols; ++c) {
        header << QStringLiteral("A%1").arg(c);
    }
    out << header.join(',') << '\n';
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= kCols; ++c) {
            row << CellText(r, c);
        }
        out << row.join(',') << '\n';
    }
    return name;
}

// The pages of a PDF file as pdfinfo counts them; -1 when it cannot tell.
inline int PdfPages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(120000);
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

}  // namespace platdoc::bench
