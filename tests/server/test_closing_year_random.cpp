// Seeded years of a shop over the wire: sales on credit and in cash, some
// lines at a discount, orders and deliveries of part of them, receipts
// naming the sales, card top-ups and sales paid from cards by a clerk who
// takes up to his limit off, goods lent and sold out of the loan, goods
// borrowed and bought out of the loan, drafts audited or deleted later,
// reversals in any order, a year end at a random day with documents typed
// ahead of it, then more of the same in the new year; at the end every
// standing document is reversed. After every step: the books hold, each counterpart's
// documents add up to its balance, each order line's delivered quantity is
// what its deliveries count, each card is its journal.
//
// The suite runs a few seeds; PQ_RANDOM_YEAR_SEEDS (and PQ_RANDOM_YEAR_FIRST)
// run more (bench_random_year). PQ_RANDOM_YEAR_VERBOSE prints each step.
#include "cardtext.h"
#include "cents.h"
#include "shopwirefixture.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <cstdio>
#include <random>

namespace {

class RandomYear : public ShopOverWire {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ShopOverWire::SetUp());
        // Stock enough for every year (the sales of a closed year are not
        // reversed: what they took stays taken).
        Exec(Db, QStringLiteral("update storegoods set qckcnumber=qckcnumber+100000, kcnumber=kcnumber+100000, qckcmoney=qckcmoney+3000000, "
                                "kcmoney=kcmoney+3000000 where goodsid=1"));
        Exec(Db, QStringLiteral("update storegoods set qckcnumber=qckcnumber+100000, kcnumber=kcnumber+100000, qckcmoney=qckcmoney+2000000, "
                                "kcmoney=kcmoney+2000000 where goodsid=2"));
        Exec(Db, QStringLiteral("update subject set qcmoney=qcmoney+5000000, ljmoney=ljmoney+5000000 where name in ('库存商品','期初资本')"));
        Exec(Db, QStringLiteral("insert into card (id, number, customerid, ljmoney, qcmoney) values (1, 'K1', 5, 0, 0)"));
        // The counter clerk: every right but the costs and the configuration,
        // 去零头 up to 1 yuan, discounts down to 0.5.
        Exec(Db, QStringLiteral("insert into userinfo (id, number, name) values (9, '09', '店员')"));
        Exec(Db, QStringLiteral("insert into userright (userid, rightid, ifhave, f_param) select 9, id, 'true', case name "
                                "when '收款去零头权限' then '1' when '销售打折权限' then '0.5' else '' end from rightinfo "
                                "where name not in ('查看成本及毛利权限', '系统配置权限')"));
        m_day = QDate(2024, 3, 1);
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    QString Day(int ahead = 0) const { return m_day.addDays(ahead).toString(QStringLiteral("yyyy-MM-dd")); }
    void Login()
    {
        m_client = LoggedIn(kTestUser, Day());
        m_clerk = LoggedIn(QStringLiteral("店员"), Day());
    }
    void Note(const QString& step) { m_steps << QStringLiteral("%1 %2").arg(Day(), step); }
    void Fail(const QString& what) { ADD_FAILURE() << "seed " << m_seed << ": " << what.toStdString() << "\n" << m_steps.join('\n').toStdString(); }
    static bool Done(const QString& reply) { return reply == QLatin1String("true") || reply.startsWith(QStringLiteral("true|")); }

    static QList<qint64> Ids(const QString& sql, const QVariantList& binds = {})
    {
        QList<qint64> ids;
        for (const QString& id : Row(sql, binds).split(' ', Qt::SkipEmptyParts))
            ids << id.toLongLong();
        return ids;
    }
    static QString Standing() { return QStringLiteral("ifcheck='true' and ifrollback='false' and ifnull(description,'') not like '红字反冲%'"); }

