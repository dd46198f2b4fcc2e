// writeBaseinfo: adds, modifies and deletes one base record of an entry kind
// (customers, suppliers, goods, stores, subjects, cards, notes, messages and
// every other record the client's record editor keeps).
#include "records/rangefull.h"
#include "records/Urecord.h"
#include "writers/Uwriters.h"
#include "writers/openingstage.h"
#include "writers/counterpartinuse.h"
#include "writers/loadedcheck.h"
#include "loadedvalues.h"
#include "records/datecheck.h"
#include "writers/goodsinuse.h"
#include "session/methods.h"
#include "pinyin.h"
#include "documents/postingowned.h"
#include "users/rights.h"
#include "session/serverstate.h"
#include "sqltext.h"
#include "documents/staffrecords.h"
#include "writers/subjectguard.h"

#include <QSet>
#include <optional>

const QStringList& StaffRoleColumns()
{
    static const QStringList roles { QStringLiteral("agentid"), QStringLiteral("ygsid"), QStringLiteral("pjsid"), QStringLiteral("jgsid"),
                                     QStringLiteral("jyyid"),   QStringLiteral("llyid"), QStringLiteral("kgyid"), QStringLiteral("syyid") };
    return roles;
}

namespace {

const QString False = QStringLiteral("false");
const QString RetailCustomer = QStringLiteral("零售客户录入");
const QString StoreKind = QStringLiteral("分店仓库录入");
const QString DeleteFailed = QStringLiteral("删除数据失败，请重新再试一次。");

bool IsCustomerKind(const QString& w)
{
    return w == RetailCustomer || w == QStringLiteral("批发客户录入") || w == QStringLiteral("供货商录入");
}

bool IsStockGoodsKind(const QString& w)
{
    static const QSet<QString> kinds = {
        QStringLiteral("商品录入"), QStringLiteral("镜片录入"), QStringLiteral("老花镜录入"),
        QStringLiteral("镜架录入"), QStringLiteral("太阳镜录入"), QStringLiteral("设备录入"),
        QStringLiteral("隐形眼镜录入"), QStringLiteral("其它商品录入"), QStringLiteral("护理产品录入"),
    };
    return kinds.contains(w);
}

bool IsSubjectKind(const QString& w)
{
    static const QSet<QString> kinds = {
        QStringLiteral("科目录入"), QStringLiteral("银行帐户录入"), QStringLiteral("费用类型录入"),
        QStringLiteral("其它收入录入"), QStringLiteral("固定资产录入"), QStringLiteral("待摊费用录入"),
    };
    return kinds.contains(w);
}

bool IsRunnerKind(const QString& w)
{
    return w == QStringLiteral("客户备注录入") || w == QStringLiteral("事务录入");
}

// The automatic numbering kind of an entry kind; empty when it has none.
QString NumberKind(const QString& w)
{
    if (w == RetailCustomer)
        return QStringLiteral("零售客户");
    if (w == QStringLiteral("批发客户录入"))
        return QStringLiteral("批发客户");
    if (w == QStringLiteral("供货商录入"))
        return QStringLiteral("供货商");
    if (IsStockGoodsKind(w) || w == QStringLiteral("服务项目录入"))
        return QStringLiteral("商品");
    return QString();
}

const QStringList& SystemSubjects()
{
    static const QStringList names = {
        QStringLiteral("现金"), QStringLiteral("应收款"), QStringLiteral("借出商品"), QStringLiteral("应付款"),
        QStringLiteral("借进商品"), QStringLiteral("库存商品"), QStringLiteral("销售收入"), QStringLiteral("商品报溢收入"),
        QStringLiteral("商品获赠收入"), QStringLiteral("成本调价收入"), QStringLiteral("变价调拨差价"),
        QStringLiteral("商品拆装/生产差价"), QStringLiteral("借转进货结算与成本差"), QStringLiteral("销售成本"),
        QStringLiteral("商品报损"), QStringLiteral("商品赠出"), QStringLiteral("固定资产折旧"), QStringLiteral("进货打折收入"),
        QStringLiteral("进货退货打折亏损"), QStringLiteral("进货退货差价"), QStringLiteral("销售打折亏损"),
        QStringLiteral("销售退货打折收入"), QStringLiteral("期初资本"), QStringLiteral("利润"),
    };
    return names;
}

// Items the record text does not set: the columns only posting and the
// opening entry move, and for a retail customer the items the session user
// lacks the rights for. A user holding the right on points, amount spent and
// purchases (or the super user) may set them on a retail customer; on a
// wholesale customer the record editor always sets them.
QStringList Withheld(Session& s, const QString& wname, const QString& table)
{
    QStringList held = PostingOwnedColumns(table, wname);
    if (wname == QStringLiteral("批发客户录入"))
        for (const QString& c : CustomerPointColumns())
            held.removeAll(c);
    if (wname != RetailCustomer)
        return held;
    const bool super = s.SessionUser == QStringLiteral("超级用户");
    if (!super && !HasRight(s, QStringLiteral("会员级别修改权限")))
        held << QStringLiteral("hyjb");
    if (super || HasRight(s, QStringLiteral("客户积分及消费金额修改权限")))
        for (const QString& c : CustomerPointColumns())
            held.removeAll(c);
    return held;
}

// Stores are told apart by number in exchange packages and by name in the
// computed reports: a store that takes another's number or name is refused.
QString StoreDuplicate(QSqlDatabase& db, const QString& wname, const RecordRow& row, qint64 id)
{
    if (wname != StoreKind)
        return QString();
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from store where id<>? and ((number=? and ?<>'') or name=?) limit 1"),
                         { id, row.Text(QStringLiteral("number")), row.Text(QStringLiteral("number")), row.Text(QStringLiteral("name")) });
    return q.next() ? QStringLiteral("此分店仓库已经录入。") : QString();
}

