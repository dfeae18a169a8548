#pragma once

#include <QAccessible>
#include <QMap>
#include <QString>
#include <QWidget>

namespace platdoc::test {

// Every interface under a window's accessible interface, by name, as assistive technology
// walks them (the first of a name wins).
inline QMap<QString, QAccessibleInterface*> AccessibleByName(QWidget* window) {
    QMap<QString, QAccessibleInterface*> found;
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (!node) {
            continue;
        }
        const QString name = node->text(QAccessible::Name);
        if (!name.isEmpty() && !found.contains(name)) {
            found.insert(name, node);
        }
        // Table cells are reached through the table, not walked one by one.
        if (node->tableInterface()) {
            continue;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            pending.push_back(node->child(i));
        }
    }
    return found;
}

}  // namespace platdoc::test
