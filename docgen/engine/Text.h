#pragma once

#include <QString>
#include <QStringList>

namespace platdoc {

// Lines of text kept by a non-visual component (the list of function signatures, for one).
class TText {
  public:
    const QStringList& Items() const { return FItems; }
    // Copies the lines; every tab after the first line becomes a blank.
    void SetItems(const QStringList& items);
    // All lines joined by CR LF.
    QString Text() const;
    // Splits at CR LF, LF or CR into lines.
    void SetText(const QString& text);
    int Count() const { return static_cast<int>(FItems.size()); }
    QString Line(int index) const { return FItems.at(index); }

  private:
    QStringList FItems;
};

}  // namespace platdoc
