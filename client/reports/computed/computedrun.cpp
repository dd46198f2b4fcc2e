/*
 * Runs a computed report against its host window. Definition rows give the header, the from list
 * and the conditions; Compose turns condition controls into SQL and Fetch opens the host's data
 * sets. Folded figures go into a local SQLite temp table, at once by Stage or on a background
 * thread by StageMeanwhile. JoinStaging waits for that thread and throws its error; Show and
 * ShowStaged join before or after filling the grid.
 */
#include "reports/computed/computedrun.h"

#include "reports/framework/resultgrid.h"
#include "shell/localstage.h"
#include "sqltext.h"

#include "shell/Uerror.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

bool g_lineByLine = false;

} // namespace

void SetLineByLineFold(bool on) { g_lineByLine = on; }
bool LineByLineFold() { return g_lineByLine; }

ComputedRun::ComputedRun(ComputedHost& window, const QString& runMode) : host(window), mode(runMode) { }

void ComputedRun::Header(const QString& rname)
{
    // The result rows are cleared first so no column of an earlier report survives into this
    // header.
    host.HostResultRows().clear();
    for (const DefinitionRow& d : ReadDefinition(rname, S("查询结果"), true, false, true))
        host.HostResultRows().append(d.row);
    host.HostLayOutHeader();
}

QString ComputedRun::FromList(const QString& rname) const
{
    QStringList tables;
    for (const DefinitionRow& d : ReadDefinition(rname, S("查询表名"), false, false, false))
        tables << d.row.etname;
    return QStringLiteral(" from ") + tables.join(QLatin1Char(','));
}

QList<DefinitionRow> ComputedRun::Conditions(const QString& rname) { return ReadDefinition(rname, S("查询条件"), true, false, false); }

QString ComputedRun::FirstQstring(const QString& rname, const QString& setname)
{
    const QList<DefinitionRow> rows = ReadDefinition(rname, setname, false, false, false);
    return rows.isEmpty() ? QString() : rows.first().row.qstring;
}

StandardQuery::ControlValue ComputedRun::Value(int ord) const { return host.HostConditionValue(ord); }

void ComputedRun::Write(const DefinitionRow& row, const QString& column, const QString& value) { WriteDefinition(row.rowid, column, value); }

Computed::LookUp ComputedRun::LookUp()
{
    return [this](const QString& table, const QString& key, const QString& value, const QString& column, bool* found) {
        // The lambda holds this, so it must not outlive the run. found is true when the look-up
        // data set has any row, and the set is closed after each read.
        Fetch(host.HostLookUpData(), QStringLiteral("select * from ") + table + QStringLiteral(" where ") + key + QLatin1Char('=') + SqlQuote(value));
        *found = !host.HostLookUpData().IsEmpty();
        const QString text = *found ? host.HostLookUpData().Text(0, column) : QString();
        host.HostLookUpData().Close();
        return text;
    };
}

QString ComputedRun::RuleText(const ReadsetRow& row, const QString& value)
{
    // With exactStore set, a store name is matched exactly instead of through the like rule.
    if (exactStore && row.efname == QStringLiteral("store.name"))
        return QStringLiteral("store.name=") + SqlQuote(value);
    const StandardQuery::ControlValue v = Value(row.ord);
    // The value counts as chosen only when the control's chosen text is this very value.
    return Computed::RuleCondition(row, value, LookUp(), v.chosen && v.text == value);
}

void ComputedRun::Rule(QString& statement, const ReadsetRow& row, const QString& value)
{
    Computed::AddCondition(statement, RuleText(row, value));
}

void ComputedRun::Compose(QString& statement, const QString& rname, const BoxRule& boxRule)
{
    for (const DefinitionRow& d : Conditions(rname)) {
        const ReadsetRow& r = d.row;
        // A row with fixed SQL text is appended as is after a space, with no joiner, and no
        // control is read for it.
        if (!r.qstring.isEmpty()) {
            statement += QLatin1Char(' ') + r.qstring;
            continue;
        }
        const StandardQuery::ControlValue v = Value(r.ord);
        if (!v.exists)
            continue;
        // The box rule is asked only for check controls; when it answers false the control goes on
        // as a text value.
        if (v.isCheck && boxRule && boxRule(statement, d, v))
            continue;
        if (v.text.isEmpty()) {
            Write(d, QStringLiteral("content"), QString());
            continue;
        }
        // Both date bounds are inclusive; the kind of bound is told by the Chinese field name.
        if (r.cfname == S("起始日期"))
            Computed::AddCondition(statement, r.efname + QStringLiteral(">=") + SqlQuote(v.text));
        else if (r.cfname == S("终止日期"))
            Computed::AddCondition(statement, r.efname + QStringLiteral("<=") + SqlQuote(v.text));
        else
            Rule(statement, r, v.text);
        Write(d, QStringLiteral("content"), v.text);
    }
}

void ComputedRun::AddClassFilter(QString& statement) const
{
    if (!host.HostClassFilter().isEmpty())
        Computed::AddCondition(statement, host.HostClassFilter());
}

const Wire::RowSet& ComputedRun::Fetch(ClientDataSet& ds, const QString& sql)
{
    ds.Open(sql);
    // The reference belongs to ds and changes when it is opened again.
    return ds.Rows();
}

