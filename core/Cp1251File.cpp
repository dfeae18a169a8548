#include "Cp1251File.h"

#include <iconv.h>
#include <QFile>
#include <QSet>
#include <cerrno>

#include "OutputWriter.h"

namespace platdoc {

namespace {

constexpr qsizetype kLinesPerProgress = 4096;  // a power of two

// A high surrogate followed by a low one, in UTF-16LE bytes.
bool IsSurrogatePairLE(const char* bytes) {
    const auto high = static_cast<unsigned char>(bytes[1]);
    const auto low = static_cast<unsigned char>(bytes[3]);
    return (high & 0xFC) == 0xD8 && (low & 0xFC) == 0xDC;
}

// One iconv conversion; an unconvertible input unit is replaced and skipped.
class IconvConverter {
  public:
    IconvConverter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    ~IconvConverter() {
        if (FHandle != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(FHandle);
        }
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    QByteArray Convert(const QByteArray& input, std::size_t inputUnit,
                       const QByteArray& replacement) const {
        QByteArray output;
        if (FHandle == reinterpret_cast<iconv_t>(-1)) {
            return output;
        }
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.constData());
        std::size_t inLeft = static_cast<std::size_t>(input.size());
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = iconv(FHandle, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // EILSEQ or EINVAL: replace one input unit and go on; a UTF-16 surrogate pair
                // is one character and gets one replacement.
                std::size_t skip = inLeft < inputUnit ? inLeft : inputUnit;
                if (inputUnit == 2 && inLeft >= 4 && IsSurrogatePairLE(in)) {
                    skip = 4;
                }
                in += skip;
                inLeft -= skip;
                output.append(replacement);
            }
        }
        return output;
    }

  private:
    iconv_t FHandle;
};

}  // namespace

QByteArray ToCp1251(const QString& text) {
    // An iconv descriptor keeps state while it converts: one per thread.
    thread_local const IconvConverter converter("CP1251", "UTF-16LE");
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return converter.Convert(utf16, 2, QByteArray("?"));
}

QString CharactersOutsideCp1251(const QString& text) {
    // Every '?' of the converted text that was no '?' before marks a lost character.
    if (ToCp1251(text).count('?') == text.count(QLatin1Char('?'))) {
        return QString();
    }
    QString lost;
    QSet<QString> seen;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        if (character == QStringLiteral("?") || seen.contains(character)) {
            continue;
        }
        seen.insert(character);
        if (ToCp1251(character).contains('?')) {
            lost += character;
        }
    }
    return lost;
}

QString FromCp1251(const QByteArray& bytes) {
    thread_local const IconvConverter converter("UTF-16LE", "CP1251");
    const QByteArray utf16 = converter.Convert(bytes, 1, QByteArray("\xFD\xFF", 2));
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QList<QByteArray> SplitByteLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = bytes.at(i);
        if (ch == '\r' || ch == '\n') {
            lines.append(bytes.mid(start, i - start));
            if (ch == '\r' && i + 1 < size && bytes.at(i + 1) == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < size) {
        lines.append(bytes.mid(start));
    }
    return lines;
}

QStringList SplitCp1251Lines(const QByteArray& bytes, const TLinesProgress& progress) {
    const QList<QByteArray> raw = SplitByteLines(bytes);
    QStringList lines;
    lines.reserve(raw.size());
    for (const QByteArray& line : raw) {
        lines.append(FromCp1251(line));
        if (progress && (lines.size() & (kLinesPerProgress - 1)) == 0) {
            progress(lines.size(), raw.size());
        }
    }
    if (progress) {
        progress(lines.size(), raw.size());
    }
    return lines;
}

bool ReadCp1251Lines(const QString& path, QStringList* lines, const TLinesProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    *lines = SplitCp1251Lines(bytes, progress);
    return true;
}

QString WriteCp1251File(const QString& path, const QStringList& lines,
                        const TLinesProgress& progress) {
    QByteArray bytes;
    qsizetype done = 0;
    for (const QString& line : lines) {
        bytes += ToCp1251(line);
        bytes += "\r\n";
        if (progress && (++done & (kLinesPerProgress - 1)) == 0) {
            progress(done, lines.size());
        }
    }
    if (progress) {
        progress(lines.size(), lines.size());
    }
    return WriteOutputFile(path, bytes);
}

bool WriteCp1251Lines(const QString& path, const QStringList& lines) {
    return WriteCp1251File(path, lines).isEmpty();
}

}  // namespace platdoc
