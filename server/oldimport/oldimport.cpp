/*
 * Imports an older installation's SQLite data into the current database over one connection. The
 * constructor attaches the older file under a fresh alias and notes its table names, and the
 * destructor detaches it. CopyTable fills each current column from an older column of the same
 * name, or from a renamed one, or with NULL or the column's default, and refills the table with
 * one INSERT OR IGNORE … SELECT. The Copy* methods wrap it with follow-ups for their table.
 * Guarded runs a step in a savepoint, so a failed bulk copy can fall back to a slower path:
 * row-by-row customers, or tree files read from the folder.
 */
#include "oldimport.h"
#include "maintenance/tablefiles.h"

#include "records/Urecord.h"
#include "sqltext.h"
#include "paradox.h"
#include "pinyin.h"
#include "treenodes.h"

#include <QHash>
#include <optional>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {


struct CurrentColumn {
    QString name; // lower case
    QString type;
    bool notNull = false;
    QString defaultValue;
};

// Reads the current table's columns from main in declared order. table_info gives name, type,
// notnull and default at positions 1 to 4, and an unknown table yields an empty list.
QList<CurrentColumn> Shape(QSqlDatabase& db, const QString& table)
{
    QList<CurrentColumn> columns;
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA main.table_info(%1)").arg(SqlIdent(table)));
    while (q.next())
        columns.append({ q.value(1).toString().toLower(), q.value(2).toString().toUpper(), q.value(3).toInt() != 0,
                         q.isNull(4) ? QString() : q.value(4).toString() });
    return columns;
}

// The node ApplyTreeDefaults makes sure exists somewhere in the 科目类别 tree.
const QString kOtherPrepaid = QStringLiteral("待摊费用合计");

} // namespace

