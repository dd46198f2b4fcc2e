// writecheckinfo: stores a document (header and lines) as a draft, replaces a
// draft, or deletes one; for retail sales and retail orders it keeps the
// retail customer's record in step with the document header.
#include "cents.h"
#include "records/Urecord.h"

#include <limits>

#include "session/settingscache.h"
#include "writers/Uwriters.h"
#include "cards/cardlinks.h"
#include "cards/cardmarks.h"
#include "cardtext.h"
#include "records/datecheck.h"
#include "cards/cardundo.h"
#include "documents/docreferences.h"
#include "writers/loadedcheck.h"
#include "loadedvalues.h"
#include "encodings.h"
#include "session/methods.h"
#include "documents/orderlinks.h"
#include "pinyin.h"
#include "documents/postingowned.h"
#include "postingreply.h"
#include "documents/settlements.h"
#include "sqltext.h"
#include "documents/stocktakesheet.h"
#include "textfuncs.h"
#include "writers/droppeddrafts.h"
#include "writers/changeddrafts.h"

#include <QDateTime>
#include <QSqlQuery>
#include <cmath>

namespace {

// A save or a delete whose commit a disk fault left unknown: where the
// clerk looks before entering the document again.
const QString kSaveUnknown = QStringLiteral("不能确定此单据是否已经保存，请先在【业务草稿】中查找此单据，找不到时再重新录入");
const QString kDeleteUnknown = QStringLiteral("不能确定此单据是否已经删除，请先在【业务草稿】中查看此单据");

const QString Retail = QStringLiteral("零售单录入");
const QString Wholesale = QStringLiteral("批发单录入");
const QString RetailOrder = QStringLiteral("零售订单录入");
const QString False = QStringLiteral("false");
const QString SamePriceTransfer = QStringLiteral("同价调拨单录入");
const QString PriceChangeTransfer = QStringLiteral("变价调拨单录入");

enum class Copy { Always, IfSet, No };

struct CustomerCopy {
    const char* header;
    const char* customer;
    Copy existingAdd;
    Copy existingModify;
    Copy created;
};

// Header column -> customer column, and when the value is copied for an
// existing customer on add and on modify, and for a customer the save makes.
const QList<CustomerCopy>& CopyTable()
{
    static const QList<CustomerCopy> table = [] {
        QList<CustomerCopy> t;
        auto same = [&t](const char* name, Copy a, Copy m, Copy c) { t.append({ name, name, a, m, c }); };
        static QList<QByteArray> abc;
        for (int n = 72; n <= 85; ++n)
            abc.append("ABC" + QByteArray::number(n));
        for (const QByteArray& name : abc)
            same(name.constData(), Copy::Always, Copy::Always, Copy::IfSet);
        for (const char* name : { "radd", "lpjgd", "rpjgd", "ztj", "yt" })
            same(name, Copy::Always, Copy::Always, Copy::IfSet);
        static QList<QByteArray> prism;
        for (int n = 142; n <= 145; ++n)
            prism.append("ABC" + QByteArray::number(n));
        for (const QByteArray& name : prism)
            same(name.constData(), Copy::Always, Copy::Always, Copy::IfSet);
        t.append({ "khdh", "lxphone", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        t.append({ "khsj", "bp", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        t.append({ "khsr", "Birthday", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        same("nlsr", Copy::IfSet, Copy::IfSet, Copy::IfSet);
        same("fcrq", Copy::Always, Copy::Always, Copy::IfSet);
        same("bj", Copy::Always, Copy::No, Copy::No);
        for (const char* name : { "zxyd", "jc", "cc" })
            same(name, Copy::Always, Copy::Always, Copy::IfSet);
        t.append({ "khxb", "sex", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        t.append({ "khdz", "txaddress", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        t.append({ "khlb", "class", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        same("hykh", Copy::IfSet, Copy::IfSet, Copy::IfSet);
        t.append({ "khnl", "nl", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        for (const char* name : { "lxj", "rxj", "jytj" })
            same(name, Copy::Always, Copy::Always, Copy::IfSet);
        t.append({ "khzy", "Business", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        t.append({ "khldyy", "Whycome", Copy::IfSet, Copy::IfSet, Copy::IfSet });
        return t;
    }();
    return table;
}

enum class CopyMode { ExistingAdd, ExistingModify, Created };

// What the header's customer columns held before the clerk typed: the
// values the window loaded or took from the customer (its loaded items),
// else, for a draft saved again, what the draft held. Lower-case header
// column -> text.
using Baseline = QHash<QString, QString>;

Baseline StoredCopyValues(const RecordRow& header)
{
    Baseline values;
    for (const CustomerCopy& c : CopyTable()) {
        const QString from = QLatin1String(c.header);
        if (header.HasColumn(from))
            values.insert(from.toLower(), header.Text(from));
    }
    return values;
}

// The columns of the prescription (the examination's figures and its
// follow-up date): they go to the customer together or not at all.
bool IsPrescription(const CustomerCopy& c) { return c.existingModify == Copy::Always; }

void CopyHeaderColumns(const RecordRow& header, RecordRow& customer, CopyMode mode)
{
    for (const CustomerCopy& c : CopyTable()) {
        const Copy how = mode == CopyMode::ExistingAdd ? c.existingAdd
                       : mode == CopyMode::ExistingModify ? c.existingModify
                                                          : c.created;
        if (how == Copy::No)
            continue;
        const QString from = QLatin1String(c.header);
        const QString to = QLatin1String(c.customer);
        const QVariant value = header.Value(from); // a missing header column fails the save
        if (how == Copy::IfSet && header.Text(from).isEmpty())
            continue;
        customer.Set(to, value);
    }
}

// An existing customer takes from the header only what the clerk changed in
// the document's window, and only where the customer still holds what the
// window started from: a draft reopened never writes its old prescription or
// phone over a newer examination or a change made in the customer's record.
// A prescription goes over whole, and never from a document dated before
// the customer's latest sale. A column without a known starting value is
// copied as the table says.
void CopyChangedHeaderColumns(const RecordRow& header, RecordRow& customer, CopyMode mode, const Baseline& baseline)
{
    const QString rq = header.HasColumn(QStringLiteral("rq")) ? header.Text(QStringLiteral("rq")).trimmed() : QString();
    const QString latest = customer.HasColumn(QStringLiteral("pjrq")) ? customer.Text(QStringLiteral("pjrq")).trimmed() : QString();
    const bool older = !rq.isEmpty() && !latest.isEmpty() && rq < latest.left(rq.size());
    bool prescriptionKnown = false;
    bool prescriptionMoved = false;
    for (const CustomerCopy& c : CopyTable()) {
        const QString from = QString(QLatin1String(c.header)).toLower();
        if (!IsPrescription(c) || !baseline.contains(from))
            continue;
        prescriptionKnown = true;
        if (!StillAsLoaded(customer, QLatin1String(c.customer), baseline.value(from)))
            prescriptionMoved = true;
    }
    for (const CustomerCopy& c : CopyTable()) {
        const Copy how = mode == CopyMode::ExistingAdd ? c.existingAdd : c.existingModify;
        if (how == Copy::No)
            continue;
        const QString from = QLatin1String(c.header);
        const QString to = QLatin1String(c.customer);
        const QVariant value = header.Value(from); // a missing header column fails the save
        if (how == Copy::IfSet && header.Text(from).isEmpty())
            continue;
        const bool known = baseline.contains(from.toLower());
        const QString was = baseline.value(from.toLower());
        if (IsPrescription(c)) {
            if (older || (prescriptionKnown && (!known || prescriptionMoved || StillAsLoaded(header, from, was))))
                continue;
        } else if (known && (StillAsLoaded(header, from, was) || !StillAsLoaded(customer, to, was))) {
            continue;
        }
        customer.Set(to, value);
    }
}

void FillSpelling(RecordRow& customer)
{
    if (customer.Text(QStringLiteral("spelling")).isEmpty())
        customer.Set(QStringLiteral("spelling"), SearchCode(customer.Text(QStringLiteral("name"))));
    else
        customer.Set(QStringLiteral("spelling"), SearchCodeCase(customer.Text(QStringLiteral("spelling"))));
}

// A member card belongs to one customer: the card typed on a sale that
// another customer holds is refused, naming that customer, rather than
// given to a second one (the card would then find no single member).
QString CardOfAnotherCustomer(QSqlDatabase& db, const RecordRow& header, qint64 customerId)
{
    if (!header.HasColumn(QStringLiteral("hykh")))
        return QString();
    const QString card = header.Text(QStringLiteral("hykh")).trimmed();
    if (card.isEmpty())
        return QString();
    QSqlQuery q = RunSql(db, QStringLiteral("select name from customer where hykh=? and id<>? order by id limit 1"), { card, customerId });
    if (!q.next())
        return QString();
    return QStringLiteral("会员卡号【%1】已被客户【%2】使用，一张会员卡只能属于一个客户，请重新输入会员卡号。").arg(card, q.value(0).toString());
}

// The retail customer of a retail sale or order: an existing one takes the
// header's customer data, a new name makes a new customer. A refusal text
// when the header's member card is another customer's.
QString CopyCustomer(QSqlDatabase& db, RecordRow& header, const CustomerItems& kh, bool adding, bool khAutoNumber, const Baseline& baseline)
{
    const qint64 customerId = header.Integer(QStringLiteral("customerid"));
    if (customerId > 0 || !kh.khname.isEmpty())
        if (const QString refusal = CardOfAnotherCustomer(db, header, customerId); !refusal.isEmpty())
            return refusal;
    if (customerId > 0) {
        RecordRow customer(db, QStringLiteral("customer"));
        if (!customer.Load(customerId))
            return QString(); // a customer deleted meanwhile: the document is saved as it is
        // The number and name follow the document only when it carries them,
        // so a header without these items never blanks the customer.
        if (kh.hasKhnumber)
            customer.Set(QStringLiteral("number"), kh.khnumber);
        if (kh.hasKhname) {
            customer.Set(QStringLiteral("name"), kh.khname);
            customer.Set(QStringLiteral("spelling"), SearchCode(kh.khname));
        }
        CopyChangedHeaderColumns(header, customer, adding ? CopyMode::ExistingAdd : CopyMode::ExistingModify, baseline);
        FillSpelling(customer);
        ZeroEmptyFloats(customer);
        customer.Update();
    }
    if (customerId == 0 && !kh.khname.isEmpty()) {
        const bool autoNumber = khAutoNumber || kh.khnumber.isEmpty();
        QString number;
        if (autoNumber)
            number = AutoNumber(db, QStringLiteral("零售客户"), true);
        const qint64 id = NextId(db, QStringLiteral("customer"));
        RecordRow customer(db, QStringLiteral("customer"));
        customer.Set(QStringLiteral("id"), id);
        customer.Set(QStringLiteral("number"), autoNumber ? number : kh.khnumber);
        customer.Set(QStringLiteral("name"), kh.khname);
        customer.Set(QStringLiteral("spelling"), SearchCode(kh.khname));
        customer.Set(QStringLiteral("class"), QStringLiteral("/零售客户"));
        customer.Set(QStringLiteral("iffc"), QStringLiteral("是"));
        customer.Set(QStringLiteral("ifhf"), QStringLiteral("是"));
        CopyHeaderColumns(header, customer, CopyMode::Created);
        FillSpelling(customer);
        ZeroEmptyFloats(customer);
        customer.Insert();
        header.Set(QStringLiteral("customerid"), id);
    }
    return QString();
}

// A transfer moves goods from one store into another: a header naming one
// store on both sides is not stored.
bool TransferIntoItsOwnStore(const QString& wname, const RecordRow& header)
{
    if (wname != SamePriceTransfer && wname != PriceChangeTransfer)
        return false;
    const qint64 into = header.Integer(QStringLiteral("jhstoreid"));
    return into != 0 && into == header.Integer(QStringLiteral("chstoreid"));
}

// What the windows say of a transfer into the store it comes from.
const QString kSameStores = QStringLiteral("收货仓库不能与发货仓库相同。");

// Why a stored document is no draft to replace or delete (action "修改" or
// "删除"), in the words of the windows: it was reversed (the red-letter copy
// too), executed (an order) or audited.
QString NoDraftRefusal(const QString& djtype, bool reversed, const QString& action)
{
    QString state = QStringLiteral("已经审核");
    if (reversed)
        state = QStringLiteral("已经红字反冲");
    else if (djtype.endsWith(QStringLiteral("订单")))
        state = QStringLiteral("已经执行");
    return QStringLiteral("对不起，此单据") + state + QStringLiteral("，不允许") + action + QStringLiteral("。");
}

QString NoDraftRefusal(const RecordRow& header, const QString& action)
{
    const bool reversed = header.HasColumn(QStringLiteral("ifrollback")) && header.Text(QStringLiteral("ifrollback")) == QLatin1String("true");
    return NoDraftRefusal(header.HasColumn(QStringLiteral("djtype")) ? header.Text(QStringLiteral("djtype")) : QString(), reversed, action);
}

// An order that sales or purchases executed in part: their reversals take
// back from it, so it stays, as one executed in full does.
bool OrderExecutedInPart(QSqlDatabase& db, const QString& djtype, qint64 id)
{
    if (!djtype.endsWith(QStringLiteral("订单")))
        return false;
    return RunSql(db, QStringLiteral("select 1 from detailcheck where checkid=? and ifnull(sfnumberhj,0)<>0 limit 1"), { id }).next();
}

// The local time to the minute, "yyyy-MM-dd hh:mm": worked out again only
// when the minute has changed (the local minute turns with the universal
// one: zones differ by whole quarters of an hour).
QString SaveTimeText()
{
    thread_local qint64 minute = std::numeric_limits<qint64>::min();
    thread_local QString text;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 nowMinute = now.toMSecsSinceEpoch() / 60000;
    if (nowMinute != minute) {
        text = now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        minute = nowMinute;
    }
    return text;
}

void StampSaveTime(RecordRow& header)
{
    header.SetIfColumn(QStringLiteral("ldsj"), SaveTimeText());
}

// The line texts of data2.
QStringList LineTexts(const QString& data2) { return SplitString(data2, QStringLiteral("&^&")); }

// Lines of data2 with consecutive ids from the detail table's counter (from
// firstId on when the caller took them already). The columns posting fills
// start empty; what links a line to an order line is carried over by the
// writer (orderlinks.h).
void WriteLines(QSqlDatabase& db, const QString& wname, const QString& detailTable, const QString& data2, qint64 headerId, qint64 firstId = 0)
{
    const QStringList rows = LineTexts(data2);
    const QStringList owned = PostingOwnedColumns(detailTable, wname);
    const qint64 first = firstId != 0 ? firstId : NextIdRun(db, detailTable, rows.size());
    qint64 lineId = first;
    for (const QString& text : rows) {
        RecordRow line(db, detailTable);
        ApplyRecordText(line, text, owned);
        line.Set(QStringLiteral("id"), lineId);
        line.Set(QStringLiteral("checkid"), headerId);
        SetUnposted(line, wname);
        line.Insert();
        ++lineId;
    }
}

// A document stored in the business tables that names a row that is not
// there, or pays a negative amount its books cannot take, is not stored.
bool BusinessTables(const EntryTableNames& tables)
{
    const auto is = [](const QString& table, const char* name) { return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    return is(tables.main, "maincheck") && is(tables.detail, "detailcheck");
}

QString RefusalOfDocument(QSqlDatabase& db, const EntryTableNames& tables, qint64 id)
{
    if (!BusinessTables(tables))
        return QString();
    if (const QString refusal = WriterRefusal(db, id); !refusal.isEmpty())
        return refusal;
    return SettlementWriterRefusal(db, id);
}

// A document of the business tables is booked and reported by its date: one
// that comes without a date (its window set not to ask for it) takes the
// session's business date, as the window's default would have given it.
// Without a business date it is refused. A date that is no date is refused
// as the record is read (datecheck.h).
QString DateUndatedDocument(const Session& s, const EntryTableNames& tables, RecordRow& header)
{
    if (!BusinessTables(tables) || !header.Text(QStringLiteral("rq")).trimmed().isEmpty())
        return QString();
    if (!IsAcceptableDate(QStringLiteral("rq"), s.SessionDate) || s.SessionDate.isEmpty())
        return QStringLiteral("请录入日期。");
    header.Set(QStringLiteral("rq"), s.SessionDate);
    return QString();
}

// A document whose card spends, its own now, exceed the deal they lowered
// is not stored; the moves keep the window's mark, for the window to undo.
QString RefusalOfCardSpends(QSqlDatabase& db, const EntryTableNames& tables, const RecordRow& header)
{
    return BusinessTables(tables)
        ? CardSpendRefusal(db, header.Integer(QStringLiteral("id")), header.Number(QStringLiteral("cjmoney")), header.Number(QStringLiteral("sfmoney")))
        : QString();
}

// A money document's amount is what its lines come to: the window's total
// may lag behind a line it deleted, and the drafts, the business history and
// the settlement read the header. Set from the stored lines, in the save's
// transaction.
void MoneyAmountFromLines(QSqlDatabase& db, const EntryTableNames& tables, RecordRow& header, qint64 id)
{
    static const QStringList types { QStringLiteral("收款单"), QStringLiteral("付款单"), QStringLiteral("现金费用单"), QStringLiteral("一般费用单"),
                                     QStringLiteral("其它收入单") };
    if (!BusinessTables(tables) || !types.contains(header.Text(QStringLiteral("djtype"))))
        return;
    QSqlQuery q = RunSql(db, QStringLiteral("select total(je) from detailcheck where checkid=?"), { id });
    if (q.next())
        header.Set(QStringLiteral("cjmoney"), HalfUpCents(q.value(0).toDouble()));
}

// The items of a header text read beside the columns.
const QStringList& HeaderExtraItems()
{
    static const QStringList items { QStringLiteral("khnumber"), QStringLiteral("khname"), CardText::HeaderMarkItem };
    return items;
}

// The mark under which the document's window moved cards; 0 when it moved
// none. A mark that is not one means the text was not made by a window.
qint64 CardMarkOf(const QString& data1)
{
    qint64 mark = 0;
    if (!CardText::ReadMark(RecordText::Value(RecordText::Parse(data1), CardText::HeaderMarkItem), &mark))
        throw RecordError(QStringLiteral("储值卡的单据标记不对"));
    return mark;
}

QString AddDocument(Session& s, const QString& wname, const QString& data1, const QString& data2, bool autoNumber, bool khAutoNumber)
{
    QSqlDatabase& db = s.db;
    WriteTransaction tx(db);
    const EntryTableNames tables = EntryTables(wname);
    RecordRow header(db, tables.main);
    { RecordRow probe(db, tables.detail); } // the detail table must exist before anything is numbered
    // The number, the header's id and the lines' run from their counters
    // at once.
    QString number;
    qint64 id = 0, firstLineId = 0;
    const qint64 lines = LineTexts(data2).size();
    if (autoNumber) {
        const NumberAndIds taken = NextNumberIdAndRun(db, QStringLiteral("单据"), tables.main, tables.detail, lines);
        number = taken.number;
        id = taken.id;
        firstLineId = taken.firstRun;
    } else {
        std::tie(id, firstLineId) = NextIdAndRun(db, tables.main, tables.detail, lines);
    }
    const LoadedValues::Split text = LoadedValues::Take(data1);
    const CustomerItems kh = ApplyRecordText(header, text.text, PostingOwnedColumns(tables.main, wname), HeaderExtraItems());
    if (TransferIntoItsOwnStore(wname, header))
        return kSameStores;
    if (const QString refusal = DateUndatedDocument(s, tables, header); !refusal.isEmpty())
        return refusal;
    if (autoNumber)
        header.Set(QStringLiteral("number"), number);
    header.Set(QStringLiteral("id"), id);
    SetDraft(header);
    SetUnposted(header, wname);
    if ((wname == Retail || wname == Wholesale) && header.Integer(QStringLiteral("subjectid")) == 0
        && header.Number(QStringLiteral("sfmoney")) != 0) {
        const qint64 cash = SettingsCache::SubjectId(db, QStringLiteral("现金"), false, [&] {
            QSqlQuery q = RunSql(db, QStringLiteral("select id from subject where name=? order by id limit 1"), { QStringLiteral("现金") });
            return q.next() ? q.value(0).toLongLong() : qint64(0);
        });
        if (cash != 0)
            header.Set(QStringLiteral("subjectid"), cash);
    }
    WriteLines(db, wname, tables.detail, data2, id, firstLineId);
    MoneyAmountFromLines(db, tables, header, id);
    if (BusinessTables(tables)) {
        const QString djtype = header.Text(QStringLiteral("djtype"));
        if (const QString refusal = OrderLinks::NumberTakenRefusal(db, djtype, header.Text(QStringLiteral("number")), id); !refusal.isEmpty())
            return refusal;
        OrderLinks::KeyOrderLines(db, djtype, id);
    }
    if (wname == Retail || wname == RetailOrder)
        if (const QString refusal = CopyCustomer(db, header, kh, true, khAutoNumber, text.loaded); !refusal.isEmpty())
            return refusal;
    StampSaveTime(header);
    header.Insert();
    if (const QString refusal = RefusalOfDocument(db, tables, id); !refusal.isEmpty())
        return refusal;
    const qint64 mark = CardMarkOf(data1);
    RefuseMarkOfOthers(s, mark);
    LinkCardMoves(db, mark, id);
    if (const QString refusal = RefusalOfCardSpends(db, tables, header); !refusal.isEmpty())
        return refusal;
    tx.Commit();
    return QString::number(id);
}

QString ModifyDocument(Session& s, const QString& wname, const QString& key, const QString& data1, const QString& data2, bool khAutoNumber)
{
    QSqlDatabase& db = s.db;
    WriteTransaction tx(db);
    const EntryTableNames tables = EntryTables(wname);
    RecordRow header(db, tables.main);
    const qint64 id = KeyValue(key);
    if (!header.Load(id))
        return PostingReplyText::MissingDocument;
    if (header.Text(QStringLiteral("ifcheck")) == QLatin1String("true"))
        return NoDraftRefusal(header, QStringLiteral("修改"));
    // A window saves over the draft it loaded, never over one another
    // clerk saved since: that save wrote the lines anew.
    const LoadedValues::Split text = LoadedValues::Take(data1);
    if (text.hasLineIds && DraftLinesChanged(db, tables.detail, id, text.lineIds))
        return LoadedValues::DocumentChanged;
    Baseline baseline = StoredCopyValues(header);
    for (auto it = text.loaded.cbegin(); it != text.loaded.cend(); ++it)
        baseline.insert(it.key(), it.value());
    const bool business = BusinessTables(tables);
    const QList<OrderLinks::StoredLine> before = business ? OrderLinks::StoredLines(db, id) : QList<OrderLinks::StoredLine>();
    const QString numberBefore = header.Text(QStringLiteral("number"));
    RunSql(db, QStringLiteral("delete from %1 where checkid=?").arg(SqlIdent(tables.detail)), { id });
    // What posting moved stays as it is stored (the amount settled by
    // receipts among it); the text cannot set it.
    const CustomerItems kh = ApplyRecordText(header, text.text, PostingOwnedColumns(tables.main, wname), HeaderExtraItems());
    if (TransferIntoItsOwnStore(wname, header))
        return kSameStores;
    if (const QString refusal = DateUndatedDocument(s, tables, header); !refusal.isEmpty())
        return refusal;
    header.Set(QStringLiteral("id"), id);
    SetDraft(header);
    WriteLines(db, wname, tables.detail, data2, id);
    MoneyAmountFromLines(db, tables, header, id);
    if (business) {
        // The deliveries of an order name its lines and count on them: the
        // lines keep their identity and what was delivered on them.
        const QString djtype = header.Text(QStringLiteral("djtype"));
        const QString number = header.Text(QStringLiteral("number"));
        if (const QString refusal = OrderLinks::CarryLines(db, djtype, id, before); !refusal.isEmpty())
            return refusal;
        if (const QString refusal = OrderLinks::NumberTakenRefusal(db, djtype, number, id); !refusal.isEmpty())
            return refusal;
        if (OrderLinks::IsOrderType(djtype) && number != numberBefore)
            OrderLinks::FollowOrderNumber(db, id, number);
    }
    if (wname == Retail || wname == RetailOrder)
        if (const QString refusal = CopyCustomer(db, header, kh, false, khAutoNumber, baseline); !refusal.isEmpty())
            return refusal;
    StampSaveTime(header);
    header.Update();
    if (const QString refusal = RefusalOfDocument(db, tables, id); !refusal.isEmpty())
        return refusal;
    const qint64 mark = CardMarkOf(data1);
    RefuseMarkOfOthers(s, mark);
    LinkCardMoves(db, mark, id);
    if (const QString refusal = RefusalOfCardSpends(db, tables, header); !refusal.isEmpty())
        return refusal;
    // A draft the chain's other sites hold already goes to them again.
    if (business)
        KeepChangedDocument(db, id);
    tx.Commit();
    return key;
}

QString DeleteDocument(Session& s, const QString& key)
{
    QSqlDatabase& db = s.db;
    WriteTransaction tx(db);
    const qint64 id = KeyValue(key);
    QSqlQuery there = RunSql(db, QStringLiteral("select number, djtype, ifrollback from maincheck where id=?"), { id });
    if (!there.next())
        return PostingReplyText::MissingDocument;
    // Read in the delete's transaction: an audit that came first is named.
    const QString noDraft = NoDraftRefusal(there.value(1).toString(), there.value(2).toString() == QLatin1String("true"), QStringLiteral("删除"));
    // What its window spent from or put on a card goes back with it; a
    // top-up the card has spent since keeps the draft, to be audited.
    const CardUndo cards { id, QStringLiteral("删除") + there.value(1).toString() + QStringLiteral("草稿【") + there.value(0).toString() + QStringLiteral("】"),
        s.SessionDate, s.SessionUser, QStringLiteral("，不能删除此单；此单的充值已被消费，请审核此单。") };
    const bool executed = OrderExecutedInPart(db, there.value(1).toString(), id);
    there.finish();
    if (executed)
        return noDraft;
    StocktakeSheet::PutBackDifference(db, id); // a stocktaking draft books nothing now
    // The chain never takes a deleted draft again (rolled back with the
    // delete when the document is no draft).
    KeepDroppedDocument(db, id);
    RunSql(db, QStringLiteral("delete from detailcheck where checkid=?"), { id });
    RunSql(db, QStringLiteral("delete from maincheck where ifcheck='false' and id=?"), { id });
    QSqlQuery left = RunSql(db, QStringLiteral("select id from maincheck where id=?"), { id });
    if (left.next())
        return noDraft; // audited (or not a draft): the rollback brings its lines back
    left.finish();
    const CardUndoResult undone = UndoCardMoves(db, cards);
    if (!undone.refusal.isEmpty())
        return undone.refusal; // the draft stays
    tx.Commit();
    return PostingReplyText::Posted(undone.notes);
}

} // namespace

QString writecheckinfo(Session& s, const QStringList& args)
{
    const QString wname = Arg(args, 0);
    const QString dotype = Arg(args, 1);
    const QString key = Arg(args, 2);
    const bool autoNumber = Arg(args, 5) == QLatin1String("true");
    const bool khAutoNumber = Arg(args, 6) == QLatin1String("true");
    try {
        if (dotype == QStringLiteral("添加"))
            return AddDocument(s, wname, Arg(args, 3), Arg(args, 4), autoNumber, khAutoNumber);
        if (dotype == QStringLiteral("修改"))
            return ModifyDocument(s, wname, key, Arg(args, 3), Arg(args, 4), khAutoNumber);
        if (dotype == QStringLiteral("删除"))
            return DeleteDocument(s, key);
    } catch (const FigureRangeError& e) {
        return e.text();
    } catch (const NumberTextError&) {
        return QStringLiteral("请输入数字。"); // what the entry window says of such a field
    } catch (const DateTextError& e) {
        return DateFormText(e.column());
    } catch (const CardMarkRefusal& e) {
        return e.text(); // the window's card moves went back with its session
    } catch (const CommitOutcomeUnknown&) {
        return CommitUnknownText(dotype == QStringLiteral("删除") ? kDeleteUnknown : kSaveUnknown);
    } catch (const DiskError&) {
        return DiskFaultText(dotype == QStringLiteral("删除") ? QStringLiteral("此单据没有删除") : QStringLiteral("此单据没有保存"));
    } catch (const std::exception&) {
        return False;
    }
    return QString();
}
