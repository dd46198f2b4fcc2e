/*
 * Checks an unpacked package folder before anything is imported, and builds a refusal text or an
 * empty string. PackageFaults maps each .db file to a table of this set and attaches it. It
 * refuses a file whose table is read whole and too large. Otherwise RowFaults checks the file's id
 * and number columns against this set's own table. Once every file's rows pass, it cross-checks
 * three things: stock rows name known goods and stores, document headers name carried customers,
 * and category trees have content. UnsealedFiles separately names links and journal files beside
 * the data. FaultRefusal caps every list at kRefusalNamesAtMost lines.
 */
#include "packagecheck.h"
#include "exchange.h"
#include "packagerows.h"
#include "maintenance/tablefiles.h"
#include "records/exchangemarks.h"

#include "records/siteranges.h"

#include "records/Urecord.h"
#include "sqltext.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace {

// Only Integer and Number columns get a value check in RowFaults; Other columns are never checked.
enum class Kind { Integer, Number, Other };

Kind KindOf(const QString& declared)
{
    const QString t = declared.toUpper();
    // "INT" is tested first, so a declared type holding both it and a number word counts as
    // Integer. For example, "integer" is Integer, "DOUBLE PRECISION" is Number and "TEXT" is
    // Other.
    if (t.contains(QLatin1String("INT")))
        return Kind::Integer;
    for (const char* number : { "REAL", "FLOA", "DOUB", "NUMERIC", "DECIMAL", "MONEY" })
        if (t.contains(QLatin1String(number)))
            return Kind::Number;
    return Kind::Other;
}

struct Column {
    QString name; // lower case
    Kind kind = Kind::Other;
    // True when the column is part of the table's primary key.
    bool key = false;
};

QList<Column> ColumnsOf(QSqlDatabase& db, const QString& schema, const QString& table)
{
    QList<Column> columns;
    // In table_info's rows, column 1 is the name, column 2 the declared type, and column 5 the key
    // position, which is 0 when the column is not in the key.
    QSqlQuery q = RunSql(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(SqlIdent(schema), SqlIdent(table)));
    while (q.next())
        columns.append({ q.value(1).toString().toLower(), KindOf(q.value(2).toString()), q.value(5).toInt() > 0 });
    return columns;
}

// A value a number column cannot hold: a text that is no number (an empty
// text is an amount not entered, as older data keeps it), or bytes.
QString NotNumber(const QString& c)
{
    // Integer, real and null values never match. Text matches when, trimmed, it is not empty and
    // either holds a character outside digits, '.', 'e', 'E', '+' and '-', or holds no digit at
    // all. For example, '12.5' and '' pass, while '1,000' and '-' are named.
    return QStringLiteral("(typeof(%1)='blob' or (typeof(%1)='text' and trim(%1)<>'' and (trim(%1) glob '*[^0-9.eE+-]*' or not trim(%1) glob '*[0-9]*')))")
        .arg(c);
}

// Returns an SQL condition that is true for a bad id. Older names only null or blank ids. Present
// names null ids, ids not stored as integers and ids above kLargestId. Positive also names ids
// below 1. Under these two rules, a text '5' or a real 5.0 is refused.
QString IdFault(const QString& c, IdRule rule)
{
    if (rule == IdRule::Older)
        return QStringLiteral("(%1 is null or trim(%1)='')").arg(c);
    // Both as the copy compares it and as a number: no row it would pass
    // over goes unnamed.
    if (rule == IdRule::OlderFromOne)
        return QStringLiteral("(%1 is null or trim(%1)='' or not (%1>0) or cast(%1 as real)<=0)").arg(c);
    QString fault = QStringLiteral("(%1 is null or typeof(%1)<>'integer' or %1>%2").arg(c).arg(kLargestId);
    if (rule == IdRule::Positive)
        fault += QStringLiteral(" or %1<1").arg(c);
    return fault + QLatin1Char(')');
}

QString Shown(const QVariant& value)
{
    QString text = value.toString();
    // Long values are cut to 20 characters and an ellipsis, so one value cannot swamp a refusal
    // line.
    if (text.size() > 20)
        text = text.left(20) + QStringLiteral("…");
    return text;
}

