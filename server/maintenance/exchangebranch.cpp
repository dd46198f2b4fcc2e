/*
 * Checks and exports what passes between a branch and head office about goods and stores.
 * ExportLineGoods, at a branch, adds a goods file to an export folder. BranchSettingsWhere selects
 * the settings rows the caller writes beside it. At head office, DocumentsOfOtherGoods reads the
 * branch's goods mark and own-goods list from the package's settings file through the anonymous
 * helpers. It attaches the package's lines and goods files to the database and reports documents
 * whose goods head office lacks or holds as another item. OtherBranchRefusal builds the refusal
 * text for documents that name only stores of other branches.
 */
#include "exchangebranch.h"
#include "exchangelinks.h"
#include "tablefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace {
// Group and name of the settings row with the branch's name; BranchSettingsWhere exports it beside
// the goods mark and own list.
const QString kBranchGroup = QStringLiteral("分店导出数据到总部");
const QString kBranchName = QStringLiteral("本分店标识");
// The branch's mark of the goods it took in from head office: every goods
// id up to it is head office's item.
const QString kTakenInGroup = QStringLiteral("导入总部的数据");
// Name of the goods mark row under kTakenInGroup; BranchMark parses its value.
const QString kTakenInGoods = QStringLiteral("最后一个商品的标识");
// The goods of the branch's own that a head-office package passed over,
// at or below the mark.
const QString kOwnGoods = QStringLiteral("本分店自己录入的商品");

// Trimmed number and name joined by one space, with blank parts dropped: number " A01 " and an
// empty name give "A01", and both blank give an empty string.
QString GoodsLabel(const QVariant& number, const QVariant& name)
{
    QStringList parts;
    for (const QVariant& part : { number, name })
        if (!part.toString().trimmed().isEmpty())
            parts << part.toString().trimmed();
    return parts.join(QLatin1Char(' '));
}

// Reads only the first matching row. It returns -1 when the file is closed, the row is absent, or
// the value is not a whole number or is negative: " 1200 " gives 1200, "abc" gives -1.
qint64 BranchMark(PackageFile& settings)
{
    if (!settings.IsOpen())
        return -1;
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { kTakenInGroup, kTakenInGoods });
    if (rows.isEmpty())
        return -1;
    bool ok = false;
    const qint64 mark = rows.first().value(QStringLiteral("f_value")).toString().trimmed().toLongLong(&ok);
    return ok && mark >= 0 ? mark : -1;
}

// The branch's own goods under its mark, as the list the branch keeps
// ("id,id,…"); empty when there are none.
QString BranchOwnGoods(PackageFile& settings)
{
    if (!settings.IsOpen())
        return QString();
    const QList<QSqlRecord> rows = settings.Rows(QStringLiteral("mkey=? and name=?"), { kTakenInGroup, kOwnGoods });
    // Spaces are stripped so "3, 7" becomes "3,7", the form the instr test in
    // DocumentsOfOtherGoods matches after wrapping both sides in commas.
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("f_value")).toString().remove(QLatin1Char(' '));
}
} // namespace

// Needs the lines file already written into the folder and does nothing without it. The goods file
// is written only when at least one goods row matches, so no empty goods file is produced.
void ExportLineGoods(QSqlDatabase& db, const QString& folder)
{
    const QString lines = QDir(folder).filePath(TableFileName(QStringLiteral("detailcheck")));
    if (!QFileInfo::exists(lines))
        return;
    AttachedPackage attached(db, lines, QStringLiteral("pklinegoods"));
    const QString where = QStringLiteral("id in (select goodsid from pklinegoods.detailcheck)");
    QSqlQuery q = RunSql(db, QStringLiteral("select count(*) from main.goods where ") + where);
    const bool any = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (any)
        WriteTableFile(db, QStringLiteral("goods"), folder, where);
}

// Replaces any binds already in the list with the three group/name pairs, in the order of the
// placeholders; kTakenInGroup is bound twice, for the mark and for the own list.
QString BranchSettingsWhere(QVariantList* binds)
{
    *binds = { kBranchGroup, kBranchName, kTakenInGroup, kTakenInGoods, kTakenInGroup, kOwnGoods };
    return QStringLiteral("(mkey=? and name=?) or (mkey=? and name=?) or (mkey=? and name=?)");
}