OldImport::OldImport(QSqlDatabase& db, const QString& oldFile, const QString& folder, bool paradox)
    : m_db(db), m_folder(folder), m_paradox(paradox)
{
    // A fresh alias per instance keeps two imports on one connection apart. Id128 is 32 hex digits
    // with no braces or dashes, so the alias works unquoted in SQL.
    m_alias = QStringLiteral("older_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    RunSql(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(m_alias), { SqliteFileUri(oldFile, true) });
    // Names are lower-cased so HasOldTable and Old match any case of a table name.
    QSqlQuery q = RunSql(m_db, QStringLiteral("select name from %1.sqlite_master where type='table'").arg(m_alias));
    while (q.next())
        m_oldTables << q.value(0).toString().toLower();
}

OldImport::~OldImport()
{
    QSqlQuery q(m_db);
    // Detaches with a plain query whose result is ignored, so the destructor reports no failure.
    q.exec(QStringLiteral("DETACH DATABASE %1").arg(m_alias));
}

bool OldImport::HasOldTable(const QString& table) const { return m_oldTables.contains(table.toLower()); }

// Every read of an older table goes through here. It refuses a table the older file lacks and
// qualifies the name with the alias.
QString OldImport::Old(const QString& table) const
{
    if (!HasOldTable(table))
        throw RecordError(QStringLiteral("older data has no table %1").arg(table));
    return m_alias + QLatin1Char('.') + SqlIdent(table.toLower());
}

QStringList OldImport::OldColumns(const QString& table)
{
    QStringList columns;
    // A table the older file lacks gives no rows, so the list is empty rather than an error.
    QSqlQuery q = RunSql(m_db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(m_alias, SqlIdent(table.toLower())));
    while (q.next())
        columns << q.value(1).toString().toLower();
    return columns;
}

QStringList OldImport::CurrentColumns(const QString& table)
{
    QStringList columns;
    for (const CurrentColumn& c : Shape(m_db, table))
        columns << c.name;
    return columns;
}

bool OldImport::OldHasRow(const QString& table, const QString& column, const QString& value)
{
    QSqlQuery q = RunSql(m_db, QStringLiteral("select 1 from %1 where %2=? limit 1").arg(Old(table), SqlIdent(column)), { value });
    const bool found = q.next();
    // Finishing releases the statement before the caller runs further SQL on the connection.
    q.finish();
    return found;
}

void OldImport::CopyTable(const QString& table, bool sliced)
{
    const QString source = Old(table);
    const QStringList old = OldColumns(table);
    // customer and maincheck take yt from an older column named use when the older table has no
    // yt.
    const bool renamesUse = table == QLatin1String("customer") || table == QLatin1String("maincheck");
    QStringList names, values;
    // Builds one source expression per current column in declared order: the same-named older
    // column, else a rename, else NULL.
    for (const CurrentColumn& c : Shape(m_db, table)) {
        QString value;
        if (old.contains(c.name))
            value = QStringLiteral("o.") + SqlIdent(c.name);
        else if (renamesUse && c.name == QLatin1String("yt") && old.contains(QStringLiteral("use")))
            value = QStringLiteral("o.\"use\"");
        else if (table == QLatin1String("systemset") && c.name == QLatin1String("f_value") && old.contains(QStringLiteral("value")))
            value = QStringLiteral("o.\"value\"");
        else
            value = QStringLiteral("NULL");
        // A NOT NULL column with a default turns an older NULL or a missing column into that
        // default, e.g. coalesce(NULL,0). Without it, OR IGNORE would skip the whole row.
        if (c.notNull && !c.defaultValue.isEmpty())
            value = QStringLiteral("coalesce(%1,%2)").arg(value, c.defaultValue);
        names << SqlIdent(c.name);
        values << value;
    }
    // The older f_value wins over an older value column of the same row.
    if (table == QLatin1String("systemset") && old.contains(QStringLiteral("value"))) {
        // names holds the quoted identifiers, so the lookup uses the quoted form.
        const int at = int(names.indexOf(QStringLiteral("\"f_value\"")));
        if (at >= 0)
            values[at] = QStringLiteral("o.\"value\"");
    }
    // Without the indexes the copy is fast, but a repeated key must still be
    // left out: the primary key stays, and rows repeating a unique index
    // would surface when it is made again, so such tables keep theirs.
    bool unique = false;
    {
        // origin 'c' picks indexes made by CREATE INDEX, not those of a PRIMARY KEY or UNIQUE
        // constraint.
        QSqlQuery u = RunSql(m_db, QStringLiteral("select 1 from pragma_index_list(?) where \"unique\"=1 and origin='c'"), { table });
        unique = u.next();
    }
    // Indexes are set aside only when no such unique index exists. Restore remakes them after the
    // insert.
    std::optional<IndexesSetAside> indexes;
    if (!unique)
        indexes.emplace(m_db, table);
    // All current rows are dropped first, so the table ends up holding only what the older one
    // supplies.
    RunSql(m_db, QStringLiteral("DELETE FROM main.%1").arg(SqlIdent(table)));
    QString sql = QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) SELECT %3 FROM %4 o")
                      .arg(SqlIdent(table), names.join(QLatin1Char(',')), values.join(QLatin1Char(',')), source);
    // Sliced copies skip ids of 0 and below. systemset instead drops two rows by name, and a NULL
    // name counts as empty so its row is kept.
    if (sliced)
        sql += QStringLiteral(" WHERE o.id>0");
    else if (table == QLatin1String("systemset"))
        sql += QStringLiteral(" WHERE coalesce(o.name,'') not in ('客户每购买一次商品所能获得的积分','应收应付明细不显示应收应付为零的单据')");
    RunSql(m_db, sql);
    if (indexes)
        indexes->Restore();
}

