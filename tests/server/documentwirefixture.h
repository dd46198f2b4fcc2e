#pragma once
// A document sent as its entry window sends it, and the same document stored
// straight into the account set as a writer that did not refuse it would
// have stored it: for the tests that hold the document writer and posting to
// the same cases.
#include "serverfixture.h"

#include <QPair>

namespace docwire {
using Items = QList<QPair<QString, QString>>;

// A goods line: quantity and amount.
inline Items G(const char* goods, double number, double je)
{
    return { { QStringLiteral("goodsid"), QString::fromLatin1(goods) }, { QStringLiteral("number"), QString::number(number) },
        { QStringLiteral("price"), QString::number(number == 0 ? 0 : je / number) }, { QStringLiteral("je"), QString::number(je) },
        { QStringLiteral("zk"), QStringLiteral("1") } };
}
// A money line: a subject and its amount.
inline Items M(const char* subject, double je)
{
    return { { QStringLiteral("subjectid"), QString::fromLatin1(subject) }, { QStringLiteral("je"), QString::number(je) } };
}
// A voucher line: a subject, its debit and its credit.
inline Items V(const char* subject, double debit, double lender)
{
    return { { QStringLiteral("subjectid"), QString::fromLatin1(subject) }, { QStringLiteral("debit"), QString::number(debit) },
        { QStringLiteral("lender"), QString::number(lender) } };
}
} // namespace docwire

class DocumentWireFixture : public ServerFixture {
protected:
    using Items = docwire::Items;

    // "name=^=value|^|..." as the windows send a record.
    static QString Text(const Items& items)
    {
        QStringList parts;
        for (const auto& i : items)
            parts << i.first + QStringLiteral("=^=") + i.second;
        return parts.join(QStringLiteral("|^|"));
    }
    // A draft header of the type, dated 2024-03-01, with items.
    static Items Header(const QString& type, const Items& items)
    {
        return Items { { QStringLiteral("djtype"), type }, { QStringLiteral("rq"), QStringLiteral("2024-03-01") },
                   { QStringLiteral("ifcheck"), QStringLiteral("false") }, { QStringLiteral("ifrollback"), QStringLiteral("false") } }
            + items;
    }
    // Saves a document as its entry window does; answers the writer's reply.
    static QString Save(WireClient& client, const QString& type, const Items& header, const QList<Items>& lines)
    {
        QStringList rows;
        for (const Items& line : lines)
            rows << Text(line);
        return client.call(QStringLiteral("writecheckinfo"),
            { type + QStringLiteral("录入"), QStringLiteral("添加"), QString(), Text(Header(type, header)),
                rows.join(QStringLiteral("&^&")), QStringLiteral("true"), QStringLiteral("false") });
    }
    // A retail customer (1), a wholesale customer (2), a supplier (3), an
    // expense (103) and a bank account (104), their counters past them.
    static void SeedCounterparts(const QString& db)
    {
        Exec(db, QStringLiteral("insert into customer (id, name, class) values (1, '零售客户乙', '/零售客户'), "
                                "(2, '批发客户丙', '/批发客户'), (3, '供货商甲', '/供货商')"));
        Exec(db, QStringLiteral("insert into subject (id, name, class) values (103, '房租', '/费用成本类'), (104, '银行存款', '/资产类')"));
        Exec(db, QStringLiteral("update systemset set f_value='200' where mkey='标识' and name='subject'"));
        Exec(db, QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='customer'"));
    }
    // The server's own set file made, db past its opening stage, its store
    // 1 holding `number` units of one care product (goods 1, bought at 4)
    // worth `money`, and the counterparts above.
    void SeedCareProduct(const QString& db, double number, double money)
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        PastOpeningStage(db);
        Exec(db, QStringLiteral("insert into goods (id, name, class, jhprice) values (1, '护理液', '/护理产品', 4)"));
        Exec(db, QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, ?, ?)"), { number, money });
        SeedCounterparts(db);
    }
    // The same document stored directly into the set db; answers its id.
    static qint64 Store(const QString& type, const Items& header, const QList<Items>& lines,
                        const QString& db = QStringLiteral("deroziv"))
    {
        const qint64 id = One(db, QStringLiteral("select coalesce(max(id), 0) + 1 from maincheck")).toLongLong();
        auto insert = [&db](const QString& table, const Items& items) {
            QStringList names, marks;
            QVariantList values;
            for (const auto& i : items) {
                names << i.first;
                marks << QStringLiteral("?");
                values << i.second;
            }
            Exec(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), marks.join(',')), values);
        };
        insert(QStringLiteral("maincheck"), Items { { QStringLiteral("id"), QString::number(id) } } + Header(type, header));
        for (const Items& line : lines) {
            const qint64 lineId = One(db, QStringLiteral("select coalesce(max(id), 0) + 1 from detailcheck")).toLongLong();
            insert(QStringLiteral("detailcheck"),
                Items { { QStringLiteral("id"), QString::number(lineId) }, { QStringLiteral("checkid"), QString::number(id) } } + line);
        }
        return id;
    }
};