void ApplyBaseExtras(Session& s, const QString& wname, RecordRow& row)
{
    if (IsRunnerKind(wname))
        row.Set(QStringLiteral("runner"), s.SessionUser);
    // Search codes are kept in one case, found whatever case is typed.
    if (IsCustomerKind(wname))
        row.Set(QStringLiteral("spelling"), row.Text(QStringLiteral("spelling")).isEmpty()
                                                ? SearchCode(row.Text(QStringLiteral("name")))
                                                : SearchCodeCase(row.Text(QStringLiteral("spelling"))));
}

QString AddRecord(Session& s, const QString& wname, const QString& data1, bool autoNumber)
{
    QSqlDatabase& db = s.db;
    // A new store gets its stock rows in the same transaction, so a failure
    // leaves neither the store nor rows of a store that does not exist.
    WriteTransaction tx(db);
    const QString table = EntryTables(wname).main;
    if (IsPostingTable(table))
        return False; // documents and stock rows have writers of their own
    RecordRow row(db, table);
    const QString kind = NumberKind(wname);
    QString number;
    if (autoNumber && !kind.isEmpty())
        number = AutoNumber(db, kind, false);
    const qint64 id = NextId(db, table);
    if (IsStockGoodsKind(wname)) {
        QList<QPair<qint64, qint64>> rows;
        QSqlQuery q = RunSql(db, QStringLiteral("select id from store order by id"));
        while (q.next())
            rows.append({ q.value(0).toLongLong(), id });
        q.finish();
        InsertStockRows(db, rows);
    } else if (wname == StoreKind) {
        QList<QPair<qint64, qint64>> rows;
        // Goods without a class are not services either: they get a row too.
        // Read in runs of ids that follow each other (the ids of branches'
        // goods lie far above head office's).
        for (qint64 after = 0;;) {
            QSqlQuery q = RunSql(db,
                                 QStringLiteral("select id from goods where (class is null or class not like '/服务项目%') "
                                                "and id>? order by id limit 30000"),
                                 { after });
            const qsizetype before = rows.size();
            while (q.next()) {
                after = q.value(0).toLongLong();
                rows.append({ id, after });
            }
            if (rows.size() - before < 30000)
                break;
        }
        InsertStockRows(db, rows);
    }
    ApplyRecordText(row, data1, Withheld(s, wname, table));
    if (IsCustomerKind(wname))
        if (const QString refusal = CounterpartRootRefusal(wname, row.Text(QStringLiteral("class"))); !refusal.isEmpty())
            return refusal;
    if (autoNumber)
        row.SetIfColumn(QStringLiteral("number"), number);
    row.Set(QStringLiteral("id"), id);
    SetUnposted(row, wname);
    ZeroEmptyFloats(row);
    ApplyBaseExtras(s, wname, row);
    if (const QString refusal = StoreDuplicate(db, wname, row, id); !refusal.isEmpty())
        return refusal; // rolled back with its stock rows
    if (const QString refusal = StaffRecords::EmployeeHeldElsewhere(db, wname, row, id); !refusal.isEmpty())
        return refusal;
    StaffRecords::NormalizePayRow(wname, row);
    row.Insert();
    tx.Commit();
    if (wname == QStringLiteral("消息录入"))
        ServerState::SetNewsId(s.SessionSetName, QString::number(id));
    return QString::number(id);
}

