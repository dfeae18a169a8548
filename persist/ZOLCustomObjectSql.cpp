// Statement text generation of the persistent object: literals and the four statement kinds.
// Nothing here touches a connection.
#include "ZOLCustomObject.h"

#include <clocale>

namespace platdoc {

namespace {

// One value for the whole process, shared by every persistent object. DecimalLiteral reads it
// while a statement is being built, so a change affects only text generated afterwards.
QChar GSQLDecimalSeparator = QLatin1Char('.');

// The last character of the last line replaced (the trailing "," of a list).
void ReplaceLastChar(QStringList& lines, QChar replacement) {
    // An empty list or an empty last line is left alone, since the index size() - 1 would then be
    // out of range.
    if (!lines.isEmpty() && !lines.last().isEmpty()) {
        lines.last()[lines.last().size() - 1] = replacement;
    }
}

}  // namespace

QChar TZOLCustomObject::SQLDecimalSeparator() {
    return GSQLDecimalSeparator;
}

void TZOLCustomObject::SetSQLDecimalSeparator(QChar separator) {
    GSQLDecimalSeparator = separator;
}

QString TZOLCustomObject::StringLiteral(const QString& text) {
    QString doubled = text;
    // A NUL would end the statement's text there; string values drop them as well.
    doubled.remove(QChar(0));
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString TZOLCustomObject::DateLiteral(TDateTime value) {
    // The zero date is the in-memory form of "no date", so it is written as NULL and never reaches
    // DecodeDate.
    if (value == 0.0) {
        return QStringLiteral("NULL");
    }
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value, &year, &month, &day);
    // The ODBC date escape, which leaves the database's own date format out of play. The zero
    // padding keeps the widths fixed: 5 March 2024 gives {d '2024-03-05'}. Only the date part goes
    // into the literal.
    return QStringLiteral("{d '%1-%2-%3'}")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString TZOLCustomObject::DecimalLiteral(const QString& text) {
    QString result = text;
    // Commas must go before the point is replaced, because the configured separator may itself be
    // a comma and would be removed again. With "," set, "1,234.50" becomes "1234.50" and then
    // "1234,50". A text with nothing left gives "0".
    result.remove(QLatin1Char(','));
    result.replace(QLatin1Char('.'), GSQLDecimalSeparator);
    return result.isEmpty() ? QStringLiteral("0") : result;
}

QString TZOLCustomObject::DecimalFromResultText(const QString& text) {
    // The C locale's decimal point is read on each call, so a locale change takes effect at once.
    // Under a locale with "," a result text "12,5" comes back as "12.5".
    const QChar point = QLatin1Char(*std::localeconv()->decimal_point);
    // A text that has its "." is in the right form already.
    if (point == QLatin1Char('.') || text.contains(QLatin1Char('.'))) {
        return text;
    }
    QString result = text;
    result.replace(point, QLatin1Char('.'));
    return result;
}

// Reads through GetValue, so a bound control's content is taken over first. Generating a literal
// can therefore change the attribute and set its Modified flag, and an integer control holding no
// integer makes it throw EConvertError.
QString TZOLCustomObject::ValueLiteral(TZOLType& attribute) {
    switch (attribute.Kind()) {
        case zkString:
            return StringLiteral(static_cast<TZOLString&>(attribute).GetValue());
        case zkInteger:
            return QString::number(static_cast<TZOLInteger&>(attribute).GetValue());
        case zkDateTime:
            return DateLiteral(static_cast<TZOLDateTime&>(attribute).GetValue());
        case zkBoolean:
            return static_cast<TZOLBoolean&>(attribute).GetValue() ? QStringLiteral("1")
                                                                   : QStringLiteral("0");
        case zkDecimal:
            // Quotes doubled as well: a decimal value is taken from its edit unchecked.
            return StringLiteral(DecimalLiteral(static_cast<TZOLDecimal&>(attribute).GetValue()));
        case zkBlob:
            // The bytes follow through a parameter; NULL stands in on every database (PostgreSQL
            // 15 refuses 0x00) and stays for an image of at most one byte.
            return QStringLiteral("NULL");
    }
    return QString();
}

// Builds the test that a column still holds its stored value, for the WHERE part of an UPDATE. It
// uses OldValue, not the current value. An in-memory empty string or 0 cannot be told from NULL,
// so those cases accept both: an old integer 0 gives (Qty IS NULL OR Qty = 0), while an old 7
// gives Qty = 7.
QString TZOLCustomObject::LoadedCondition(TZOLType& attribute) {
    const QString& column = attribute.FieldName();
    const QString isNull = column + QStringLiteral(" IS NULL");
    auto orNull = [&](const QString& literal) {
        return QLatin1Char('(') + isNull + QStringLiteral(" OR ") + column + QStringLiteral(" = ") +
               literal + QLatin1Char(')');
    };
    switch (attribute.Kind()) {
        case zkString: {
            const QString& old = static_cast<TZOLString&>(attribute).OldValue();
            return old.isEmpty() ? orNull(QStringLiteral("''"))
                                 : column + QStringLiteral(" = ") + StringLiteral(old);
        }
        case zkInteger: {
            const std::int32_t old = static_cast<TZOLInteger&>(attribute).OldValue();
            return old == 0 ? orNull(QStringLiteral("0"))
                            : column + QStringLiteral(" = ") + QString::number(old);
        }
        case zkDateTime: {
            const TDateTime old = static_cast<TZOLDateTime&>(attribute).OldValue();
            // DateLiteral would turn the zero date into NULL, and in SQL a comparison "= NULL" is
            // never true, so this case needs IS NULL.
            return old == 0.0 ? isNull : column + QStringLiteral(" = ") + DateLiteral(old);
        }
        case zkBoolean:
            return column + (static_cast<TZOLBoolean&>(attribute).OldValue()
                                 ? QStringLiteral(" = 1")
                                 : QStringLiteral(" = 0"));
        case zkDecimal: {
            // A NUMERIC column compares with no empty text: an empty amount is only NULL.
            const QString& old = static_cast<TZOLDecimal&>(attribute).OldValue();
            return old.isEmpty()
                       ? isNull
                       : column + QStringLiteral(" = ") + StringLiteral(DecimalLiteral(old));
        }
        // A blob gets no condition. The empty result tells BuildUpdate to add nothing for it.
        case zkBlob:
            break;
    }
    return QString();
}

// Makes the current values the stored ones, against which IsChanged and LoadedCondition then
// compare. Call it only when the attributes match the database row, or the next UPDATE will look
// for values the row does not hold.
void TZOLCustomObject::MarkLoaded() {
    for (TZOLType* attribute : FAttributes) {
        attribute->Accept();
    }
}

// Bound controls are rewritten even for unmodified attributes, so input not yet taken over is
// discarded too.
void TZOLCustomObject::RevertAll() {
    for (TZOLType* attribute : FAttributes) {
        attribute->Revert();
    }
}

// More than a count: IsChanged first takes over each bound control's content, which sets Modified
// where it differs. BuildUpdate relies on this when it tests Modified afterwards. The count covers
// the attributes of all tables, not of one.
int TZOLCustomObject::CountChanged() {
    int count = 0;
    for (TZOLType* attribute : FAttributes) {
        if (attribute->Kind() == zkBoolean) {
            continue;
        }
        if (attribute->IsChanged()) {
            ++count;
        }
    }
    return count;
}

void TZOLCustomObject::ClearBlobParams() {
    FBlobParams.clear();
}

void TZOLCustomObject::AddBlobParam(const QString& tableName, const QString& fieldName,
                                    const TMemoryStream& stream, int tableIndex,
                                    int attributeIndex) {
    auto param = std::make_unique<TSubObject>();
    param->TableIndex = tableIndex;
    param->AttributeIndex = attributeIndex;
    param->TableName = tableName;
    param->FieldName = fieldName;
    // The parameter gets its own stream built from the bytes, so it does not depend on the
    // attribute's stream or its position.
    param->Stream = TMemoryStream(stream.Bytes());
    FBlobParams.push_back(std::move(param));
}

// Returns table indices from last to first. A negative argument means all tables; otherwise it is
// the number of tables to take before the last one. With three tables, 0 gives {2}, 1 gives {2,
// 1}, and 5 is capped to {2, 1, 0}.
std::vector<int> TZOLCustomObject::TablesInRange(int tables) const {
    const int count = static_cast<int>(FTables.size());
    const int first = tables < 0 ? 0 : qMax(0, count - (tables + 1));
    std::vector<int> indices;
    for (int i = count - 1; i >= first; --i) {
        indices.push_back(i);
    }
    return indices;
}

// Entry point for all four kinds. A SELECT goes into FSQL as a list of lines, while the other
// kinds fill FStatements with one statement per table. Blob parameters are cleared first so that
// those of an earlier build do not mix with the new ones.
void TZOLCustomObject::BuildSQL(TZOLSQLKind kind, int tables) {
    FSQL.clear();
    ClearBlobParams();
    switch (kind) {
        case skSelect:
            BuildSelect();
            break;
        case skInsert:
            BuildInsert(tables);
            break;
        case skUpdate:
            BuildUpdate(tables);
            break;
        case skDelete:
            BuildDelete(tables);
            break;
    }
}

void TZOLCustomObject::BuildSelect() {
    FSQL.append(QStringLiteral("SELECT"));
    for (int i = 0; i < FSelectList.size(); ++i) {
        FSQL.append(FSelectList.at(i) + (i + 1 < FSelectList.size() ? "," : ""));
    }
    FSQL.append(QStringLiteral("FROM"));
    for (int i = 0; i < FTables.size(); ++i) {
        // Empty names are skipped, but the comma depends on the index alone. For {"A", ""} the
        // loop therefore leaves "A,", which becomes "A " below.
        if (!FTables.at(i).isEmpty()) {
            FSQL.append(FTables.at(i) + (i + 1 < FTables.size() ? "," : ""));
        }
    }
    // An empty last table leaves the previous entry's ",".
    if (FSQL.last().endsWith(QLatin1Char(','))) {
        ReplaceLastChar(FSQL, QLatin1Char(' '));
    }
    if (!FWhereList.isEmpty()) {
        FSQL.append(QStringLiteral("WHERE"));
        for (int i = 0; i < FWhereList.size(); ++i) {
            FSQL.append(FWhereList.at(i) + (i + 1 < FWhereList.size() ? " AND" : ""));
        }
    }
}

// Writes every non-key attribute of a table, changed or not. Key columns are left out of the
// statement.
void TZOLCustomObject::BuildInsert(int tables) {
    FStatements.clear();
    for (int tableIndex : TablesInRange(tables)) {
        const QString& table = FTables.at(tableIndex);
        // The count spans the whole object, so one change anywhere lets each named table in the
        // range get its INSERT.
        if (table.isEmpty() || CountChanged() <= 0) {
            continue;
        }
        QStringList columns;
        QStringList values;
        for (int a = 0; a < static_cast<int>(FAttributes.size()); ++a) {
            TZOLType& attribute = *FAttributes[a];
            if (attribute.TableName() != table || attribute.IsKey()) {
                continue;
            }
            // Columns and values pair up by position, so both lists must grow together in the same
            // pass.
            columns.append(attribute.FieldName() + QLatin1Char(','));
            values.append(ValueLiteral(attribute) + QLatin1Char(','));
            if (attribute.Kind() == zkBlob) {
                // ValueLiteral above has already taken over a bound image, so Value() is current
                // here. The table and attribute indices record which column the bytes belong to.
                AddBlobParam(table, attribute.FieldName(),
                             static_cast<TZOLBlob&>(attribute).Value(), tableIndex, a);
            }
        }
        // A table with nothing but its key has no column to insert.
        if (columns.isEmpty()) {
            continue;
        }
        QStringList statement{QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")};
        statement += columns;
        // The last comma becomes the closing bracket, here and for the values. Columns A and B
        // give "INSERT INTO T (", "A,", "B)", "VALUES (", "'x',", "5)". With an empty list this
        // would overwrite the opening bracket instead, hence the check above.
        ReplaceLastChar(statement, QLatin1Char(')'));
        statement.append(QStringLiteral("VALUES ("));
        statement += values;
        ReplaceLastChar(statement, QLatin1Char(')'));
        FStatements.push_back(statement);
    }
}

// Selects the row by the current key values, not the stored ones. Each entry but the last ends in
// " AND", so two keys give "A = 1 AND", "B = 2". A table without key attributes gives an empty
// list.
QStringList TZOLCustomObject::KeyConditions(const QString& tableName) const {
    QStringList conditions;
    for (TZOLType* attribute : FAttributes) {
        if (attribute->TableName() == tableName && attribute->IsKey() &&
            attribute->Kind() != zkBlob) {
            conditions.append(attribute->FieldName() + QStringLiteral(" = ") +
                              ValueLiteral(*attribute));
        }
    }
    for (int i = 0; i + 1 < conditions.size(); ++i) {
        conditions[i] += QStringLiteral(" AND");
    }
    return conditions;
}

void TZOLCustomObject::BuildUpdate(int tables) {
    FStatements.clear();
    for (int tableIndex : TablesInRange(tables)) {
        const QString& table = FTables.at(tableIndex);
        // CountChanged has to run before the loop below, since it brings control input into the
        // attributes and so settles their Modified flags.
        if (table.isEmpty() || CountChanged() <= 0) {
            continue;
        }
        QStringList statement{QStringLiteral("UPDATE ") + table + QStringLiteral(" SET")};
        // Each written column must still hold what was loaded, or a save would silently undo
        // another user's change of it.
        QStringList loaded;
        for (int a = 0; a < static_cast<int>(FAttributes.size()); ++a) {
            TZOLType& attribute = *FAttributes[a];
            // Modified decides, not a comparison with the stored value: a column set to something
            // else and then back again is still written.
            if (attribute.TableName() != table || attribute.IsKey() || !attribute.Modified()) {
                continue;
            }
            statement.append(attribute.FieldName() + QStringLiteral(" = ") +
                             ValueLiteral(attribute) + QLatin1Char(','));
            const QString condition = LoadedCondition(attribute);
            if (!condition.isEmpty()) {
                loaded.append(condition);
            }
            if (attribute.Kind() == zkBlob) {
                AddBlobParam(table, attribute.FieldName(),
                             static_cast<TZOLBlob&>(attribute).Value(), tableIndex, a);
            }
        }
        // Nothing modified in this table: the other tables may still have changes to write.
        if (statement.size() == 1) {
            continue;
        }
        ReplaceLastChar(statement, QLatin1Char(' '));
        statement.append(QStringLiteral("Where "));
        QStringList conditions = KeyConditions(table);
        // Joins the stored-value tests to the key tests. Changing Name from a to b in row 7 gives
        // SET Name = 'b' Where Id = 7 AND Name = 'a'. If the row's Name has changed meanwhile, the
        // statement matches no row.
        for (const QString& condition : loaded) {
            if (!conditions.isEmpty()) {
                conditions.last() += QStringLiteral(" AND");
            }
            conditions.append(condition);
        }
        statement += conditions;
        FStatements.push_back(statement);
    }
}

// Does not look at CountChanged, so an unchanged object gets its statements too. Tables go from
// last to first, as in the other kinds.
void TZOLCustomObject::BuildDelete(int tables) {
    FStatements.clear();
    for (int tableIndex : TablesInRange(tables)) {
        const QString& table = FTables.at(tableIndex);
        QStringList statement{QStringLiteral("DELETE FROM ") + table, QStringLiteral("Where ")};
        statement += KeyConditions(table);
        FStatements.push_back(statement);
    }
}

}  // namespace platdoc