    // The checks after every step.
    void Check(const QString& step)
    {
        Note(step);
        const QStringList faults = Faults();
        if (!faults.isEmpty())
            return Fail(QStringLiteral("books after %1: %2").arg(step, faults.join("; ")));
        // A counterpart's standing documents: each sale's open part, less
        // what each receipt holds unsettled (all of it once the sale it
        // named went with the closed year).
        const QString view = Row(QStringLiteral(
            "select c.id, round(c.ysmoney - c.qcysmoney, 2), round((select total(case when m.djtype in ('批发单','零售单') then m.cjmoney - m.skje "
            "when exists (select 1 from maincheck s where s.id=m.ysdjid) then -m.skje else -m.sfmoney end) from maincheck m "
            "where m.customerid=c.id and m.djtype in ('批发单','零售单','收款单') and m.ifcheck='true' and m.ifrollback='false'), 2) "
            "from customer c where c.id in (1, 2, 5) and round(c.ysmoney - c.qcysmoney, 2) <> round((select total(case when m.djtype in "
            "('批发单','零售单') then m.cjmoney - m.skje when exists (select 1 from maincheck s where s.id=m.ysdjid) then -m.skje else -m.sfmoney end) "
            "from maincheck m where m.customerid=c.id and m.djtype in ('批发单','零售单','收款单') and m.ifcheck='true' and m.ifrollback='false'), 2)"));
        if (!view.isEmpty())
            return Fail(QStringLiteral("documents against balance after %1: %2").arg(step, view));
        // Each order line against its standing deliveries and what the
        // closed years delivered.
        const QString lines = Row(QStringLiteral(
            "select o.checkid, coalesce(o.ddhid,o.id), o.sfnumberhj, (select total(d.number) from detailcheck d join maincheck m on m.id=d.checkid "
            "where m.ddid=o.checkid and d.ddhid=coalesce(o.ddhid,o.id) and d.goodsid=o.goodsid and m.ifcheck='true' and m.ifrollback='false' "
            "and m.djtype in ('批发单','零售单','进货单')) from detailcheck o join maincheck h on h.id=o.checkid where h.djtype='销售订单'"));
        for (const QString& line : lines.split(' ', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('/');
            const QString key = f[0] + '/' + f[1];
            if (std::abs(f[2].toDouble() - f[3].toDouble() - m_carried.value(key)) > 1e-9)
                return Fail(QStringLiteral("order line %1 after %2: delivered %3, its deliveries %4, carried %5")
                                .arg(key, step, f[2], f[3])
                                .arg(m_carried.value(key)));
        }
        const QString cards = Row(QStringLiteral("select id, ljmoney, qcmoney from card where round(ljmoney - qcmoney - "
                                                 "(select total(zjmoney) - total(jsmoney) from cardinout where cardid=card.id), 2) <> 0"));
        if (!cards.isEmpty())
            Fail(QStringLiteral("card against its journal after %1: %2").arg(step, cards));
    }

    QString Post(const QString& type, qint64 id, const QString& action = QStringLiteral("审核"))
    {
        return ShopOverWire::Post(type, id, action);
    }

    // A wholesale sale to customer c, dated ahead days, maybe naming an open
    // order of c by its number; audited unless left a draft.
    void Sale(int ahead, bool draft)
    {
        const int c = 1 + Pick(2);
        const int goods = 1 + Pick(2);
        const int number = 1 + Pick(3);
        const int price = 40 + 5 * Pick(5);
        static const double discounts[] = { 1, 1, 0.9, 0.85 };
        const double zk = discounts[Pick(4)];
        const double deal = HalfUpCents(number * price * zk);
        const double paid = Pick(3) == 0 ? deal : Pick(2) == 0 ? 0 : std::floor(deal / 2);
        Items header { { "rq", Day(ahead) }, { "chstoreid", "1" }, { "customerid", QString::number(c) }, { "cjmoney", QString::number(deal) },
            { "sfmoney", QString::number(paid) }, { "subjectid", "1" } };
        const QList<qint64> open = Ids(QStringLiteral("select id from maincheck where djtype='销售订单' and ifcheck<>'true' and customerid=?"), { c });
        if (!open.isEmpty() && Pick(2) == 0)
            header << Items { { "ddbh", Of(open[Pick(open.size())], QStringLiteral("number")) } };
        Items line = G(goods, number, price, zk);
        for (auto& [name, value] : line)
            if (name == QStringLiteral("je"))
                value = QString::number(deal);
        const qint64 id = Saved(QStringLiteral("批发单"), header, { line });
        if (draft)
            return Check(QStringLiteral("draft sale %1").arg(id));
        const QString reply = Post(QStringLiteral("批发单"), id);
        if (!Done(reply))
            return Fail(QStringLiteral("sale %1 not audited: %2").arg(id).arg(reply));
        Check(QStringLiteral("sale %1 to %2: %3 x %4 at %5, paid %6").arg(id).arg(c).arg(number).arg(price).arg(zk).arg(paid));
    }

    void Order()
    {
        const int c = 1 + Pick(2);
        QList<Items> lines;
        for (int i = 0, n = 1 + Pick(3); i < n; ++i)
            lines << G(1 + Pick(2), 2 + Pick(4), 40 + 5 * Pick(3));
        const qint64 id = Saved(QStringLiteral("销售订单"), { { "rq", Day() }, { "chstoreid", "1" }, { "customerid", QString::number(c) } }, lines);
        Check(QStringLiteral("order %1 for %2").arg(id).arg(c));
    }

    void Receipt(int ahead)
    {
        const QList<qint64> sales = Ids(QStringLiteral("select id from maincheck where djtype='批发单' and ") + Standing()
            + QStringLiteral(" and substr(rq,1,10)<=? and customerid in (1,2)"),
            { Day(ahead) });
        if (sales.isEmpty())
            return;
        const qint64 sale = sales[Pick(sales.size())];
        const QString c = Of(sale, QStringLiteral("customerid"));
        const double amount = 10 * (1 + Pick(15));
        const qint64 id = Saved(QStringLiteral("收款单"), { { "rq", Day(ahead) }, { "customerid", c }, { "ysdjid", QString::number(sale) } }, { M(1, amount) });
        const QString reply = Post(QStringLiteral("收款单"), id);
        if (!Done(reply))
            return Fail(QStringLiteral("receipt %1 not audited: %2").arg(id).arg(reply));
        Check(QStringLiteral("receipt %1 of %2 for sale %3").arg(id).arg(amount).arg(sale));
    }

    void TopUp()
    {
        const int amount = 50 * (1 + Pick(6));
        const QString reply = Call(QStringLiteral("cardinout"), { QStringLiteral("充值|K1|%1|储值卡充值。").arg(amount) });
        if (reply != QLatin1String("true"))
            return Fail(QStringLiteral("top-up refused: ") + reply);
        Check(QStringLiteral("top-up %1").arg(amount));
    }

    // A retail sale to the card's holder by the clerk, part of it from the
    // card, taking off what his 去零头 allows.
    void CardSale(bool draft)
    {
        const double held = Row(QStringLiteral("select ljmoney from card where id=1")).toDouble();
        const int number = 1 + Pick(2);
        const double je = number * 60;
        const double fromCard = std::min(held, std::floor(je * (1 + Pick(4)) / 4));
        static const double offs[] = { 0, 0.5, 1 };
        const double off = fromCard < je ? std::min(offs[Pick(3)], je - fromCard) : 0;
        const qint64 mark = --m_mark;
        if (fromCard > 0) {
            const QString spent = m_clerk->call(QStringLiteral("cardinout"),
                { CardText::Join(QStringLiteral("消费"), QStringLiteral("K1"), QString::number(fromCard), QStringLiteral("储值卡消费。"), mark) });
            if (spent != QLatin1String("true"))
                return Fail(QStringLiteral("spend refused: ") + spent);
        }
        const double deal = je - fromCard - off;
        const QString saved = DocumentWireFixture::Save(*m_clerk, QStringLiteral("零售单"),
            { { "rq", Day() }, { "chstoreid", "1" }, { "customerid", "5" }, { "cjmoney", QString::number(deal) }, { "sfmoney", QString::number(deal) },
                { "subjectid", "1" }, { CardText::HeaderMarkItem, QString::number(mark) } },
            { G(1, number, 60) });
        const qint64 id = saved.toLongLong();
        if (id <= 0)
            return Fail(QStringLiteral("card sale not saved: ") + saved);
        if (!draft) {
            const QString reply = m_clerk->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), QString::number(id), QStringLiteral("审核"), QStringLiteral("yes") });
            if (!Done(reply))
                return Fail(QStringLiteral("card sale %1 not audited by the clerk: %2").arg(id).arg(reply));
        }
        Check(QStringLiteral("%1card sale %2 by the clerk, %3 from the card, %4 taken off")
                  .arg(draft ? QStringLiteral("draft ") : QString())
                  .arg(id)
                  .arg(fromCard)
                  .arg(off));
    }

    // Frames lent to W, or borrowed lenses from SUP, dated ahead days.
    void Loan(int ahead)
    {
        const bool lend = Pick(2) == 0;
        const int number = 1 + Pick(3);
        const QString type = lend ? QStringLiteral("借出单") : QStringLiteral("借进单");
        const Items header = lend ? Items { { "rq", Day(ahead) }, { "chstoreid", "1" }, { "customerid", "1" } }
                                  : Items { { "rq", Day(ahead) }, { "jhstoreid", "1" }, { "customerid", "3" } };
        const qint64 id = Saved(type, header, { G(lend ? 1 : 2, number, lend ? 0 : 20) });
        const QString reply = Post(type, id);
        if (!Done(reply))
            return Fail(QStringLiteral("%1 %2 not audited: %3").arg(type).arg(id).arg(reply));
        Check(QStringLiteral("%1 %2 of %3").arg(type).arg(id).arg(number));
    }

    // What is out on loan sold to W (借转销售单, paid in cash), or what was
    // borrowed bought from SUP (借进转进货单, on credit), dated ahead days.
    void Settle(int ahead)
    {
        const bool lent = Pick(2) == 0;
        const double out = Row(lent ? QStringLiteral("select ifnull(sum(jcnumber),0) from goodsinout where customerid=1 and goodsid=1")
                                    : QStringLiteral("select ifnull(sum(jjnumber),0) from goodsinout where customerid=3 and goodsid=2"))
                               .toDouble();
        if (out < 1)
            return;
        const int number = 1 + Pick(static_cast<int>(std::min(out, 3.0)));
        const int price = lent ? 45 + 5 * Pick(3) : 20 + 5 * Pick(2);
        const QString deal = QString::number(number * price);
        const QString type = lent ? QStringLiteral("借转销售单") : QStringLiteral("借进转进货单");
        const Items header = lent ? Items { { "rq", Day(ahead) }, { "customerid", "1" }, { "cjmoney", deal }, { "sfmoney", deal }, { "subjectid", "1" } }
                                  : Items { { "rq", Day(ahead) }, { "customerid", "3" }, { "cjmoney", deal }, { "sfmoney", "0" } };
        const qint64 id = Saved(type, header, { G(lent ? 1 : 2, number, price) });
        const QString reply = Post(type, id);
        if (!Done(reply))
            return Fail(QStringLiteral("%1 %2 not audited: %3").arg(type).arg(id).arg(reply));
        Check(QStringLiteral("%1 %2 of %3 at %4").arg(type).arg(id).arg(number).arg(price));
    }

    // A draft audited or deleted.
    void Draft()
    {
        const QList<qint64> drafts = Ids(QStringLiteral("select id from maincheck where djtype in ('批发单','零售单') and ifcheck<>'true' and substr(rq,1,10)<=?"),
            { Day() });
        if (drafts.isEmpty())
            return;
        const qint64 id = drafts[Pick(drafts.size())];
        const QString type = Of(id, QStringLiteral("djtype"));
        // A draft of a closed year kept for its card money is deleted (its
        // date is before the open month).
        const bool closedYears = Of(id, QStringLiteral("substr(rq,1,10)")) < Row(QStringLiteral("select qsdate from monthtable where yf='本月'"));
        if (Pick(2) == 0 && !closedYears) {
            const QString reply = Post(type, id);
            if (!Done(reply))
                return Fail(QStringLiteral("draft %1 not audited: %2").arg(id).arg(reply));
            return Check(QStringLiteral("draft %1 audited").arg(id));
        }
        const QString reply = Call(QStringLiteral("writecheckinfo"),
            { type + QStringLiteral("录入"), QStringLiteral("删除"), QString::number(id), QString(), QString(), QStringLiteral("false"), QStringLiteral("false") });
        if (!Done(reply))
            return Fail(QStringLiteral("draft %1 not deleted: %2").arg(id).arg(reply));
        Check(QStringLiteral("draft %1 deleted").arg(id));
    }

    // The standing documents a reversal may take: receipts, sales no
    // standing receipt names, top-ups.
    QList<qint64> Reversible()
    {
        // A loan goes back only while what it put out is still out.
        return Ids(QStringLiteral("select id from maincheck m where ") + Standing()
            + QStringLiteral(" and (djtype in ('收款单','其它收入单','借转销售单','借进转进货单') or (djtype in ('批发单','零售单') and not exists (select 1 from maincheck r where "
                             "r.ysdjid=m.id and r.djtype='收款单' and r.ifcheck='true' and r.ifrollback='false')) "
                             "or (djtype='借出单' and (select total(d.number) from detailcheck d where d.checkid=m.id) <= "
                             "(select total(g.jcnumber) from goodsinout g where g.customerid=m.customerid and g.goodsid=1)) "
                             "or (djtype='借进单' and (select total(d.number) from detailcheck d where d.checkid=m.id) <= "
                             "(select total(g.jjnumber) from goodsinout g where g.customerid=m.customerid and g.goodsid=2))) order by id"));
    }

    // Reverses one; a top-up the card has spent since may refuse.
    bool Reverse(qint64 id)
    {
        const QString type = Of(id, QStringLiteral("djtype"));
        const QString reply = Post(type, id, QStringLiteral("反冲"));
        if (!Done(reply)) {
            if (type != QStringLiteral("其它收入单"))
                Fail(QStringLiteral("%1 %2 not reversed: %3").arg(type).arg(id).arg(reply));
            Check(QStringLiteral("%1 %2 kept: %3").arg(type).arg(id).arg(reply));
            return false;
        }
        Check(QStringLiteral("%1 %2 reversed").arg(type).arg(id));
        return true;
    }

    void YearEnd()
    {
        // Documents typed ahead of the closing day stay the new year's.
        for (int i = 0, n = 1 + Pick(3); i < n; ++i)
            Sale(1 + Pick(3), Pick(4) == 0);
        if (Pick(2) == 0)
            Receipt(3);
        // Goods lent or borrowed within the year settled after it.
        Loan(0);
        Settle(1 + Pick(3));
        const QString reply = Call(QStringLiteral("njc"), {});
        if (reply != QStringLiteral("年结存完成，现在系统进入期初建帐阶段。"))
            return Fail(QStringLiteral("year end refused: ") + reply);
        // What the closed year delivered stays on the kept orders.
        const QString lines = Row(QStringLiteral(
            "select o.checkid, coalesce(o.ddhid,o.id), o.sfnumberhj - (select total(d.number) from detailcheck d join maincheck m on m.id=d.checkid "
            "where m.ddid=o.checkid and d.ddhid=coalesce(o.ddhid,o.id) and d.goodsid=o.goodsid and m.ifcheck='true' and m.ifrollback='false' "
            "and m.djtype in ('批发单','零售单','进货单')) from detailcheck o join maincheck h on h.id=o.checkid where h.djtype='销售订单'"));
        m_carried.clear();
        for (const QString& line : lines.split(' ', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('/');
            m_carried.insert(f[0] + '/' + f[1], f[2].toDouble());
        }
        Check(QStringLiteral("year end"));
        m_day = m_day.addDays(4);
        Login();
    }

    void Year(unsigned seed)
    {
        m_seed = seed;
        m_rng.seed(seed);
        m_steps.clear();
        Login();
        const int steps = 40 + Pick(20);
        const int closeAt = 10 + Pick(steps - 15);
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            if (step == closeAt) {
                YearEnd();
                continue;
            }
            if (Pick(4) == 0) {
                m_day = m_day.addDays(1 + Pick(2));
                Login();
            }
            switch (Pick(12)) {
            case 0: case 1: Sale(0, Pick(5) == 0); break;
            case 2: Order(); break;
            case 3: case 4: Receipt(0); break;
            case 5: TopUp(); break;
            case 6: CardSale(Pick(4) == 0); break;
            case 7: Draft(); break;
            case 8: Loan(0); break;
            case 9: Settle(0); break;
            default: {
                const QList<qint64> docs = Reversible();
                if (!docs.isEmpty())
                    Reverse(docs[Pick(docs.size())]);
            }
            }
        }
        // The drafts left go (a card's money back with them); every kept
        // document can be reversed, in any order (a top-up once what the
        // card spent of it is given back).
        for (const qint64 id : Ids(QStringLiteral("select id from maincheck where djtype in ('批发单','零售单') and ifcheck<>'true'"))) {
            const QString reply = Call(QStringLiteral("writecheckinfo"), { Of(id, QStringLiteral("djtype")) + QStringLiteral("录入"), QStringLiteral("删除"),
                                                                            QString::number(id), QString(), QString(), QStringLiteral("false"),
                                                                            QStringLiteral("false") });
            if (!Done(reply))
                Fail(QStringLiteral("draft %1 not deleted: %2").arg(id).arg(reply));
            Check(QStringLiteral("draft %1 deleted").arg(id));
        }
        for (int round = 0; round < 8 && !HasFailure(); ++round) {
            QList<qint64> docs = Reversible();
            if (docs.isEmpty())
                break;
            std::shuffle(docs.begin(), docs.end(), m_rng);
            for (const qint64 id : docs)
                if (!HasFailure())
                    Reverse(id);
        }
        if (!HasFailure() && !Reversible().isEmpty())
            Fail(QStringLiteral("documents left standing: ") + Row(QStringLiteral("select id from maincheck where ") + Standing()));
        if (qEnvironmentVariableIsSet("PQ_RANDOM_YEAR_VERBOSE"))
            std::printf("seed %u:\n%s\n", seed, qPrintable(m_steps.join('\n')));
        m_day = m_day.addDays(1);
    }

    std::unique_ptr<WireClient> m_clerk;
    std::mt19937 m_rng;
    unsigned m_seed = 0;
    QDate m_day;
    qint64 m_mark = -100;
    QStringList m_steps;
    QHash<QString, double> m_carried;
};

TEST_F(RandomYear, SeededYearsKeepEveryFigure)
{
    bool ok = false;
    const int seeds = qEnvironmentVariableIntValue("PQ_RANDOM_YEAR_SEEDS", &ok);
    const int first = qEnvironmentVariableIntValue("PQ_RANDOM_YEAR_FIRST");
    // A few seeds here, one year after the other on one set.
    for (int seed = first; seed < first + (ok && seeds > 0 ? seeds : 3) && !HasFailure(); ++seed)
        Year(static_cast<unsigned>(seed));
}

} // namespace
