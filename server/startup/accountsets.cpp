#include "startup/accountsets.h"

#include "startup/Udata.h"
#include "datadir.h"
#include "schema.h"
#include "session/serverstate.h"
#include "users/setusers.h"
#include "sqltext.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace AccountSets {

namespace {

const QString kHint = QStringLiteral("提示");
const QString kConfirm = QStringLiteral("确认");
const QString kExists = QStringLiteral("已经存在相同的帐套。");
const QString kCreateFailed = QStringLiteral("帐套创建失败，可能已存在相同名称的数据库，请换个数据库名称再试一次。");
const QString kActiveNotDeletable = QStringLiteral("当前启用的帐套不能被删除。");
const QString kActivated = QStringLiteral("当前选中的帐套已被启用，系统将自动关闭，请重新运行系统即可。");
const QString kBadDbName = QStringLiteral("数据库名称只能由字母、数字和“_”组成，请换个数据库名称再试一次。");

// The longest set name, in bytes of its text: a set's name is a file name
// of its exit backups, beside the date and its database name.
constexpr int kSetNameBytes = 160;

// Why a set name cannot be used, empty when it can: the set list joins the
// names with "|" and pairs each with its database by "=".
QString SetNameFault(const QString& name)
{
    for (const QChar c : { QLatin1Char('|'), QLatin1Char('=') })
        if (name.contains(c))
            return QStringLiteral("帐套名称中不能有字符“%1”，请换个帐套名称再试一次。").arg(c);
    if (name.toUtf8().size() > kSetNameBytes)
        return QStringLiteral("帐套名称太长（最多%1个汉字或%2个字母），请换个短一些的帐套名称再试一次。").arg(kSetNameBytes / 3).arg(kSetNameBytes);
    return QString();
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

Outcome Shown(bool done, const QString& message, const QString& caption, bool quit = false)
{
    Outcome o;
    o.done = done;
    o.message = message;
    o.caption = caption;
    o.quit = quit;
    return o;
}

// The first registration row of name, when there is one.
bool FindByName(Tdata& data, const QString& name, Row* row)
{
    QSqlQuery q(data.Db());
    q.prepare(QStringLiteral("select name, f_value, f_param from systemset where mkey = ? and name = ? order by id limit 1"));
    q.addBindValue(kGroup);
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return false;
    row->name = q.value(0).toString();
    row->db = q.value(1).toString();
    row->param = q.value(2).toString();
    return true;
}

bool InsertRow(Tdata& data, const Row& row, QString* error)
{
    const qint64 id = data.NextLocalId(error);
    if (id < 0)
        return false;
    QSqlQuery q(data.Db());
    q.prepare(QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(kGroup);
    q.addBindValue(row.name);
    q.addBindValue(row.db);
    q.addBindValue(row.param.isEmpty() ? QStringLiteral("") : row.param); // empty, never NULL
    if (!q.exec()) {
        SetError(error, q.lastError().text());
        return false;
    }
    return true;
}

void RemoveDbFiles(const QString& path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path);
}

} // namespace

QList<Row> Load(Tdata& data, QString* error)
{
    QList<Row> rows;
    QSqlQuery q(data.Db());
    q.prepare(QStringLiteral("select name, f_value, f_param from systemset where mkey = ? order by id, rowid"));
    q.addBindValue(kGroup);
    if (!q.exec()) {
        SetError(error, q.lastError().text());
        return rows;
    }
    while (q.next())
        rows.append(Row { q.value(0).toString(), q.value(1).toString(), q.value(2).toString() });
    return rows;
}

QStringList ListItems(const QList<Row>& rows)
{
    QStringList items;
    for (const Row& r : rows)
        items.append(r.name + QLatin1Char('=') + r.db);
    return items;
}

QList<Row> Reload(Tdata& data, QString* error)
{
    const QList<Row> rows = Load(data, error);
    ServerState::SetAccountSetList(ListItems(rows));
    return rows;
}

QString CheckDialogEntries(const QString& name, const QString& db)
{
    if (name.isEmpty())
        return QStringLiteral("请输入帐套名称。");
    if (db.isEmpty())
        return QStringLiteral("请输入数据库名称。");
    return QString();
}

bool CopyTemplate(const QString& db, QString* error)
{
    if (!IsSafeDbName(db)) {
        SetError(error, QStringLiteral("bad database name %1").arg(db));
        return false;
    }
    if (!EnsureTemplate(error))
        return false;
    const QString target = BusinessDbPath(db);
    if (QFile::exists(target)) {
        SetError(error, QStringLiteral("%1 exists").arg(target));
        return false;
    }
    // A log left behind by a file of the same name must not be replayed
    // onto the fresh copy.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    if (!QFile::copy(TemplatePath(), target)) {
        SetError(error, QStringLiteral("cannot copy %1 to %2").arg(TemplatePath(), target));
        return false;
    }
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

Outcome Create(Tdata& data, const QString& name, const QString& db)
{
    const QString missing = CheckDialogEntries(name, db);
    if (!missing.isEmpty())
        return Shown(false, missing, kHint);
    const QString badName = SetNameFault(name);
    if (!badName.isEmpty())
        return Shown(false, badName, kHint);
    if (!IsSafeDbName(db))
        return Shown(false, kBadDbName, kHint);

    QSqlQuery q(data.Db());
    q.prepare(QStringLiteral("select 1 from systemset where mkey = ? and (name = ? or f_value = ?) limit 1"));
    q.addBindValue(kGroup);
    q.addBindValue(name);
    q.addBindValue(db);
    if (!q.exec())
        return Shown(false, kCreateFailed, kHint);
    if (q.next())
        return Shown(false, kExists, kHint);
    q.finish();

    // The database name becomes a file name: letters, digits and "_" only.
    if (!CopyTemplate(db))
        return Shown(false, kCreateFailed, kHint);

    QString why;
    bool ok = data.Begin(&why);
    if (ok) {
        ok = InsertRow(data, Row { name, db, QString() }, &why);
        if (ok)
            ok = data.Commit(&why);
        else
            data.Rollback();
    }
    if (!ok) {
        // Nothing registered: the copy made just now goes too.
        RemoveDbFiles(BusinessDbPath(db));
        return Shown(false, kCreateFailed, kHint);
    }
    Reload(data);
    return Shown(true, CreatedText(name), QStringLiteral("提示"));
}

QString CreatedText(const QString& name)
{
    return QStringLiteral("帐套“%1”已创建。它还没有启用：要在此帐套中工作，请在帐套列表中选中它，再按【启用帐套】。").arg(name);
}

Outcome Activate(Tdata& data, const QString& name)
{
    Row row;
    if (name.isEmpty() || !FindByName(data, name, &row) || row.active())
        return Outcome();

    bool ok = data.Begin();
    if (ok) {
        QSqlQuery clear(data.Db());
        clear.prepare(QStringLiteral("update systemset set f_param = '' where mkey = ?"));
        clear.addBindValue(kGroup);
        QSqlQuery mark(data.Db());
        mark.prepare(QStringLiteral("update systemset set f_param = ? where mkey = ? and name = ?"));
        mark.addBindValue(kActiveMark);
        mark.addBindValue(kGroup);
        mark.addBindValue(name);
        // The mark moves in one step, so there is never no active set.
        ok = clear.exec() && mark.exec() && mark.numRowsAffected() > 0;
        if (ok)
            ok = data.Commit();
        else
            data.Rollback();
    }
    if (!ok)
        return Outcome();
    return Shown(true, kActivated, kConfirm, true);
}

Outcome Delete(Tdata& data, const QString& name)
{
    Row row;
    if (name.isEmpty() || !FindByName(data, name, &row))
        return Outcome();
    if (row.active())
        return Shown(false, kActiveNotDeletable, kConfirm);
    // Sessions that chose the set go on with it: its file goes only when
    // none is on it, and none opens it while it goes.
    SetUsers::Hold alone(row.db, 0);
    if (!alone.held())
        return Shown(false, SetUsers::InUseText(qMax(1, alone.others()), QStringLiteral("删除此帐套"), alone.users()), kConfirm);

    QSqlQuery q(data.Db());
    q.prepare(QStringLiteral("delete from systemset where mkey = ? and name = ?"));
    q.addBindValue(kGroup);
    q.addBindValue(name);
    if (q.exec()) {
        // Only a database name of our own form names a file in DataDir, and
        // a file that another registration still uses stays.
        bool shared = false;
        for (const Row& r : Load(data))
            shared = shared || r.db == row.db;
        if (IsSafeDbName(row.db) && !shared) {
            RemoveDbFiles(BusinessDbPath(row.db));
            // The documents its imports held back go with it: a set made
            // later under the same name must not take them in.
            QDir(HeldDocumentsFolder(BusinessDbPath(row.db))).removeRecursively();
        }
    }
    Reload(data);
    return Shown(true, QString(), QString());
}

bool EnsureActiveSet(Tdata& data, Row* active, QString* error, bool* madeDefault)
{
    if (madeDefault)
        *madeDefault = false;
    const QList<Row> rows = Load(data, error);
    for (const Row& r : rows) {
        if (r.active()) {
            *active = r;
            return true;
        }
    }

    if (!data.Begin(error))
        return false;
    bool ok = true;
    Row chosen { kDefaultName, kDefaultDb, kActiveMark };
    bool marked = false;
    for (const Row& r : rows) {
        if (r.name == kDefaultName || r.db == kDefaultDb) {
            QSqlQuery mark(data.Db());
            mark.prepare(QStringLiteral("update systemset set f_param = ? where mkey = ? and name = ?"));
            mark.addBindValue(kActiveMark);
            mark.addBindValue(kGroup);
            mark.addBindValue(r.name);
            ok = mark.exec();
            if (!ok)
                SetError(error, mark.lastError().text());
            chosen = Row { r.name, r.db, kActiveMark };
            marked = true;
            break;
        }
    }
    if (ok && !marked)
        ok = InsertRow(data, chosen, error);
    if (ok)
        ok = data.Commit(error);
    else
        data.Rollback();
    if (!ok)
        return false;
    *active = chosen;
    if (madeDefault)
        *madeDefault = true;
    return true;
}

} // namespace AccountSets