// Returns an empty hash when the headers or lines file is closed; the goods file is optional and
// only widens what is reported.
QHash<qint64, QString> DocumentsOfOtherGoods(QSqlDatabase& db, PackageFile& headers, PackageFile& lines, PackageFile& goods,
                                             PackageFile& settings)
{
    QHash<qint64, QString> held;
    if (!headers.IsOpen() || !lines.IsOpen())
        return held;
    // With no mark, mark is -1, so l.goodsid>-1 holds for every positive id, and any line whose
    // package item differs in number or name from head office's counts.
    const qint64 mark = BranchMark(settings);
    const QString own = BranchOwnGoods(settings);
    AttachedPackage attachedLines(db, lines.Path(), QStringLiteral("pkheldlines"));
    std::optional<AttachedPackage> attachedGoods;
    if (goods.IsOpen())
        attachedGoods.emplace(db, goods.Path(), QStringLiteral("pkheldgoods"));
    // A line's goods item is head office's item of that id when head office
    // has one, and the branch took it in from head office (at or below its
    // mark and not on its own list) or it has the number and name the branch
    // sent. What the branch did not describe is only looked for.
    const QString sent = attachedGoods ? QStringLiteral("p.number, p.name, p.id is not null") : QStringLiteral("null, null, 0");
    const QString join = attachedGoods ? QStringLiteral("left join pkheldgoods.goods p on p.id=l.goodsid") : QString();
    // Example with mark 500 and own list "120,130": a line for goods 200 that head office holds is
    // passed over even if names differ. A line for 130 is reported when number or name differ,
    // because ',120,130,' contains ',130,'.
    const QString other = attachedGoods
        ? QStringLiteral(" or (p.id is not null and (l.goodsid>? or instr(',' || ? || ',', ',' || l.goodsid || ',')>0) "
                         "and not (lower(trim(coalesce(p.number, '')))=lower(trim(coalesce(g.number, ''))) "
                         "and trim(coalesce(p.name, ''))=trim(coalesce(g.name, ''))))")
        : QString();
    // Distinct means a document naming the same goods on several lines mentions it once; the two
    // binds match the two placeholders, which exist only when the goods file is attached.
    QSqlQuery q = RunSql(db,
                         QStringLiteral("select distinct l.checkid, l.goodsid, %1, g.id is not null, g.number, g.name from pkheldlines.detailcheck l %2 "
                                        "left join main.goods g on g.id=l.goodsid where coalesce(l.goodsid, 0)<>0 and (g.id is null%3) "
                                        "order by l.checkid, l.goodsid")
                             .arg(sent, join, other),
                         attachedGoods ? QVariantList { mark, own } : QVariantList {});
    QHash<qint64, QStringList> goodsOf;
    QList<qint64> order;
    while (q.next()) {
        const qint64 document = q.value(0).toLongLong();
        const QString id = q.value(1).toString();
        // Column 4 is whether the package describes the item: described items are labelled with
        // the package's number and name plus the id, others by id alone.
        const QString branchItem = q.value(4).toBool()
            ? QStringLiteral("商品“%1”（分店的标识%2）").arg(GoodsLabel(q.value(2), q.value(3)), id)
            : QStringLiteral("标识为%1的商品").arg(id);
        if (!goodsOf.contains(document))
            order << document;
        // Column 5 is whether head office has a goods row of that id, which picks between "another
        // item here" and "not entered here".
        goodsOf[document] << (q.value(5).toBool()
                                  ? QStringLiteral("%1在总部是另一个商品“%2”").arg(branchItem, GoodsLabel(q.value(6), q.value(7)))
                                  : QStringLiteral("%1在总部没有录入").arg(branchItem));
    }
    q.finish();
    // No reported line means no document is held, so the headers file is not read.
    if (order.isEmpty())
        return held;
    // Keyed by package document id; headers without reported lines are skipped, and lines whose
    // document id matches no header produce nothing.
    for (const QSqlRecord& header : headers.Rows()) {
        const qint64 id = header.value(QStringLiteral("id")).toLongLong();
        const auto named = goodsOf.constFind(id);
        if (named == goodsOf.constEnd())
            continue;
        held.insert(id, QStringLiteral("单据%1没有导入：%2。")
                            .arg(DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))),
                                 named->join(QStringLiteral("；"))));
    }
    return held;
}

// Returns empty when the headers file is closed. Documents listed in the origins file with
// storeid>=0 are skipped.
QString OtherBranchRefusal(QSqlDatabase& db, PackageFile& headers, PackageFile& origins, qint64 branch)
{
    if (!headers.IsOpen())
        return QString();
    QSet<qint64> carried;
    if (origins.IsOpen())
        for (const QSqlRecord& o : origins.Rows(QStringLiteral("storeid>=0")))
            carried.insert(o.value(QStringLiteral("checkid")).toLongLong());
    QHash<qint64, QString> storeNames;
    QSqlQuery q = RunSql(db, QStringLiteral("select id, name from store"));
    while (q.next())
        storeNames.insert(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    QStringList named;
    int count = 0;
    for (const QSqlRecord& header : headers.Rows()) {
        if (carried.contains(header.value(QStringLiteral("id")).toLongLong()))
            continue;
        QList<qint64> stores;
        // A document's stores are the distinct positive values of these four columns. Example:
        // branch 5, chstoreid 3 and jhstoreid 3 give [3] and the document counts. If jpstoreid is
        // 5 as well, it passes.
        for (const char* column : { "chstoreid", "jhstoreid", "jpstoreid", "jjstoreid" }) {
            const qint64 store = header.value(QLatin1String(column)).toLongLong();
            if (store > 0 && !stores.contains(store))
                stores << store;
        }
        if (stores.isEmpty() || stores.contains(branch))
            continue;
        // count keeps counting past the cap so the refusal can give the full total, while only the
        // first kRefusalNamesAtMost documents are named.
        if (++count > kRefusalNamesAtMost)
            continue;
        QStringList names;
        for (const qint64 store : stores)
            names << QStringLiteral("“%1”").arg(storeNames.value(store, QString::number(store)));
        named << QStringLiteral("单据%1：%2")
                     .arg(DocumentLabel(header.value(QStringLiteral("number")), header.value(QStringLiteral("djtype"))), names.join(QStringLiteral("、")));
    }
    return PackageRefusal(QStringLiteral("没有导入任何数据：此数据包注明是分店“%1”导出的，但其中的单据用的是别的分店仓库：")
            .arg(storeNames.value(branch, QString::number(branch))),
        named, count, QStringLiteral("张单据"),
        QStringLiteral("请分店选择本分店的全名后重新导出数据。"));
}
