/*
 * Builds a benchmark shop in a SQL database through prepared inserts, drawing every random value
 * from a Random seeded by the caller, so the same sizes and seeds give the same rows. Make()
 * clears the base and document tables, then writes stores, customers and agents. AddDocuments()
 * appends maincheck headers after the current highest id. AddSalesLines() replaces goods and
 * appends sales headers with their detailcheck lines. AddGoodsStockAndLines() replaces goods and
 * storegoods and gives lines to the headers already there, so it must run after the documents it
 * is to fill, as MakeTwoYearShop() does.
 */
#pragma once
// A shop's account set made up for benchmarks, the same for a given size on
// every run: stores, customers, agents and business documents over a year.
// Make() writes the base records; AddDocuments() adds documents of a kind
// (types, audit state, share of reversed ones) and can be called for each
// kind a benchmark needs. Extend it here (goods, lines, stock) rather than
// copying it.
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace ShopSet {

// Counts of the base records; ids run 1..count in each table, and the document builders draw
// customer, agent and store ids from those ranges, so the Size given to Make must also be given to
// the Add functions.
struct Size {
    int stores = 8;
    int customers = 2000;
    int agents = 40;
};

// One batch for AddDocuments; types must not be empty, since a document's type is taken at
// position i modulo its size.
struct DocumentKind {
    QStringList types;              // picked in turn
    QString ifcheck = QStringLiteral("true");
    int reversedPerMille = 0;       // share of reversed documents
    QDate first = QDate(2024, 1, 1);
    int days = 366;                 // dates spread over this many days
};

// A fixed-sequence random source (the same numbers on every run).
class Random {
public:
    // The seed becomes the whole state, so two sources built with the same seed give the same
    // sequence.
    explicit Random(quint64 seed) : m_state(seed) { }
    quint32 Next()
    {
        // One linear congruential step on 64 bits; the unsigned multiply and add wrap modulo 2^64.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 31 bits of the state (bits 33 to 63), so Next() is always below 2^31.
        return quint32(m_state >> 33);
    }
    // Maps a draw into 0..n-1 by modulo; n of 0 or less returns 0 without drawing, so it does not
    // advance the sequence. Example: Below(8) with Next() = 21 gives 5.
    int Below(int n) { return n > 0 ? int(Next() % quint32(n)) : 0; }

private:
    quint64 m_state;
};

// Executes an already prepared query and turns a failure into std::runtime_error carrying the
// driver's text, so no insert in these builders fails without notice.
inline void Run(QSqlQuery& q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

// Writes the base records only; documents come from the Add functions afterwards.
inline void Make(QSqlDatabase db, const Size& size)
{
    QSqlQuery q(db);
    // One transaction around the deletes and inserts; an exception from Run skips the commit.
    db.transaction();
    // Documents are cleared with the base records, so no header is left pointing at a customer,
    // agent or store that is written again here.
    for (const char* table : { "store", "customer", "employee", "maincheck", "detailcheck" }) {
        q.prepare(QStringLiteral("delete from ") + QLatin1String(table));
        Run(q);
    }
    // One prepared statement serves every store; each row binds its three values in placeholder
    // order before Run.
    q.prepare(QStringLiteral("insert into store (id, number, name) values (?, ?, ?)"));
    for (int i = 1; i <= size.stores; ++i) {
        q.addBindValue(i);
        // Zero-padded to three digits: store 7 becomes ST007.
        q.addBindValue(QStringLiteral("ST%1").arg(i, 3, 10, QLatin1Char('0')));
        // Store 1 gets its own name; the others are named by their id.
        q.addBindValue(i == 1 ? QStringLiteral("总店") : QStringLiteral("分店%1").arg(i));
        Run(q);
    }
    static const char* const kSurnames[] = { "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周" };
    q.prepare(QStringLiteral("insert into customer (id, number, name, class) values (?, ?, ?, ?)"));
    // Every fifth customer (i % 5 == 0) gets the firm name and the class "/批发客户"; the rest get a
    // surname chosen by i % 10 and the class "/零售客户". With the default 2000 customers that is 400
    // firms.
    for (int i = 1; i <= size.customers; ++i) {
        q.addBindValue(i);
        // Six-digit padding: customer 42 becomes KH000042.
        q.addBindValue(QStringLiteral("KH%1").arg(i, 6, 10, QLatin1Char('0')));
        const bool firm = i % 5 == 0;
        q.addBindValue(firm ? QStringLiteral("明光眼镜%1号").arg(i) : QString::fromUtf8(kSurnames[i % 10]) + QStringLiteral("客户%1").arg(i));
        q.addBindValue(firm ? QStringLiteral("/批发客户") : QStringLiteral("/零售客户"));
        Run(q);
    }
    q.prepare(QStringLiteral("insert into employee (id, number, name) values (?, ?, ?)"));
    // The agents are written to the employee table; AddDocuments draws agentid from 1..agents.
    for (int i = 1; i <= size.agents; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("YG%1").arg(i, 3, 10, QLatin1Char('0')));
        q.addBindValue(QString::fromUtf8(kSurnames[i % 10]) + QStringLiteral("员工%1").arg(i));
        Run(q);
    }
    db.commit();
}

// Adds count documents of the kind; ids follow the highest id so far.
inline void AddDocuments(QSqlDatabase db, const Size& size, int count, const DocumentKind& kind, quint64 seed = 1)
{
    // The seed fixes every draw, so the same size, count, kind and seed give the same documents;
    // calling again with the same seed repeats the same draws under new ids.
    Random random(seed);
    QSqlQuery top(db);
    // Ids continue after the highest one there, so batches of several kinds can be appended; on an
    // empty table ifnull gives 0 and the first id is 1.
    top.prepare(QStringLiteral("select ifnull(max(id), 0) from maincheck"));
    Run(top);
    // Moves onto the single result row before value(0) is read.
    top.next();
    qint64 id = top.value(0).toLongLong();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, runner, zy, customerid, agentid, "
                             "chstoreid, jhstoreid, cjmoney, sfmoney, ddbh, yjstate) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // The draws happen in a fixed order per document; adding, removing or reordering a Below call
    // changes every later value for the same seed.
    for (int i = 0; i < count; ++i) {
        ++id;
        // Types are taken in turn, not drawn: with types {A, A, B} every third document is B.
        const QString type = kind.types[i % kind.types.size()];
        // A type starting with "进货" puts the store in jhstoreid and 0 in chstoreid; every other
        // type does the reverse.
        const bool purchase = type.startsWith(QStringLiteral("进货"));
        const int store = 1 + random.Below(size.stores);
        // Below(500000) gives 0..499999 hundredths, so amounts run from 10.00 to 5009.99.
        const double amount = 10 + random.Below(500000) / 100.0;
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("D%1").arg(id, 8, 10, QLatin1Char('0')));
        q.addBindValue(type);
        // The date is first plus 0..days-1 days as ISO text; with the defaults 2024-01-01 and 366
        // it covers each day of 2024.
        q.addBindValue(kind.first.addDays(random.Below(kind.days)).toString(Qt::ISODate));
        q.addBindValue(kind.ifcheck);
        // Reversed when a draw in 0..999 falls below reversedPerMille: 10 gives about 1 document
        // in 100, 0 gives none.
        q.addBindValue(random.Below(1000) < kind.reversedPerMille ? QStringLiteral("true") : QStringLiteral("false"));
        q.addBindValue(QStringLiteral("超级用户"));
        q.addBindValue(QStringLiteral("摘要%1").arg(random.Below(100)));
        q.addBindValue(1 + random.Below(size.customers));
        q.addBindValue(1 + random.Below(size.agents));
        q.addBindValue(purchase ? 0 : store);
        q.addBindValue(purchase ? store : 0);
        q.addBindValue(amount);
        // About half the documents record the whole amount as paid, the rest record 0.
        q.addBindValue(random.Below(2) ? amount : 0.0);
        q.addBindValue(QStringLiteral("DD%1").arg(random.Below(100000), 6, 10, QLatin1Char('0')));
        // Only "零售单" gets the yjstate text; other types bind an empty string.
        q.addBindValue(type == QLatin1String("零售单") ? QStringLiteral("已取镜") : QString());
        Run(q);
    }
    db.commit();
}

