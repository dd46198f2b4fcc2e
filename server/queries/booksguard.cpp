/*
 * Builds SQL triggers from the declared writes of ClientWrites and installs them as temporary
 * triggers on one connection, with the two SQL functions they call. Triggers() walks each declared
 * table and sorts its writes into deletion, insertion, draft columns and order columns. Each
 * becomes a Trigger whose condition is assembled from the Draft, DraftOf and Holds fragments.
 * Install registers the functions first, turns on recursive triggers, then creates one BEFORE
 * trigger per entry whose table exists. Each trigger fires only while client_statement() is 1,
 * that is inside a ClientSql scope on the calling thread, and aborts with its refusal text.
 */
#include "queries/booksguard.h"

#include "queries/clientsql.h"
#include "queries/clientwrites.h"

#include <QStringList>

#include <sqlite3.h>

namespace BooksGuard {

namespace {

using ClientWrites::Rows;

// Whether the statement running is a client's, whoever he is: the server's
// own writers pass every trigger below.
void ClientStatement(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, ClientSql::Checking() ? 1 : 0); }

// Whether the client's user may enter documents of the type given.
void ClientMayEnter(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A NULL djtype becomes an empty type. Outside a client's scope the answer is 0, whatever the
    // rights.
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const QString type = text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
    sqlite3_result_int(context, ClientSql::Checking() && ClientSql::MayEnter(type) ? 1 : 0);
}

// A document row that is a draft the user may write: neither audited nor
// reversed, of a kind he may enter.
QString Draft(const QString& row)
{
    // For row "old" this yields (coalesce(old.ifcheck,'')<>'true' AND
    // coalesce(old.ifrollback,'')<>'true' AND client_may_enter(old.djtype)). A NULL flag counts as
    // not set.
    return QStringLiteral("(coalesce(%1.ifcheck,'')<>'true' AND coalesce(%1.ifrollback,'')<>'true' AND client_may_enter(%1.djtype))")
        .arg(row);
}

// The same for the document a line names.
QString DraftOf(const QString& id)
{
    // A line whose checkid names no header row fails the EXISTS, so it counts as under no draft.
    return QStringLiteral("EXISTS (SELECT 1 FROM main.maincheck d WHERE d.id=%1 AND %2)").arg(id, Draft(QStringLiteral("d")));
}

// Whether any of columns of row holds something.
QString Holds(const QString& row, const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("coalesce(%1.%2,0)<>0").arg(row, c);
    // Holds("new", {a, b}) gives (coalesce(new.a,0)<>0 OR coalesce(new.b,0)<>0). An empty list
    // gives 0, a condition that never fires.
    return parts.isEmpty() ? QStringLiteral("0") : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The name is appended to client_rows_ and must differ per connection, since IF NOT EXISTS keeps
// the first trigger of a name.
struct Trigger {
    QString name;
    QString event; // "INSERT", "DELETE", "UPDATE OF …"
    QString table;
    QString when;  // besides being a client's statement; empty: always
    QString refusal;
};

QString DraftRefusal(const QString& table)
{
    return QStringLiteral("不允许用语句修改【%1】：只能修改您有录入权限的未审核单据及其明细，已审核的单据请用红字反冲或相应的单据。").arg(table);
}

QList<Trigger> Triggers()
{
    using namespace ClientWrites;
    QList<Trigger> all;
    for (const Table& table : Tables()) {
        const QString t = table.name;
        QStringList draftColumns, orderColumns;
        const Write* removal = nullptr;
        const Write* addition = nullptr;
        bool written = false;
        for (const Write& w : Writes()) {
            if (w.table != t)
                continue;
            written = true;
            // The column "-" stands for deleting rows and "+" for inserting them. Other entries
            // are columns, split by the rows they may touch. Columns of any other row kind add no
            // trigger here.
            if (w.column == QLatin1String("-"))
                removal = &w;
            else if (w.column == QLatin1String("+"))
                addition = &w;
            else if (w.rows == Rows::Draft)
                draftColumns << w.column;
            else if (w.rows == Rows::Order)
                orderColumns << w.column;
        }
        if (!written)
            continue; // the check refuses every write of it
        // Every table but maincheck is treated as lines whose checkid names their maincheck
        // header, so their draft test looks the header up.
        const bool lines = t != QLatin1String("maincheck");
        const QString oldDraft = lines ? DraftOf(QStringLiteral("old.checkid")) : Draft(QStringLiteral("old"));
        // Only the old row is tested: the update is refused when the row, or its header, was no
        // draft before it.
        if (!draftColumns.isEmpty())
            all << Trigger { t + QStringLiteral("_draft_update"), QStringLiteral("UPDATE OF ") + draftColumns.join(QLatin1Char(',')), t,
                             QStringLiteral("NOT ") + oldDraft, DraftRefusal(t) };
        // Fires when the value changes, unless it goes to 'true' on an unreversed row whose djtype
        // ends in 订单. Writing back the same value passes.
        for (const QString& c : orderColumns)
            all << Trigger { t + QStringLiteral("_order_") + c, QStringLiteral("UPDATE OF ") + c, t,
                             QStringLiteral("new.%1 IS NOT old.%1 AND NOT (coalesce(old.djtype,'') LIKE '%订单' AND new.%1 IS 'true' "
                                            "AND coalesce(old.ifrollback,'')<>'true')")
                                 .arg(c),
                             QStringLiteral("不允许用语句修改【%1.%2】：只能把订单标记为已执行。").arg(t, c) };
        // A new line is refused under a header that is no draft, or when any of the table's
        // postingOwned columns is nonzero.
        if (addition && addition->rows == Rows::Draft)
            all << Trigger { t + QStringLiteral("_draft_insert"), QStringLiteral("INSERT"), t,
                             QStringLiteral("NOT ") + DraftOf(QStringLiteral("new.checkid")) + QStringLiteral(" OR ")
                                 + Holds(QStringLiteral("new"), table.postingOwned),
                             DraftRefusal(t) };
        // Without a declared deletion every delete is refused, including the rows REPLACE removes.
        if (!removal) {
            all << Trigger { t + QStringLiteral("_keep"), QStringLiteral("DELETE"), t, QString(),
                             QStringLiteral("不允许用语句修改【%1】：它的记录不能用语句删除。").arg(t) };
        } else if (removal->rows == Rows::Draft) {
            QString when = QStringLiteral("NOT ") + oldDraft;
            QString refusal = DraftRefusal(t);
            if (!lines) {
                // What gives back a draft's card moves and its lines is the
                // document writer's deletion.
                when += QStringLiteral(" OR EXISTS (SELECT 1 FROM main.detailcheck l WHERE l.checkid=old.id)"
                                       " OR EXISTS (SELECT 1 FROM main.cardinout c WHERE c.checkid=old.id)");
                refusal = QStringLiteral("不允许用语句删除此单据：只能删除您有录入权限、已没有明细和储值卡收支的未审核单据，请在单据窗口删除。");
            }
            all << Trigger { t + QStringLiteral("_draft_delete"), QStringLiteral("DELETE"), t, when, refusal };
        } else if (removal->rows == Rows::Empty) {
            // Rows with any nonzero figure are kept. Rows whose figures are all zero or NULL may
            // go.
            all << Trigger { t + QStringLiteral("_empty_delete"), QStringLiteral("DELETE"), t, Holds(QStringLiteral("old"), table.figures),
                             QStringLiteral("不允许用语句删除【%1】中有数量或金额的记录。").arg(t) };
        }
    }
    return all;
}

bool TableExists(sqlite3* connection, const QString& table)
{
    sqlite3_stmt* statement = nullptr;
    // A failed prepare counts as absent, so that table's triggers are skipped without making
    // Install return false.
    if (sqlite3_prepare_v2(connection, "SELECT 1 FROM main.sqlite_master WHERE type='table' AND name=?1", -1, &statement, nullptr)
        != SQLITE_OK)
        return false;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

} // namespace

QString RefusedText() { return QStringLiteral("不允许用语句修改已审核的单据和帐目，请用红字反冲或相应的单据。"); }

bool Install(sqlite3* connection)
{
    if (!connection)
        return false;
    // Registered before any trigger is made, since every WHEN clause calls client_statement().
    if (sqlite3_create_function_v2(connection, "client_statement", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, ClientStatement, nullptr,
                                   nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_create_function_v2(connection, "client_may_enter", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, ClientMayEnter,
                                      nullptr, nullptr, nullptr)
            != SQLITE_OK)
        return false;
    // A row that REPLACE removes fires the deletion's trigger.
    if (sqlite3_exec(connection, "PRAGMA recursive_triggers=ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    bool all = true;
    for (const Trigger& t : Triggers()) {
        if (!TableExists(connection, t.table))
            continue;
        // An empty when leaves client_statement() alone, so such a trigger refuses every client's
        // statement of its event.
        const QString when = t.when.isEmpty() ? QStringLiteral("client_statement()")
                                              : QStringLiteral("client_statement() AND (%1)").arg(t.when);
        const QString sql = QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS client_rows_%1 BEFORE %2 ON main.%3 WHEN %4 "
                                           "BEGIN SELECT RAISE(ABORT, '%5'); END")
                                .arg(t.name, t.event, t.table, when, t.refusal);
        // The exec comes before "&& all", so each later trigger is still attempted after one
        // fails.
        all = sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK && all;
    }
    return all;
}

} // namespace BooksGuard
