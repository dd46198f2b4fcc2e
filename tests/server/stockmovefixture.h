#pragma once
// Posting of the documents that move stock between stores or in and out of
// one store, in-process: two stores, goods, and a check that the books agree
// after every audit and reversal.
#include "postingfixture.h"

#include <functional>

// The reply when a goods item has no stock row in the store.
inline const QString MissingStockReply = QStringLiteral("有些商品尚未在商品信息中录入，请先在商品信息里录入再审核。");

class StockMoveFixture : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        m_a = AddStore(QStringLiteral("总店"));
        m_b = AddStore(QStringLiteral("分店"));
        m_g1 = AddGoods(QStringLiteral("镜架A"), QStringLiteral("/镜架"), 4);
        m_g2 = AddGoods(QStringLiteral("镜片B"), QStringLiteral("/镜片"));
    }

    static Fields Line(qint64 goods, double number, double je = 0, const QString& sptype = QString(), double price = 0)
    {
        Fields f { { "goodsid", goods }, { "number", number }, { "je", je }, { "price", price } };
        if (!sptype.isNull())
            f.insert("sptype", sptype);
        return f;
    }
    void AllowNegativeStock() { SetSetting(QStringLiteral("其它配置"), QStringLiteral("允许负库存"), QStringLiteral("true")); }
    void ForbidNegativeCost() { SetSetting(QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), QStringLiteral("true")); }

    // quantity/value of a stock row, as text.
    QString Row(qint64 stock) { return QStringLiteral("%1/%2").arg(Num(Kc(stock)), Num(KcMoney(stock))); }
    // A line's figures, "cknumber/ckmoney rknumber/rkmoney".
    QString Moved(qint64 line)
    {
        return QStringLiteral("%1/%2 %3/%4")
            .arg(Num(Field("detailcheck", line, "cknumber")), Num(Field("detailcheck", line, "ckmoney")),
                Num(Field("detailcheck", line, "rknumber")), Num(Field("detailcheck", line, "rkmoney")));
    }
    qint64 FirstLine(qint64 doc) { return Value(QStringLiteral("select min(id) from detailcheck where checkid=?"), { doc }).toLongLong(); }

    // Where a standing document moves stock: into a store (rk columns) and
    // out of a store (ck columns).
    static void StoresOf(const QString& type, qint64 jh, qint64 ch, qint64* into, qint64* outOf)
    {
        static const QStringList both { QStringLiteral("同价调拨单"), QStringLiteral("变价调拨单"), QStringLiteral("拆装/生产单") };
        static const QStringList out { QStringLiteral("报损单"), QStringLiteral("赠送单"), QStringLiteral("进货退货单") };
        static const QStringList in { QStringLiteral("获赠单"), QStringLiteral("报溢单"), QStringLiteral("进货单"), QStringLiteral("销售退货单") };
        *into = *outOf = 0;
        if (both.contains(type)) {
            *into = jh;
            *outOf = ch;
        } else if (out.contains(type)) {
            *outOf = ch;
        } else if (in.contains(type)) {
            *into = jh;
        } else if (type == QStringLiteral("商品调价单")) {
            *into = *outOf = jh;
        }
    }

    // Every stock row holds its opening plus what the standing documents
    // moved; every subject holds its opening plus its journal, and the month
    // movement equals the journal; debits equal credits; the stock subject
    // follows the stock value.
    void ExpectStockBooksAgree(const char* when)
    {
        QSqlQuery stock = Run(QStringLiteral("select id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney from storegoods"));
        while (stock.next()) {
            const qint64 store = stock.value(1).toLongLong();
            long double qty = stock.value(3).toDouble(), money = stock.value(4).toDouble();
            QSqlQuery moves = Run(QStringLiteral(
                "select maincheck.djtype, maincheck.jhstoreid, maincheck.chstoreid, detailcheck.rknumber, detailcheck.rkmoney, "
                "detailcheck.cknumber, detailcheck.ckmoney from maincheck, detailcheck "
                "where detailcheck.checkid=maincheck.id and maincheck.ifcheck='true' and maincheck.ifrollback='false' "
                "and detailcheck.goodsid=?"),
                { stock.value(2) });
            while (moves.next()) {
                qint64 into = 0, outOf = 0;
                StoresOf(moves.value(0).toString(), moves.value(1).toLongLong(), moves.value(2).toLongLong(), &into, &outOf);
                if (into == store) {
                    qty += moves.value(3).toDouble();
                    money += moves.value(4).toDouble();
                }
                if (outOf == store) {
                    qty -= moves.value(5).toDouble();
                    money -= moves.value(6).toDouble();
                }
            }
            EXPECT_NEAR(static_cast<double>(qty), stock.value(5).toDouble(), 1e-9) << when << ": stock row " << stock.value(0).toLongLong();
            EXPECT_NEAR(static_cast<double>(money), stock.value(6).toDouble(), 1e-9) << when << ": stock row " << stock.value(0).toLongLong();
        }

        ExpectJournalMatchesSubjects(when);
        ExpectDebitsEqualCredits(when);
    }

    // Audits, checks the books, reverses, checks the books and that the
    // reversal put back every stock row, subject, point and journal row.
    // `between` runs after the audit, before the reversal.
    void AuditAndReverse(const QString& type, qint64 doc, const char* what, const std::function<void()>& between = {})
    {
        const QStringList before = Snapshot();
        ASSERT_EQ(Post(type, doc), QStringLiteral("true")) << what;
        EXPECT_EQ(Field("maincheck", doc, "ifcheck").toString(), QStringLiteral("true")) << what;
        ExpectStockBooksAgree(what);
        if (between)
            between();
        ASSERT_EQ(Post(type, doc, ReverseAction), QStringLiteral("true")) << what;
        ExpectStockBooksAgree(what);
        ExpectSameBooks(Snapshot(), before, what);
        EXPECT_TRUE(Journal(doc).isEmpty()) << what;
        EXPECT_EQ(Field("maincheck", doc, "ifrollback").toString(), QStringLiteral("true")) << what;
        // The newest red-letter copy is this document's, with its lines
        // (an inspection record is copied without them).
        const QString description = QStringLiteral("红字反冲【%1】的【%2】").arg(Field("maincheck", doc, "rq").toString(), type);
        const qint64 copy = Value(QStringLiteral("select max(id) from maincheck where djtype=? and description=? and ifrollback='true'"),
            { type, description }).toLongLong();
        ASSERT_GT(copy, doc) << what;
        const qint64 lines = Value(QStringLiteral("select count(*) from detailcheck where checkid=?"), { doc }).toLongLong();
        EXPECT_EQ(Value(QStringLiteral("select count(*) from detailcheck where checkid=?"), { copy }).toLongLong(),
            type == QStringLiteral("加工检测单") ? 0 : lines)
            << what;
    }

    // Two snapshots hold the same rows with the same figures. A reversal
    // subtracts what its audit added, so a figure may come back in its last
    // binary digit.
    static void ExpectSameBooks(const QStringList& now, const QStringList& before, const char* what)
    {
        ASSERT_EQ(now.size(), before.size()) << what;
        for (int i = 0; i < now.size(); ++i) {
            const QStringList a = now.at(i).split('|'), b = before.at(i).split('|');
            bool same = a.size() == b.size();
            for (int k = 0; same && k < a.size(); ++k) {
                bool okA = false, okB = false;
                const double x = a.at(k).toDouble(&okA), y = b.at(k).toDouble(&okB);
                same = okA && okB ? std::fabs(x - y) <= 1e-9 : a.at(k) == b.at(k);
            }
            EXPECT_TRUE(same) << what << ": " << now.at(i).toStdString() << " was " << before.at(i).toStdString();
        }
    }

    // A refused audit or reversal changes nothing.
    void ExpectRefused(const QString& type, qint64 doc, const QString& action, const QString& reply, const char* what)
    {
        const QStringList before = Snapshot();
        const QStringList lines = LineFigures(doc);
        EXPECT_EQ(Post(type, doc, action), reply) << what;
        EXPECT_EQ(Snapshot(), before) << what;
        EXPECT_EQ(LineFigures(doc), lines) << what;
        EXPECT_TRUE(action == ReverseAction || Field("maincheck", doc, "ifcheck").toString() == QStringLiteral("false")) << what;
    }
    QStringList LineFigures(qint64 doc)
    {
        QStringList out;
        QSqlQuery q = Run(QStringLiteral("select cknumber, ckmoney, rknumber, rkmoney, ml from detailcheck where checkid=? order by id"), { doc });
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                q.value(3).toString(), q.value(4).toString());
        return out;
    }

    qint64 m_a = 0, m_b = 0, m_g1 = 0, m_g2 = 0;
};
