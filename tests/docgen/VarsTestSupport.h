#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

#include "QStringPrinter.h"
#include "VarsObj.h"

namespace platdoc::test {

// Appends a variable to a list that owns it; FieldName is the name.
inline TVar* AddVar(TVarList& list, const QString& name, int kind, const QString& value = {},
                    const QString& source = {}, const QStringList& values = {}) {
    auto* var = new TVar;
    var->Name = name;
    var->FieldName = name;
    var->Kind = kind;
    var->Value = value;
    var->Source = source;
    var->Values = values;
    list.Add(var);
    return var;
}

}  // namespace platdoc::test
