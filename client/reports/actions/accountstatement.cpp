#include "reports/actions/accountstatement.h"

#include "reports/actions/reportconventions.h"
#include "sqltext.h"

#include <QSet>

namespace AccountStatement {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

double Num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Types whose line amounts decrease a receivable and increase a payable
// (I), and the other way round (D).
bool InGroupI(const QString& type, bool receivable)
{
    static const QSet<QString> common { S("进货单"), S("借进转进货单"), S("销售退货单"), S("收款单") };
    return common.contains(type) || type == (receivable ? S("应收款减少单") : S("应付款增加单"));
}
bool InGroupD(const QString& type, bool receivable)
{
    static const QSet<QString> common { S("进货退货单"), S("零售单"), S("批发单"), S("借转销售单"), S("付款单") };
    return common.contains(type) || type == (receivable ? S("应收款增加单") : S("应付款减少单"));
}

enum class Extra { None, Incoming, Outgoing };
// Documents that bring an "打折" row and a payment row: goods coming in
// (purchases, sales returns) pay out ("付款"), goods going out take in
// ("收款").
Extra ExtraOf(const QString& type)
{
    if (type == S("进货单") || type == S("借进转进货单") || type == S("销售退货单"))
        return Extra::Incoming;
    if (type == S("进货退货单") || type == S("零售单") || type == S("批发单") || type == S("借转销售单"))
        return Extra::Outgoing;
    return Extra::None;
}

const QString kExcluded = QStringLiteral(
    " where djtype<>'赠送单' and djtype<>'获赠单' and djtype<>'借进单' and djtype<>'借进还出单' and djtype not like '%订单%'"
    " and djtype<>'借出单' and djtype<>'借出还回单' and maincheck.ifcheck='true' and maincheck.ifrollback='false' and maincheck.customerid=");

} // namespace

QString Kind::Name() const
{
    return S(receivable ? "应收对帐" : "应付对帐") + S(byClass ? "按类查询" : "查询");
}

Kind KindOf(const QString& classPath, bool byClass)
{
    const bool receivable = classPath.startsWith(S("/零售客户")) || classPath.startsWith(S("/批发客户"));
    return { receivable, byClass };
}

QStringList Columns(const Kind& kind)
{
    QStringList c { "id INTEGER", "rq TEXT", "djtype TEXT", "djnumber TEXT", "ddbh TEXT", "description TEXT" };
    if (kind.byClass)
        c << "goodsclass TEXT";
    else
        c << "goodsnumber TEXT" << "goodsname TEXT";
    c << "number TEXT" << "price TEXT" << "je TEXT" << "zjmoney REAL" << "jsmoney REAL" << "ljmoney REAL";
    return c;
}

QString LinesStatement(const Kind& kind, const QString& customerId, const QString& from, const QString& to)
{
    const QString head = QStringLiteral("select maincheck.id as id,maincheck.rq as rq,maincheck.number as djnumber,maincheck.ddbh as ddbh,"
                                        "maincheck.djtype as djtype,");
    const QString goods = kind.byClass ? QStringLiteral("goods.class as goodsclass,sum(detailcheck.number) as number,detailcheck.price as price,"
                                                        "sum(detailcheck.je) as je,")
                                       : QStringLiteral("goods.number as goodsnumber,goods.name as goodsname,detailcheck.number as number,"
                                                        "detailcheck.price as price,detailcheck.je as je,");
    const QString tail = QStringLiteral("maincheck.sfmoney as sfmoney,maincheck.cjmoney as cjmoney,maincheck.increase as zjmoney,"
                                        "maincheck.decrease as jsmoney from maincheck left outer join detailcheck on maincheck.id=detailcheck.checkid"
                                        " left outer join goods on detailcheck.goodsid=goods.id");
    const QString where = kExcluded + ReportConventions::KeyLiteral(customerId) + QStringLiteral(" and maincheck.rq>=") + SqlQuote(from)
                          + QStringLiteral(" and maincheck.rq<=") + SqlQuote(to);
    const QString group = kind.byClass ? QStringLiteral(" group by maincheck.id,maincheck.rq,maincheck.number,maincheck.ddbh,maincheck.djtype,"
                                                        "maincheck.sfmoney,maincheck.cjmoney,maincheck.increase,maincheck.decrease,goods.class,"
                                                        "detailcheck.price")
                                       : QString();
    // The line id keeps the lines of a document in the order they were written.
    const QString order = kind.byClass ? QStringLiteral(" order by maincheck.rq,maincheck.id") : QStringLiteral(" order by maincheck.rq,maincheck.id,detailcheck.id");
    return head + goods + tail + where + group + order;
}

