/*
 * Builds a chain's account set by playing every document out in memory and writing the resulting
 * rows in a single transaction. Builder::Run() clears the tables, loads and extends the subjects,
 * writes stores, goods, partners and employees, sets opening stock, then makes the documents in
 * date order; each draws a kind from a per-mille table and moves stock cells, loans, partner
 * balances and the journal through In, Out and Post, which all skip their effect for a reversed
 * document. At each month change the month's per-subject totals are set aside, and after the last
 * document stock, loans, balances and months are written. EnsureChain keeps the result on disk
 * beside a SHA-1 stamp and rebuilds only when the stamp changes.
 */
#pragma once
// A small chain's account set for the report benchmarks: stores, goods (mostly
// lenses by power and frames by model and colour), customers and suppliers,
// employees with a year of clock-ins, and audited documents of every stock-
// and money-moving type over the chain's months, with a share of reversed
// documents and their red-letter copies. The rows are written directly, with
// the figures the posting engine leaves behind: line costs and margins at the
// moving average cost, stock per store and goods, open loans, balances of
// customers and suppliers, the journal with the subjects' balances, and the
// closed months with their per-subject rows. The same size and seed give the
// same rows on every run.
#include "shopset.h"

#include "schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace ShopSet {

// Suppliers and wholesalers are taken from the start of the partner ids, so partners must exceed
// suppliers + wholesalers for the retail range drawn by Customer() to hold anyone.
struct ChainSize {
    int stores = 10;
    int goods = 20000;
    int partners = 5000;     // customers and suppliers
    int suppliers = 120;     // of the partners
    int wholesalers = 400;   // of the partners
    int employees = 40;
    int documents = 200000;  // audited documents, red-letter copies not counted
    QDate first = QDate(2024, 1, 1);
    int months = 24;         // the last one is the open month

    // A few hundred documents over three months, for tests.
    static ChainSize Small()
    {
        ChainSize s;
        s.stores = 3;
        s.goods = 240;
        s.partners = 120;
        s.suppliers = 10;
        s.wholesalers = 20;
        s.employees = 6;
        s.documents = 1500;
        s.months = 3;
        return s;
    }
    // Joins every field with slashes; ChainStamp hashes the text, so changing any field, the first
    // date included, forces a rebuild. The defaults give
    // 10/20000/5000/120/400/40/200000/2024-01-01/24.
    QString Text() const
    {
        return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
            .arg(stores).arg(goods).arg(partners).arg(suppliers).arg(wholesalers).arg(employees).arg(documents)
            .arg(first.toString(Qt::ISODate)).arg(months);
    }
};

// Counts gathered while the rows are written and returned by Run.
struct ChainFigures {
    qint64 documents = 0;  // headers, red-letter copies included
    qint64 lines = 0;
    // Counts marked originals; each one also adds two headers to documents, the original and its
    // copy.
    qint64 reversed = 0;
    qint64 journal = 0;
    // The number of storegoods rows written, one per store and goods pair with a cell.
    qint64 stockRows = 0;
};

namespace chain {

// One document type: its share (per mille of the documents), how many lines
// it carries, and how it moves stock and money.
enum class Move { Sale, SaleReturn, Purchase, PurchaseReturn, SameTransfer, PriceTransfer, Loss, Surplus, GiveAway,
                  Gift, CostAdjust, Dismantle, LendOut, LendBack, LendSell, BorrowIn, BorrowBack, BorrowBuy, Receipt,
                  Payment, Expense, Income, Order, Processing };

// One entry of the document mix: perMille is the number of the 1000 draw-table slots the kind
// gets, lines are drawn from minLines..maxLines inclusive, and move picks the branch of
// MakeDocument.
struct Kind {
    const char* type;
    int perMille;
    int minLines;
    int maxLines;
    Move move;
};

// Built once on first call. The shares add up to exactly 1000, so "零售单" is drawn with chance
// 620/1000; the receipt, payment and processing kinds ask for 0 lines and their branches write
// none.
inline const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        { "零售单", 620, 1, 4, Move::Sale },
        { "批发单", 60, 4, 16, Move::Sale },
        { "销售退货单", 20, 1, 3, Move::SaleReturn },
        { "进货单", 80, 12, 38, Move::Purchase },
        { "进货退货单", 10, 1, 9, Move::PurchaseReturn },
        { "同价调拨单", 20, 6, 24, Move::SameTransfer },
        { "变价调拨单", 10, 5, 15, Move::PriceTransfer },
        { "报损单", 5, 1, 5, Move::Loss },
        { "报溢单", 5, 1, 5, Move::Surplus },
        { "赠送单", 5, 1, 3, Move::GiveAway },
        { "获赠单", 3, 1, 5, Move::Gift },
        { "商品调价单", 2, 1, 9, Move::CostAdjust },
        { "拆装/生产单", 2, 2, 2, Move::Dismantle },
        { "借出单", 6, 1, 5, Move::LendOut },
        { "借出还回单", 3, 1, 3, Move::LendBack },
        { "借转销售单", 2, 1, 3, Move::LendSell },
        { "借进单", 6, 1, 5, Move::BorrowIn },
        { "借进还出单", 3, 1, 3, Move::BorrowBack },
        { "借进转进货单", 2, 1, 3, Move::BorrowBuy },
        { "收款单", 41, 0, 0, Move::Receipt },
        { "付款单", 25, 0, 0, Move::Payment },
        { "现金费用单", 15, 1, 3, Move::Expense },
        { "一般费用单", 5, 1, 2, Move::Expense },
        { "其它收入单", 5, 1, 2, Move::Income },
        { "进货订单", 10, 5, 25, Move::Order },
        { "销售订单", 10, 3, 10, Move::Order },
        { "零售订单", 5, 1, 3, Move::Order },
        { "加工检测单", 20, 0, 0, Move::Processing },
    };
    return kinds;
}

// Prices and class of one goods item, indexed by goods id with slot 0 unused; cls decides opening
// quantities and batch fields.
struct GoodsRow {
    double jh = 0, ls = 0, p2 = 0, db = 0;
    QString cls;
};

// qty and money move with each applied document; openQty and openMoney keep the opening figures
// written to the qckc columns; exists marks a cell that gets a storegoods row.
struct StockCell {
    double qty = 0, money = 0;
    double openQty = 0, openMoney = 0;
    bool exists = false;
};

// Outstanding figures of one partner and goods item under LoanKey; lending and borrowing raise
// them, returns, sales and purchases lower them.
struct Loan {
    double lentQty = 0, lentMoney = 0, borrowedQty = 0, borrowedMoney = 0;
};

// One detailcheck row being built; zk is a discount factor, 1 meaning none, rk/ck hold stock in
// and out, zj/js loans opened and settled.
struct Line {
    qint64 goodsid = 0, subjectid = 0;
    double number = 0, price = 0, zk = 1, je = 0, lsj = 0;
    double rknumber = 0, rkmoney = 0, cknumber = 0, ckmoney = 0, ml = 0;
    double zjnumber = 0, zjmoney = 0, jsnumber = 0, jsmoney = 0, sfnumberhj = 0, tax = 0, untaxje = 0;
    QString sptype, spph, spxq;
};

// One maincheck header with its lines; ids left at 0 are written as 0.
struct Doc {
    qint64 id = 0;
    QString type, rq;
    qint64 customerid = 0, agentid = 0, ygsid = 0, pjsid = 0, jgsid = 0, jyyid = 0, jhstoreid = 0, chstoreid = 0,
           subjectid = 0, pjdid = 0;
    double cjmoney = 0, sfmoney = 0;
    QString ifcheck = QStringLiteral("true"), ifrollback = QStringLiteral("false"), description, ddbh;
    std::vector<Line> lines;
};

// Rounds to cents, halves away from zero. Example: 3.14159 → 314.159 → 314 → 3.14.
inline double Cut2(double v) { return std::round(v * 100) / 100; }

// Holds every running figure of the build; none of it is reset by Run, which starts from the state
// set at construction.
class Builder {
public:
    // One Random serves all draws in a fixed order, so the same size and seed give the same rows.
    Builder(QSqlDatabase db, const ChainSize& size, quint64 seed) : m_db(db), m_size(size), m_random(seed) { }