bool OldImport::Guarded(const QString& name, const std::function<void()>& step)
{
    // The savepoint name is spliced in unquoted, so name must be a plain identifier, as customer
    // and t_blob are.
    const QString point = QStringLiteral("step_") + name.toLower();
    RunSql(m_db, QStringLiteral("SAVEPOINT %1").arg(point));
    try {
        // Any std::exception from the step rolls back to the savepoint and releases it. That
        // leaves the enclosing transaction as it was before the step.
        step();
        RunSql(m_db, QStringLiteral("RELEASE %1").arg(point));
        return true;
    } catch (const std::exception&) {
        RunSql(m_db, QStringLiteral("ROLLBACK TO %1").arg(point));
        RunSql(m_db, QStringLiteral("RELEASE %1").arg(point));
        return false;
    }
}

void OldImport::FillSpelling(const QString& table)
{
    QList<QPair<qint64, QString>> rows;
    // Only rows whose spelling is exactly empty are filled. Ids and names are all read and the
    // query finished before any update, so no write runs while the read is still stepping through
    // the table.
    QSqlQuery q = RunSql(m_db, QStringLiteral("select id, name from %1 where spelling=''").arg(SqlIdent(table)));
    while (q.next())
        rows.append({ q.value(0).toLongLong(), q.value(1).toString() });
    q.finish();
    for (const auto& [id, name] : rows) {
        QSqlQuery u(m_db);
        u.prepare(QStringLiteral("update %1 set spelling=? where id=?").arg(SqlIdent(table)));
        u.addBindValue(SearchCode(name));
        u.addBindValue(id);
        u.exec(); // a row that cannot take it keeps its empty spelling
    }
}