QString ModifyRecord(Session& s, const QString& wname, const QString& key, const QString& data1)
{
    QSqlDatabase& db = s.db;
    WriteTransaction tx(db);
    const QString table = EntryTables(wname).main;
    if (IsPostingTable(table))
        return False;
    RecordRow row(db, table);
    const qint64 id = KeyValue(key);
    if (!row.Load(id))
        return False;
    const QString oldClass = IsSubjectKind(wname) || IsCustomerKind(wname) ? row.Text(QStringLiteral("class")) : QString();
    const QString oldName = row.HasColumn(QStringLiteral("name")) ? row.Text(QStringLiteral("name")) : QString();
    // An editor sends the fields its clerk changed with the values it loaded
    // them with: a field another clerk saved since is not written over, and
    // the fields this clerk left alone keep what is stored.
    const LoadedValues::Split text = LoadedValues::Take(data1);
    if (const QString refusal = RecordChangedRefusal(row, text.loaded); !refusal.isEmpty())
        return refusal;
    // Balances move only by posting and the opening entry; a record editor
    // that shows a stale balance never writes it back.
    const bool card = table.compare(QLatin1String("card"), Qt::CaseInsensitive) == 0 && row.HasColumn(QStringLiteral("qcmoney"));
    const double oldCardOpening = card ? row.Number(QStringLiteral("qcmoney")) : 0;
    ApplyRecordText(row, text.text, Withheld(s, wname, table));
    row.Set(QStringLiteral("id"), id);
    if (card)
        if (const QString refusal = MoveCardOpening(db, row, oldCardOpening); !refusal.isEmpty())
            return refusal;
    if (IsSubjectKind(wname))
        if (const QString refusal = SubjectClassChangeRefusal(db, id, oldClass, row.Text(QStringLiteral("class")),
                row.Number(QStringLiteral("qcmoney")), row.Number(QStringLiteral("ljmoney")));
            !refusal.isEmpty())
            return refusal;
    if (IsCustomerKind(wname) && row.Text(QStringLiteral("class")) != oldClass)
        if (const QString refusal = CounterpartRootRefusal(wname, row.Text(QStringLiteral("class"))); !refusal.isEmpty())
            return refusal;
    if (IsCustomerKind(wname))
        if (const QString refusal = CounterpartClassChangeRefusal(db, id, oldClass, row.Text(QStringLiteral("class"))); !refusal.isEmpty())
            return refusal;
    // The fitting records carry the customer's number and name whichever
    // editor renamed him (a class under one root may be opened by another).
    if (IsCustomerKind(wname) && table == QStringLiteral("customer"))
        RunSql(db, QStringLiteral("update customerbl set number=?, name=? where customerid=?"),
               { row.Text(QStringLiteral("number")), row.Text(QStringLiteral("name")), id });
    ApplyBaseExtras(s, wname, row);
    if (const QString refusal = StoreDuplicate(db, wname, row, id); !refusal.isEmpty())
        return refusal;
    if (const QString refusal = StaffRecords::EmployeeHeldElsewhere(db, wname, row, id); !refusal.isEmpty())
        return refusal;
    StaffRecords::NormalizePayRow(wname, row);
    StaffRecords::FollowEmployeeName(db, wname, oldName, row);
    row.Update();
    tx.Commit();
    return key;
}

