#pragma once
// A shop behind a real server, for documents saved as their windows save
// them and posted over the wire, with the books read beside the server
// after each step. Past the opening stage, in a month from 2024-01-01: the
// store 1 of every new account set holding 10 frames (goods 1) worth 300
// and 10 lenses (goods 2) worth 200 from the opening; wholesale customers
// W (1) and W2 (2), suppliers SUP (3) and SUP2 (4), a retail customer (5).
#include "documentwirefixture.h"
#include "ledgerinvariants.h"

#include <QSqlRecord>

class ShopOverWire : public DocumentWireFixture {
protected:
    static inline const QString Db = QStringLiteral("deroziv");

    void beforeStart() override
    {
        QString error;
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        PastOpeningStage(Db);
        Exec(Db, QStringLiteral("insert into goods (id, number, name, class, jhprice) values (1, 'G1', '镜架A', '/镜架', 30), "
                                "(2, 'G2', '镜片B', '/镜片', 20)"));
        Exec(Db, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) "
                                "values (1, 1, 1, 10, 300, 10, 300), (2, 1, 2, 10, 200, 10, 200)"));
        Exec(Db, QStringLiteral("insert into customer (id, number, name, class) values (1, 'W', '批发客户甲', '/批发客户'), "
                                "(2, 'W2', '批发客户乙', '/批发客户'), (3, 'SUP', '供货商甲', '/供货商'), (4, 'SUP2', '供货商乙', '/供货商'), "
                                "(5, 'R', '零售客户丙', '/零售客户')"));
        Exec(Db, QStringLiteral("update systemset set f_value='2' where mkey='标识' and name in ('goods','storegoods')"));
        Exec(Db, QStringLiteral("update systemset set f_value='5' where mkey='标识' and name='customer'"));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='monthtable'"));
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentWireFixture::SetUp());
        m_client = LoggedIn();
    }

    // A goods line: quantity, price, discount (the amount their product).
    static Items G(int goods, double number, double price, double zk = 1)
    {
        return { { QStringLiteral("goodsid"), QString::number(goods) }, { QStringLiteral("number"), QString::number(number) },
            { QStringLiteral("price"), QString::number(price) }, { QStringLiteral("zk"), QString::number(zk) },
            { QStringLiteral("je"), QString::number(number * price * zk) } };
    }
    // A money line: an account subject and its amount.
    static Items M(int subject, double je)
    {
        return { { QStringLiteral("subjectid"), QString::number(subject) }, { QStringLiteral("je"), QString::number(je) } };
    }

    // Saves a document as its window does; answers the writer's reply (the
    // new id, or a refusal).
    QString Save(const QString& type, const Items& header, const QList<Items>& lines)
    {
        return DocumentWireFixture::Save(*m_client, type, header, lines);
    }
    // Saves a document that the writer must take; answers its id.
    qint64 Saved(const QString& type, const Items& header, const QList<Items>& lines)
    {
        const QString id = Save(type, header, lines);
        EXPECT_GT(id.toLongLong(), 0) << type.toStdString() << ": " << id.toStdString();
        return id.toLongLong();
    }
    // Audits (or reverses) as the windows do, answering every question Yes.
    QString Post(const QString& type, qint64 id, const QString& action = QStringLiteral("审核"))
    {
        return m_client->call(QStringLiteral("shcheck"), { type, QString::number(id), action, QStringLiteral("yes") });
    }
    QString Call(const QString& method, const QStringList& args) { return m_client->call(method, args); }

    // The cells of the rows of a select, numbers as the shortest text,
    // joined by "/" within a row and " " between rows.
    static QString Row(const QString& sql, const QVariantList& binds = {})
    {
        QStringList rows;
        Direct(Db, [&](QSqlDatabase& d) {
            QSqlQuery q = RunTestSql(d, sql, binds);
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) {
                    bool number = false;
                    const double v = q.value(i).toDouble(&number);
                    cells << (number && q.value(i).typeId() != QMetaType::QString ? QString::number(v, 'g', 12) : q.value(i).toString());
                }
                rows << cells.join('/');
            }
        });
        return rows.join(' ');
    }
    static QString Of(qint64 doc, const QString& columns) { return Row(QStringLiteral("select %1 from maincheck where id=?").arg(columns), { doc }); }
    // "ysmoney/yfmoney" of a counterpart.
    static QString Balance(int customer) { return Row(QStringLiteral("select ysmoney, yfmoney from customer where id=?"), { customer }); }
    // The subjects a document's journal names, with their increase and
    // decrease, in the journal's order.
    static QString Journal(qint64 doc)
    {
        return Row(QStringLiteral("select s.name, ifnull(j.zjmoney,0), ifnull(j.jsmoney,0) from subchange j join subject s on s.id=j.subjectid "
                                  "where j.checkid=? order by j.id"),
            { doc });
    }

    // Everything posting moves, to compare before and after a refusal.
    static QStringList Books()
    {
        QStringList out;
        Direct(Db, [&](QSqlDatabase& d) {
            out += books::Rows(d, QStringLiteral("select 'stock ' || id || ' ' || kcnumber || ' ' || kcmoney from storegoods order by id"));
            out += books::Rows(d, QStringLiteral("select 'subject ' || id || ' ' || ljmoney || ' ' || bymoney from subject order by id"));
            out += books::Rows(d, QStringLiteral("select 'customer ' || id || ' ' || ysmoney || ' ' || yfmoney || ' ' || xfmoney from customer order by id"));
            out += books::Rows(d, QStringLiteral("select 'loan ' || id || ' ' || jcnumber || ' ' || jcmoney || ' ' || jjnumber || ' ' || jjmoney "
                                                 "from goodsinout order by id"));
            out += books::Rows(d, QStringLiteral("select 'settled ' || id || ' ' || skje from maincheck where skje<>0 order by id"));
            out += books::Rows(d, QStringLiteral("select 'order line ' || id || ' ' || sfnumberhj from detailcheck where sfnumberhj<>0 order by id"));
            out += books::Rows(d, QStringLiteral("select 'journal ' || count(*) from subchange"));
        });
        return out;
    }
    // What the books say against themselves (ledgerinvariants.h).
    static QStringList Faults()
    {
        QStringList faults;
        Direct(Db, [&](QSqlDatabase& d) { faults = books::MovementFaults(d); });
        return faults;
    }

    std::unique_ptr<WireClient> m_client;
};