// Adds goods items and sales documents (零售单 and 批发单, audited) with
// lines lines in all, linesPerDocument to a document, each line of a goods
// item picked at random. The goods items replace those there were.
inline void AddSalesLines(QSqlDatabase db, const Size& size, int lines, int goods, int linesPerDocument, quint64 seed = 7)
{
    // Its own default seed, so its draws do not repeat those of AddDocuments' default.
    Random random(seed);
    QSqlQuery q(db);
    db.transaction();
    // Only goods is cleared; headers and lines already there stay.
    q.prepare(QStringLiteral("delete from goods"));
    Run(q);
    q.prepare(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, price2, dbprice) values (?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= goods; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("商品%1").arg(i));
        q.addBindValue(QStringLiteral("副"));
        q.addBindValue(i % 2 ? QStringLiteral("/镜架") : QStringLiteral("/镜片"));
        const double price = 10 + random.Below(50000) / 100.0;
        // Bound in column order jhprice, lsprice, price2, dbprice: the base price, then 2, 1.6 and
        // 1.2 times it. Example: 100 gives 100, 200, 160 and 120.
        for (double p : { price, price * 2, price * 1.6, price * 1.2 })
            q.addBindValue(p);
        Run(q);
    }
    QSqlQuery top(db);
    top.prepare(QStringLiteral("select ifnull(max(id), 0) from maincheck"));
    Run(top);
    top.next();
    qint64 id = top.value(0).toLongLong();
    // Releases the select's result before the inserts that follow on the same connection.
    top.finish();
    QSqlQuery header(db), line(db);
    // Audit state, reversal and runner are fixed in the SQL text, so only eight values are bound
    // per header.
    header.prepare(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, runner, customerid, agentid, chstoreid, cjmoney) "
                                  "values (?,?,?,?,'true','false','超级用户',?,?,?,?)"));
    line.prepare(QStringLiteral("insert into detailcheck (checkid, goodsid, number, price, je, zk) values (?,?,?,?,?,1)"));
    for (int written = 0; written < lines;) {
        ++id;
        const int count = qMin(linesPerDocument, lines - written);
        double total = 0;
        // Lines are written first so their amounts can be summed into the header's cjmoney.
        for (int l = 0; l < count; ++l) {
            const int number = 1 + random.Below(3);
            const double price = 10 + random.Below(50000) / 100.0;
            line.addBindValue(id);
            // Goods ids are drawn from 1..goods, the ids inserted above.
            line.addBindValue(1 + random.Below(goods));
            line.addBindValue(number);
            line.addBindValue(price);
            line.addBindValue(price * number);
            Run(line);
            total += price * number;
        }
        written += count;
        header.addBindValue(id);
        header.addBindValue(QStringLiteral("X%1").arg(id, 8, 10, QLatin1Char('0')));
        // The type follows the id: ids not divisible by 3 get "零售单", so about two in three, with
        // the exact mix depending on the first id.
        header.addBindValue(id % 3 ? QStringLiteral("零售单") : QStringLiteral("批发单"));
        // Dates stay within 2024 whatever DocumentKind other calls used.
        header.addBindValue(QDate(2024, 1, 1).addDays(random.Below(366)).toString(Qt::ISODate));
        header.addBindValue(1 + random.Below(size.customers));
        header.addBindValue(1 + random.Below(size.agents));
        header.addBindValue(1 + random.Below(size.stores));
        header.addBindValue(total);
        Run(header);
    }
    db.commit();
}