    ChainFigures Run()
    {
        // Journal and syncing are off for the bulk load; EnsureChain builds into a separate
        // .building file and only renames it into place after success.
        Exec(QStringLiteral("pragma journal_mode=off"));
        Exec(QStringLiteral("pragma synchronous=off"));
        m_db.transaction();
        // Every table this builder writes is emptied first, so ids start again from 1.
        for (const char* table : { "store", "customer", "employee", "goods", "storegoods", "maincheck", "detailcheck",
                                   "subchange", "submonth", "monthtable", "goodsinout", "timebook", "customergoods" })
            Exec(QStringLiteral("delete from ") + QLatin1String(table));
        // The order matters: Post and MakeOpeningStock need the subject ids, the opening stock
        // needs goods classes and prices, MakeDocuments needs stock, partner vectors and
        // employees, and the Write steps read the state the documents leave.
        LoadSubjects();
        MakeStores();
        MakeGoods();
        MakePartners();
        MakeEmployees();
        MakeOpeningStock();
        MakeDocuments();
        WriteStock();
        WriteLoans();
        WriteBalances();
        WriteMonths();
        QString error;
        // A false result is turned into an exception with the error text, which skips the commit.
        if (!::RaiseCounters(m_db, &error))
            throw std::runtime_error(error.toStdString());
        m_db.commit();
        return m_figures;
    }

private:
    // For statements without parameters; the error text carries the failing SQL.
    void Exec(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    }
    // Returns the prepared query so it can be bound and run once per row.
    QSqlQuery Prepare(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        return q;
    }
    // Binds by position from 0 and runs; ShopSet::Run is named in full because inside Builder the
    // plain name would mean the member Run().
    static void Bind(QSqlQuery& q, const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        ShopSet::Run(q);
    }
    // A draw in 0..n-1; 0 for n of 0 or less.
    int Pick(int n) { return m_random.Below(n); }
    // lo..hi inclusive in 10001 steps. Example: Between(100, 1000) with a draw of 5000 gives 100 +
    // 900 × 0.5 = 550.
    double Between(double lo, double hi) { return lo + (hi - lo) * (m_random.Below(10001) / 10000.0); }

