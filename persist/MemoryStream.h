#pragma once

#include <QByteArray>

namespace platdoc {

// A byte stream held in memory with a read/write position, as image values keep their bytes.
class TMemoryStream {
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : FBytes(std::move(bytes)) {}

    const QByteArray& Bytes() const { return FBytes; }
    qsizetype Size() const { return FBytes.size(); }
    qsizetype Position() const { return FPosition; }
    void SetPosition(qsizetype position) { FPosition = qBound<qsizetype>(0, position, Size()); }

    void Clear() {
        FBytes.clear();
        FPosition = 0;
    }
    // Writes at the position, growing the stream as needed.
    void Write(const QByteArray& bytes) {
        FBytes.replace(FPosition, qMin(bytes.size(), Size() - FPosition), bytes);
        FPosition += bytes.size();
    }
    // Reads one byte at the position; false at the end.
    bool ReadByte(char* byte) {
        if (FPosition >= Size()) {
            return false;
        }
        *byte = FBytes.at(FPosition++);
        return true;
    }

  private:
    QByteArray FBytes;
    qsizetype FPosition = 0;
};

}  // namespace platdoc
