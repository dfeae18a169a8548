/*
 * Turns a query definition stored in metadata tables into the text of a SQL script, appended line
 * by line to the caller's list. BuildQuery drives it: it finds the query by name, loads its
 * objects and fields into memory, then makes the joins, conditions and ordering from them. The
 * server kind held in FKind decides the form: the SQL Server form creates and fills temporary
 * tables first, while the other form turns each object's stored statement into a table expression.
 * The lists are read one after the other over a single connection, so what a later step needs is
 * kept in FObjects and FFields.
 */
#include "QueryBuilder.h"

#include <QRegularExpression>

#include "ODBCStmt.h"
#include "SqlDialect.h"

namespace platdoc {

namespace {

// A NULL column comes out as an empty string. Trimming matters for the ids, which are compared as
// text with ids from other lists.
QString TextOf(const TODBCQuery& query, const char* column) {
    return query.GetValue(QString::fromLatin1(column)).toString().trimmed();
}

// NULL or text that is no number reads as 0, which for the flags and sort numbers means "not set".
int IntOf(const TODBCQuery& query, const char* column) {
    return query.GetValue(QString::fromLatin1(column)).toInt();
}

// The trailing white space goes only from the end of the joined text, not from each line. An empty
// list gives an empty string, so a query without joins or conditions adds an empty entry to the
// output.
QString JoinTrimmedRight(const QStringList& lines) {
    QString text = lines.join(QStringLiteral("\r\n"));
    int end = static_cast<int>(text.size());
    while (end > 0 && text[end - 1].isSpace()) {
        --end;
    }
    return text.left(end);
}

}  // namespace

TQueryBuilder::TQueryBuilder() {
    ODBCConnection1.SetODBCEnvironment(&ODBCEnvironment1);
    ODBCConnection1.SetConnectionMethod(cmDriverConnect);
    ODBCConnection1.SetLoginTimeOut(15);
    ODBCConnection1.SetQualifier(QStringLiteral("b1"));

    // Every list is read in the order of its ids: the objects' order makes the FROM table, the
    // columns' order the temporary tables' layout, and a group's conditions must come together.
    // Without ORDER BY a server may return them in any order (PostgreSQL does, in
    // QueryBuilderTest).
    const std::pair<TODBCQuery*, QStringList> queries[] = {
        {&GetIDObjQue,
         {"SELECT id_vqb_query, vqb_query_type FROM vqb_query",
          "WHERE vqb_query_name = @vqb_query_name"}},
        {&GetObjQue,
         {"SELECT vqb_object.vqb_table_name, vqb_object.id_vqb_object, vqb_object.vqb_select",
          "FROM vqb_query_object INNER JOIN",
          "    vqb_object ON vqb_query_object.id_vqb_object = vqb_object.id_vqb_object",
          "WHERE (vqb_query_object.id_vqb_query = @id_vqb_query)",
          "ORDER BY vqb_object.id_vqb_object"}},
        {&ReadColQue,
         {"SELECT vqb_field.vqb_field_name, vqb_field.id_vqb_field,",
          "    vqb_field.vqb_column_name, vqb_field.id_vqb_field_link,",
          "    vqb_datatype.vqb_datatype_sql, vqb_field.vqb_datatype_length",
          "FROM vqb_field INNER JOIN",
          "    vqb_datatype ON vqb_field.id_vqb_datatype = vqb_datatype.id_vqb_datatype",
          "WHERE (vqb_field.id_vqb_object = @id_vqb_object)", "ORDER BY vqb_field.id_vqb_field"}},
        {&GetQFieldsQue,
         {"SELECT vqb_field.vqb_column_name, vqb_query_field.field_out, "
          "vqb_query_field.field_sort, ",
          "    vqb_query_field.id_vqb_field, vqb_object.vqb_table_name",
          "FROM vqb_query_field INNER JOIN",
          "    vqb_field ON vqb_query_field.id_vqb_field = vqb_field.id_vqb_field INNER JOIN",
          "    vqb_object ON vqb_field.id_vqb_object = vqb_object.id_vqb_object",
          "WHERE (vqb_query_field.id_vqb_query =  @id_vqb_query)",
          "ORDER BY vqb_query_field.id_vqb_field"}},
        // The inner join of the two list tables is in parentheses: the same join for SQL Server,
        // and the only form SQLite parses (QueryBuilderTest runs these texts on SQLite).
        {&GetEquQue,
         {"SELECT vqb_oper_ver_list.id_vqb_oper_ver_list, vqb_oper_hor_list.id_vqb_oper_hor_list, "
          "vqb_query_oper.id_vqb_field, ",
          "    vqb_query_oper.id_vqb_field_right, vqb_query_oper.vqb_field_right, "
          "vqb_oper.vqb_oper_sql, ",
          "    vqb_field.id_vqb_datatype", "FROM vqb_oper INNER JOIN",
          "    vqb_query_oper ON vqb_oper.id_vqb_oper = vqb_query_oper.id_vqb_oper INNER JOIN",
          "    vqb_field ON vqb_query_oper.id_vqb_field = vqb_field.id_vqb_field LEFT OUTER JOIN",
          "    (vqb_oper_ver_list INNER JOIN",
          "    vqb_oper_hor_list ON vqb_oper_ver_list.id_vqb_oper_ver_list = "
          "vqb_oper_hor_list.id_vqb_oper_ver_list) ON ",
          "    vqb_query_oper.id_vqb_oper_hor_list = vqb_oper_hor_list.id_vqb_oper_hor_list",
          "WHERE (vqb_oper_ver_list.id_vqb_query = @id_vqb_query)",
          "ORDER BY vqb_oper_ver_list.id_vqb_oper_ver_list, "
          "vqb_oper_hor_list.id_vqb_oper_hor_list"}},
        {&GetJoinQue,
         {"SELECT vqb_link.primary_all, vqb_link.foreign_all, vqb_link.id_vqb_field_primary,",
          "       vqb_link.id_vqb_field_foreign,",
          "       vqb_field.id_vqb_object AS id_vqb_object_primary, vqb_field1.vqb_column_name,",
          "       vqb_field.vqb_column_name AS vqb_column_name_primary", "FROM vqb_link INNER JOIN",
          "     vqb_field ON vqb_link.id_vqb_field_primary = vqb_field.id_vqb_field INNER JOIN",
          "     vqb_field vqb_field1 ON vqb_link.id_vqb_field_foreign = vqb_field1.id_vqb_field",
          "WHERE (vqb_field1.id_vqb_object = @id_vqb_object)",
          "ORDER BY vqb_link.id_vqb_field_foreign, vqb_link.id_vqb_field_primary"}},
    };
    // Each query asks for its connection through the callback, so all six share ODBCConnection1.
    // The callback captures this, which ties the queries to this builder at its present address.
    for (const auto& [query, lines] : queries) {
        query->SetQuery(lines);
        query->OnGetConnection = [this](TODBCCustomQuery*, TODBCStatement* stmt) {
            stmt->SetODBCConnection(&ODBCConnection1);
        };
    }
    GetIDObjQue.setObjectName(QStringLiteral("GetIDObjQue"));
    GetObjQue.setObjectName(QStringLiteral("GetObjQue"));
    ReadColQue.setObjectName(QStringLiteral("ReadColQue"));
    GetQFieldsQue.setObjectName(QStringLiteral("GetQFieldsQue"));
    GetEquQue.setObjectName(QStringLiteral("GetEquQue"));
    GetJoinQue.setObjectName(QStringLiteral("GetJoinQue"));
}

TQueryBuilder::~TQueryBuilder() = default;

// Appends to output without clearing it, and reports failure by exception; the return value is 1
// whenever it returns. The order of the steps matters: the object list comes before the joins, and
// the fields before the conditions and the ordering, which look them up in memory.
int TQueryBuilder::BuildQuery(const QString& name, const QString& connectionString,
                              QStringList& output) {
    FName = name;
    // Calls with the same connection string keep the connection as it is; only a different string
    // disconnects it first.
    if (ODBCConnection1.ConnectionString() != connectionString) {
        ODBCConnection1.Disconnect();
        ODBCConnection1.SetConnectionString(connectionString);
    }
    GetIDObjQue.SetVariable(QStringLiteral("@vqb_query_name"), name, true);
    if (!GetIDObjQue.Next()) {
        throw EQueryBuilderError(QStringLiteral("Запрос построителя \"") + name +
                                 QStringLiteral("\" не найден"));
    }
    // Known once the metadata connection is open.
    FKind = DBMSKind ? *DBMSKind : ODBCConnection1.DBMSKind();
    const TSqlDialect dialect(FKind);
    // Without this the server would report a row count for each INSERT that fills a temporary
    // table, ahead of the rows of the final select. It is switched off again just before that
    // select.
    if (dialect.IsSqlServerForm()) {
        output << QStringLiteral("SET NOCOUNT ON");
    }
    FQueryId = TextOf(GetIDObjQue, "id_vqb_query");
    const int queryType = IntOf(GetIDObjQue, "vqb_query_type");
    while (GetIDObjQue.Next()) {
        // Read to the end so the statement is released.
    }

    // The objects are copied out completely before anything else is read, because the column query
    // run for each of them would close this list. The '#' put before the name here is part of
    // Table from now on; dialect.TempTable turns it into the name used in the query text.
    FObjects.clear();
    GetObjQue.SetVariable(QStringLiteral("@id_vqb_query"), FQueryId, false);
    while (GetObjQue.Next()) {
        FObjects.push_back({QLatin1Char('#') + TextOf(GetObjQue, "vqb_table_name"),
                            TextOf(GetObjQue, "id_vqb_object"), QString(), QStringList()});
    }
    if (dialect.IsSqlServerForm()) {
        output << QStringLiteral("/* Создание временных таблиц */");
        for (const ObjectItem& object : FObjects) {
            output << QString() << CreateTableLine(object);
        }
        output << QStringLiteral("/* Заполнение временных таблиц */");
        // This goes through the object list a second time: the loop above read it to the end, and
        // Next() is relied on to start it over. The stored statements are copied as they are,
        // since they already speak this server's dialect.
        while (GetObjQue.Next()) {
            output << QString() << GetObjQue.GetValue(QStringLiteral("vqb_select")).toString();
        }
    } else {
        AppendCommonTables(output);
    }

    // MakeJoins needs only FObjects, but MakeWhere finds the fields of its conditions in FFields,
    // so ReadFields has to come before it.
    ReadFields();
    MakeJoins();
    MakeWhere(queryType);

    if (dialect.IsSqlServerForm()) {
        output << QStringLiteral("SET NOCOUNT OFF") << QString();
    }
    // Only the first object stands in FROM; the others enter through the join clauses. SELECT,
    // FROM, joins, conditions and ordering are one list entry each, the joins and conditions
    // holding several lines inside theirs.
    output << QStringLiteral("SELECT\t") + SelectList()
           << QStringLiteral("FROM\t") +
                  (FObjects.empty() ? QString() : TableReference(FObjects[0]))
           << JoinTrimmedRight(FJoins) << JoinTrimmedRight(FWhereLines) << OrderClause();
    return 1;
}

// Prepares Columns and Select of every object for the servers where no temporary tables are
// created. SQLite gets them as one WITH clause in front of the select; for PostgreSQL nothing is
// output here, and TableReference puts the stored parts into FROM and JOIN instead.
void TQueryBuilder::AppendCommonTables(QStringList& output) {
    const TSqlDialect dialect(FKind);
    // Each metadata query reconnects, which closes the others: read one list after the other.
    for (ObjectItem& object : FObjects) {
        // CreateTableLine is called for the column names it collects; the CREATE TABLE text it
        // returns is dropped.
        object.Columns.clear();
        CreateTableLine(object, &object.Columns);
    }
    QStringList statements;
    while (GetObjQue.Next()) {
        statements << GetObjQue.GetValue(QStringLiteral("vqb_select")).toString();
    }
    QStringList tables;
    for (size_t i = 0; i < FObjects.size(); ++i) {
        ObjectItem& object = FObjects[i];
        // Statements and objects are matched by position, which holds because both come from the
        // same list ordered by object id. An object without a statement gets an empty text, which
        // FillSelect rejects. FillSelect may also replace object.Columns, so it must run before
        // the column list is written below.
        object.Select = FillSelect(object, i < size_t(statements.size()) ? statements[int(i)] : "",
                                   object.Columns);
        tables << dialect.TempTable(object.Table) + QStringLiteral(" (") +
                      object.Columns.join(QStringLiteral(", ")) + QStringLiteral(") AS (\r\n") +
                      object.Select + QStringLiteral("\r\n)");
    }
    if (FKind == dkSQLite && !tables.isEmpty()) {
        output << QStringLiteral("WITH ") + tables.join(QStringLiteral(",\r\n"));
    }
}

// PostgreSQL gets the whole select in place, such as "( SELECT X, Y FROM S ) AS T (A, B)", where
// the names in the last brackets rename the select's columns by position. It therefore needs
// Select and Columns as AppendCommonTables left them. Other servers need just the name, the table
// having been defined earlier in the script.
QString TQueryBuilder::TableReference(const ObjectItem& object) const {
    const TSqlDialect dialect(FKind);
    if (FKind != dkPostgreSQL) {
        return dialect.TempTable(object.Table);
    }
    return QStringLiteral("(\r\n") + object.Select + QStringLiteral("\r\n) AS ") +
           dialect.TempTable(object.Table) + QStringLiteral(" (") +
           object.Columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The select of an object's stored statement, in the connected server's dialect: an
// "INSERT INTO #table [(columns)] SELECT ..." loses its INSERT part (its columns become the
// table's), and a plain select stays. Anything else cannot fill a table expression.
QString TQueryBuilder::FillSelect(const ObjectItem& object, const QString& statement,
                                  QStringList& columns) const {
    QString text = TSqlDialect(FKind).Translate(statement).trimmed();
    // The text ends up inside brackets, where a closing semicolon would be a syntax error. The
    // loop also removes several of them with spaces between.
    while (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
        text = text.trimmed();
    }
    // The table name is matched as briefly as possible, so that in "INSERT INTO #T(A, B) SELECT"
    // it stops before the bracket. The lookahead keeps the start of the select out of the match,
    // and also stops a bracketed select, as in "INSERT INTO #T (SELECT ...)", from being taken for
    // a column list.
    static const QRegularExpression insert(
        QStringLiteral("^INSERT\\s+INTO\\s+(\"[^\"]*\"|\\S+?)\\s*(\\(([^)]*)\\))?\\s*(?=SELECT\\b|"
                       "WITH\\b|\\()"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = insert.match(text);
    if (match.hasMatch()) {
        QString target = match.captured(1);
        if (target.startsWith(QLatin1Char('"'))) {
            target = target.mid(1, target.size() - 2);
        }
        // For an object #T, the text INSERT INTO "#T" (A, B) SELECT X, Y FROM S sets columns to A
        // and B and returns "SELECT X, Y FROM S". Without a column list the columns read from the
        // metadata stay. An INSERT into some other table falls through to the check below and is
        // refused there, since its text does not begin with a select.
        if (target.compare(object.Table, Qt::CaseInsensitive) == 0) {
            if (!match.captured(3).trimmed().isEmpty()) {
                columns.clear();
                for (const QString& column : match.captured(3).split(QLatin1Char(','))) {
                    columns << column.trimmed();
                }
            }
            return text.mid(match.capturedLength(0));
        }
    }
    static const QRegularExpression select(QStringLiteral("^(SELECT|WITH)\\b|^\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!select.match(text).hasMatch()) {
        throw EQueryBuilderError(
            QStringLiteral("Запрос построителя \"%1\": таблицу %2 заполняет не выборка, а на "
                           "этой базе данных временных таблиц построитель не создает")
                .arg(FName, object.Table));
    }
    return text;
}

// The qualified name used in conditions and ordering, and in the select list outside the SQL
// Server form. It names the table the way TableReference does, so the two must keep using the same
// TempTable call.
QString TQueryBuilder::Column(const TFieldObj& field) const {
    return TSqlDialect(FKind).TempTable(field.Table) + QLatin1Char('.') + field.Column;
}

// Runs ReadColQue for the object, so it must not be called while another metadata list is still
// being read. The result looks like "CREATE TABLE #T ( A INT NULL ,B VARCHAR(20) NULL)". With
// columnNames given, the bare names are appended to it in the same order; the caller clears it.
QString TQueryBuilder::CreateTableLine(const ObjectItem& object, QStringList* columnNames) {
    ReadColQue.SetVariable(QStringLiteral("@id_vqb_object"), object.Id, false);
    QStringList columns;
    while (ReadColQue.Next()) {
        QString type = TextOf(ReadColQue, "vqb_datatype_sql");
        // The length is kept with the field, not with the type, so any type text containing
        // VARCHAR is written anew as VARCHAR with the field's own length.
        if (type.contains(QStringLiteral("VARCHAR"))) {
            type = QStringLiteral("VARCHAR(") + TextOf(ReadColQue, "vqb_datatype_length") +
                   QLatin1Char(')');
        }
        columns << TextOf(ReadColQue, "vqb_column_name") + QLatin1Char(' ') + type +
                       QStringLiteral(" NULL");
        // A null columnNames means that only the CREATE TABLE text is wanted.
        if (columnNames) {
            *columnNames << TextOf(ReadColQue, "vqb_column_name");
        }
    }
    return QStringLiteral("CREATE TABLE ") + object.Table + QStringLiteral(" ( ") +
           columns.join(QStringLiteral(" ,")) + QLatin1Char(')');
}

// Loads all fields of the query, including those not shown in the result: conditions and ordering
// look for their fields here too. Pointers given out by FieldById are invalid once this has run
// again.
void TQueryBuilder::ReadFields() {
    FFields.clear();
    GetQFieldsQue.SetVariable(QStringLiteral("@id_vqb_query"), FQueryId, false);
    while (GetQFieldsQue.Next()) {
        FieldItem field;
        const QString table = TextOf(GetQFieldsQue, "vqb_table_name");
        field.Obj.Column = TextOf(GetQFieldsQue, "vqb_column_name");
        field.Obj.Id = IntOf(GetQFieldsQue, "id_vqb_field");
        field.Obj.Sort = IntOf(GetQFieldsQue, "field_sort");
        field.Obj.Out = IntOf(GetQFieldsQue, "field_out");
        field.Obj.Table = QLatin1Char('#') + table;
        // The alias carries the table name without its '#', so columns of the same name from two
        // tables stay apart: NAME of CLIENT becomes "NAME AS CLIENT_NAME".
        field.Item =
            field.Obj.Column + QStringLiteral(" AS ") + table + QLatin1Char('_') + field.Obj.Column;
        FFields.push_back(std::move(field));
    }
}

QString TQueryBuilder::SelectList() const {
    const TSqlDialect dialect(FKind);
    QStringList items;
    for (const FieldItem& field : FFields) {
        if (field.Obj.Out == 1) {
            // The SQL Server form can use Item as it stands. Elsewhere the alias has to pass
            // through the dialect, so it is cut out of Item again: in "NAME AS CLIENT_NAME" the "
            // AS " is at 4, and the text from 4 + 4 = 8 on is CLIENT_NAME.
            items << (dialect.IsSqlServerForm()
                          ? field.Obj.Table + QLatin1Char('.') + field.Item
                          : Column(field.Obj) + QStringLiteral(" AS ") +
                                dialect.ColumnAlias(field.Item.mid(
                                    field.Item.indexOf(QStringLiteral(" AS ")) + 4)));
        }
    }
    return items.join(QStringLiteral(", "));
}

// Sort numbers count from 1, and 0 leaves a field unsorted. Each pass looks for the next number
// and adds at most one field, so as many passes as there are fields are enough. The numbers must
// run without gaps: with 1 and 3 only the field numbered 1 is used, and of two fields with the
// same number the first one is taken.
QString TQueryBuilder::OrderClause() const {
    QStringList items;
    int wanted = 1;
    for (size_t pass = 0; pass < FFields.size(); ++pass) {
        for (const FieldItem& field : FFields) {
            if (field.Obj.Sort == wanted) {
                items << Column(field.Obj);
                ++wanted;
                break;
            }
        }
    }
    return items.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + items.join(", ");
}

// Tries every pair of objects in both directions, since either one may hold the foreign key. Three
// objects give six runs of GetJoinQue; each reads all links of the foreign object and keeps those
// that lead to the primary one. The pairs starting with object 0 come first, so tables linked
// directly to the FROM table are joined before the rest.
void TQueryBuilder::MakeJoins() {
    FJoins.clear();
    FJoined.clear();
    const int count = static_cast<int>(FObjects.size());
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            for (const auto& [foreign, primary] : {std::pair{i, j}, std::pair{j, i}}) {
                GetJoinQue.SetVariable(QStringLiteral("@id_vqb_object"), FObjects[foreign].Id,
                                       false);
                while (GetJoinQue.Next()) {
                    if (TextOf(GetJoinQue, "id_vqb_object_primary") == FObjects[primary].Id) {
                        MakeJoin(foreign, primary, IntOf(GetJoinQue, "primary_all"),
                                 IntOf(GetJoinQue, "foreign_all"),
                                 TextOf(GetJoinQue, "vqb_column_name"),
                                 TextOf(GetJoinQue, "vqb_column_name_primary"));
                    }
                }
            }
        }
    }
}

// Adds one link, either as a new JOIN clause or as a further condition of an existing one. FJoined
// holds the names of the joined tables and FJoins their clauses at the same index, so the two must
// grow together. Object 0 is never in FJoined, because it stands in FROM.
void TQueryBuilder::MakeJoin(int foreign, int primary, int primaryAll, int foreignAll,
                             const QString& foreignColumn, const QString& primaryColumn) {
    const QString& f = FObjects[foreign].Table;
    const QString& p = FObjects[primary].Table;
    const TSqlDialect dialect(FKind);
    const QString on = dialect.TempTable(p) + QLatin1Char('.') + primaryColumn +
                       QStringLiteral(" = ") + dialect.TempTable(f) + QLatin1Char('.') +
                       foreignColumn;
    QString table;
    // The foreign table is joined if it is not in the query yet. Otherwise it is there already,
    // and the primary side decides: joined before, it gets one more condition, as with a key of
    // two columns; not joined yet, it becomes the new table.
    if (foreign != 0 && !FJoined.contains(f)) {
        table = f;
    } else if (FJoined.contains(p)) {
        FJoins[FJoined.indexOf(p)] += QStringLiteral(" AND ") + on;
        return;
    } else if (primary == 0) {
        // The primary side is the FROM table and the foreign side is already joined: the link
        // belongs to the foreign side's clause (joining the FROM table again is no valid SQL).
        FJoins[FJoined.indexOf(f)] += QStringLiteral(" AND ") + on;
        return;
    } else {
        table = p;
    }
    FJoined << table;
    QString keyword;
    // The flags tell which side keeps its unmatched rows, but LEFT and RIGHT depend on which side
    // is being added. With primaryAll 1 and foreignAll 0, adding the foreign table needs LEFT, as
    // the primary rows are already on the left; adding the primary table needs RIGHT.
    if (primaryAll == 0 && foreignAll == 0) {
        keyword = QStringLiteral("INNER JOIN");
    } else if (primaryAll == 1 && foreignAll == 1) {
        keyword = QStringLiteral("FULL OUTER JOIN");
    } else if (primaryAll == 1 && foreignAll == 0) {
        keyword =
            table == f ? QStringLiteral("LEFT OUTER JOIN") : QStringLiteral("RIGHT OUTER JOIN");
    } else if (primaryAll == 0 && foreignAll == 1) {
        keyword =
            table == p ? QStringLiteral("LEFT OUTER JOIN") : QStringLiteral("RIGHT OUTER JOIN");
    }
    FJoins << QStringLiteral("  ") + keyword + QLatin1Char(' ') +
                  TableReference(FObjects[table == f ? foreign : primary]) +
                  QStringLiteral(" ON ") + on;
}

// Returns null for a field that is not among the query's fields. The ids are compared as text
// because the conditions deliver them that way.
const TFieldObj* TQueryBuilder::FieldById(const QString& id) const {
    for (const FieldItem& field : FFields) {
        if (QString::number(field.Obj.Id) == id) {
            return &field.Obj;
        }
    }
    return nullptr;
}

// Makes the text of the condition in GetEquQue's current row, so it may be called only after a
// successful Next(). It runs no query of its own, which would close that list; the field names
// come from FFields.
QString TQueryBuilder::Condition() const {
    const int type = IntOf(GetEquQue, "id_vqb_datatype");
    const QString q = (type == 1 || type == 3 || type == 4) ? QStringLiteral("'") : QString();
    auto fieldText = [this](const QString& id) {
        const TFieldObj* field = FieldById(id);
        return field ? Column(*field) : QString();
    };
    const TSqlDialect dialect(FKind);
    QString right;
    // Without a field on the right side the condition compares with the stored literal. One that
    // begins with '@' is a parameter and goes in unquoted, while a lone "@" counts as ordinary
    // text. For the quoted types O'Neil becomes 'O''Neil'.
    if (!GetEquQue.GetValue(QStringLiteral("id_vqb_field_right")).isValid()) {
        QString literal = GetEquQue.GetValue(QStringLiteral("vqb_field_right")).toString();
        if (literal.size() >= 2 && literal.trimmed().startsWith(QLatin1Char('@'))) {
            right = literal;
        } else {
            // A quoted literal keeps its own apostrophes inside the quotes.
            if (!q.isEmpty()) {
                literal.replace(QLatin1Char('\''), QStringLiteral("''"));
            }
            right = q + literal + q;
        }
    } else {
        right = fieldText(TextOf(GetEquQue, "id_vqb_field_right"));
    }
    QString left = fieldText(TextOf(GetEquQue, "id_vqb_field"));
    QString op = GetEquQue.GetValue(QStringLiteral("vqb_oper_sql")).toString();
    // Operators such as IS NULL take no right side, so whatever was made for it above is left out.
    if (op.contains(QStringLiteral("NULL"))) {
        return left + QLatin1Char(' ') + op;
    }
    if (op.contains(QStringLiteral("LIKE"))) {
        // The negation moves in front of the field, and mid(4) removes "NOT " from the operator,
        // which has to begin with it: "NOT LIKE" on T.A gives "NOT T.A LIKE ...".
        if (op.contains(QStringLiteral("NOT"))) {
            left = QStringLiteral("NOT ") + left;
            op = op.mid(4);
        }
        const QString percent = QStringLiteral("'%'");
        // The place of the percent sign in the stored operator tells where the wildcard goes.
        // "%LIKE" puts it before the value (ends with), "LIKE%" after it (begins with), and a
        // plain LIKE puts it on both sides (contains). It is joined on with Concat, since the
        // right side may be a field or a parameter as well as a literal.
        if (op.contains(QLatin1Char('%'))) {
            right = op.startsWith(QLatin1Char('%')) ? dialect.Concat({percent, right})
                                                    : dialect.Concat({right, percent});
            op = QStringLiteral("LIKE");
        } else {
            right = dialect.Concat({percent, right, percent});
        }
        return left + QLatin1Char(' ') + op + QLatin1Char(' ') + right;
    }
    // No spaces are added here, so an operator made of letters has to bring its own.
    return left + op + right;
}

// Builds the conditions group by group, relying on GetEquQue's order to keep the rows of a group
// together. Type 0 joins the groups with AND and the conditions inside a group with OR; type 1
// does the reverse.
void TQueryBuilder::MakeWhere(int queryType) {
    QString groupConnective;
    QString innerConnective;
    if (queryType == 0) {
        groupConnective = QStringLiteral("AND");
        innerConnective = QStringLiteral("OR");
    } else if (queryType == 1) {
        groupConnective = QStringLiteral("OR");
        innerConnective = QStringLiteral("AND");
    }
    FWhereLines = QStringList{QStringLiteral("WHERE")};
    QString t;
    // No group may have the id 0: its first row would pass for a continuation and get no opening
    // brackets.
    QString group = QStringLiteral("0");
    GetEquQue.SetVariable(QStringLiteral("@id_vqb_query"), FQueryId, false);
    while (GetEquQue.Next()) {
        const QString rowGroup = TextOf(GetEquQue, "id_vqb_oper_ver_list");
        const QString condition = Condition();
        // The first group opens two brackets, one for itself and one around all groups; later
        // groups open one. For type 0 with c1 and c2 in one group and c3 in the next, the lines
        // are "(( (c1) OR ( c2 ) )", "AND" and "( (c3) ))".
        if (rowGroup != group) {
            if (!t.trimmed().isEmpty()) {
                t += QStringLiteral(" )");
                FWhereLines << t << QStringLiteral("  ") + groupConnective;
                t = QStringLiteral("  ( (") + condition + QStringLiteral(") ");
            } else {
                t = QStringLiteral("  (( (") + condition + QStringLiteral(") ");
            }
            group = rowGroup;
        } else {
            t += innerConnective + QStringLiteral(" ( ") + condition + QStringLiteral(" )");
        }
    }
    // The two brackets close the last group and the outer pair. Without any condition the WHERE
    // put in at the start has to go as well, or the script would end in a bare keyword.
    if (!t.isEmpty()) {
        FWhereLines << t + QStringLiteral("))");
    } else {
        FWhereLines.clear();
    }
}

}  // namespace platdoc