void OldImport::CopyCustomers()
{
    // Fast path: one bulk copy leaving out ids of 0 and below, then ifhf defaults to 是 and blank
    // spellings are filled. Any failure undoes all three.
    const bool copied = Guarded(QStringLiteral("customer"), [&] {
        CopyTable(QStringLiteral("customer"), true);
        RunSql(m_db, QStringLiteral("update customer set ifhf='是' where ifhf=''"));
        FillSpelling(QStringLiteral("customer"));
    });
    if (copied)
        return;
    // Row by row from every older customer row.
    const QString source = Old(QStringLiteral("customer"));
    // The slow path rebuilds the table after the rollback. Unlike the bulk copy, it does not leave
    // out ids of 0 and below.
    const QList<CurrentColumn> shape = Shape(m_db, QStringLiteral("customer"));
    RunSql(m_db, QStringLiteral("DELETE FROM main.customer"));
    QSqlQuery read = RunSql(m_db, QStringLiteral("select * from %1").arg(source));
    const QSqlRecord record = read.record();
    QStringList names, marks;
    for (const CurrentColumn& c : shape) {
        names << SqlIdent(c.name);
        marks << QStringLiteral("?");
    }
    // One positional placeholder per current column, bound in the same order as shape.
    const QString insertSql = QStringLiteral("INSERT INTO main.customer (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // Maps each lower-cased older column name to its position in the result row.
    QHash<QString, int> oldIndex;
    for (int i = 0; i < record.count(); ++i)
        oldIndex.insert(record.fieldName(i).toLower(), i);
    while (read.next()) {
        QVariantList values;
        int spellingAt = -1;
        for (const CurrentColumn& c : shape) {
            QVariant v;
            if (oldIndex.contains(c.name))
                v = read.value(oldIndex.value(c.name));
            // A NULL ifhf also reads as empty text, so it too becomes 是.
            if (c.name == QLatin1String("ifhf") && v.toString().isEmpty())
                v = QStringLiteral("是");
            // use overrides any older yt and is stored as text.
            if (c.name == QLatin1String("yt") && oldIndex.contains(QStringLiteral("use")))
                v = read.value(oldIndex.value(QStringLiteral("use"))).toString();
            // spellingAt remembers the column's place for the retry below. An empty spelling is
            // computed from name, or from empty text when the older table has no name column.
            if (c.name == QLatin1String("spelling")) {
                spellingAt = int(values.size());
                if (v.toString().isEmpty()) {
                    const int nameAt = oldIndex.value(QStringLiteral("name"), -1);
                    v = SearchCode(nameAt >= 0 ? read.value(nameAt).toString() : QString());
                }
            }
            // NULL in a REAL column becomes 0.0, including columns the older table lacks.
            if (c.type == QLatin1String("REAL") && v.isNull())
                v = 0.0;
            values << v;
        }
        QSqlQuery insert(m_db);
        insert.prepare(insertSql);
        for (const QVariant& v : values)
            insert.addBindValue(v);
        // A failed insert is tried once more with an empty spelling. A table without a spelling
        // column gets no retry, and the row is dropped.
        if (insert.exec() || spellingAt < 0)
            continue;
        values[spellingAt] = QStringLiteral("");
        QSqlQuery again(m_db);
        again.prepare(insertSql);
        for (const QVariant& v : values)
            again.addBindValue(v);
        again.exec(); // dropped when it fails again
    }
}

void OldImport::CopySystemset()
{
    // Copies every older row apart from the two excluded by name, then adds the rows the current
    // version expects.
    CopyTable(QStringLiteral("systemset"), false);
    // Without a counter row of systemset itself, it starts above every id.
    QSqlQuery q = RunSql(m_db, QStringLiteral("select 1 from systemset where mkey='标识' and name='systemset'"));
    const bool counter = q.next();
    q.finish();
    if (!counter) {
        q.finish();
        // Example: with ids up to 57, the counter row gets id 58 and f_value 58.
        QSqlQuery m = RunSql(m_db, QStringLiteral("select coalesce(max(id),0)+1 from systemset"));
        m.next();
        const qint64 id = m.value(0).toLongLong();
        m.finish();
        RunSql(m_db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, '标识', 'systemset', ?)"), { id, QString::number(id) });
    }
    q.finish();
    // Each entry is mkey, name and default f_value. A null default is stored as empty text.
    const QList<QStringList> ensured = {
        { QStringLiteral("标识"), QStringLiteral("customergoods"), QStringLiteral("0") },
        { QStringLiteral("标识"), QStringLiteral("subchange"), QStringLiteral("0") },
        { QStringLiteral("标识"), QStringLiteral("userright"), QStringLiteral("0") },
        { QStringLiteral("日期录入"), QStringLiteral("是否自动保存"), QStringLiteral("false") },
        { QStringLiteral("日期录入"), QStringLiteral("起始日期"), QString() },
        { QStringLiteral("日期录入"), QStringLiteral("终止日期"), QString() },
        { QStringLiteral("标识"), QStringLiteral("note"), QStringLiteral("0") },
        { QStringLiteral("标识"), QStringLiteral("noteinout"), QStringLiteral("0") },
    };
    for (const QStringList& row : ensured) {
        QSqlQuery f = RunSql(m_db, QStringLiteral("select 1 from systemset where mkey=? and name=?"), { row[0], row[1] });
        const bool present = f.next();
        f.finish();
        if (present)
            continue;
        // A missing row takes its id from NewSystemsetId.
        const qint64 id = NewSystemsetId(m_db);
        RunSql(m_db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
               { id, row[0], row[1], row[2].isNull() ? QStringLiteral("") : row[2] });
    }
}

void OldImport::CopyUsers()
{
    // Passwords are rebuilt only for a Paradox import. Otherwise f_password is as CopyTable left
    // it.
    CopyTable(QStringLiteral("userinfo"), false);
    if (!m_paradox)
        return;
    // The older installation kept each password in two halves: one in the
    // column password, the other in the file mima.
    const QString mimaFile = FindFileNoCase(m_folder, QStringLiteral("mima"));
    bool ok = false;
    // ok stays false when no mima file is found, so a missing file and an unreadable one both
    // throw.
    const QString mima = mimaFile.isEmpty() ? QString() : ReadOldTextFile(mimaFile, &ok);
    if (!ok)
        throw RecordError(kNoPasswordFile);
    QHash<QString, QString> halves;
    // Lines may end in CRLF, CR or LF. Each key=value line maps the trimmed user id before the
    // first = to the untrimmed rest. The first line for an id wins, and lines with nothing before
    // = are ignored.
    for (const QString& line : mima.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at > 0 && !halves.contains(line.left(at).trimmed()))
            halves.insert(line.left(at).trimmed(), line.mid(at + 1));
    }
    // Without an older password column, the second half is empty text.
    const bool hasPassword = OldColumns(QStringLiteral("userinfo")).contains(QStringLiteral("password"));
    QList<QPair<qint64, QString>> users;
    QSqlQuery q = RunSql(m_db, QStringLiteral("select id, %1 from %2").arg(hasPassword ? QStringLiteral("\"password\"") : QStringLiteral("''"), Old(QStringLiteral("userinfo"))));
    while (q.next()) {
        const QString first = halves.value(QString::number(q.value(0).toLongLong()));
        const QString second = q.value(1).toString();
        QString joined;
        // The halves interleave, starting with mima's, and characters of the column's half beyond
        // the length of mima's are dropped. Example: ace and bd give abcde; ab and xyz give axby.
        for (qsizetype i = 0; i < first.size(); ++i) {
            joined += first.at(i);
            if (i < second.size())
                joined += second.at(i);
        }
        // A user with no mima line gets empty text, not NULL.
        users.append({ q.value(0).toLongLong(), joined.isNull() ? QStringLiteral("") : joined });
    }
    q.finish();
    for (const auto& [id, password] : users)
        RunSql(m_db, QStringLiteral("update userinfo set f_password=? where id=?"), { password, id });
}

