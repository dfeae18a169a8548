#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QDataStream;

namespace platdoc {

// Display settings of one result column, chosen by column name.
struct TColumnObj {
    QString Title;   // replaces the display label
    int Width = 10;  // replaces the display width
    bool Visible = true;
};

// Column names, sorted without regard to case and without duplicates, each with the settings it
// owns. Lookup by name is exact.
class TColumnEx {
  public:
    TColumnEx() = default;
    TColumnEx(const TColumnEx& other) { Assign(other); }
    TColumnEx& operator=(const TColumnEx& other) {
        Assign(other);
        return *this;
    }

    // Copies the names with copies of their settings.
    void Assign(const TColumnEx& other);
    void Clear() { FItems.clear(); }

    // Adds a name (a duplicate is ignored) and returns its position.
    int Add(const QString& name);
    int Count() const { return static_cast<int>(FItems.size()); }
    const QString& Name(int index) const { return FItems.at(index).Name; }
    QStringList Names() const;
    // The settings at a position; none when nothing is attached.
    TColumnObj* Object(int index) const { return FItems.at(index).Object.get(); }
    void SetObject(int index, std::unique_ptr<TColumnObj> object);
    // The settings of a name (exact match), or none.
    TColumnObj* Find(const QString& name) const;

  private:
    struct Item {
        QString Name;
        std::unique_ptr<TColumnObj> Object;
    };
    std::vector<Item> FItems;
};

// The stored "ColumnObj" form: for each name in list order its Width, Title and Visible.
// Values that cannot be read take width 10, an empty title and visible true.
void WriteColumnObj(QDataStream& stream, const TColumnEx& columns);
void ReadColumnObj(QDataStream& stream, TColumnEx& columns);

}  // namespace platdoc
