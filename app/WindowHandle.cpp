#include "WindowHandle.h"

#include <QHash>
#include <QObject>
#include <QWidget>

namespace platdoc {

namespace {

struct THandleTable {
    qintptr Last = 0;
    QHash<const QObject*, qintptr> ByWindow;
    QHash<qintptr, QWidget*> ByHandle;
};

// Never freed: windows may outlive the static objects at exit and still unregister.
THandleTable& Table() {
    static THandleTable* table = new THandleTable;
    return *table;
}

}  // namespace

qintptr WindowHandle(QWidget* window) {
    if (!window) {
        return 0;
    }
    THandleTable& table = Table();
    auto found = table.ByWindow.constFind(window);
    if (found != table.ByWindow.constEnd()) {
        return *found;
    }
    const qintptr handle = ++table.Last;
    table.ByWindow.insert(window, handle);
    table.ByHandle.insert(handle, window);
    // The entry goes when the window does, so a new window at the same address gets a new number.
    QObject::connect(window, &QObject::destroyed, [handle](QObject* gone) {
        THandleTable& t = Table();
        t.ByWindow.remove(gone);
        t.ByHandle.remove(handle);
    });
    return handle;
}

QWidget* FindWindowByHandle(qintptr handle) {
    return Table().ByHandle.value(handle, nullptr);
}

}  // namespace platdoc
