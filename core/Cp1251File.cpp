#include "Cp1251File.h"

#include <iconv.h>
#include <QFile>
#include <QSet>

#include "OutputWriter.h"

namespace platdoc {

namespace {

constexpr qsizetype kLinesPerProgress = 4096;  // a power of two
constexpr char16_t kUndefinedByte = 0xFFFD;
constexpr char kLost = '?';

// The code page as tables, read once from the system's converter so the bytes stay exactly
// those it makes: each byte's character, and each character's byte (absent: lost).
struct TCp1251Tables {
    char16_t Decode[256];
    unsigned char Encode[0x10000];
    bool Encodable[0x10000];

    TCp1251Tables() : Decode{}, Encode{}, Encodable{} {
        const iconv_t handle = iconv_open("UTF-16LE", "CP1251");
        for (int byte = 0; byte < 256; ++byte) {
            Decode[byte] = kUndefinedByte;
            if (handle == reinterpret_cast<iconv_t>(-1)) {
                continue;
            }
            char in = static_cast<char>(byte);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            std::size_t inLeft = 1, outLeft = sizeof out;
            iconv(handle, nullptr, nullptr, nullptr, nullptr);
            if (iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                sizeof out - outLeft == 2) {
                Decode[byte] = static_cast<char16_t>(out[0] | (out[1] << 8));
            }
        }
        if (handle != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(handle);
        }
        // Byte 0x98 has no character: nothing encodes to it, and U+FFFD stays lost.
        for (int byte = 255; byte >= 0; --byte) {
            if (Decode[byte] != kUndefinedByte) {
                Encode[Decode[byte]] = static_cast<unsigned char>(byte);
                Encodable[Decode[byte]] = true;
            }
        }
    }
};

const TCp1251Tables& Tables() {
    static const TCp1251Tables tables;
    return tables;
}

bool IsHighSurrogate(char16_t unit) {
    return (unit & 0xFC00) == 0xD800;
}
bool IsLowSurrogate(char16_t unit) {
    return (unit & 0xFC00) == 0xDC00;
}

// Writes text in 1251 at out; returns the end. A surrogate pair is one character (lost: one
// '?'), as is a surrogate without its partner.
char* EncodeTo(const QString& text, char* out, const TCp1251Tables& tables) {
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    while (in < end) {
        const char16_t unit = *in++;
        if (tables.Encodable[unit]) {
            *out++ = static_cast<char>(tables.Encode[unit]);
            continue;
        }
        if (IsHighSurrogate(unit) && in < end && IsLowSurrogate(*in)) {
            ++in;
        }
        *out++ = kLost;
    }
    return out;
}

QString DecodeFrom(const char* bytes, qsizetype size, const TCp1251Tables& tables) {
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i) {
        out[i] = tables.Decode[static_cast<unsigned char>(bytes[i])];
    }
    return text;
}

// The length of the line starting at from and where the next one starts (CR LF, LF or CR).
qsizetype LineEnd(const char* bytes, qsizetype size, qsizetype from, qsizetype* next) {
    qsizetype i = from;
    while (i < size && bytes[i] != '\r' && bytes[i] != '\n') {
        ++i;
    }
    *next = i < size ? i + 1 : size;
    if (i < size && bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') {
        *next = i + 2;
    }
    return i - from;
}

}  // namespace

QByteArray ToCp1251(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* const end = EncodeTo(text, bytes.data(), Tables());
    bytes.truncate(end - bytes.constData());
    return bytes;
}

QString CharactersOutsideCp1251(const QString& text) {
    // Every '?' of the converted text that was no '?' before marks a lost character.
    if (ToCp1251(text).count('?') == text.count(QLatin1Char('?'))) {
        return QString();
    }
    QString lost;
    QSet<QString> seen;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so the result never holds half of it.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        if (character == QStringLiteral("?") || seen.contains(character)) {
            continue;
        }
        seen.insert(character);
        // Uses contains because a surrogate pair is skipped in two units and can yield two
        // question marks.
        if (ToCp1251(character).contains('?')) {
            lost += character;
        }
    }
    return lost;
}

QString FromCp1251(const QByteArray& bytes) {
    return DecodeFrom(bytes.constData(), bytes.size(), Tables());
}

// For "a\r\n\nb" the result is "a", an empty line and "b": the CR takes the LF after it along,
// while the second LF ends a line of its own.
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
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype total = 0;
    for (qsizetype at = 0; at < size; ++total) {
        LineEnd(data, size, at, &at);
    }
    const TCp1251Tables& tables = Tables();
    QStringList lines;
    lines.reserve(total);
    for (qsizetype at = 0; at < size;) {
        const qsizetype from = at;
        const qsizetype length = LineEnd(data, size, from, &at);
        lines.append(DecodeFrom(data + from, length, tables));
        if (progress && (lines.size() & (kLinesPerProgress - 1)) == 0) {
            progress(lines.size(), total);
        }
    }
    if (progress) {
        progress(lines.size(), total);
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

QByteArray JoinCp1251Lines(const QStringList& lines, const TLinesProgress& progress) {
    qsizetype size = 0;
    for (const QString& line : lines) {
        size += line.size() + 2;  // a character is at most one byte
    }
    QByteArray bytes(size, Qt::Uninitialized);
    const TCp1251Tables& tables = Tables();
    char* out = bytes.data();
    qsizetype done = 0;
    for (const QString& line : lines) {
        out = EncodeTo(line, out, tables);
        *out++ = '\r';
        *out++ = '\n';
        if (progress && (++done & (kLinesPerProgress - 1)) == 0) {
            progress(done, lines.size());
        }
    }
    bytes.truncate(out - bytes.constData());
    if (progress) {
        progress(lines.size(), lines.size());
    }
    return bytes;
}

QString WriteCp1251File(const QString& path, const QStringList& lines,
                        const TLinesProgress& progress) {
    return WriteOutputFile(path, JoinCp1251Lines(lines, progress));
}

bool WriteCp1251Lines(const QString& path, const QStringList& lines) {
    return WriteCp1251File(path, lines).isEmpty();
}

}  // namespace platdoc
