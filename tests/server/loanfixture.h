#pragma once
// Lending and borrowing of goods in-process: a store, a retail customer and a
// supplier, loan rows with opening balances, and the checks that the books
// agree with the standing loan documents.
#include "postingfixture.h"

#include <optional>

class LoanFixture : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        m_store = AddStore();
        m_customer = AddCustomer(QStringLiteral("客户甲"), QStringLiteral("/零售客户"));
        m_supplier = AddCustomer(QStringLiteral("供货商乙"), QStringLiteral("/供货商"));
    }

    // A goods item with a stock row in the store (opening = current).
    qint64 Goods(const QString& name, double qty, double money, QVariant jhprice = QVariant())
    {
        const qint64 g = AddGoods(name, QStringLiteral("/镜架"), jhprice);
        m_stock[g] = AddStock(m_store, g, qty, money);
        return g;
    }
    qint64 StockOf(qint64 goods) const { return m_stock.value(goods); }

    // A loan row as the opening-balance writer leaves it.
    qint64 OpeningLoan(qint64 customer, qint64 goods, double jc, double jcm, double jj = 0, double jjm = 0)
    {
        return Insert(QStringLiteral("goodsinout"),
            { { "customerid", customer }, { "goodsid", goods }, { "jcnumber", jc }, { "jcmoney", jcm },
                { "jjnumber", jj }, { "jjmoney", jjm }, { "qcjcnumber", jc }, { "qcjcmoney", jcm },
                { "qcjjnumber", jj }, { "qcjjmoney", jjm } });
    }

    // A document for the counterpart on one goods item, one line per number
    // (each with je), the store sending the goods when fromStore, else
    // receiving them; header adds fields or replaces these.
    qint64 LoanDoc(const QString& type, qint64 counterpart, bool fromStore, qint64 goods, const QList<double>& numbers,
        const Fields& header, double je)
    {
        Fields h { { "customerid", counterpart }, { "subjectid", m_cash } };
        h.insert(fromStore ? "chstoreid" : "jhstoreid", m_store);
        for (auto it = header.begin(); it != header.end(); ++it)
            h.insert(it.key(), it.value());
        QList<Fields> lines;
        for (double n : numbers)
            lines << Fields { { "goodsid", goods }, { "number", n }, { "je", je } };
        return AddDoc(type, h, lines);
    }
    // The refusal of a line asking for more than the loan row holds.
    static QString ShortReply(const QString& customer, const QString& goodsName, const QString& tail)
    {
        const QChar cr(13);
        return QStringLiteral("往来客商：【") + customer + QStringLiteral("】。") + cr + QStringLiteral("商品全名：【") + goodsName
            + QStringLiteral("】。") + cr + tail;
    }

    // Deletes the goods' loan rows (the opening-balance window can delete
    // one outright), then reverses the documents in the order given: each
    // reversal still puts back its stock and subject moves, so the books are
    // at start again.
    void ExpectReversedWithoutLoanRows(qint64 counterpart, qint64 goods, const QList<QPair<QString, qint64>>& docs,
        const QStringList& start)
    {
        Exec(QStringLiteral("delete from goodsinout where goodsid=?"), { goods });
        for (const auto& [type, doc] : docs)
            ASSERT_EQ(Post(type, doc, ReverseAction), QStringLiteral("true")) << type.toStdString();
        EXPECT_EQ(Loan(counterpart, goods), QStringLiteral("none"));
        EXPECT_EQ(Snapshot(), start);
        ExpectLoanBooksAgree(false);
    }

    // "jcnumber/jcmoney jjnumber/jjmoney" of the loan row, "none" without one,
    // "NULL" for an empty column.
    QString Loan(qint64 customer, qint64 goods)
    {
        QSqlQuery q = Run(QStringLiteral("select jcnumber, jcmoney, jjnumber, jjmoney from goodsinout where customerid=? and goodsid=?"),
            { customer, goods });
        if (!q.next())
            return QStringLiteral("none");
        QStringList cells;
        for (int i = 0; i < 4; ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : QString::number(q.value(i).toDouble(), 'g', 12));
        return cells[0] + '/' + cells[1] + ' ' + cells[2] + '/' + cells[3];
    }
    QString Stock(qint64 goods)
    {
        return QString::number(Kc(StockOf(goods)), 'g', 12) + '/' + QString::number(KcMoney(StockOf(goods)), 'g', 12);
    }
    // Columns of the document's first line joined by "/".
    QString LineValues(qint64 doc, const QString& columns)
    {
        QSqlQuery q = Run(QStringLiteral("select %1 from detailcheck where checkid=? order by id").arg(columns), { doc });
        if (!q.next())
            return QString();
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << QString::number(q.value(i).toDouble(), 'g', 12);
        return cells.join('/');
    }

    // Everything posting moves, loans included. Posting never deletes a loan
    // row, so a reversed first loan leaves its row at 0: a row of zeros counts
    // as no row.
    QStringList LoanSnapshot()
    {
        QStringList out = Snapshot();
        QSqlQuery q = Run(QStringLiteral("select id, customerid, goodsid, jcnumber, jcmoney, jjnumber, jjmoney from goodsinout "
                                         "where jcnumber<>0 or jcmoney<>0 or jjnumber<>0 or jjmoney<>0 order by id"));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 7; ++i)
                cells << q.value(i).toString();
            out << QStringLiteral("loan|") + cells.join('|');
        }
        return out;
    }

    // The books agree with the standing loan documents: stock rows and loan
    // rows hold their openings plus the documents' moves, every subject its
    // opening plus its journal, debits equal credits, and the stock, lent,
    // borrowed and receivable/payable subjects follow their tables. With
    // loanRows false the loan rows are left out (a test deleted one).
    void ExpectLoanBooksAgree(bool loanRows = true)
    {
        const QString standing = QStringLiteral(
            "from maincheck m, detailcheck d where d.checkid=m.id and m.ifcheck='true' and m.ifrollback='false' and d.goodsid=? ");
        QSqlQuery stock = Run(QStringLiteral("select id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney from storegoods"));
        while (stock.next()) {
            const QVariantList key { stock.value(2), stock.value(1) };
            const double in = Number(QStringLiteral("select coalesce(sum(d.rknumber),0) ") + standing
                    + QStringLiteral("and m.jhstoreid=? and m.djtype in ('借出还回单','借进单')"), key);
            const double inMoney = Number(QStringLiteral("select coalesce(sum(d.rkmoney),0) ") + standing
                    + QStringLiteral("and m.jhstoreid=? and m.djtype in ('借出还回单','借进单')"), key);
            const double out = Number(QStringLiteral("select coalesce(sum(d.cknumber),0) ") + standing
                    + QStringLiteral("and m.chstoreid=? and m.djtype in ('借出单','借进还出单')"), key);
            const double outMoney = Number(QStringLiteral("select coalesce(sum(d.ckmoney),0) ") + standing
                    + QStringLiteral("and m.chstoreid=? and m.djtype in ('借出单','借进还出单')"), key);
            EXPECT_NEAR(stock.value(3).toDouble() + in - out, stock.value(5).toDouble(), 1e-9) << "stock row " << stock.value(0).toLongLong();
            EXPECT_NEAR(stock.value(4).toDouble() + inMoney - outMoney, stock.value(6).toDouble(), 1e-9) << "stock row " << stock.value(0).toLongLong();
        }

        if (loanRows) {
            QSqlQuery loans = Run(QStringLiteral("select id, customerid, goodsid, qcjcnumber, qcjcmoney, qcjjnumber, qcjjmoney, "
                                                 "jcnumber, jcmoney, jjnumber, jjmoney from goodsinout"));
            while (loans.next()) {
                const QVariantList key { loans.value(2), loans.value(1) };
                auto sum = [&](const char* column, const char* type) {
                    return Number(QStringLiteral("select coalesce(sum(d.%1),0) ").arg(QLatin1String(column)) + standing
                            + QStringLiteral("and m.customerid=? and m.djtype=?"),
                        { key[0], key[1], QString::fromUtf8(type) });
                };
                const double jc = loans.value(3).toDouble() + sum("zjnumber", "借出单") - sum("jsnumber", "借出还回单") - sum("jsnumber", "借转销售单");
                const double jcm = loans.value(4).toDouble() + sum("zjmoney", "借出单") - sum("jsmoney", "借出还回单") - sum("jsmoney", "借转销售单");
                const double jj = loans.value(5).toDouble() + sum("zjnumber", "借进单") - sum("jsnumber", "借进还出单") - sum("jsnumber", "借进转进货单");
                const double jjm = loans.value(6).toDouble() + sum("zjmoney", "借进单") - sum("jsmoney", "借进还出单") - sum("jsmoney", "借进转进货单");
                EXPECT_NEAR(jc, loans.value(7).toDouble(), 1e-9) << "loan row " << loans.value(0).toLongLong();
                EXPECT_NEAR(jcm, loans.value(8).toDouble(), 1e-9) << "loan row " << loans.value(0).toLongLong();
                EXPECT_NEAR(jj, loans.value(9).toDouble(), 1e-9) << "loan row " << loans.value(0).toLongLong();
                EXPECT_NEAR(jjm, loans.value(10).toDouble(), 1e-9) << "loan row " << loans.value(0).toLongLong();
            }
            EXPECT_NEAR(Ljmoney(QStringLiteral("借出商品")), Number(QStringLiteral("select coalesce(sum(jcmoney - qcjcmoney),0) from goodsinout")), 1e-9);
            EXPECT_NEAR(Ljmoney(QStringLiteral("借进商品")), Number(QStringLiteral("select coalesce(sum(jjmoney - qcjjmoney),0) from goodsinout")), 1e-9);
        }

        ExpectJournalMatchesSubjects();
        ExpectDebitsEqualCredits();
        // Lending to a supplier books a receivable against its payable, and
        // borrowing from a customer the other way round: the net agrees.
        EXPECT_NEAR(Ljmoney(QStringLiteral("应收款")) - Ljmoney(QStringLiteral("应付款")),
            Number(QStringLiteral("select coalesce(sum(ysmoney - qcysmoney),0) - coalesce(sum(yfmoney - qcyfmoney),0) from customer")), 1e-9);
    }

    qint64 m_store = 0, m_customer = 0, m_supplier = 0;
    QMap<qint64, qint64> m_stock;
};
