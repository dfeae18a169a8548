// A CSV file read as its query runs, a part at a time, gives what reading it whole gives.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "CsvData.h"
#include "Diagnostics.h"
#include "Exceptions.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

constexpr int kPart = 1 << 20;  // what the reader takes at a time

// What one reading gave: each variable's values, the findings' texts, or the error.
struct TReading {
    std::vector<QStringList> Values;
    QStringList Findings;
    QString Error;
};

TReading Read(const QString& file, bool whole) {
    TVarList vars(true);
    for (const char* name : {"N", "S", "Missing"}) {
        auto* var = new TVar;
        var->Name = QString::fromLatin1(name);
        var->Kind = var->Name == QStringLiteral("S") ? vkMoney : vkString;
        vars.Add(var);
    }
    TDiagnostics found;
    TReading reading;
    try {
        if (whole) {
            AppendCsvValues(ReadCsvFile(file, found), vars, &found, QStringLiteral("Q"));
        } else {
            CsvFileDataSource(file, QStringLiteral("Q"))(vars, found);
        }
    } catch (const Exception& failure) {
        reading.Error = failure.Message();
    }
    for (TVar* var : vars) {
        reading.Values.push_back(var->Values);
    }
    for (const TDiagnostic& finding : found.List()) {
        reading.Findings << finding.Text();
    }
    std::sort(reading.Findings.begin(), reading.Findings.end());
    return reading;
}

// Records of Cyrillic text, quoted fields with doubled quotes and line breaks, amounts, until
// the file is past two parts; at the first part's end a letter's two bytes are cut apart, at
// the second's a doubled quote.
QByteArray LongCsv() {
    QByteArray csv = "\xEF\xBB\xBFN,S\r\n";
    auto padTo = [&csv](qint64 end) {
        while (csv.size() + 16 < end) {
            csv += "x,1\n";
        }
        while (csv.size() < end) {
            csv += "x";
            if (csv.size() < end)
                csv += "\n";
        }
    };
    for (int i = 0; csv.size() < kPart - 64; ++i) {
        csv += QStringLiteral("Получатель %1,\"%1 000,50\"\n\"строка \"\"%1\"\"\nвторая\",7\n")
                   .arg(i)
                   .toUtf8();
    }
    padTo(kPart - 1);
    csv += "\xD0\xAF,2\n\"";  // "Я": its second byte starts the second part
    while (csv.size() < 2 * kPart - 64) {
        csv += "текст ";
    }
    padTo(2 * kPart - 1);
    csv += "\"\"в кавычках\"\" и дальше\",3\nконец,4\n";
    return csv;
}

TEST(CsvFile, ReadAPartAtATimeItGivesWhatReadingItWholeGives) {
    QTemporaryDir dir;
    const QByteArray longCsv = LongCsv();
    QByteArray notUtf8Late = longCsv;
    notUtf8Late.replace(static_cast<int>(notUtf8Late.size()) - 8, 1, "\xC0");  // "А" in 1251
    QByteArray strangeLate = longCsv;
    strangeLate.replace(static_cast<int>(strangeLate.size()) - 8, 1, "\x81");
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"UTF-8 over three parts", longCsv},
        {"one Windows-1251 byte in the last part", notUtf8Late},
        {"a byte that is no Cyrillic letter in either", strangeLate},
        {"cut inside a UTF-8 sequence", longCsv.left(longCsv.size() - 1) + "\xD0"},
        {"semicolons, Windows-1251", "N;S\r\n\xCE\xCE\xCE;237750,80\r\n\xC0;abc\r\n"},
        {"unclosed quote", "N,S\nA,1\n\"B,2\n"},
        {"header only", "N,S"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QStringLiteral("data.csv"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.Bytes);
        out.close();
        const TReading whole = Read(file, true);
        const TReading parts = Read(file, false);
        EXPECT_EQ(parts.Error, whole.Error);
        EXPECT_EQ(parts.Findings, whole.Findings);
        if (whole.Error.isEmpty()) {
            ASSERT_EQ(parts.Values.size(), whole.Values.size());
            for (size_t v = 0; v < whole.Values.size(); ++v) {
                EXPECT_EQ(parts.Values[v], whole.Values[v]) << "variable " << v;
            }
        }
    }
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("none.csv")), false).Error,
              dir.filePath(QStringLiteral("none.csv")) + QStringLiteral(": not found"));
}

}  // namespace
}  // namespace platdoc
