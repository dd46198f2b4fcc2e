/*
 * Checks an account set against the client's metadata and gathers one message per problem instead
 * of stopping at the first. CheckSchemaAndSeeds reads the business database's tables and columns
 * once through TablesOf, then passes that map to each check: the databaseset catalogues of
 * local.db and of the business database, the writeset entry tables of local.db and serverset.db,
 * and the business "标识" counters. Each check only appends to the shared problems list, so the
 * order of the calls fixes the order of the messages. A local or serverset connection that is not
 * open, or that lacks the table a check reads, is skipped without a message.
 */
#include "schemacheck.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Lower-case table name -> lower-case column name -> declared type.
using Tables = QHash<QString, QHash<QString, QString>>;

Tables TablesOf(QSqlDatabase& db)
{
    Tables tables;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    for (const QString& table : names) {
        QSqlQuery cols(db);
        cols.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        QHash<QString, QString>& columns = tables[table.toLower()];
        while (cols.next())
            columns.insert(cols.value(1).toString().toLower(), cols.value(2).toString().toUpper());
    }
    return tables;
}

// Both sides are lowered, so a table stored as "DatabaseSet" still counts. A failed query answers
// false.
bool HasTable(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

// The declared type that a catalogue field type stands for.
QString DeclaredTypeOf(const QString& ftype)
{
    // Any other text, an empty one included, gives an empty type, which CheckCatalogue reports as
    // unknown.
    if (ftype == QStringLiteral("整型") || ftype == QStringLiteral("自动加一型"))
        return QStringLiteral("INTEGER");
    if (ftype == QStringLiteral("实型"))
        return QStringLiteral("REAL");
    if (ftype == QStringLiteral("字符型") || ftype == QStringLiteral("逻辑型"))
        return QStringLiteral("TEXT");
    return QString();
}

// Tables the catalogue leaves out: the client keeps a systemset of its own
// in local.db, databaseset is the catalogue itself, and checkorigin,
// customerorigin and redcopy are the exchange's and the posting's own
// records that no window shows.
bool OutsideCatalogue(const QString& table)
{
    return table == QLatin1String("systemset") || table == QLatin1String("databaseset") || table == QLatin1String("checkorigin")
        || table == QLatin1String("customerorigin") || table == QLatin1String("redcopy") || table == QLatin1String("chainclosed")
        || table == QLatin1String("chaindropped");
}

// where starts each message with the name of the database being checked. complete also demands the
// reverse direction: every business column outside OutsideCatalogue must appear in this catalogue.
void CheckCatalogue(QSqlDatabase& db, const QString& where, const Tables& business, bool complete,
                    QStringList& problems)
{
    if (!db.isOpen() || !HasTable(db, QStringLiteral("databaseset")))
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT etname, efname, ftype FROM databaseset ORDER BY rowid"));
    QSet<QString> listed;
    while (q.next()) {
        const QString table = q.value(0).toString().trimmed();
        const QString column = q.value(1).toString().trimmed();
        const QString ftype = q.value(2).toString().trimmed();
        // A missing table or column ends the checks of this row with one message, so the type is
        // compared only for columns that exist.
        const auto it = business.constFind(table.toLower());
        if (it == business.constEnd()) {
            problems << QStringLiteral("%1 databaseset: table \"%2\" does not exist").arg(where, table);
            continue;
        }
        const auto col = it->constFind(column.toLower());
        if (col == it->constEnd()) {
            problems << QStringLiteral("%1 databaseset: table \"%2\" has no column \"%3\"").arg(where, table, column);
            continue;
        }
        // The key is table.column in lower case, so "Goods.Name" and "goods.name" count as the
        // same column listed twice.
        if (!listed.contains(table.toLower() + QLatin1Char('.') + column.toLower()))
            listed.insert(table.toLower() + QLatin1Char('.') + column.toLower());
        else
            problems << QStringLiteral("%1 databaseset: \"%2.%3\" listed twice").arg(where, table, column);
        // The check uses startsWith, so a declared type may carry a suffix. A 字符型 column declared
        // TEXT(40) passes, while one declared VARCHAR does not.
        const QString declared = DeclaredTypeOf(ftype);
        if (declared.isEmpty())
            problems << QStringLiteral("%1 databaseset: \"%2.%3\" has the unknown type \"%4\"").arg(where, table, column, ftype);
        else if (!col->startsWith(declared))
            problems << QStringLiteral("%1 databaseset: \"%2.%3\" is %4 but declared %5")
                            .arg(where, table, column, ftype, *col);
    }
    // Only a caller passing complete holds the catalogue to listing everything. Without it, the
    // rows are checked one by one and nothing more.
    if (!complete)
        return;
    for (auto t = business.constBegin(); t != business.constEnd(); ++t) {
        // Keys of business are already lower case, which matches the lower-case names that
        // OutsideCatalogue compares.
        if (OutsideCatalogue(t.key()))
            continue;
        for (auto c = t->constBegin(); c != t->constEnd(); ++c)
            if (!listed.contains(t.key() + QLatin1Char('.') + c.key()))
                problems << QStringLiteral("%1 databaseset: column \"%2.%3\" is not listed").arg(where, t.key(), c.key());
    }
}

void CheckEntryTables(QSqlDatabase& db, const QString& where, const Tables& business,
                      QStringList& problems)
{
    if (!db.isOpen() || !HasTable(db, QStringLiteral("writeset")))
        return;
    QSqlQuery q(db);
    // Only rows naming a master or detail table are checked. etname matches case-insensitively
    // through the lower-cased keys.
    q.exec(QStringLiteral("SELECT wname, setname, etname FROM writeset WHERE setname IN ('主表名','细表名')"));
    while (q.next()) {
        const QString table = q.value(2).toString().trimmed();
        if (!business.contains(table.toLower()))
            problems << QStringLiteral("%1 writeset \"%2\" %3: table \"%4\" does not exist")
                            .arg(where, q.value(0).toString(), q.value(1).toString(), table);
    }
}

void CheckCounters(QSqlDatabase& db, const Tables& business, QStringList& problems)
{
    // Without systemset no counter can be read, so this one message ends the counter check.
    if (!business.contains(QStringLiteral("systemset"))) {
        problems << QStringLiteral("business: table \"systemset\" does not exist");
        return;
    }
    // The names are sorted so the messages come out in a fixed order, since QHash iterates in no
    // defined order.
    QStringList tables = business.keys();
    tables.sort();
    for (const QString& table : tables) {
        if (!business[table].contains(QStringLiteral("id")))
            continue;
        QSqlQuery max(db);
        max.exec(QStringLiteral("SELECT max(id) FROM \"%1\"").arg(table));
        // For an empty table max(id) is NULL and reads as 0, so any whole-number counter, 0
        // included, passes.
        const qlonglong highest = max.next() ? max.value(0).toLongLong() : 0;
        QSqlQuery counter(db);
        // The bound table name is already lower case and systemset's name is lowered too, so a
        // counter named "Goods" matches the table goods.
        counter.prepare(QStringLiteral("SELECT f_value FROM systemset WHERE mkey='标识' AND lower(name)=?"));
        counter.addBindValue(table);
        counter.exec();
        int rows = 0;
        while (counter.next()) {
            ++rows;
            bool ok = false;
            const QString text = counter.value(0).toString();
            // Surrounding spaces are allowed, so " 12 " reads as 12. Every matching row is judged
            // here, and then their count is checked below.
            const qlonglong value = text.trimmed().toLongLong(&ok);
            if (!ok)
                problems << QStringLiteral("business: counter \"%1\" holds \"%2\", not a whole number").arg(table, text);
            else if (value < highest)
                problems << QStringLiteral("business: counter \"%1\" is %2 but the highest id is %3")
                                .arg(table).arg(value).arg(highest);
        }
        // Exactly one counter per table is expected. Having none gives one message, and having
        // several gives one more, beside any messages about the values.
        if (rows == 0)
            problems << QStringLiteral("business: table \"%1\" has no \"标识\" counter").arg(table);
        else if (rows > 1)
            problems << QStringLiteral("business: table \"%1\" has %2 \"标识\" counters").arg(table).arg(rows);
    }
}

} // namespace

// A closed business database is the one failure that ends the check at once, because every other
// check needs its tables.
QStringList CheckSchemaAndSeeds(QSqlDatabase business, QSqlDatabase local, QSqlDatabase serverset)
{
    QStringList problems;
    if (!business.isOpen())
        return {QStringLiteral("business database is not open")};
    const auto tables = TablesOf(business);
    // The local catalogue is checked with complete and the business one without it, so only
    // local.db must list every column.
    CheckCatalogue(local, QStringLiteral("local"), tables, true, problems);
    CheckCatalogue(business, QStringLiteral("business"), tables, false, problems);
    CheckEntryTables(local, QStringLiteral("local"), tables, problems);
    CheckEntryTables(serverset, QStringLiteral("serverset"), tables, problems);
    CheckCounters(business, tables, problems);
    return problems;
}