// The place of a row in its file, counted from 1.
qint64 LineOf(QSqlDatabase& db, const QString& alias, const QString& source, const QVariant& rowid)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from %1.%2 where rowid<=?").arg(alias, SqlIdent(source)), { rowid });
    return q.next() ? q.value(0).toLongLong() : 0;
}

using Checked = AttachedFile;

bool HasTable(QSqlDatabase& db, const QString& schema, const QString& table)
{
    // The name is matched without case, because PackageFaults lower-cases the table names it takes
    // from file names.
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from %1.sqlite_master where type='table' and lower(name)=lower(?)").arg(SqlIdent(schema)), { table });
    return q.next();
}

bool HasColumn(QSqlDatabase& db, const QString& schema, const QString& table, const QString& column)
{
    for (const Column& c : ColumnsOf(db, schema, table))
        if (c.name == column)
            return true;
    return false;
}

// The tables an import reads whole into memory (the others it copies by
// statement or reads row by row).
const QStringList& ReadWhole()
{
    // PackageFaults refuses a package when one of these tables is estimated above
    // kPackageRowsHeldAtMost.
    static const QStringList tables { QStringLiteral("maincheck"), QStringLiteral("checkorigin"), QStringLiteral("customerorigin"),
                                      QStringLiteral("redcopy"),   QStringLiteral("systemset"),   QStringLiteral("store"),
                                      QStringLiteral("subject"),   QStringLiteral("t_blob") };
    return tables;
}