    // ---- subjects and the journal
    void LoadSubjects()
    {
        // Maps each subject name to its id and keeps each subject's opening qcmoney.
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("select id, name, qcmoney from subject"));
        while (q.next()) {
            m_subjects.insert(q.value(1).toString(), q.value(0).toLongLong());
            m_subjectOpening[q.value(0).toLongLong()] = q.value(2).toDouble();
        }
        // Subject() answers 0 for an unknown name, so the subjects the postings rely on are
        // checked up front and a missing one throws.
        for (const char* name : { "现金", "应收款", "应付款", "库存商品", "销售收入", "销售成本", "借出商品", "借进商品",
                                  "商品报溢收入", "商品获赠收入", "成本调价收入", "变价调拨差价", "商品拆装/生产差价",
                                  "商品报损", "商品赠出", "借转进货结算与成本差" })
            if (!m_subjects.contains(QString::fromUtf8(name)))
                throw std::runtime_error(std::string("subject missing: ") + name);
        // The shop's own expense and income subjects and a bank account.
        qint64 next = 0;
        // New subjects take ids above the highest one there.
        for (auto it = m_subjects.cbegin(); it != m_subjects.cend(); ++it)
            next = std::max(next, it.value());
        QSqlQuery add = Prepare(QStringLiteral("insert into subject (id, number, name, class, qcmoney, ljmoney, bymoney) "
                                               "values (?,?,?,?,0,0,0)"));
        const QList<QPair<QString, QString>> own = {
            { QStringLiteral("房租"), QStringLiteral("/费用成本类/费用合计") },
            { QStringLiteral("水电费"), QStringLiteral("/费用成本类/费用合计") },
            { QStringLiteral("工资"), QStringLiteral("/费用成本类/费用合计") },
            { QStringLiteral("验光收入"), QStringLiteral("/收入成果类/其它收入合计") },
            { QStringLiteral("工商银行"), QStringLiteral("/资产类/银行存款") },
        };
        // A name already in the template is reused rather than added again.
        for (const auto& s : own) {
            if (m_subjects.contains(s.first))
                continue;
            ++next;
            // The number is "9" plus the id padded to three digits: id 57 gives 9057; the balances
            // start at 0 in the SQL.
            Bind(add, { next, QStringLiteral("9%1").arg(next, 3, 10, QLatin1Char('0')), s.first, s.second });
            m_subjects.insert(s.first, next);
        }
        // Prepared once, here, for every Post that follows.
        m_subchange = Prepare(QStringLiteral("insert into subchange (id, checkid, subjectid, zjmoney, jsmoney) values (?,?,?,?,?)"));
    }
    // Unknown names give 0.
    qint64 Subject(const char* name) const { return m_subjects.value(QString::fromUtf8(name)); }
    // The posting engine's journal entry: an increase or a decrease of a subject.
    void Post(qint64 checkid, qint64 subject, bool increase, double amount)
    {
        // Zero amounts write no journal row and change no balance.
        if (amount == 0)
            return;
        // m_balance is the running total behind ljmoney; m_month holds the current month, which
        // CloseMonth sets aside and clears.
        const double delta = increase ? amount : -amount;
        m_balance[subject] += delta;
        m_month[subject] += delta;
        // An increase fills zjmoney and a decrease jsmoney, leaving the other null; journal ids
        // run from 1.
        Bind(m_subchange, { ++m_subchangeId, checkid, subject, increase ? QVariant(amount) : QVariant(),
                            increase ? QVariant() : QVariant(amount) });
        ++m_figures.journal;
    }
    // The sign picks the direction and the size is posted. Example: -12.5 posts a decrease of
    // 12.5; 0 posts nothing.
    void PostBySign(qint64 checkid, qint64 subject, double amount)
    {
        if (amount > 0)
            Post(checkid, subject, true, amount);
        else if (amount < 0)
            Post(checkid, subject, false, -amount);
    }

    // ---- base records
    void MakeStores()
    {
        // Every store, the head store included, gets the class "/分店".
        QSqlQuery q = Prepare(QStringLiteral("insert into store (id, number, name, class) values (?,?,?,?)"));
        for (int i = 1; i <= m_size.stores; ++i)
            Bind(q, { i, QStringLiteral("ST%1").arg(i, 3, 10, QLatin1Char('0')),
                      i == 1 ? QStringLiteral("总店") : QStringLiteral("分店%1").arg(i), QStringLiteral("/分店") });
    }

    // Goods ids form four consecutive bands: half lenses, 30% frames, 8% contact lenses, the rest
    // other goods. With 20000 goods that is 10000, 6000, 1600 and 2400.
    void MakeGoods()
    {
        static const char* const lensBrands[] = { "明视", "清晰", "远望", "晶亮", "视康" };
        static const char* const frameBrands[] = { "雅框", "金边", "轻风", "博视", "名仕", "学生乐" };
        static const char* const colours[] = { "黑", "银", "金", "棕", "红", "蓝", "枪色", "玳瑁" };
        static const char* const coats[] = { "加硬", "加膜", "绿膜", "蓝膜" };
        static const char* const indexes[] = { "1.56", "1.60", "1.67", "1.74" };
        static const char* const others[][2] = { { "护理产品", "护理液" }, { "太阳镜", "太阳镜" }, { "老花镜", "老花镜" },
                                                  { "服务项目", "验光服务" }, { "其它", "镜盒" } };
        QSqlQuery q = Prepare(QStringLiteral(
            "insert into goods (id, number, name, spelling, class, pm, xh, color, zsl, mcqk, hsl, hd, jplx, qgd, sgd, unit, ghs, "
            "jhprice, lsprice, price2, price3, price4, dbprice, jylsprice, lszk, uplimit, downlimit, spph, spxq) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Indexed by goods id; slot 0 is unused.
        m_goods.resize(size_t(m_size.goods) + 1);
        const int lenses = m_size.goods / 2, frames = m_size.goods * 3 / 10, contacts = m_size.goods * 8 / 100;
        for (int i = 1; i <= m_size.goods; ++i) {
            QString cls, pm, xh, color, zsl, mcqk, hsl, hd, jplx, unit = QStringLiteral("副"), name, spph, spxq;
            QVariant qgd, sgd;
            double jh = 0;
            if (i <= lenses) {
                // A lens's k sets brand (k % 5), index (k / 5 % 4), coat (k / 20 % 4) and power (k
                // / 80), so 80 lenses in a row share one power. Example: k 2000 gives power 25,
                // qgd 0 and sgd 0.25.
                const int k = i - 1;
                pm = QString::fromUtf8(lensBrands[k % 5]);
                zsl = QString::fromUtf8(indexes[(k / 5) % 4]);
                mcqk = QString::fromUtf8(coats[(k / 20) % 4]);
                const int power = k / 80;
                qgd = (power % 25) * 0.25;
                sgd = ((power / 25) % 9) * 0.25;
                // One power block in five of each 225 gets "+/+", the others "-/-".
                jplx = (power / 225) % 5 == 4 ? QStringLiteral("+/+") : QStringLiteral("-/-");
                cls = QStringLiteral("/镜片/") + pm;
                unit = QStringLiteral("片");
                // Lens cost runs from 20 to 134 in steps of 6.
                jh = 20 + (k % 20) * 6;
                // The name ends with jplx's first sign and both powers to two decimals.
                name = pm + zsl + mcqk + QStringLiteral("镜片") + jplx.left(1) + QString::number(qgd.toDouble(), 'f', 2) + QStringLiteral("/")
                    + QString::number(sgd.toDouble(), 'f', 2);
            } else if (i <= lenses + frames) {
                const int k = i - lenses - 1;
                pm = QString::fromUtf8(frameBrands[k % 6]);
                // Models run from M100 to M499, changing every 48 frames.
                xh = QStringLiteral("M%1").arg((k / 6) / 8 % 400 + 100);
                color = QString::fromUtf8(colours[(k / 6) % 8]);
                cls = QStringLiteral("/镜架/") + pm;
                // Frame cost runs from 40 to 301 in steps of 9.
                jh = 40 + (k % 30) * 9;
                name = pm + xh + color + QStringLiteral("镜架");
            } else if (i <= lenses + frames + contacts) {
                const int k = i - lenses - frames - 1;
                pm = QString::fromUtf8(lensBrands[k % 5]) + QStringLiteral("隐形");
                // Three water contents, 38%, 48% and 58%, changing every five items.
                hsl = QStringLiteral("%1%").arg(38 + (k / 5) % 3 * 10);
                hd = QStringLiteral("8.%1").arg(5 + (k / 15) % 3);
                qgd = ((k / 45) % 25) * 0.25;
                sgd = 0.0;
                jplx = QStringLiteral("-/-");
                cls = QStringLiteral("/隐形眼镜/") + pm;
                unit = QStringLiteral("盒");
                jh = 30 + (k % 10) * 8;
                name = pm + hsl + QStringLiteral("-") + QString::number(qgd.toDouble(), 'f', 2);
                spph = QStringLiteral("B%1").arg(2024000 + k % 97);
                // Expiry falls 12 to 35 months after the first day of the chain.
                spxq = m_size.first.addMonths(12 + k % 24).toString(Qt::ISODate);
            } else {
                const int k = i - lenses - frames - contacts - 1;
                const auto& o = others[k % 5];
                cls = QStringLiteral("/") + QString::fromUtf8(o[0]);
                pm = QString::fromUtf8(o[1]);
                unit = QStringLiteral("个");
                // Other goods cost from 5 to 122 in steps of 3.
                jh = 5 + (k % 40) * 3;
                name = pm + QString::number(k + 1);
            }
            // Goods are spread over suppliers 1..suppliers by i % suppliers; the name matches the
            // supplier partner of the same number.
            const int supplier = 1 + (i % m_size.suppliers);
            GoodsRow& g = m_goods[size_t(i)];
            g.jh = jh;
            // Retail, second and transfer prices are 2.6, 1.6 and 1.1 times the cost, rounded to
            // cents. Example: cost 20 gives 52, 32 and 22.
            g.ls = Cut2(jh * 2.6);
            g.p2 = Cut2(jh * 1.6);
            g.db = Cut2(jh * 1.1);
            g.cls = cls;
            const QString number = QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0'));
            // price3 and price4 are 0.9 and 0.8 of retail, jylsprice 1.1 of it; every 50th goods
            // item gets limits of 30 and 3.
            Bind(q, { i, number, name, QStringLiteral("SP"), cls, pm, xh, color, zsl, mcqk, hsl, hd, jplx, qgd, sgd, unit,
                      SupplierName(supplier), g.jh, g.ls, g.p2, Cut2(g.ls * 0.9), Cut2(g.ls * 0.8), g.db, Cut2(g.ls * 1.1),
                      1.0, i % 50 == 0 ? QVariant(30.0) : QVariant(), i % 50 == 0 ? QVariant(3.0) : QVariant(), spph, spxq });
        }
    }
    // Shared by the goods' ghs and the supplier partners' names, so the two agree.
    QString SupplierName(int i) const { return QStringLiteral("供货商%1").arg(i); }

    // Partners 1..suppliers are suppliers, then the wholesale customers, then
    // the retail customers.
    void MakePartners()
    {
        static const char* const surnames[] = { "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周" };
        QSqlQuery q = Prepare(QStringLiteral("insert into customer (id, number, name, spelling, class, ysmoney, yfmoney, "
                                             "qcysmoney, qcyfmoney, xfmoney, jf, gmcs, lxphone) values (?,?,?,?,?,0,0,0,0,0,0,0,?)"));
        // Balances start at 0 in the SQL; WriteBalances fills them after the documents.
        for (int i = 1; i <= m_size.partners; ++i) {
            QString name, cls;
            if (i <= m_size.suppliers) {
                name = SupplierName(i);
                cls = QStringLiteral("/供货商");
            } else if (i <= m_size.suppliers + m_size.wholesalers) {
                name = QStringLiteral("明光眼镜%1号").arg(i);
                cls = QStringLiteral("/批发客户");
            } else {
                name = QString::fromUtf8(surnames[i % 10]) + QStringLiteral("客户%1").arg(i);
                cls = QStringLiteral("/零售客户");
            }
            // The phone is 139 followed by the id padded to eight digits.
            Bind(q, { i, QStringLiteral("KH%1").arg(i, 6, 10, QLatin1Char('0')), name, QStringLiteral("KH"), cls,
                      QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')) });
        }
        // Sized partners + 1 so partner ids index them directly.
        m_receivable.assign(size_t(m_size.partners) + 1, 0);
        m_payable.assign(size_t(m_size.partners) + 1, 0);
        m_spent.assign(size_t(m_size.partners) + 1, 0);
        m_purchases.assign(size_t(m_size.partners) + 1, 0);
    }

    void MakeEmployees()
    {
        static const char* const surnames[] = { "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周" };
        QSqlQuery q = Prepare(QStringLiteral("insert into employee (id, number, name, spelling, class, qdkh) values (?,?,?,?,?,?)"));
        // Employee 1 is of the head store; others go to branch 1 + i % stores. Example: with 10
        // stores employee 12 is in "分店3".
        for (int i = 1; i <= m_size.employees; ++i)
            Bind(q, { i, QStringLiteral("YG%1").arg(i, 3, 10, QLatin1Char('0')),
                      QString::fromUtf8(surnames[i % 10]) + QStringLiteral("员工%1").arg(i), QStringLiteral("YG"),
                      QStringLiteral("/") + (i == 1 ? QStringLiteral("总店") : QStringLiteral("分店%1").arg(1 + i % m_size.stores)),
                      QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')) });
        // A year of clock-ins: the morning shift in and out on six days of seven.
        QSqlQuery t = Prepare(QStringLiteral("insert into timebook (id, rq, employeeid, qdtime, bsmc) values (?,?,?,?,?)"));
        qint64 id = 0;
        // The clock-ins cover the 365 days that end on the chain's last day.
        const QDate last = LastDay();
        for (QDate d = last.addDays(-364); d <= last; d = d.addDays(1)) {
            for (int e = 1; e <= m_size.employees; ++e) {
                // Each employee skips the weekday where dayOfWeek + e is a multiple of 7: employee
                // 3 skips day 4.
                if ((d.dayOfWeek() + e) % 7 == 0)
                    continue;
                // Each working day writes an in and an out row, each drawing a minute from the
                // shared Random, so the employee count also shifts every draw the documents make
                // later.
                Bind(t, { ++id, d.toString(Qt::ISODate), e, QStringLiteral("08:%1:00").arg(40 + Pick(25), 2, 10, QLatin1Char('0')),
                          QStringLiteral("早班上班") });
                Bind(t, { ++id, d.toString(Qt::ISODate), e, QStringLiteral("17:%1:00").arg(Pick(40) + 20, 2, 10, QLatin1Char('0')),
                          QStringLiteral("早班下班") });
            }
        }
    }
    // Example: 2024-01-01 with 24 months gives 2025-12-31.
    QDate LastDay() const { return m_size.first.addMonths(m_size.months).addDays(-1); }

    void MakeOpeningStock()
    {
        // A flat store-major array with goods + 1 cells per store; cell 0 of each store is unused.
        m_stock.assign(size_t(m_size.stores) * size_t(m_size.goods + 1), StockCell());
        for (int s = 1; s <= m_size.stores; ++s) {
            for (int g = 1; g <= m_size.goods; ++g) {
                // The head store carries everything, a branch two goods in three.
                if (s != 1 && (g + s) % 3 == 0)
                    continue;
                StockCell& c = Cell(s, g);
                c.exists = true;
                const QString& cls = m_goods[size_t(g)].cls;
                // Lenses start with 2 to 7 units, frames with 1 to 4, all other goods with 5 to
                // 24.
                const int qty = cls.startsWith(QStringLiteral("/镜片")) ? 2 + Pick(6)
                    : cls.startsWith(QStringLiteral("/镜架")) ? 1 + Pick(4) : 5 + Pick(20);
                c.qty = c.openQty = qty;
                // Opening money is the quantity at the goods' cost, rounded to cents.
                c.money = c.openMoney = Cut2(qty * m_goods[size_t(g)].jh);
                m_openingStockMoney += c.openMoney;
            }
        }
        // The opening stock value is added to the stock subject's opening and written back, so its
        // qcmoney matches the storegoods opening money.
        const qint64 stock = Subject("库存商品");
        m_subjectOpening[stock] += m_openingStockMoney;
        Exec(QStringLiteral("update subject set qcmoney=%1 where id=%2").arg(m_subjectOpening[stock], 0, 'f', 2).arg(stock));
    }
    // Stores count from 1 and goods from 0, matching the layout above.
    StockCell& Cell(int store, qint64 goods) { return m_stock[size_t(store - 1) * size_t(m_size.goods + 1) + size_t(goods)]; }

    // ---- documents

    qint64 AnyGoods(int store, double need, bool mustHave)
    {
        // Tries up to 12 random goods. Without mustHave the first draw is returned even if the
        // store has no cell for it, and In creates one. With mustHave a goods item must be carried
        // with at least need units and positive money; after 12 misses 0 is returned and callers
        // drop the line.
        for (int tries = 0; tries < 12; ++tries) {
            const qint64 g = 1 + Pick(m_size.goods);
            StockCell& c = Cell(store, g);
            if (!mustHave)
                return g;
            if (c.exists && c.qty >= need && c.money > 0)
                return g;
        }
        return 0;
    }
    // The average cost per unit; 0 when the cell is empty.
    double UnitCost(const StockCell& c) const { return c.qty > 0 ? c.money / c.qty : 0; }
    // Goods leave the store at the moving average cost.
    double Out(int store, qint64 g, double qty)
    {
        StockCell& c = Cell(store, g);
        // Taking all units takes all the money, so rounding leaves no remainder. Example: 4 units
        // worth 100: one costs 25, all four cost 100.
        const double cost = qty >= c.qty ? c.money : Cut2(UnitCost(c) * qty);
        // A reversed document still gets its cost on the line, but the stock is left as it was.
        if (m_apply) {
            c.qty -= qty;
            c.money -= cost;
        }
        return cost;
    }
    void In(int store, qint64 g, double qty, double money)
    {
        StockCell& c = Cell(store, g);
        // Same rule as Out: a reversed document changes no stock and creates no cell.
        if (m_apply) {
            c.exists = true;
            c.qty += qty;
            c.money += money;
        }
    }
    // Retail customers are the ids above suppliers and wholesalers; with the defaults, 521 to
    // 5000.
    int Customer() { return m_size.suppliers + m_size.wholesalers + 1 + Pick(m_size.partners - m_size.suppliers - m_size.wholesalers); }
    int Wholesaler() { return m_size.suppliers + 1 + Pick(m_size.wholesalers); }
    int Supplier() { return 1 + Pick(m_size.suppliers); }

    void MakeDocuments()
    {
        m_main = Prepare(QStringLiteral(
            "insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, runner, description, zy, customerid, agentid, "
            "ygsid, pjsid, jgsid, jyyid, jhstoreid, chstoreid, subjectid, cjmoney, sfmoney, ddbh, pjdid, yjstate, qjrq) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        m_detail = Prepare(QStringLiteral(
            "insert into detailcheck (id, checkid, goodsid, subjectid, number, price, zk, je, lsj, rknumber, rkmoney, cknumber, "
            "ckmoney, ml, zjnumber, zjmoney, jsnumber, jsmoney, sfnumberhj, tax, untaxje, sptype, spph, spxq) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // A 1000-slot table holding each kind's index perMille times, so a uniform draw over it
        // gives each kind its share.
        std::vector<int> table;
        for (size_t k = 0; k < Kinds().size(); ++k)
            for (int n = 0; n < Kinds()[k].perMille; ++n)
                table.push_back(int(k));
        const QDate last = LastDay();
        const int days = int(m_size.first.daysTo(last)) + 1;
        QString month;
        for (int i = 0; i < m_size.documents; ++i) {
            // Documents are spread evenly over the days; qint64 keeps i × days from overflowing.
            // Example: 200000 documents over 731 days put document 1000 on day 3 (1000 × 731 /
            // 200000 = 3.655).
            const QDate day = m_size.first.addDays(qint64(i) * days / m_size.documents);
            const QString m = day.toString(QStringLiteral("yyyy-MM"));
            // A new month closes the previous one with the day before; the last month is never
            // closed and becomes the open month in WriteMonths.
            if (m != month) {
                if (!month.isEmpty())
                    CloseMonth(month, day.addDays(-1));
                month = m;
            }
            // Exactly one draw per document picks its kind.
            const Kind& kind = Kinds()[size_t(table[size_t(Pick(int(table.size())))])];
            MakeDocument(kind, day.toString(Qt::ISODate));
        }
    }

    void CloseMonth(const QString& name, const QDate& lastDay)
    {
        // Month ids run from 1 in date order.
        const qint64 id = ++m_monthId;
        // The month's start is parsed from its yyyy-MM name; its per-subject totals are copied
        // before being cleared.
        m_closed.push_back({ id, name, QDate::fromString(name + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")), lastDay,
                             m_month });
        m_month.clear();
    }

    void MakeDocument(const Kind& kind, const QString& rq)
    {
        Doc d;
        // The id is taken first, so a reversed document's copy gets the next one.
        d.id = ++m_docId;
        d.type = QString::fromUtf8(kind.type);
        d.rq = rq;
        d.agentid = 1 + Pick(m_size.employees);
        const int store = 1 + Pick(m_size.stores);
        // Orders and processing are never reversed; other kinds are, with chance 10 in 1000.
        // Pick(1000) is drawn only for the other kinds.
        const bool reversed = kind.move != Move::Order && kind.move != Move::Processing && Pick(1000) < 10;
        // With m_apply false, stock, loans, partner balances and the journal are left alone while
        // the lines still show their figures.
        m_apply = !reversed;
        const int lines = kind.minLines + Pick(kind.maxLines - kind.minLines + 1);
        // One document in five moves money through the bank subject, the rest through cash.
        const qint64 cash = Pick(5) == 0 ? Subject("工商银行") : Subject("现金");
        long double total = 0, cost = 0;
        // je is rounded to cents; lsj always carries the retail price.
        auto goodsLine = [&](qint64 g, double number, double price) {
            Line l;
            l.goodsid = g;
            l.number = number;
            l.price = price;
            l.je = Cut2(number * price);
            l.lsj = m_goods[size_t(g)].ls;
            return l;
        };
        switch (kind.move) {
        case Move::Sale: {
            // Retail is decided by the type text; "批发单" also uses Move::Sale.
            const bool retail = d.type == QStringLiteral("零售单");
            d.chstoreid = store;
            d.customerid = retail ? Customer() : Wholesaler();
            if (retail) {
                d.ygsid = 1 + Pick(m_size.employees);
                d.pjsid = 1 + Pick(m_size.employees);
                // A third of retail sales also name a processing and an inspection employee.
                if (Pick(3) == 0) {
                    d.jgsid = 1 + Pick(m_size.employees);
                    d.jyyid = 1 + Pick(m_size.employees);
                }
            }
            for (int n = 0; n < lines; ++n) {
                const double qty = retail ? 1 + Pick(2) : 1 + Pick(6);
                const qint64 g = AnyGoods(store, qty, true);
                // With no carried goods after 12 tries the line is dropped, so a document can end
                // with fewer lines or none.
                if (g == 0)
                    continue;
                const GoodsRow& gr = m_goods[size_t(g)];
                Line l = goodsLine(g, qty, retail ? gr.ls : gr.p2);
                // One retail line in four gets a 0.9 discount and je is recomputed. Example: 1
                // unit at 52 gives 46.8.
                if (retail && Pick(4) == 0) {
                    l.zk = 0.9;
                    l.je = Cut2(l.number * l.price * l.zk);
                }
                // Tax is taken as 13% included in je: je 113 gives tax 13 and untaxje 100.
                l.tax = Cut2(l.je * 0.13 / 1.13);
                l.untaxje = Cut2(l.je - l.tax);
                l.cknumber = qty;
                l.ckmoney = Out(store, g, qty);
                l.ml = Cut2(l.je - l.ckmoney);
                total += l.je;
                cost += l.ckmoney;
                d.lines.push_back(l);
            }
            d.cjmoney = Cut2(double(total));
            // Retail is always paid in full; wholesale is paid in full one time in three and on
            // credit otherwise.
            d.sfmoney = retail || Pick(3) == 0 ? d.cjmoney : 0;
            d.subjectid = cash;
            if (m_apply) {
                m_receivable[size_t(d.customerid)] += d.cjmoney - d.sfmoney;
                m_spent[size_t(d.customerid)] += d.sfmoney;
                m_purchases[size_t(d.customerid)] += 1;
                // Only the unpaid part goes to receivables; Post skips a zero paid amount below.
                if (d.sfmoney != d.cjmoney)
                    Post(d.id, Subject("应收款"), true, d.cjmoney - d.sfmoney);
                Post(d.id, cash, true, d.sfmoney);
                Post(d.id, Subject("库存商品"), false, double(cost));
                Post(d.id, Subject("销售收入"), true, double(total));
                Post(d.id, Subject("销售成本"), true, double(cost));
            }
            // Kept for processing documents' pjdid; reversed retail sales count too.
            m_lastRetail = retail ? d.id : m_lastRetail;
            break;
        }
        case Move::SaleReturn: {
            d.jhstoreid = store;
            d.customerid = Customer();
            for (int n = 0; n < lines; ++n) {
                const qint64 g = AnyGoods(store, 1, true);
                if (g == 0)
                    continue;
                // One unit at the retail price with number -1, so je is negative.
                Line l = goodsLine(g, -1, m_goods[size_t(g)].ls);
                // The returned unit comes back at the store's current average cost; AnyGoods has
                // made sure the store carries it.
                const double value = Cut2(UnitCost(Cell(store, g)));
                In(store, g, 1, value);
                l.rknumber = 1;
                l.rkmoney = value;
                // Example: je -52 and value 20 give ml -32.
                l.ml = Cut2(l.je + value);
                total += l.je;
                cost += value;
                d.lines.push_back(l);
            }
            // A return's lines are negative; its header amounts are not.
            d.cjmoney = Cut2(-double(total));
            d.sfmoney = d.cjmoney;
            d.subjectid = cash;
            if (m_apply) {
                // A return pays cash back, so only the spent total goes down; receivables stay.
                m_spent[size_t(d.customerid)] -= d.sfmoney;
                Post(d.id, cash, false, d.sfmoney);
                Post(d.id, Subject("库存商品"), true, double(cost));
                // -total is positive, so revenue goes down by the refund.
                Post(d.id, Subject("销售收入"), false, -double(total));
                Post(d.id, Subject("销售成本"), false, double(cost));
            }
            break;
        }
        case Move::Purchase:
        case Move::BorrowBuy: {
            const bool borrowed = kind.move == Move::BorrowBuy;
            d.customerid = Supplier();
            // Buying borrowed goods sets no store: they entered stock when they were borrowed.
            if (!borrowed)
                d.jhstoreid = store;
            for (int n = 0; n < lines; ++n) {
                // A borrow-to-buy takes a goods item this supplier still has on loan; a plain
                // purchase takes any goods item.
                const qint64 g = borrowed ? BorrowedGoods(d.customerid) : AnyGoods(store, 0, false);
                if (g == 0)
                    continue;
                // A borrowed item buys 1 or 2 units, never more than are still on loan; a purchase
                // buys 2 to 11.
                const double qty = borrowed ? std::min(m_loans[LoanKey(d.customerid, g)].borrowedQty, 1.0 + Pick(2)) : 2 + Pick(10);
                Line l = goodsLine(g, qty, m_goods[size_t(g)].jh);
                if (borrowed) {
                    Loan& loan = m_loans[LoanKey(d.customerid, g)];
                    // All remaining units take all the loan's money; fewer take their share of it.
                    const double value = qty >= loan.borrowedQty ? loan.borrowedMoney : Cut2(loan.borrowedMoney / loan.borrowedQty * qty);
                    if (m_apply) {
                        loan.borrowedQty -= qty;
                        loan.borrowedMoney -= value;
                    }
                    l.jsnumber = qty;
                    l.jsmoney = value;
                    cost += value;
                } else {
                    // Purchased stock is valued at the line amount.
                    In(store, g, qty, l.je);
                    l.rknumber = qty;
                    l.rkmoney = l.je;
                }
                total += l.je;
                d.lines.push_back(l);
            }
            d.cjmoney = Cut2(double(total));
            // Half the purchases are paid at once, the rest owed.
            d.sfmoney = Pick(2) == 0 ? d.cjmoney : 0;
            d.subjectid = cash;
            if (m_apply) {
                m_payable[size_t(d.customerid)] += d.cjmoney - d.sfmoney;
                PostBySign(d.id, Subject("应付款"), d.cjmoney - d.sfmoney);
                Post(d.id, cash, false, d.sfmoney);
                if (borrowed) {
                    Post(d.id, Subject("借进商品"), false, double(cost));
                    // The difference between the loan value settled and the purchase amount is
                    // posted by sign. Example: value 40 and total 45 post a decrease of 5.
                    PostBySign(d.id, Subject("借转进货结算与成本差"), double(cost - total));
                } else {
                    Post(d.id, Subject("库存商品"), true, double(total));
                }
            }
            break;
        }
        case Move::PurchaseReturn: {
            d.chstoreid = store;
            d.customerid = Supplier();
            long double value = 0;
            for (int n = 0; n < lines; ++n) {
                const qint64 g = AnyGoods(store, 1, true);
                if (g == 0)
                    continue;
                Line l = goodsLine(g, -1, m_goods[size_t(g)].jh);
                l.cknumber = 1;
                // Each returned unit leaves stock at the average cost.
                l.ckmoney = Out(store, g, 1);
                total += l.je;
                value += l.ckmoney;
                d.lines.push_back(l);
            }
            d.cjmoney = Cut2(-double(total));
            d.sfmoney = d.cjmoney;
            d.subjectid = cash;
            if (m_apply) {
                Post(d.id, cash, true, d.sfmoney);
                Post(d.id, Subject("库存商品"), false, double(value));
                // Example: cost 30 and total -35 give -5, posted as a decrease of 5.
                PostBySign(d.id, Subject("进货退货差价"), double(value + total));
            }
            break;
        }
        case Move::SameTransfer:
        case Move::PriceTransfer: {
            // Goods go to the next store, the last store sending to store 1.
            const int to = 1 + (store % m_size.stores);
            d.chstoreid = store;
            d.jhstoreid = to;
            long double difference = 0;
            for (int n = 0; n < lines; ++n) {
                const double qty = 1 + Pick(3);
                const qint64 g = AnyGoods(store, qty, true);
                if (g == 0)
                    continue;
                const bool samePrice = kind.move == Move::SameTransfer;
                // Same-price transfers carry price and je 0; price transfers are priced at the
                // transfer price.
                Line l = goodsLine(g, qty, samePrice ? 0 : m_goods[size_t(g)].db);
                if (samePrice)
                    l.je = 0;
                l.cknumber = qty;
                l.ckmoney = Out(store, g, qty);
                l.rknumber = qty;
                // The receiving store gets the cost for a same-price transfer and the line amount
                // otherwise.
                l.rkmoney = samePrice ? l.ckmoney : l.je;
                if (!samePrice)
                    l.ml = Cut2(l.je - l.ckmoney);
                In(to, g, qty, l.rkmoney);
                // Same-price transfers leave no difference; only price transfers post the gap.
                difference += l.rkmoney - l.ckmoney;
                d.lines.push_back(l);
            }
            if (m_apply && difference != 0) {
                PostBySign(d.id, Subject("库存商品"), double(difference));
                PostBySign(d.id, Subject("变价调拨差价"), double(difference));
            }
            break;
        }
        case Move::Loss:
        case Move::GiveAway:
        case Move::LendOut: {
            d.chstoreid = store;
            // Losses name no partner.
            if (kind.move != Move::Loss)
                d.customerid = Customer();
            for (int n = 0; n < lines; ++n) {
                const qint64 g = AnyGoods(store, 1, true);
                if (g == 0)
                    continue;
                // Losses are priced at cost; gifts and loans at 0.
                Line l = goodsLine(g, 1, kind.move == Move::Loss ? m_goods[size_t(g)].jh : 0);
                if (kind.move == Move::GiveAway)
                    l.je = 0;
                l.cknumber = 1;
                l.ckmoney = Out(store, g, 1);
                // Lending records the loan at the unit's cost so it can be settled later.
                if (kind.move == Move::LendOut) {
                    l.zjnumber = 1;
                    l.zjmoney = l.ckmoney;
                    if (m_apply) {
                        Loan& loan = m_loans[LoanKey(d.customerid, g)];
                        loan.lentQty += 1;
                        loan.lentMoney += l.ckmoney;
                    }
                }
                cost += l.ckmoney;
                d.lines.push_back(l);
            }
            if (m_apply) {
                Post(d.id, Subject("库存商品"), false, double(cost));
                // The second entry goes to the loss, gift or loan subject by kind.
                Post(d.id, Subject(kind.move == Move::Loss ? "商品报损" : kind.move == Move::GiveAway ? "商品赠出" : "借出商品"), true,
                     double(cost));
            }
            break;
        }
        case Move::Surplus:
        case Move::Gift:
        case Move::BorrowIn: {
            d.jhstoreid = store;
            if (kind.move != Move::Surplus)
                d.customerid = kind.move == Move::BorrowIn ? Supplier() : Customer();
            for (int n = 0; n < lines; ++n) {
                // Any goods item may come in; In creates the cell when the store has none.
                const qint64 g = AnyGoods(store, 0, false);
                const double qty = 1 + Pick(3);
                Line l = goodsLine(g, qty, m_goods[size_t(g)].jh);
                l.rknumber = qty;
                l.rkmoney = l.je;
                In(store, g, qty, l.je);
                // Borrowing opens a loan at the line amount.
                if (kind.move == Move::BorrowIn) {
                    l.zjnumber = qty;
                    l.zjmoney = l.je;
                    if (m_apply) {
                        Loan& loan = m_loans[LoanKey(d.customerid, g)];
                        loan.borrowedQty += qty;
                        loan.borrowedMoney += l.je;
                    }
                }
                cost += l.je;
                d.lines.push_back(l);
            }
            if (m_apply) {
                Post(d.id, Subject("库存商品"), true, double(cost));
                Post(d.id, Subject(kind.move == Move::Surplus ? "商品报溢收入" : kind.move == Move::Gift ? "商品获赠收入" : "借进商品"), true,
                     double(cost));
            }
            break;
        }
        case Move::CostAdjust: {
            d.jhstoreid = store;
            for (int n = 0; n < lines; ++n) {
                const qint64 g = AnyGoods(store, 1, true);
                if (g == 0)
                    continue;
                const StockCell& c = Cell(store, g);
                const double price = Cut2(m_goods[size_t(g)].jh * (Pick(2) ? 1.05 : 0.95));
                // The line covers the cell's whole quantity, repriced at cost plus or minus 5%.
                Line l = goodsLine(g, c.qty, price);
                // Example: 4 units worth 100 repriced at 26.25 gives 105, a change of 5 written as
                // rkmoney.
                const double change = Cut2(c.qty * price - c.money);
                l.je = Cut2(c.qty * price);
                if (change >= 0) {
                    l.rkmoney = change;
                } else {
                    l.ckmoney = -change;
                }
                // A quantity of 0 revalues the money only.
                In(store, g, 0, change);
                cost += change;
                d.lines.push_back(l);
            }
            if (m_apply) {
                // The summed changes are posted by sign to stock and to the adjustment income.
                PostBySign(d.id, Subject("库存商品"), double(cost));
                PostBySign(d.id, Subject("成本调价收入"), double(cost));
            }
            break;
        }
        case Move::Dismantle: {
            d.chstoreid = store;
            d.jhstoreid = store;
            const qint64 from = AnyGoods(store, 1, true);
            // With no carried goods the document is still written, without lines.
            if (from == 0)
                break;
            // The used unit's price and amount are its cost.
            Line used = goodsLine(from, 1, 0);
            used.sptype = QStringLiteral("原料");
            used.cknumber = 1;
            used.ckmoney = Out(store, from, 1);
            used.price = used.ckmoney;
            used.je = used.ckmoney;
            // The product gets the same cost, so stock value is unchanged and nothing is posted.
            const qint64 to = AnyGoods(store, 0, false);
            Line made = goodsLine(to, 1, used.ckmoney);
            made.sptype = QStringLiteral("成品");
            made.rknumber = 1;
            made.rkmoney = used.ckmoney;
            In(store, to, 1, made.rkmoney);
            d.lines = { used, made };
            break;
        }
        case Move::LendBack:
        case Move::LendSell:
        case Move::BorrowBack: {
            // Lend-backs and lend-to-sales settle lent goods; borrow-backs settle borrowed ones.
            const bool lent = kind.move != Move::BorrowBack;
            if (kind.move == Move::LendBack)
                d.jhstoreid = store;
            if (kind.move == Move::BorrowBack)
                d.chstoreid = store;
            // Without any open loan in that direction the document is written with no partner and
            // no lines.
            const auto open = OpenLoan(lent);
            if (!open.first)
                break;
            d.customerid = int(open.first);
            for (int n = 0; n < lines; ++n) {
                // The first line takes the goods OpenLoan found; later lines take this partner's
                // first open goods, which can be the same one again.
                const qint64 g = n == 0 ? open.second : LoanGoods(d.customerid, lent);
                if (g == 0)
                    continue;
                Loan& loan = m_loans[LoanKey(d.customerid, g)];
                const double have = lent ? loan.lentQty : loan.borrowedQty;
                const double haveMoney = lent ? loan.lentMoney : loan.borrowedMoney;
                if (have <= 0)
                    continue;
                // Returning a borrowed unit needs one in the store.
                if (kind.move == Move::BorrowBack && Cell(store, g).qty < 1)
                    continue;
                const double qty = 1;
                // The last unit takes all the loan's money; otherwise its share. Example: 3 units
                // worth 60 give 20 a unit.
                const double value = qty >= have ? haveMoney : Cut2(haveMoney / have * qty);
                // Only lend-to-sale lines have a price, the second price.
                Line l = goodsLine(g, qty, kind.move == Move::LendSell ? m_goods[size_t(g)].p2 : 0);
                if (kind.move != Move::LendSell)
                    l.je = 0;
                l.jsnumber = qty;
                l.jsmoney = value;
                if (kind.move == Move::LendBack) {
                    l.rknumber = qty;
                    l.rkmoney = value;
                    In(store, g, qty, value);
                } else if (kind.move == Move::BorrowBack) {
                    l.cknumber = qty;
                    l.ckmoney = Out(store, g, qty);
                } else {
                    // The margin of a lend-to-sale is its amount less the loan value.
                    l.ml = Cut2(l.je - value);
                }
                // The loan shrinks only for an applied document.
                if (m_apply) {
                    (lent ? loan.lentQty : loan.borrowedQty) -= qty;
                    (lent ? loan.lentMoney : loan.borrowedMoney) -= value;
                }
                total += l.je;
                // A borrow-back's cost is what left the store; the others use the loan value.
                cost += kind.move == Move::BorrowBack ? l.ckmoney : value;
                d.lines.push_back(l);
            }
            // A lend-to-sale is paid in full.
            if (kind.move == Move::LendSell) {
                d.cjmoney = Cut2(double(total));
                d.sfmoney = d.cjmoney;
                d.subjectid = cash;
            }
            if (m_apply) {
                if (kind.move == Move::LendBack) {
                    Post(d.id, Subject("库存商品"), true, double(cost));
                    Post(d.id, Subject("借出商品"), false, double(cost));
                } else if (kind.move == Move::BorrowBack) {
                    Post(d.id, Subject("库存商品"), false, double(cost));
                    Post(d.id, Subject("借进商品"), false, double(cost));
                } else {
                    Post(d.id, cash, true, d.sfmoney);
                    Post(d.id, Subject("借出商品"), false, double(cost));
                    Post(d.id, Subject("销售收入"), true, double(total));
                    Post(d.id, Subject("销售成本"), true, double(cost));
                }
            }
            break;
        }
        case Move::Receipt:
        case Move::Payment: {
            const bool receipt = kind.move == Move::Receipt;
            // Receipts come from wholesalers, payments go to suppliers.
            const int partner = receipt ? Wholesaler() : Supplier();
            const double owed = receipt ? m_receivable[size_t(partner)] : m_payable[size_t(partner)];
            d.customerid = partner;
            d.subjectid = cash;
            // An amount owed is settled in full or by half; with nothing owed a random 100 to 1000
            // is paid, which takes the balance below 0. Example: 300 owed and Pick(2) 0 give 150.
            d.cjmoney = owed > 0 ? Cut2(owed * (Pick(2) ? 1 : 0.5)) : Cut2(Between(100, 1000));
            d.sfmoney = d.cjmoney;
            if (m_apply) {
                (receipt ? m_receivable : m_payable)[size_t(partner)] -= d.cjmoney;
                // Cash goes up on a receipt and down on a payment.
                Post(d.id, cash, receipt, d.cjmoney);
                Post(d.id, Subject(receipt ? "应收款" : "应付款"), false, d.cjmoney);
            }
            break;
        }
        case Move::Expense:
        case Move::Income: {
            const bool income = kind.move == Move::Income;
            d.subjectid = cash;
            for (int n = 0; n < lines; ++n) {
                Line l;
                // Income lines go to "验光收入"; expense lines cycle "房租", "水电费", "工资" by n % 3.
                l.subjectid = income ? Subject("验光收入") : Subject(n % 3 == 0 ? "房租" : n % 3 == 1 ? "水电费" : "工资");
                l.je = Cut2(Between(50, 3000));
                total += l.je;
                d.lines.push_back(l);
            }
            d.cjmoney = Cut2(double(total));
            d.sfmoney = d.cjmoney;
            if (m_apply) {
                // Each line raises its own subject, then cash moves by the total: up for income,
                // down for expenses.
                for (const Line& l : d.lines)
                    Post(d.id, l.subjectid, true, l.je);
                Post(d.id, cash, income, d.cjmoney);
            }
            break;
        }
        case Move::Order: {
            // Orders move no stock, money or journal.
            const bool purchase = d.type == QStringLiteral("进货订单");
            (purchase ? d.jhstoreid : d.chstoreid) = store;
            d.customerid = purchase ? Supplier() : d.type == QStringLiteral("零售订单") ? Customer() : Wholesaler();
            for (int n = 0; n < lines; ++n) {
                const qint64 g = AnyGoods(store, 0, false);
                const GoodsRow& gr = m_goods[size_t(g)];
                Line l = goodsLine(g, 1 + Pick(8), purchase ? gr.jh : gr.p2);
                // One line in three is fully delivered; otherwise 0 to number - 1 units. Example:
                // 5 units give 0 to 4.
                l.sfnumberhj = Pick(3) == 0 ? l.number : Pick(int(l.number));
                total += l.je;
                d.lines.push_back(l);
            }
            d.cjmoney = Cut2(double(total));
            break;
        }
        case Move::Processing:
            // Points at the latest retail sale, 0 if there is none yet.
            d.pjdid = m_lastRetail;
            d.chstoreid = store;
            d.jgsid = 1 + Pick(m_size.employees);
            d.jyyid = 1 + Pick(m_size.employees);
            break;
        }
        if (reversed) {
            // The reversal marks the document and adds its red-letter copy;
            // stock, balances and the journal are as before the audit.
            m_figures.reversed += 1;
            // Set before copying, so the copy also carries the mark.
            d.ifrollback = QStringLiteral("true");
            WriteDocument(d);
            // The copy keeps every line and figure under the next id.
            Doc copy = d;
            copy.id = ++m_docId;
            copy.description = QStringLiteral("红字反冲【") + d.rq + QStringLiteral("】的【") + d.type + QStringLiteral("】");
            WriteDocument(copy);
        } else {
            WriteDocument(d);
        }
        // Back to applying, ready for the next document.
        m_apply = true;
    }

    void WriteDocument(const Doc& d)
    {
        auto id0 = [](qint64 v) { return v ? QVariant(v) : QVariant(0); };
        // The number is the date, a dash and the id, such as 2024-03-05-1234; yjstate and qjrq are
        // filled only for "零售单".
        Bind(m_main, { d.id, QStringLiteral("%1-%2").arg(d.rq, QString::number(d.id)), d.type, d.rq, d.ifcheck, d.ifrollback,
                       QStringLiteral("超级用户"), d.description, QString(), id0(d.customerid), id0(d.agentid), id0(d.ygsid),
                       id0(d.pjsid), id0(d.jgsid), id0(d.jyyid), id0(d.jhstoreid), id0(d.chstoreid), id0(d.subjectid),
                       d.cjmoney, d.sfmoney, d.ddbh, id0(d.pjdid),
                       d.type == QStringLiteral("零售单") ? QStringLiteral("已取镜") : QString(),
                       d.type == QStringLiteral("零售单") ? d.rq : QString() });
        ++m_figures.documents;
        for (const Line& l : d.lines) {
            const GoodsRow* g = l.goodsid ? &m_goods[size_t(l.goodsid)] : nullptr;
            // Contact-lens lines get a batch and an expiry worked out from the goods id.
            const bool batch = g && g->cls.startsWith(QStringLiteral("/隐形眼镜"));
            Bind(m_detail, { ++m_lineId, d.id, l.goodsid ? QVariant(l.goodsid) : QVariant(0),
                             l.subjectid ? QVariant(l.subjectid) : QVariant(0), l.number, l.price, l.zk, l.je, l.lsj,
                             l.rknumber, l.rkmoney, l.cknumber, l.ckmoney, l.ml, l.zjnumber, l.zjmoney, l.jsnumber, l.jsmoney,
                             l.sfnumberhj, l.tax, l.untaxje, l.sptype,
                             batch ? QStringLiteral("B%1").arg(2024000 + l.goodsid % 97) : QString(),
                             batch ? m_size.first.addMonths(12 + int(l.goodsid % 24)).toString(Qt::ISODate) : QString() });
            ++m_figures.lines;
        }
    }

    // ---- loans
    static qint64 LoanKey(qint64 customer, qint64 goods) { return customer * 10000000 + goods; }
    // Keys are customer × 10000000 + goods, so one customer's loans lie together in the ordered
    // map; this answers the lowest goods id still borrowed, or 0. Example: customer 12, goods 345
    // gives 120000345.
    qint64 BorrowedGoods(qint64 customer)
    {
        for (auto it = m_loans.lower_bound(LoanKey(customer, 0)); it != m_loans.end() && it->first < LoanKey(customer + 1, 0); ++it)
            if (it->second.borrowedQty > 0)
                return it->first % 10000000;
        return 0;
    }
    // The same scan for lent or borrowed goods.
    qint64 LoanGoods(qint64 customer, bool lent)
    {
        for (auto it = m_loans.lower_bound(LoanKey(customer, 0)); it != m_loans.end() && it->first < LoanKey(customer + 1, 0); ++it)
            if ((lent ? it->second.lentQty : it->second.borrowedQty) > 0)
                return it->first % 10000000;
        return 0;
    }
    // Starts at a random partner and visits each entry once, wrapping at the end; answers the
    // partner and goods of the first open loan, or {0, 0}. The draw is made only when loans exist.
    std::pair<qint64, qint64> OpenLoan(bool lent)
    {
        if (m_loans.empty())
            return { 0, 0 };
        auto it = m_loans.lower_bound(LoanKey(1 + Pick(m_size.partners), 0));
        for (int n = 0; n < int(m_loans.size()); ++n, ++it) {
            if (it == m_loans.end())
                it = m_loans.begin();
            if ((lent ? it->second.lentQty : it->second.borrowedQty) > 0)
                return { it->first / 10000000, it->first % 10000000 };
        }
        return { 0, 0 };
    }

    // ---- what posting leaves behind
    void WriteStock()
    {
        QSqlQuery q = Prepare(QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, "
                                             "kcmoney, pdnumber, pdmoney, reallynumber, ifcheck, uplimit, downlimit) "
                                             "values (?,?,?,?,?,?,?,0,0,0,' ',?,?)"));
        qint64 id = 0;
        for (int s = 1; s <= m_size.stores; ++s)
            for (int g = 1; g <= m_size.goods; ++g) {
                const StockCell& c = Cell(s, g);
                // Only cells that ever held stock get a row.
                if (!c.exists)
                    continue;
                // Money is rounded to cents; every 50th goods item gets limits 10 and 1.
                Bind(q, { ++id, s, g, c.openQty, c.openMoney, c.qty, Cut2(c.money), g % 50 == 0 ? QVariant(10.0) : QVariant(),
                          g % 50 == 0 ? QVariant(1.0) : QVariant() });
            }
        m_figures.stockRows = id;
    }
    // Every loan key ever made is written, settled ones with zero figures.
    void WriteLoans()
    {
        QSqlQuery q = Prepare(QStringLiteral("insert into goodsinout (id, customerid, goodsid, jcnumber, jcmoney, jjnumber, jjmoney) "
                                             "values (?,?,?,?,?,?,?)"));
        qint64 id = 0;
        for (const auto& [k, loan] : m_loans)
            Bind(q, { ++id, k / 10000000, k % 10000000, loan.lentQty, Cut2(loan.lentMoney), loan.borrowedQty,
                      Cut2(loan.borrowedMoney) });
    }
    void WriteBalances()
    {
        QSqlQuery q = Prepare(QStringLiteral("update customer set ysmoney=?, yfmoney=?, xfmoney=?, gmcs=? where id=?"));
        // Partners whose receivable, payable and spent totals are all 0 keep the zeros they were
        // written with.
        for (int i = 1; i <= m_size.partners; ++i)
            if (m_receivable[size_t(i)] != 0 || m_payable[size_t(i)] != 0 || m_spent[size_t(i)] != 0)
                Bind(q, { Cut2(m_receivable[size_t(i)]), Cut2(m_payable[size_t(i)]), Cut2(m_spent[size_t(i)]),
                          m_purchases[size_t(i)], i });
        QSqlQuery s = Prepare(QStringLiteral("update subject set ljmoney=?, bymoney=? where id=?"));
        for (auto it = m_subjects.cbegin(); it != m_subjects.cend(); ++it) {
            const qint64 id = it.value();
            // ljmoney is the opening plus every applied move; bymoney is what the open month
            // moved.
            Bind(s, { m_subjectOpening.value(id) + m_balance.value(id), m_month.value(id), id });
        }
    }
    void WriteMonths()
    {
        QSqlQuery m = Prepare(QStringLiteral("insert into monthtable (id, yf, qsdate, zzdate) values (?,?,?,?)"));
        QSqlQuery sm = Prepare(QStringLiteral("insert into submonth (id, monthid, subjectid, bymoney) values (?,?,?,?)"));
        qint64 subId = 0;
        for (const Closed& c : m_closed) {
            Bind(m, { c.id, c.name, c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate) });
            // One row per subject for each closed month, 0 for subjects it did not touch.
            for (auto it = m_subjects.cbegin(); it != m_subjects.cend(); ++it)
                Bind(sm, { ++subId, c.id, it.value(), c.moves.value(it.value()) });
        }
        // The open month starts the day after the last closed one, or on the first day when none
        // closed; it has no end date.
        const QDate open = m_closed.empty() ? m_size.first : m_closed.back().to.addDays(1);
        Bind(m, { ++m_monthId, QStringLiteral("本月"), open.toString(Qt::ISODate), QVariant() });
    }

    // A closed month with its per-subject totals.
    struct Closed {
        qint64 id;
        QString name;
        QDate from, to;
        QHash<qint64, double> moves;
    };

    QSqlDatabase m_db;
    ChainSize m_size;
    Random m_random;
    ChainFigures m_figures;
    QHash<QString, qint64> m_subjects;
    QHash<qint64, double> m_subjectOpening, m_balance, m_month;
    QSqlQuery m_subchange, m_main, m_detail;
    // Id counters, each written as ++ so ids start from 1.
    qint64 m_subchangeId = 0, m_docId = 0, m_lineId = 0, m_monthId = 0, m_lastRetail = 0;
    std::vector<GoodsRow> m_goods;
    std::vector<StockCell> m_stock;
    std::vector<double> m_receivable, m_payable, m_spent, m_purchases;
    // Ordered, so one customer's loans form a contiguous key range.
    std::map<qint64, Loan> m_loans;
    std::vector<Closed> m_closed;
    double m_openingStockMoney = 0;
    // False only while a reversed document is made.
    bool m_apply = true;
};

} // namespace chain

// Fills db, a copy of the template account set, with the chain.
inline ChainFigures MakeChain(QSqlDatabase db, const ChainSize& size, quint64 seed = 7)
{
    // A fresh Builder per call, so no state carries over between builds.
    return chain::Builder(db, size, seed).Run();
}

// What the kept set was made from: this generator's text, the template and
// the size. A set whose stamp differs is made again.
inline QString ChainStamp(const QString& templatePath, const ChainSize& size)
{
    // Hashes the contents of this header at its compile-time path, shopset.h beside it and the
    // template, then the size text; a file that cannot be opened adds nothing.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& path : { QStringLiteral(__FILE__), QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("shopset.h")),
                                 templatePath }) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    hash.addData(size.Text().toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

// The chain kept at path (with path + ".stamp"), made from the template when
// it is missing or stale. Answers false with error when it cannot be made;
// made tells whether it was made now.
inline bool EnsureChain(const QString& path, const QString& templatePath, const ChainSize& size, QString* error,
                        bool* made = nullptr, ChainFigures* figures = nullptr)
{
    const QString stamp = ChainStamp(templatePath, size);
    QFile stampFile(path + QStringLiteral(".stamp"));
    if (made)
        *made = false;
    // Reused when the set exists and the stamp file holds exactly this stamp.
    if (QFile::exists(path) && stampFile.open(QIODevice::ReadOnly) && QString::fromLatin1(stampFile.readAll()) == stamp)
        return true;
    // Closed so it can be reopened for writing at the end.
    stampFile.close();
    const QString building = path + QStringLiteral(".building");
    // QFile::copy does not overwrite, so a leftover file from an earlier attempt is removed first.
    QFile::remove(building);
    // error must point somewhere, as every failure path writes to it.
    if (!QFile::copy(templatePath, building)) {
        *error = QStringLiteral("cannot copy the template to ") + building;
        return false;
    }
    // The copy may keep a read-only template's permissions; the owner needs to write it.
    QFile(building).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A new connection name per build, so it cannot clash with an open one.
    const QString connection = QStringLiteral("chain-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(building);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        const ChainFigures f = MakeChain(db, size);
        if (figures)
            *figures = f;
        db.close();
    } catch (const std::exception& e) {
        // The connection is dropped on failure; the building file stays and is removed at the next
        // attempt.
        QSqlDatabase::removeDatabase(connection);
        *error = QString::fromStdString(e.what());
        return false;
    }
    // db was scoped to the try block, so no handle is left when the connection is removed.
    QSqlDatabase::removeDatabase(connection);
    // QFile::rename does not overwrite, so the old set is removed first.
    QFile::remove(path);
    if (!QFile::rename(building, path) || !stampFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot keep ") + path;
        return false;
    }
    // The stamp is written only after the rename, so an interrupted build leaves no matching stamp
    // and is made again.
    stampFile.write(stamp.toLatin1());
    if (made)
        *made = true;
    return true;
}

} // namespace ShopSet