void OldImport::ApplyTreeDefaults()
{
    // Each listed kind missing from t_blob gets a tree of the given flat roots. An existing tree
    // of that kind is left alone.
    const QList<QPair<QString, QStringList>> defaults = {
        { QStringLiteral("短信类别"), { QStringLiteral("生日祝福"), QStringLiteral("节日祝福"), QStringLiteral("复查提醒") } },
        { QStringLiteral("事务类别"), { QStringLiteral("提醒内容"), QStringLiteral("处理结果") } },
        { QStringLiteral("客户备注类别"), { QStringLiteral("配镜记录"), QStringLiteral("回访记录"), QStringLiteral("复查记录"), QStringLiteral("其它记录") } },
    };
    for (const auto& [kind, nodes] : defaults) {
        QSqlQuery f = RunSql(m_db, QStringLiteral("select 1 from t_blob where f_name=?"), { kind });
        const bool present = f.next();
        f.finish();
        if (present)
            continue;
        QList<TreeNode> roots;
        for (const QString& node : nodes)
            roots.append({ node, {} });
        RunSql(m_db, QStringLiteral("insert into t_blob (f_name, f_value) values (?, ?)"), { kind, TreeTextOf(roots) });
    }
    // Without a 科目类别 tree there is nothing to extend.
    QSqlQuery s = RunSql(m_db, QStringLiteral("select f_value from t_blob where f_name='科目类别'"));
    if (!s.next()) {
        s.finish();
        return;
    }
    const QString text = s.value(0).toString();
    s.finish();
    QList<TreeNode> roots;
    if (!ParseTreeText(text, &roots))
        throw RecordError(QStringLiteral("科目类别"));
    // std::function lets the lambda call itself and search the whole depth of the tree.
    std::function<bool(const QList<TreeNode>&)> has = [&](const QList<TreeNode>& nodes) {
        for (const TreeNode& n : nodes)
            if (n.text == kOtherPrepaid || has(n.children))
                return true;
        return false;
    };
    if (has(roots))
        return;
    bool added = false;
    // The node is appended under every root named 资产类. When no such root exists, the tree is not
    // written back.
    for (TreeNode& root : roots)
        if (root.text == QStringLiteral("资产类")) {
            root.children.append({ kOtherPrepaid, {} });
            added = true;
        }
    if (added)
        RunSql(m_db, QStringLiteral("update t_blob set f_value=? where f_name='科目类别'"), { TreeTextOf(roots) });
}