// About the memory the rows of a table take when read whole.
qint64 HeldEstimate(QSqlDatabase& db, const QString& alias, const QString& table)
{
    // Each row costs 64 plus 48 per column plus twice its text length; null counts as length 0. A
    // row with three columns of lengths 10, null and 4 gives 64 + 144 + 28 = 236.
    QStringList parts { QStringLiteral("64") };
    for (const Column& c : ColumnsOf(db, alias, table))
        parts << QStringLiteral("48 + 2 * coalesce(length(%1), 0)").arg(SqlIdent(c.name));
    QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(sum(%1), 0) from %2.%3").arg(parts.join(QLatin1Char('+')), alias, SqlIdent(table)));
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

// Only columns present in both the package file and this set's table are checked. The id is
// checked by the given rule only when this set's table is keyed by id. Other columns are checked
// only when declared as numbers.
QStringList RowFaults(QSqlDatabase& db, const QString& alias, const QString& source, const QString& table, const QString& file, IdRule ids)
{
    QStringList faults;
    const QList<Column> here = ColumnsOf(db, QStringLiteral("main"), table);
    QSet<QString> present;
    bool sourceKeyedById = false;
    for (const Column& c : ColumnsOf(db, alias, source)) {
        present.insert(c.name);
        if (c.name == QLatin1String("id") && c.key)
            sourceKeyedById = true;
    }
    bool keyedById = false;
    for (const Column& c : here)
        if (c.name == QLatin1String("id") && c.key)
            keyedById = true;
    // A missing id column is the only fault reported for the file; none of its rows are checked
    // further.
    if (keyedById && !present.contains(QStringLiteral("id"))) {
        faults << QStringLiteral("文件“%1”没有id列").arg(file);
        return faults;
    }
    // The select holds rowid, then a value and a fault flag per checked column. For id and price
    // that is: rowid, id, its condition, price, its condition. The value sits at 1+2i and the flag
    // at 2+2i.
    QStringList selected { QStringLiteral("rowid") };
    QStringList conditions;
    QList<Column> checked;
    for (const Column& c : here) {
        if (!present.contains(c.name))
            continue;
        const QString ident = SqlIdent(c.name);
        QString condition;
        if (keyedById && c.name == QLatin1String("id"))
            condition = IdFault(ident, ids);
        else if (c.kind != Kind::Other)
            condition = NotNumber(ident);
        else
            continue;
        checked.append(c);
        selected << ident << condition;
        conditions << condition;
    }
    if (!conditions.isEmpty()) {
        // At most kRefusalNamesAtMost rows are named; each row's faults share one line.
        QSqlQuery q = RunSql(db, QStringLiteral("select %1 from %2.%3 where %4 limit %5")
                                     .arg(selected.join(QLatin1Char(',')), alias, SqlIdent(source), conditions.join(QStringLiteral(" or ")))
                                     .arg(kRefusalNamesAtMost));
        QList<QPair<QVariant, QStringList>> rows;
        while (q.next()) {
            QStringList what;
            for (int i = 0; i < checked.size(); ++i) {
                // A zero flag means this column passed in this row.
                if (q.value(2 + 2 * i).toInt() == 0)
                    continue;
                const Column& c = checked.at(i);
                const QVariant value = q.value(1 + 2 * i);
                if (c.name == QLatin1String("id") && keyedById)
                    what << (value.isNull() || value.toString().trimmed().isEmpty()
                                 ? QStringLiteral("没有id")
                                 : ids == IdRule::Positive     ? QStringLiteral("的id“%1”不是1至%2之间的整数").arg(Shown(value)).arg(kLargestId)
                                 : ids == IdRule::OlderFromOne ? QStringLiteral("的id“%1”不是大于0的数").arg(Shown(value))
                                                               : QStringLiteral("的id“%1”不是不大于%2的整数").arg(Shown(value)).arg(kLargestId));
                else
                    what << QStringLiteral("%1列的值“%2”不是数字").arg(c.name, Shown(value));
            }
            rows.append({ q.value(0), what });
        }
        // The rows are gathered and the query finished before LineOf runs a query for each of
        // them.
        q.finish();
        for (const auto& [rowid, what] : rows)
            faults << QStringLiteral("文件“%1”第%2行%3").arg(file).arg(LineOf(db, alias, source, rowid)).arg(what.join(QStringLiteral("，")));
    }
    // A file keyed by its id holds each id once by its own key; of one that
    // does not, the rows repeating an id are named.
    if (keyedById && !sourceKeyedById && faults.size() < kRefusalNamesAtMost) {
        // The limit shrinks by the faults already found, so the total stays within the cap.
        QSqlQuery q = RunSql(db, QStringLiteral("select id, count(*) from %1.%2 where id is not null group by id having count(*)>1 order by id limit %3")
                                     .arg(alias, SqlIdent(source))
                                     .arg(kRefusalNamesAtMost - faults.size()));
        QList<QPair<QVariant, qint64>> repeated;
        while (q.next())
            repeated.append({ q.value(0), q.value(1).toLongLong() });
        q.finish();
        for (const auto& [id, count] : repeated) {
            QStringList lines;
            // At most five line numbers are listed per id, with "…" after them when it repeats
            // more. An id on eight rows shows five lines and "…".
            QSqlQuery r = RunSql(db, QStringLiteral("select rowid from %1.%2 where id=? order by rowid limit 5").arg(alias, SqlIdent(source)), { id });
            QVariantList rowids;
            while (r.next())
                rowids << r.value(0);
            r.finish();
            for (const QVariant& rowid : rowids)
                lines << QString::number(LineOf(db, alias, source, rowid));
            if (count > rowids.size())
                lines << QStringLiteral("…");
            faults << QStringLiteral("文件“%1”中有%2行的id都是%3（第%4行）").arg(file).arg(count).arg(Shown(id)).arg(lines.join(QStringLiteral("、")));
        }
    }
    return faults;
}

QStringList UnsealedFiles(const QString& folder)
{
    QStringList faults;
    const QDir dir(folder);
    // Hidden and system files are listed too, so no journal escapes the check; subfolders are not
    // looked into.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString name = info.fileName();
        if (info.isSymLink() && info.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0) {
            faults << QStringLiteral("文件“%1”是指向别处的链接，不是数据包中的文件").arg(name);
            continue;
        }
        // "goods.db-wal" is named with its owner "goods.db". A name such as "notes-wal", whose
        // rest does not end in .db, is not named.
        for (const char* beside : { "-wal", "-journal", "-shm" })
            if (name.endsWith(QLatin1String(beside), Qt::CaseInsensitive)) {
                const QString owner = name.left(name.size() - int(qstrlen(beside)));
                if (owner.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
                    faults << QStringLiteral("文件“%1”旁有未写入它的日志文件“%2”").arg(owner, name);
            }
    }
    return faults;
}

QString UnsealedPackageFiles(const QString& folder)
{
    return FaultRefusal(QStringLiteral("没有导入任何数据：数据包中有未封存的文件："), UnsealedFiles(folder),
                        QStringLiteral("请导入导出时的完整数据包（只有数据文件本身，没有链接和日志文件），或请对方重新导出。"));
}

QString FaultRefusal(const QString& lead, const QStringList& faults, const QString& todo)
{
    // An empty result means no refusal, which PackageFaults passes on to its caller.
    if (faults.isEmpty())
        return QString();
    QStringList lines { lead };
    lines << faults.mid(0, kRefusalNamesAtMost);
    if (faults.size() > kRefusalNamesAtMost)
        lines << QStringLiteral("……");
    lines << todo;
    return lines.join(QLatin1Char('\n'));
}

QString PackageFaults(QSqlDatabase& db, const QString& folder)
{
    const QString lead = QStringLiteral("没有导入任何数据：数据包中有不能导入的数据：");
    const QString todo = QStringLiteral("请对方重新导出数据后再导入。");
    const QDir dir(folder);
    QHash<QString, QString> files; // table -> path
    // Each .db file gives its lower-cased base name as the table, so "Goods.DB" maps to goods.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
        if (info.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
            files.insert(info.completeBaseName().toLower(), info.absoluteFilePath());
    // The users and rights an older package carries are never taken: their
    // files are passed over unread, whatever they hold.
    files.remove(QStringLiteral("userinfo"));
    files.remove(QStringLiteral("userright"));
    QStringList faults;
    // The loop stops once the cap is reached. A file is skipped when this set has no such table,
    // or when the file lacks that table.
    for (auto it = files.constBegin(); it != files.constEnd() && faults.size() < kRefusalNamesAtMost; ++it) {
        const QString& table = it.key();
        if (!HasTable(db, QStringLiteral("main"), table))
            continue;
        const QString file = QFileInfo(it.value()).fileName();
        Checked src(db, it.value());
        if (!HasTable(db, src.Alias(), table))
            continue;
        if (ReadWhole().contains(table) && HeldEstimate(db, src.Alias(), table) > kPackageRowsHeldAtMost)
            return TooLargeRefusal(it.value());
        // Only systemset rows use the Present rule, which allows an id of 0 or below; every other
        // table needs ids from 1 to kLargestId.
        faults << RowFaults(db, src.Alias(), table, table, file, table == QLatin1String("systemset") ? IdRule::Present : IdRule::Positive);
    }
    // The cross-checks below run only when every file's rows passed, so the ids they compare are
    // integers.
    if (!faults.isEmpty())
        return FaultRefusal(lead, faults, todo);

    // The stock rows name goods and stores the package carries or this set
    // holds (stock travels with its goods: without them it is not taken).
    if (files.contains(QStringLiteral("storegoods")) && files.contains(QStringLiteral("goods"))) {
        Checked stock(db, files.value(QStringLiteral("storegoods")));
        std::optional<Checked> goods, stores;
        if (files.contains(QStringLiteral("goods")))
            goods.emplace(db, files.value(QStringLiteral("goods")));
        if (files.contains(QStringLiteral("store")))
            stores.emplace(db, files.value(QStringLiteral("store")));
        // "x in (...)" is null when x is null; coalesce turns that into 0, so a null goodsid or
        // storeid is named as unknown.
        const auto known = [&](const QString& column, const QString& table, const std::optional<Checked>& package) {
            QString in = QStringLiteral("%1 in (select id from main.%2)").arg(column, table);
            if (package && HasTable(db, package->Alias(), table))
                in += QStringLiteral(" or %1 in (select id from %2.%3)").arg(column, package->Alias(), table);
            return QStringLiteral("coalesce(%1, 0)").arg(in);
        };
        // The rows the import appends: above the highest of head office's
        // rows here or passed over, in the shared range, and not of this
        // branch's own goods (which it keeps itself).
        const qint64 shared = siteranges::kRangesFrom;
        // This aggregate always returns one row. A missing mark reads as null, which toLongLong
        // makes 0.
        QSqlQuery h = RunSql(db, QStringLiteral("select coalesce(max(id), 0), (select max(cast(f_value as integer)) from systemset where mkey=? and name=?) "
                                                "from main.storegoods where id<?"),
                             { exchangemarks::kTakenIn, exchangemarks::kLastStock, shared });
        // Only stock rows above both values are checked. With 900 here and a mark of 1200, ids
        // from 1201 up to below kRangesFrom are checked.
        const qint64 highest = h.next() ? std::max(h.value(0).toLongLong(), h.value(1).toLongLong()) : 0;
        h.finish();
        const qint64 site = siteranges::KeptSite(db);
        // The range 0 to -1 contains nothing, so without a kept site or ranged goods, no goods are
        // excluded.
        const siteranges::Range own = site >= 0 && siteranges::IsRanged(QStringLiteral("goods")) ? siteranges::OfSite(site) : siteranges::Range { 0, -1 };
        QSqlQuery q = RunSql(db, QStringLiteral("select rowid, id, goodsid, storeid, %1, %2 from %3.storegoods where id>? and id<? and goodsid not between ? and ? "
                                                "and (not %1 or not %2) limit %4")
                                     .arg(known(QStringLiteral("goodsid"), QStringLiteral("goods"), goods),
                                          known(QStringLiteral("storeid"), QStringLiteral("store"), stores), stock.Alias())
                                     .arg(kRefusalNamesAtMost),
                             { highest, shared, own.low, own.high });
        QList<QVariantList> rows;
        while (q.next())
            rows << QVariantList { q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5) };
        q.finish();
        for (const QVariantList& r : rows) {
            QStringList what;
            if (r[4].toInt() == 0)
                what << QStringLiteral("商品（goodsid=%1）").arg(Shown(r[2]));
            if (r[5].toInt() == 0)
                what << QStringLiteral("仓库（storeid=%1）").arg(Shown(r[3]));
            faults << QStringLiteral("文件“storegoods.db”第%1行（id=%2）的%3在数据包和本帐套中都没有")
                          .arg(LineOf(db, stock.Alias(), QStringLiteral("storegoods"), r[0]))
                          .arg(Shown(r[1]))
                          .arg(what.join(QStringLiteral("和")));
        }
    }
    // The documents name customers the package carries.
    if (files.contains(QStringLiteral("maincheck"))) {
        Checked headers(db, files.value(QStringLiteral("maincheck")));
        std::optional<Checked> customers;
        if (files.contains(QStringLiteral("customer")))
            customers.emplace(db, files.value(QStringLiteral("customer")));
        if (HasColumn(db, headers.Alias(), QStringLiteral("maincheck"), QStringLiteral("customerid"))) {
            QString carried = QStringLiteral("0");
            // Without a carried customer table, the condition is "0", so every header naming a
            // customer is a fault.
            if (customers && HasTable(db, customers->Alias(), QStringLiteral("customer")))
                carried = QStringLiteral("customerid in (select id from %1.customer)").arg(customers->Alias());
            // Headers whose customerid is null, blank or 0 name no customer and pass.
            QSqlQuery q = RunSql(db, QStringLiteral("select rowid, number, customerid from %1.maincheck where customerid is not null "
                                                    "and trim(customerid)<>'' and customerid<>0 and not (%2) limit %3")
                                         .arg(headers.Alias(), carried)
                                         .arg(kRefusalNamesAtMost));
            QList<QVariantList> rows;
            while (q.next())
                rows << QVariantList { q.value(0), q.value(1), q.value(2) };
            q.finish();
            for (const QVariantList& r : rows)
                faults << QStringLiteral("文件“maincheck.db”第%1行（单据%2）的客户（customerid=%3）不在数据包的customer.db中")
                              .arg(LineOf(db, headers.Alias(), QStringLiteral("maincheck"), r[0]))
                              .arg(Shown(r[1]), Shown(r[2]));
        }
    }
    // A category tree without content would replace this set's with none.
    if (files.contains(QStringLiteral("t_blob"))) {
        Checked trees(db, files.value(QStringLiteral("t_blob")));
        if (HasColumn(db, trees.Alias(), QStringLiteral("t_blob"), QStringLiteral("f_value"))) {
            // Only a null f_value is named.
            QSqlQuery q = RunSql(db, QStringLiteral("select rowid, f_name from %1.t_blob where f_value is null limit %2").arg(trees.Alias()).arg(kRefusalNamesAtMost));
            QList<QVariantList> rows;
            while (q.next())
                rows << QVariantList { q.value(0), q.value(1) };
            q.finish();
            for (const QVariantList& r : rows)
                faults << QStringLiteral("文件“t_blob.db”第%1行（%2）没有内容").arg(LineOf(db, trees.Alias(), QStringLiteral("t_blob"), r[0])).arg(Shown(r[1]));
        }
    }
    return FaultRefusal(lead, faults, todo);
}