// Goods (lenses by power, frames by model and colour), the stock of every
// goods item in every store and one to nine lines to each document but the
// receipts, with the stock and cost figures posting would write. The goods
// and stock there were are replaced.
inline void AddGoodsStockAndLines(QSqlDatabase d, const Size& size, int goodsCount, quint64 seed = 11)
{
    // S builds a QString from a UTF-8 literal; Exec forwards to Run, which throws on failure.
    auto S = [](const char* utf8) { return QString::fromUtf8(utf8); };
    auto Exec = [](QSqlQuery& q) { Run(q); };
    Random random(seed);
    d.transaction();
    QSqlQuery q(d);
    // Goods and stock are both replaced so every storegoods row refers to a goods id written
    // below.
    q.prepare(QStringLiteral("delete from goods"));
    Exec(q);
    q.prepare(QStringLiteral("delete from storegoods"));
    Exec(q);
    q.prepare(QStringLiteral("insert into goods (id, number, name, spelling, class, pm, xh, color, qgd, sgd, unit, ghs, jhprice, lsprice, price2, dbprice) "
                             "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= goodsCount; ++i) {
        // Seven ids in each ten (i % 10 below 7) are lenses, the rest frames.
        const bool lens = i % 10 < 7;
        // Example: id 12 is a lens costing 20 + 12 = 32; id 18 is a frame costing 60 + 18 = 78.
        const double cost = lens ? 20 + i % 50 : 60 + i % 200;
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(lens ? S("镜片%1").arg(i) : S("镜架%1").arg(i));
        q.addBindValue(lens ? QStringLiteral("JP%1").arg(i) : QStringLiteral("JJ%1").arg(i));
        q.addBindValue(lens ? S("/镜片/树脂") : S("/镜架/全框"));
        q.addBindValue(lens ? S("品牌%1").arg(i % 20) : S("架牌%1").arg(i % 30));
        q.addBindValue(lens ? QString() : QStringLiteral("M%1").arg(i % 300));
        q.addBindValue(lens ? QString() : S("色%1").arg(i % 12));
        // Lenses step qgd through 121 values 0.25 apart (0 to 30) and raise sgd by 0.25 every 121
        // ids over 25 values. Example: id 125 gives qgd 1 and sgd 0.25. Frames bind null strings.
        q.addBindValue(lens ? QString::number((i % 121) * 0.25) : QString());
        q.addBindValue(lens ? QString::number((i / 121 % 25) * 0.25) : QString());
        q.addBindValue(lens ? S("片") : S("副"));
        q.addBindValue(S("供货商%1").arg(i % 25));
        q.addBindValue(cost);
        // Retail, second and transfer prices are 2.5, 1.8 and 1.2 times the cost.
        q.addBindValue(cost * 2.5);
        q.addBindValue(cost * 1.8);
        q.addBindValue(cost * 1.2);
        Exec(q);
    }
    q.prepare(QStringLiteral("insert into storegoods (storeid, goodsid, kcnumber, kcmoney) values (?,?,?,?)"));
    // One stock row per store and goods item, stores × goodsCount rows in all.
    for (int s = 1; s <= size.stores; ++s)
        for (int g = 1; g <= goodsCount; ++g) {
            // Quantities run from -2 to 27, valued at 20 + g % 50 a unit, so negative quantities
            // get negative money.
            const int n = random.Below(30) - 2;
            q.addBindValue(s);
            q.addBindValue(g);
            q.addBindValue(n);
            q.addBindValue(n * (20 + g % 50));
            Exec(q);
        }
    QSqlQuery docs(d);
    // The headers are read once in id order while lines are inserted through another query on the
    // same connection.
    docs.setForwardOnly(true);
    docs.prepare(QStringLiteral("select id, djtype from maincheck order by id"));
    Exec(docs);
    q.prepare(QStringLiteral("insert into detailcheck (checkid, goodsid, number, price, je, ml, cknumber, ckmoney, rknumber, rkmoney) "
                             "values (?,?,?,?,?,?,?,?,?,?)"));
    while (docs.next()) {
        const qint64 id = docs.value(0).toLongLong();
        const QString type = docs.value(1).toString();
        // "收款单" headers get no lines.
        if (type == S("收款单"))
            continue;
        // One to nine lines per document.
        const int lines = 1 + random.Below(9);
        for (int l = 0; l < lines; ++l) {
            const int g = 1 + random.Below(goodsCount);
            const double n = 1 + random.Below(3), price = 50 + random.Below(400);
            // The line's cost uses the same 20 + g % 50 unit value as the stock rows above.
            const double cost = n * (20 + g % 50);
            // "进货单" and "销售退货单" fill the received number and cost; every other type fills issued
            // number, cost and margin ml. Example: n 2, price 100, goods 7 gives je 200, cost 54,
            // ml 146.
            const bool in = type == S("进货单") || type == S("销售退货单");
            q.addBindValue(id);
            q.addBindValue(g);
            q.addBindValue(n);
            q.addBindValue(price);
            q.addBindValue(n * price);
            q.addBindValue(in ? 0 : n * price - cost);
            q.addBindValue(in ? 0 : n);
            q.addBindValue(in ? 0 : cost);
            q.addBindValue(in ? n : 0);
            q.addBindValue(in ? cost : 0);
            Exec(q);
        }
    }
    d.commit();
}

// The two-year shop of the report benchmarks: 10 stores, 5,000 customers,
// 40 agents, documents over 2023 and 2024 (sales, wholesale, purchases,
// returns and receipts, 1 in 100 reversed), goods with stock and lines.
inline Size MakeTwoYearShop(QSqlDatabase d, int documents, int goods)
{
    // The counts are set here and returned, so callers draw ids from the same ranges.
    Size size;
    size.stores = 10;
    size.customers = 5000;
    size.agents = 40;
    Make(d, size);
    DocumentKind kind;
    const QString retail = QStringLiteral("零售单");
    // Ten types taken in turn: six in ten documents are "零售单", one in ten of each other type.
    kind.types = { retail, retail, retail, retail, retail, retail, QStringLiteral("批发单"), QStringLiteral("进货单"), QStringLiteral("销售退货单"),
                   QStringLiteral("收款单") };
    kind.reversedPerMille = 10;
    kind.first = QDate(2023, 1, 1);
    // Below(730) tops at 729, so dates run from 2023-01-01 to 2024-12-30.
    kind.days = 730;
    AddDocuments(d, size, documents, kind, 7);
    // Must follow AddDocuments, since it gives lines to the headers that call wrote.
    AddGoodsStockAndLines(d, size, goods);
    return size;
}

} // namespace ShopSet