// Sums of a grouped select, NULL or no row as 0.
QList<double> Sums(QSqlDatabase& db, const QString& sql, qint64 key, int count)
{
    QList<double> sums(count, 0.0);
    QSqlQuery q = RunSql(db, sql, { key });
    if (q.next())
        for (int i = 0; i < count; ++i)
            sums[i] = q.value(i).toDouble();
    return sums;
}

// True when a document names the employee in one of its staff roles: the
// staff reports find their sales, receipts and commissions through it.
bool EmployeeNamedByDocument(QSqlDatabase& db, qint64 key)
{
    const QStringList& roles = StaffRoleColumns();
    static const QString sql
        = QStringLiteral("select 1 from maincheck where ") + roles.join(QStringLiteral("=? or ")) + QStringLiteral("=? limit 1");
    return RunSql(db, sql, QVariantList(roles.size(), key)).next();
}

// The checks and clean-up of a delete; a refusal text, or empty to go on.
QString DeleteChecks(QSqlDatabase& db, const QString& wname, const RecordRow& row, qint64 key)
{
    if (IsSubjectKind(wname)) {
        if (SystemSubjects().contains(row.Text(QStringLiteral("name"))))
            return QStringLiteral("此科目为系统科目不可以删除。");
        if (row.Number(QStringLiteral("qcmoney")) != 0 || row.Number(QStringLiteral("ljmoney")) != 0)
            return QStringLiteral("此科目的金额不为零，不允许删除。");
        if (const QString refusal = SubjectDeleteRefusal(db, key); !refusal.isEmpty())
            return refusal;
    }
    if (IsCustomerKind(wname)) {
        const QList<double> bal = Sums(db, QStringLiteral("select ysmoney, yfmoney from customer where id=?"), key, 2);
        if (bal[0] != 0 || bal[1] != 0)
            return QStringLiteral("此往来客商的应收应付款不为零，不允许删除。");
        const QList<double> loans = Sums(db,
                                         QStringLiteral("select sum(jjnumber), sum(jcnumber) from goodsinout where customerid=? group by customerid"),
                                         key, 2);
        if (loans[0] != 0 || loans[1] != 0)
            return QStringLiteral("此客商的借进借出商品数量不为零，不允许删除。");
        if (const QString refusal = CounterpartDeleteRefusal(db, key); !refusal.isEmpty())
            return refusal;
        for (const char* t : { "customerbl", "customergoods", "customerbz" })
            RunSql(db, QStringLiteral("delete from %1 where customerid=?").arg(QLatin1String(t)), { key });
    }
    if (IsStockGoodsKind(wname)) {
        const QList<double> stock = Sums(db,
                                         QStringLiteral("select sum(kcnumber), sum(kcmoney) from storegoods where goodsid=? group by goodsid"),
                                         key, 2);
        if (stock[0] != 0 || stock[1] != 0)
            return QStringLiteral("此商品的库存不为零，不允许删除。");
        const QList<double> loans = Sums(db,
                                         QStringLiteral("select sum(jjnumber), sum(jcnumber) from goodsinout where goodsid=? group by goodsid"),
                                         key, 2);
        if (loans[0] != 0 || loans[1] != 0)
            return QStringLiteral("此商品借进借出数量不为零，不允许删除。");
        if (const QString refusal = GoodsInDocumentsRefusal(db, key); !refusal.isEmpty())
            return refusal;
        for (const char* t : { "storegoods", "goodsinout", "customergoods" })
            RunSql(db, QStringLiteral("delete from %1 where goodsid=?").arg(QLatin1String(t)), { key });
    }
    if (wname == QStringLiteral("服务项目录入"))
        if (const QString refusal = GoodsInDocumentsRefusal(db, key); !refusal.isEmpty())
            return refusal;
    if (wname == StoreKind) {
        const QList<double> stock = Sums(db,
                                         QStringLiteral("select sum(kcnumber), sum(kcmoney) from storegoods where storeid=? group by storeid"),
                                         key, 2);
        if (stock[0] != 0 || stock[1] != 0)
            return QStringLiteral("此分店仓库的库存不为零，不允许删除。");
        RunSql(db, QStringLiteral("delete from storegoods where storeid=?"), { key });
    }
    if (wname == QStringLiteral("员工录入")) {
        if (EmployeeNamedByDocument(db, key))
            return QStringLiteral("此员工已经在单据中使用，不允许删除。");
        // Sign-ins and wages name the employee; the attendance reports and
        // exports would lose whose they are.
        if (RunSql(db, QStringLiteral("select 1 from timebook where employeeid=? limit 1"), { key }).next())
            return QStringLiteral("此员工已有签到记录，不允许删除。");
        if (RunSql(db, QStringLiteral("select 1 from pay where employeename=? limit 1"), { row.Text(QStringLiteral("name")) }).next())
            return QStringLiteral("此员工已有工资记录，不允许删除。");
    }
    if (wname == QStringLiteral("储值卡录入") && row.Number(QStringLiteral("ljmoney")) != 0)
        return QStringLiteral("此储值卡的余额不为零，不允许删除。");
    return QString();
}