namespace {

// The raw connection of the staging database, or null when it is none.
sqlite3* StagingHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Only the Qt SQLite driver hands out a sqlite3* handle; any other driver gives null and the
    // rows are written through Qt instead.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QByteArray InsertStatement(const QString& table, int columns)
{
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into temp.%1 values (%2)").arg(SqlIdent(table), marks.join(QLatin1Char(','))).toUtf8();
}

// Writes the rows through insert, in a transaction of its own unless one is
// open; what failed, or nothing. It touches the connection alone, so it may
// run on another thread while the connection is left to it.
QString InsertRows(sqlite3* h, const QByteArray& insert, const QList<QVariantList>& rows, int columns)
{
    // Autocommit on means no transaction is open, so this function begins and commits its own;
    // inside a caller's transaction the rows commit with it.
    const bool own = sqlite3_get_autocommit(h) != 0;
    if (own && sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_stmt* st = nullptr;
    auto fail = [&] {
        // The message is read first, before finalize and rollback make their own calls on the
        // connection.
        const QString message = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        if (own)
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return message;
    };
    if (sqlite3_prepare_v2(h, insert.constData(), int(insert.size()), &st, nullptr) != SQLITE_OK)
        return fail();
    // Tens of thousands of rows of some eighty figures: bound straight, not
    // through a QVariant per value. A value stays bound from one row to the
    // next: the NULLs of the many columns a row leaves empty are bound once.
    std::vector<char> boundNull(size_t(columns), 0);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size() && i < columns; ++i) {
            const QVariant& v = row[i];
            const bool null = v.isNull();
            if (null && boundNull[size_t(i)])
                continue;
            boundNull[size_t(i)] = null;
            int rc = SQLITE_OK;
            if (null)
                rc = sqlite3_bind_null(st, i + 1);
            else if (v.typeId() == QMetaType::Double)
                rc = sqlite3_bind_double(st, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else {
                const QByteArray text = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, since the byte array dies at the
                // end of this block.
                rc = sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                return fail();
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            return fail();
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (own && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    return QString();
}

// Makes the staging table anew; answers its raw connection to write the rows
// through, or null when there is none, the rows then written already.
sqlite3* MadeAnew(const QString& table, const Computed::StagedTable& staged)
{
    QSqlDatabase db = LocalStageDb();
    CreateLocalTable(db, table, staged.Specs());
    sqlite3* h = StagingHandle(db);
    if (!h)
        AppendLocalRows(db, table, int(staged.Names().size()), staged.Rows());
    return h;
}

} // namespace

// The staging thread uses this run, so it must end before the members go; its error is dropped
// here, not thrown from a destructor.
ComputedRun::~ComputedRun()
{
    // A run that ends by an error leaves the rows it was writing behind.
    if (m_staging.joinable())
        m_staging.join();
}

void ComputedRun::Stage(const QString& table, const Computed::StagedTable& staged)
{
    sqlite3* h = MadeAnew(table, staged);
    if (!h)
        return;
    const int columns = int(staged.Names().size());
    const QString error = InsertRows(h, InsertStatement(table, columns), staged.Rows(), columns);
    if (!error.isEmpty())
        throw LocalDbError(error);
}

void ComputedRun::StageMeanwhile(const QString& table, const Computed::StagedTable& staged) { StageMeanwhile({ { table, &staged } }); }

void ComputedRun::StageMeanwhile(const QList<std::pair<QString, const Computed::StagedTable*>>& tables)
{
    // A previous background job must finish, and its error surface, before tables are made anew on
    // the same connection.
    JoinStaging();
    struct Job {
        QByteArray insert;
        QList<QVariantList> rows;
        int columns;
    };
    sqlite3* h = nullptr;
    QList<Job> jobs;
    for (const auto& [table, staged] : tables) {
        if (sqlite3* made = MadeAnew(table, *staged)) {
            h = made;
            const int columns = int(staged->Names().size());
            // The job holds its own copy of the rows list, so the caller may go on changing the
            // staging table.
            jobs.append({ InsertStatement(table, columns), staged->Rows(), columns });
        }
    }
    if (jobs.isEmpty())
        return;
    // m_stagingError is written only by this thread and read only after the join, so no lock
    // guards it.
    m_staging = std::thread([this, h, jobs] {
        for (const Job& job : jobs) {
            m_stagingError = InsertRows(h, job.insert, job.rows, job.columns);
            if (!m_stagingError.isEmpty())
                return;
        }
    });
}

void ComputedRun::JoinStaging()
{
    if (!m_staging.joinable())
        return;
    m_staging.join();
    const QString error = std::exchange(m_stagingError, QString());
    if (!error.isEmpty())
        throw LocalDbError(error);
}

void ComputedRun::ClearGrid()
{
    host.HostClearRows();
}

void ComputedRun::Show(const QString& localSelect, const Computed::StagedTable* staged)
{
    // Joined first so the select sees every row the thread was writing.
    JoinStaging();
    Wire::RowSet rows = LocalRows(localSelect);
    if (staged)
        for (Wire::Column& c : rows.columns)
            if (staged->Has(c.name))
                c.type = staged->TypeOf(c.name) == Computed::StagedTable::Text  ? Wire::ColumnType::Text
                    : staged->TypeOf(c.name) == Computed::StagedTable::Integer ? Wire::ColumnType::Integer
                                                                               : Wire::ColumnType::Float;
    ClearGrid();
    host.HostShowRows(rows);
}

void ComputedRun::ShowStaged(const Computed::StagedTable& staged)
{
    std::optional<Wire::RowSet> rows = Computed::ShownRows(host.HostResultRows(), staged);
    // When the rows cannot be served from memory, they are read back from the staged temp table
    // readtemp, with staged names quoted.
    if (!rows) {
        Show(Computed::ShownSelect(host.HostResultRows(), QStringLiteral("readtemp"), staged.Names()), &staged);
        return;
    }
    ClearGrid();
    host.HostShowRows(*rows);
    // In the memory path the join comes after the grid is filled, so staging overlaps showing; a
    // staging error is still thrown here.
    JoinStaging();
}

void ComputedRun::Progress(const QString& step) { host.HostProgress(S("正在查询……") + step); }
