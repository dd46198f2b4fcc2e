/*
 * Turns one customer's or supplier's audited document lines into reconciliation rows with a
 * running balance. KindOf picks the receivable or payable statement from the class path. Columns
 * and LinesStatement describe the staged table and the query that feeds it. Walk reads the query's
 * result line by line, builds each StagedRow in one reused buffer and hands it to a sink before
 * building the next. Values turns a staged row into one value per column, so Columns,
 * FirstAmountColumn and the column numbers the walk writes must agree.
 */
#include "reports/actions/accountstatement.h"

#include "reports/framework/reportconventions.h"
#include "sqltext.h"

#include <QSet>

namespace AccountStatement {

namespace {

// Builds the Chinese literals of this file from their UTF-8 bytes.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// NULL reads as 0, so a missing amount neither moves the balance nor adds to the goods sum.
double Num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Types whose line amounts decrease a receivable and increase a payable
// (I), and the other way round (D).
bool InGroupI(const QString& type, bool receivable)
{
    // Receivable and payable share these types and differ only in their own adjustment type. A
    // type in neither group is taken from its header amounts instead of line by line.
    static const QSet<QString> common { S("进货单"), S("借进转进货单"), S("销售退货单"), S("收款单") };
    static const QString receivableLess = S("应收款减少单"), payableMore = S("应付款增加单");
    return common.contains(type) || type == (receivable ? receivableLess : payableMore);
}
bool InGroupD(const QString& type, bool receivable)
{
    static const QSet<QString> common { S("进货退货单"), S("零售单"), S("批发单"), S("借转销售单"), S("付款单") };
    static const QString receivableMore = S("应收款增加单"), payableLess = S("应付款减少单");
    return common.contains(type) || type == (receivable ? receivableMore : payableLess);
}

// None covers every type outside both sets, 收款单 and 付款单 among them, so those bring no extra rows.
enum class Extra { None, Incoming, Outgoing };
// Documents that bring an "打折" row and a payment row: goods coming in
// (purchases, sales returns) pay out ("付款"), goods going out take in
// ("收款").
Extra ExtraOf(const QString& type)
{
    static const QSet<QString> incoming { S("进货单"), S("借进转进货单"), S("销售退货单") };
    static const QSet<QString> outgoing { S("进货退货单"), S("零售单"), S("批发单"), S("借转销售单") };
    if (incoming.contains(type))
        return Extra::Incoming;
    if (outgoing.contains(type))
        return Extra::Outgoing;
    return Extra::None;
}

// Ends in customerid= so that LinesStatement appends the customer's key literal right after it;
// only audited documents that are not rolled back pass.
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
    // Only the leading path matters: a path under either customer root gives receivable, and any
    // other path, an empty one included, gives payable.
    const bool receivable = classPath.startsWith(S("/零售客户")) || classPath.startsWith(S("/批发客户"));
    return { receivable, byClass };
}

QStringList Columns(const Kind& kind)
{
    // Each entry is a column name and its SQL type, and this order fixes the column numbers the
    // walk writes: 14 columns line by line, 13 by class, where goodsclass takes the place of
    // goodsnumber and goodsname.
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
    // By class, the lines of one document with the same goods class and price merge into one row
    // whose quantity and amount are summed.
    const QString goods = kind.byClass ? QStringLiteral("goods.class as goodsclass,sum(detailcheck.number) as number,detailcheck.price as price,"
                                                        "sum(detailcheck.je) as je,")
                                       : QStringLiteral("goods.number as goodsnumber,goods.name as goodsname,detailcheck.number as number,"
                                                        "detailcheck.price as price,detailcheck.je as je,");
    const QString tail = QStringLiteral("maincheck.sfmoney as sfmoney,maincheck.cjmoney as cjmoney,maincheck.increase as zjmoney,"
                                        "maincheck.decrease as jsmoney from maincheck left outer join detailcheck on maincheck.id=detailcheck.checkid"
                                        " left outer join goods on detailcheck.goodsid=goods.id");
    // Both date bounds are inclusive.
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

// Line by line, columns 0 to 10 run from id to je, 11 is the increase, 12 the decrease and 13 the
// balance. By class, everything after goodsclass moves one column left, so the increase is at 10.
int FirstAmountColumn(const Kind& kind) { return kind.byClass ? 10 : 11; }

int ColumnCount(const Kind& kind) { return FirstAmountColumn(kind) + 3; }

QVariantList Values(const StagedRow& row, const Kind& kind)
{
    const int amounts = FirstAmountColumn(kind), width = ColumnCount(kind);
    // Column 0 always carries the id, and any other column whose bit is clear stays a null
    // QVariant. Columns before the first amount are written as text, the rest as doubles.
    QVariantList values(width);
    values[0] = row.id;
    for (int c = 1; c < width; ++c)
        if (row.Has(c))
            values[c] = c < amounts ? QVariant(row.text[c]) : QVariant(row.amount[c]);
    return values;
}

void Walk(const Wire::RowSet& lines, const Kind& kind, double opening, bool showZeroBalance, const std::function<void(const StagedRow&)>& sink)
{
    // The columns found once by name; a missing one reads as null.
    enum Field { Id, Rq, Djtype, Djnumber, Ddbh, Goodsclass, Goodsnumber, Goodsname, Number, Price, Je, Sfmoney, Cjmoney, Zjmoney, Jsmoney, FieldCount };
    static const char* const kNames[FieldCount] = { "id", "rq", "djtype", "djnumber", "ddbh", "goodsclass", "goodsnumber", "goodsname",
                                                    "number", "price", "je", "sfmoney", "cjmoney", "zjmoney", "jsmoney" };
    // Index of each field in lines, or -1; looked up once so that each per-line read is an array
    // access.
    int at[FieldCount];
    for (int f = 0; f < FieldCount; ++f)
        at[f] = lines.indexOf(QLatin1String(kNames[f]));
    const QVariant none;
    auto field = [&](const QVariantList& line, Field f) -> const QVariant& { return at[f] >= 0 && at[f] < line.size() ? line.at(at[f]) : none; };
    static const QString kDiscount = S("打折"), kPaid = S("付款"), kReceived = S("收款"), kReturn = S("退货");

    using ReportConventions::GeneralNumber;
    // numberAt is the quantity column, with price and je in the two columns after it.
    const int numberAt = kind.byClass ? 7 : 8, zjAt = FirstAmountColumn(kind), jsAt = zjAt + 1, ljAt = zjAt + 2;
    double balance = opening;
    double goodsSum = 0;
    qlonglong previous = 0;
    StagedRow row;
    // post adds the row's increase, subtracts its decrease, stores the new balance in the balance
    // column and only then hands the row to sink; for example, balance 100 with increase 30 and
    // decrease 0 gives 130.
    auto post = [&] {
        const double lj = balance + (row.Has(zjAt) ? row.amount[zjAt] : 0.0) - (row.Has(jsAt) ? row.amount[jsAt] : 0.0);
        row.SetAmount(ljAt, lj);
        balance = lj;
        sink(row);
    };
    // An extra row keeps only the document id, its label in the type column, one amount and the
    // balance; date, number and goods stay null.
    auto extra = [&](qlonglong id, const QString& label, double amount, bool increase) {
        row.present = 0;
        row.id = id;
        row.SetText(2, label);
        row.SetAmount(increase ? zjAt : jsAt, amount);
        post();
    };
    // The type of the document being walked, judged once per document.
    QString type;
    bool groupI = false, groupD = false, isReturn = false;
    Extra kindOfExtra = Extra::None;
    const QList<QVariantList>& rows = lines.rows;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList& line = rows.at(i);
        const double increase = Num(field(line, Zjmoney)), decrease = Num(field(line, Jsmoney));
        // The increase and decrease come from the document header, repeated on each of its lines,
        // so this skips whole documents rather than single lines.
        if (!showZeroBalance && increase == 0 && decrease == 0)
            continue;
        const qlonglong id = field(line, Id).toLongLong();
        const QString lineType = field(line, Djtype).toString();
        // The group lookups run again only when the type differs from the previous line's.
        if (lineType != type || i == 0) {
            type = lineType;
            groupI = InGroupI(type, kind.receivable);
            groupD = InGroupD(type, kind.receivable);
            isReturn = type.contains(kReturn);
            kindOfExtra = ExtraOf(type);
        }
        row.present = 0;
        row.id = id;
        // Only a document's first line shows its date, type, number and order number, since
        // present was just cleared; the goods sum also restarts here.
        if (id != previous) {
            row.SetText(1, field(line, Rq).toString());
            row.SetText(2, type);
            row.SetText(3, field(line, Djnumber).toString());
            row.SetText(4, field(line, Ddbh).toString());
            goodsSum = 0;
        }
        row.SetText(5, QString());
        // A document the walk does not take line by line moves the balance
        // by its header's amounts once, on its first row.
        const bool firstRow = id != previous;
        row.SetAmount(zjAt, firstRow ? increase : 0.0);
        row.SetAmount(jsAt, firstRow ? decrease : 0.0);
        if (groupI || groupD) {
            if (kind.byClass) {
                row.SetText(6, field(line, Goodsclass).toString());
            } else {
                row.SetText(6, field(line, Goodsnumber).toString());
                row.SetText(7, field(line, Goodsname).toString());
            }
            row.SetText(numberAt + 1, GeneralNumber(Num(field(line, Price))));
            row.SetAmount(zjAt, 0.0);
            row.SetAmount(jsAt, 0.0);
            // Group I goes to the decrease of a receivable, the increase of a payable.
            const int side = (groupI == kind.receivable) ? jsAt : zjAt;
            double number = Num(field(line, Number)), je = Num(field(line, Je));
            // A return has its quantity and amount negated, so a 销售退货单 line with je 50 posts -50
            // and takes 50 off the goods sum.
            if (isReturn) {
                number = -number;
                je = -je;
                goodsSum -= Num(field(line, Je));
            } else {
                goodsSum += je;
            }
            row.SetText(numberAt, GeneralNumber(number));
            row.SetText(numberAt + 2, GeneralNumber(je));
            row.SetAmount(side, je);
        }
        post();
        previous = id;

        // A document is complete when the next line, if there is one, has another id; the discount
        // and payment rows follow its last line.
        const bool complete = i + 1 >= rows.size() || field(rows.at(i + 1), Id).toLongLong() != id;
        if (!complete || kindOfExtra == Extra::None)
            continue;
        // Worked trace: a receivable, a 批发单 with lines of je 100 and 50, cjmoney 140, sfmoney 140,
        // opening 0. The lines raise the balance to 100 and then 150, the 打折 row posts a decrease
        // of 10 to reach 140, and the 收款 row a decrease of 140 to reach 0.
        const double cj = Num(field(line, Cjmoney)), sf = Num(field(line, Sfmoney));
        // Incoming goods: the discount and the payment raise a receivable and
        // lower a payable; outgoing goods the other way round.
        const bool increaseSide = (kindOfExtra == Extra::Incoming) == kind.receivable;
        const double diff = goodsSum - cj;
        // A discount row appears only when the goods sum and cjmoney differ; a negative difference
        // posts a negative amount on the same side.
        if (std::abs(diff) > 1e-9)
            extra(id, kDiscount, diff, increaseSide);
        if (sf != 0)
            extra(id, kindOfExtra == Extra::Incoming ? kPaid : kReceived, sf, increaseSide);
    }
}

QList<QVariantList> Walk(const Wire::RowSet& lines, const Kind& kind, double opening, bool showZeroBalance)
{
    QList<QVariantList> out;
    // Each staged row is converted at once, because the walk reuses the same StagedRow for the
    // next one.
    Walk(lines, kind, opening, showZeroBalance, [&](const StagedRow& row) { out.append(Values(row, kind)); });
    return out;
}

} // namespace AccountStatement