QString DeleteRecord(Session& s, const QString& wname, const QString& key)
{
    QSqlDatabase& db = s.db;
    // Before the checks begin a failure is the call's own error.
    qint64 id = 0;
    QString table;
    std::optional<RecordRow> row;
    try {
        table = EntryTables(wname).main;
        if (IsPostingTable(table))
            return DeleteFailed; // a draft document goes through the document writer
        id = KeyValue(key);
        row.emplace(db, table);
        if (!row->Load(id))
            return QStringLiteral("此数据已被删除。");
    } catch (const RecordError& e) {
        throw MethodError(e.text());
    }
    try {
        WriteTransaction tx(db);
        if (!row->Load(id)) // read again inside the transaction
            return QStringLiteral("此数据已被删除。");
        const QString refusal = DeleteChecks(db, wname, *row, id);
        if (!refusal.isEmpty())
            return refusal;
        RunSql(db, QStringLiteral("delete from %1 where id=?").arg(SqlIdent(table)), { id });
        tx.Commit();
        return QStringLiteral("true");
    } catch (const CommitOutcomeUnknown&) {
        return CommitUnknownText(QStringLiteral("不能确定此数据是否已经删除，请先查看此数据"));
    } catch (const DiskError&) {
        return DiskFaultText(QStringLiteral("此数据没有删除")); // trying again does not help
    } catch (const std::exception&) {
        return DeleteFailed;
    }
}

} // namespace

QString writeBaseinfo(Session& s, const QStringList& args)
{
    const QString wname = Arg(args, 0);
    const QString dotype = Arg(args, 1);
    const QString key = Arg(args, 2);
    const bool autoNumber = Arg(args, 4) == QLatin1String("true");
    if (dotype == QStringLiteral("删除"))
        return DeleteRecord(s, wname, key);
    try {
        if (dotype == QStringLiteral("添加"))
            return AddRecord(s, wname, Arg(args, 3), autoNumber);
        if (dotype == QStringLiteral("修改"))
            return ModifyRecord(s, wname, key, Arg(args, 3));
    } catch (const FigureRangeError& e) {
        return e.text();
    } catch (const RangeFullError& e) {
        return e.text();
    } catch (const NumberTextError&) {
        return QStringLiteral("请输入数字。"); // as the document writer says it
    } catch (const DateTextError& e) {
        return DateFormText(e.column());
    } catch (const CommitOutcomeUnknown&) {
        return CommitUnknownText(QStringLiteral("不能确定此数据是否已经保存，请先查看此数据，找不到时再重新录入"));
    } catch (const DiskError&) {
        return DiskFaultText(QStringLiteral("此数据没有保存"));
    } catch (const std::exception&) {
        return False;
    }
    return QString();
}