QList<QVariantList> Walk(const Wire::RowSet& lines, const Kind& kind, double opening, bool showZeroBalance)
{
    // The columns found once by name; a missing one reads as null.
    enum Field { Id, Rq, Djtype, Djnumber, Ddbh, Goodsclass, Goodsnumber, Goodsname, Number, Price, Je, Sfmoney, Cjmoney, Zjmoney, Jsmoney, FieldCount };
    static const char* const kNames[FieldCount] = { "id", "rq", "djtype", "djnumber", "ddbh", "goodsclass", "goodsnumber", "goodsname",
                                                    "number", "price", "je", "sfmoney", "cjmoney", "zjmoney", "jsmoney" };
    int at[FieldCount];
    for (int f = 0; f < FieldCount; ++f)
        at[f] = lines.indexOf(QLatin1String(kNames[f]));
    const QVariant none;
    auto field = [&](const QVariantList& line, Field f) -> const QVariant& { return at[f] >= 0 && at[f] < line.size() ? line.at(at[f]) : none; };

    using ReportConventions::GeneralNumber;
    const int goodsFields = kind.byClass ? 1 : 2;
    const int numberAt = 6 + goodsFields, zjAt = numberAt + 3, jsAt = zjAt + 1, ljAt = zjAt + 2;
    const int width = ljAt + 1;
    QList<QVariantList> out;
    out.reserve(lines.rows.size() + lines.rows.size() / 4);
    double balance = opening;
    double goodsSum = 0;
    qlonglong previous = 0;
    auto post = [&](QVariantList& row) {
        const double lj = balance + Num(row.at(zjAt)) - Num(row.at(jsAt));
        row[ljAt] = lj;
        balance = lj;
        out.append(row);
    };
    auto extra = [&](qlonglong id, const char* label, double amount, bool increase) {
        QVariantList row(width);
        row[0] = id;
        row[2] = S(label);
        row[increase ? zjAt : jsAt] = amount;
        post(row);
    };
    const QList<QVariantList>& rows = lines.rows;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList& line = rows.at(i);
        const double increase = Num(field(line, Zjmoney)), decrease = Num(field(line, Jsmoney));
        if (!showZeroBalance && increase == 0 && decrease == 0)
            continue;
        const qlonglong id = field(line, Id).toLongLong();
        const QString type = field(line, Djtype).toString();
        QVariantList row(width);
        row[0] = id;
        if (id != previous) {
            row[1] = field(line, Rq).toString();
            row[2] = type;
            row[3] = field(line, Djnumber).toString();
            row[4] = field(line, Ddbh).toString();
            goodsSum = 0;
        }
        row[5] = QString();
        row[zjAt] = increase;
        row[jsAt] = decrease;
        const bool groupI = InGroupI(type, kind.receivable), groupD = InGroupD(type, kind.receivable);
        if (groupI || groupD) {
            if (kind.byClass) {
                row[6] = field(line, Goodsclass).toString();
            } else {
                row[6] = field(line, Goodsnumber).toString();
                row[7] = field(line, Goodsname).toString();
            }
            row[numberAt + 1] = GeneralNumber(Num(field(line, Price)));
            row[zjAt] = 0.0;
            row[jsAt] = 0.0;
            // Group I goes to the decrease of a receivable, the increase of a payable.
            const int side = (groupI == kind.receivable) ? jsAt : zjAt;
            double number = Num(field(line, Number)), je = Num(field(line, Je));
            if (type.contains(S("退货"))) {
                number = -number;
                je = -je;
                goodsSum -= Num(field(line, Je));
            } else {
                goodsSum += je;
            }
            row[numberAt] = GeneralNumber(number);
            row[numberAt + 2] = GeneralNumber(je);
            row[side] = je;
        }
        post(row);
        previous = id;

        const bool complete = i + 1 >= rows.size() || field(rows.at(i + 1), Id).toLongLong() != id;
        if (!complete)
            continue;
        const Extra kindOfExtra = ExtraOf(type);
        if (kindOfExtra == Extra::None)
            continue;
        const double cj = Num(field(line, Cjmoney)), sf = Num(field(line, Sfmoney));
        // Incoming goods: the discount and the payment raise a receivable and
        // lower a payable; outgoing goods the other way round.
        const bool increaseSide = (kindOfExtra == Extra::Incoming) == kind.receivable;
        const double diff = goodsSum - cj;
        if (std::abs(diff) > 1e-9)
            extra(id, "打折", diff, increaseSide);
        if (sf != 0)
            extra(id, kindOfExtra == Extra::Incoming ? "付款" : "收款", sf, increaseSide);
    }
    return out;
}

} // namespace AccountStatement
