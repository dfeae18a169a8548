/*
 * Keeps column names sorted, each with settings it owns, and saves those settings to a stream and
 * reads them back. The stream holds no names: settings find their column by position alone, so
 * ReadColumnObj needs a list already filled with the same names as when it was written. A tag byte
 * before each value lets the reader notice an absent one and keep its default.
 */
#include "ODBCColumnObj.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace platdoc {

namespace {

// Value tags of the stored list, so that a reader can tell a missing or foreign value.
enum : quint8 { TagEnd = 0, TagInteger = 1, TagString = 2, TagBoolean = 3 };

// Peeking leaves the byte in place, so the caller can test for another tag next. At the end of the
// data the answer is false.
bool NextTagIs(QDataStream& stream, quint8 tag) {
    QIODevice* device = stream.device();
    char next = 0;
    return device && device->peek(&next, 1) == 1 && quint8(next) == tag;
}

}  // namespace

void TColumnEx::Assign(const TColumnEx& other) {
    // Without this test, clear() would empty the source as well.
    if (&other == this) {
        return;
    }
    FItems.clear();
    for (const Item& item : other.FItems) {
        FItems.push_back(
            {item.Name, item.Object ? std::make_unique<TColumnObj>(*item.Object) : nullptr});
    }
}

int TColumnEx::Add(const QString& name) {
    auto less = [](const Item& item, const QString& key) {
        return QString::compare(item.Name, key, Qt::CaseInsensitive) < 0;
    };
    // Finds the first name not less than the new one. Adding "code" to "Amount", "Date" returns 1
    // and moves "Date" to 2, so positions obtained earlier may shift. Adding "DATE" then returns 2
    // and keeps the old spelling.
    auto at = std::lower_bound(FItems.begin(), FItems.end(), name, less);
    if (at != FItems.end() && QString::compare(at->Name, name, Qt::CaseInsensitive) == 0) {
        return int(at - FItems.begin());
    }
    at = FItems.insert(at, Item{name, nullptr});
    return int(at - FItems.begin());
}

QStringList TColumnEx::Names() const {
    QStringList names;
    for (const Item& item : FItems) {
        names << item.Name;
    }
    return names;
}

void TColumnEx::SetObject(int index, std::unique_ptr<TColumnObj> object) {
    FItems.at(index).Object = std::move(object);
}

TColumnObj* TColumnEx::Find(const QString& name) const {
    for (const Item& item : FItems) {
        if (item.Name == name) {
            return item.Object.get();
        }
    }
    return nullptr;
}

void WriteColumnObj(QDataStream& stream, const TColumnEx& columns) {
    const TColumnObj defaults;
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumnObj* object = columns.Object(i);
        // A name without settings is written with the defaults; skipping it would shift all later
        // settings by one column.
        const TColumnObj& value = object ? *object : defaults;
        stream << quint8(TagInteger) << qint32(value.Width) << quint8(TagString) << value.Title
               << quint8(TagBoolean) << value.Visible;
    }
    stream << quint8(TagEnd);
}

void ReadColumnObj(QDataStream& stream, TColumnEx& columns) {
    int index = 0;
    quint8 tag = 0;
    while (!stream.atEnd() && !NextTagIs(stream, TagEnd)) {
        auto object = std::make_unique<TColumnObj>();
        bool any = false;
        if (NextTagIs(stream, TagInteger)) {
            qint32 width = 0;
            stream >> tag >> width;
            object->Width = width;
            any = true;
        }
        if (NextTagIs(stream, TagString)) {
            stream >> tag >> object->Title;
            any = true;
        }
        if (NextTagIs(stream, TagBoolean)) {
            stream >> tag >> object->Visible;
            any = true;
        }
        if (!any) {
            break;  // a foreign value: the rest of the list cannot be read
        }
        // Entries beyond the list are read but dropped, so the stream still advances to the end
        // tag.
        if (index < columns.Count()) {
            columns.SetObject(index, std::move(object));
        }
        ++index;
        if (stream.status() != QDataStream::Ok) {
            break;
        }
    }
    // Consumed only when present, leaving the stream at whatever was stored next.
    if (NextTagIs(stream, TagEnd)) {
        stream >> tag;
    }
}

}  // namespace platdoc