// Every tree as the category window keeps it: an older installation's
// text may lead a name with blanks or give a name twice, which the pickers
// and the by-class reports cannot read.
void OldImport::TidyTrees()
{
    QList<QPair<QString, QString>> trees;
    QSqlQuery q = RunSql(m_db, QStringLiteral("select f_name, f_value from t_blob"));
    while (q.next())
        trees.append({ q.value(0).toString(), q.value(1).toString() });
    q.finish();
    for (const auto& [kind, text] : trees) {
        // A row is rewritten only when tidying changes its text.
        const QString tidy = TidyTreeText(text);
        if (tidy != text)
            RunSql(m_db, QStringLiteral("update t_blob set f_value=? where f_name=?"), { tidy, kind });
    }
}

void OldImport::CopyTrees()
{
    // Fast path: copy t_blob, tidy it and add the defaults. A failure undoes all three and falls
    // back to the tree files.
    const bool main = Guarded(QStringLiteral("t_blob"), [&] {
        CopyTable(QStringLiteral("t_blob"), false);
        TidyTrees();
        ApplyTreeDefaults();
    });
    if (main)
        return;
    // Older installations kept four trees as files in their folder.
    const QList<QPair<QString, QString>> files = {
        { QStringLiteral("科目类别"), QStringLiteral("Subject") },
        { QStringLiteral("客商类别"), QStringLiteral("customer") },
        { QStringLiteral("商品类别"), QStringLiteral("goods") },
        { QStringLiteral("职员类别"), QStringLiteral("employee") },
    };
    // Each file is found case-insensitively in the folder. A missing, unreadable or unparsable
    // file throws, which fails the whole fallback.
    for (const auto& [kind, fileName] : files) {
        const QString path = FindFileNoCase(m_folder, fileName);
        bool ok = false;
        const QString text = path.isEmpty() ? QString() : ReadOldTextFile(path, &ok);
        QList<TreeNode> roots;
        if (!ok || !ParseTreeText(TidyTreeText(text), &roots))
            throw RecordError(QStringLiteral("tree file %1").arg(fileName));
        // 商品类别 gains the roots 服务项目 and 设备 when they are absent at the top level. Nested nodes of
        // the same name do not count.
        if (kind == QStringLiteral("商品类别")) {
            for (const QString& node : { QStringLiteral("服务项目"), QStringLiteral("设备") }) {
                bool present = false;
                for (const TreeNode& root : roots)
                    present = present || root.text == node;
                if (!present)
                    roots.append({ node, {} });
            }
        }
        // Only these four kinds are replaced. Other t_blob rows stay as the rollback left them.
        RunSql(m_db, QStringLiteral("delete from t_blob where f_name=?"), { kind });
        RunSql(m_db, QStringLiteral("insert into t_blob (f_name, f_value) values (?, ?)"), { kind, TreeTextOf(roots) });
    }
    // The defaults run after the files, so the 科目类别 check sees the file's tree.
    ApplyTreeDefaults();
}

void OldImport::RaiseCounters()
{
    // Every table with ids, whether or not the older installation had a
    // counter row for it.
    QStringList tables;
    // Names are collected and the query finished before any counter is raised. Tables named
    // sqlite… are left out.
    QSqlQuery q = RunSql(m_db, QStringLiteral("select name from main.sqlite_master where type='table' and name not like 'sqlite%' order by name"));
    while (q.next())
        tables << q.value(0).toString();
    q.finish();
    // Only tables with an id column get a counter raised.
    for (const QString& table : tables)
        if (CurrentColumns(table).contains(QStringLiteral("id")))
            RaiseCounter(m_db, table);
}
