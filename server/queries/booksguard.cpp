#include "queries/booksguard.h"

#include "queries/clientsql.h"

#include <QStringList>

#include <sqlite3.h>

namespace BooksGuard {

namespace {

// Whether the statement running is a client's, whoever he is: the server's
// own writers pass every trigger below.
void ClientStatement(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, ClientSql::Checking() ? 1 : 0); }

// A document whose figures are in the books: audited, and not an order
// (an order marked executed posts nothing).
QString Posted(const QString& row)
{
    return QStringLiteral("(%1.ifcheck='true' AND coalesce(%1.djtype,'') NOT LIKE '%订单')").arg(row);
}

// Whether any of columns differs between old and new.
QString Changed(const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("new.%1 IS NOT old.%1").arg(c);
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Whether any of columns of row holds an amount.
QString Holds(const QString& row, const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("coalesce(%1.%2,0)<>0").arg(row, c);
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

struct Trigger {
    QString name;
    QString event; // "INSERT", "DELETE", "UPDATE OF …"
    QString table;
    QString when;  // besides being a client's statement
};

QList<Trigger> Triggers()
{
    const QStringList figures { "id", "djtype", "rq", "ifcheck", "ifrollback", "runner", "customerid", "subjectid", "jhstoreid",
        "chstoreid", "jpstoreid", "jjstoreid", "cjmoney", "sfmoney", "skmoney", "zbmoney", "yfye", "increase", "decrease", "jfchange",
        "jsrjfchange", "jsrid", "hykh", "ysdjid" };
    const QString ofDocument = QStringLiteral("EXISTS (SELECT 1 FROM main.maincheck m WHERE m.id=%1 AND ") + Posted(QStringLiteral("m"))
        + QLatin1Char(')');
    const QStringList stock { "id", "storeid", "goodsid", "qckcnumber", "qckcmoney", "kcnumber", "kcmoney" };
    const QStringList stockAmounts { "qckcnumber", "qckcmoney", "kcnumber", "kcmoney" };
    const QStringList subjectAmounts { "qcmoney", "ljmoney", "bymoney" };
    const QStringList customerAmounts { "ysmoney", "yfmoney", "qcysmoney", "qcyfmoney" };
    const QStringList cardAmounts { "ljmoney", "qcmoney" };

    QList<Trigger> all {
        { "maincheck_insert", "INSERT", "maincheck", Posted(QStringLiteral("new")) + QStringLiteral(" OR new.ifrollback='true'") },
        { "maincheck_delete", "DELETE", "maincheck", Posted(QStringLiteral("old")) },
        { "maincheck_update", QStringLiteral("UPDATE OF ") + figures.join(QLatin1Char(',')), "maincheck",
            QStringLiteral("(%1 AND %2) OR (%3 AND NOT %1) OR (new.ifrollback IS 'true' AND old.ifrollback IS NOT 'true')")
                .arg(Posted(QStringLiteral("old")), Changed(figures), Posted(QStringLiteral("new"))) },
        { "detailcheck_insert", "INSERT", "detailcheck", ofDocument.arg(QStringLiteral("new.checkid")) },
        { "detailcheck_delete", "DELETE", "detailcheck", ofDocument.arg(QStringLiteral("old.checkid")) },
        { "detailcheck_update", "UPDATE", "detailcheck",
            ofDocument.arg(QStringLiteral("old.checkid")) + QStringLiteral(" OR ") + ofDocument.arg(QStringLiteral("new.checkid")) },
        { "storegoods_insert", "INSERT", "storegoods", Holds(QStringLiteral("new"), stockAmounts) },
        { "storegoods_delete", "DELETE", "storegoods", Holds(QStringLiteral("old"), stockAmounts) },
        { "storegoods_update", QStringLiteral("UPDATE OF ") + stock.join(QLatin1Char(',')), "storegoods", Changed(stock) },
        { "subject_insert", "INSERT", "subject", Holds(QStringLiteral("new"), subjectAmounts) },
        { "subject_delete", "DELETE", "subject",
            Holds(QStringLiteral("old"), subjectAmounts) + QStringLiteral(" OR EXISTS (SELECT 1 FROM main.subchange j WHERE j.subjectid=old.id)") },
        { "subject_update", "UPDATE OF id,class,qcmoney,ljmoney,bymoney", "subject",
            Changed({ "id", "class", "qcmoney", "ljmoney", "bymoney" }) },
        { "customer_insert", "INSERT", "customer", Holds(QStringLiteral("new"), customerAmounts) },
        { "customer_delete", "DELETE", "customer", Holds(QStringLiteral("old"), customerAmounts) },
        { "customer_update", "UPDATE OF id,ysmoney,yfmoney,qcysmoney,qcyfmoney", "customer",
            Changed({ "id", "ysmoney", "yfmoney", "qcysmoney", "qcyfmoney" }) },
        { "card_insert", "INSERT", "card", Holds(QStringLiteral("new"), cardAmounts) },
        { "card_delete", "DELETE", "card", Holds(QStringLiteral("old"), cardAmounts) },
        { "card_update", "UPDATE OF id,ljmoney,qcmoney", "card", Changed({ "id", "ljmoney", "qcmoney" }) },
    };
    // Only the server writes these at all.
    for (const char* table : { "subchange", "submonth", "monthtable", "redcopy" })
        for (const char* event : { "INSERT", "DELETE", "UPDATE" })
            all.append(Trigger { QStringLiteral("%1_%2").arg(QLatin1String(table), QString::fromLatin1(event).toLower()),
                QString::fromLatin1(event), QString::fromLatin1(table), QString() });
    return all;
}

bool TableExists(sqlite3* connection, const QString& table)
{
    sqlite3_stmt* statement = nullptr;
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
    if (sqlite3_create_function_v2(connection, "client_statement", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, ClientStatement, nullptr,
                                   nullptr, nullptr)
        != SQLITE_OK)
        return false;
    // A row that REPLACE removes fires the deletion's trigger.
    if (sqlite3_exec(connection, "PRAGMA recursive_triggers=ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    bool all = true;
    const QString refusal = RefusedText();
    for (const Trigger& t : Triggers()) {
        if (!TableExists(connection, t.table))
            continue;
        const QString when = t.when.isEmpty() ? QStringLiteral("client_statement()")
                                              : QStringLiteral("client_statement() AND (%1)").arg(t.when);
        const QString sql = QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS books_guard_%1 BEFORE %2 ON main.%3 WHEN %4 "
                                           "BEGIN SELECT RAISE(ABORT, '%5'); END")
                                .arg(t.name, t.event, t.table, when, refusal);
        all = sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK && all;
    }
    return all;
}

} // namespace BooksGuard
