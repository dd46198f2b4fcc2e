// The subjects a sale finds by name are kept between calls; a subject
// renamed or added counts from the next sale, while the sales' own moves of
// the subjects' figures keep them.
// The books hold after every sale.
#include "bookinvariants.h"
#include "documentwirefixture.h"

#include "postingreply.h"
#include "wire.h"

namespace {

const QString Db = QStringLiteral("deroziv");

using docwire::G;

class SubjectsKeptOverWire : public DocumentWireFixture {
protected:
    // Past the opening stage; store 1 sells the care product below 0, at
    // its purchase price.
    void beforeStart() override
    {
        ASSERT_NO_FATAL_FAILURE(SeedCareProduct(Db, 0, 0));
        Exec(Db, QStringLiteral("update systemset set f_value='true' where mkey='其它配置' and name='允许负库存'"));
    }

    // A cash retail sale of one for 10, its account left to the writer (the
    // sales window sends none when the clerk picked none), saved and
    // audited as the counter does; answers the document's id, 0 when the
    // call did not post it.
    static qint64 SellOne(WireClient& client)
    {
        const QString reply = client.call(QStringLiteral("writeshcheck"),
            { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(),
                Text(Header(QStringLiteral("零售单"), { { "chstoreid", "1" }, { "cjmoney", "10" }, { "sfmoney", "10" } })),
                Text(G("1", 1, 10)), QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("零售单"), QStringLiteral("yes") });
        qint64 id = 0;
        QString posted;
        return SavedAndPostedText::Read(reply, &id, &posted) && posted == QLatin1String("true") ? id : 0;
    }
    static qint64 SubjectNamed(const QString& name)
    {
        return One(Db, QStringLiteral("select id from subject where name=? order by id"), { name }).toLongLong();
    }
    // Which of two subjects the document's journal booked, and the account
    // its header took.
    static qint64 Booked(qint64 doc, qint64 one, qint64 other)
    {
        return One(Db, QStringLiteral("select subjectid from subchange where checkid=? and subjectid in (?, ?)"), { doc, one, other })
            .toLongLong();
    }
    static qint64 Account(qint64 doc) { return One(Db, QStringLiteral("select subjectid from maincheck where id=?"), { doc }).toLongLong(); }
    static QStringList Faults()
    {
        QStringList faults;
        Direct(Db, [&](QSqlDatabase& d) {
            faults = books::SubjectFaults(d) + books::BalanceFaults(d);
            faults += books::StockSubjectFaults(d);
        });
        return faults;
    }
};

} // namespace

TEST_F(SubjectsKeptOverWire, ASubjectRenamedOrAddedCountsFromTheNextSale)
{
    auto client = LoggedIn();
    // What the audit books by name (the revenue) and what the save takes by
    // name (the cash account of a sale that names none).
    const struct {
        const char* name;
        bool account;
    } subjects[] = {
        { "销售收入", false },
        { "现金", true },
    };
    for (const auto& subject : subjects) {
        SCOPED_TRACE(subject.name);
        const QString name = QString::fromUtf8(subject.name);
        const qint64 first = SubjectNamed(name);
        ASSERT_GT(first, 0);
        qint64 added = 0;
        const auto bookedBy = [&](qint64 doc) { return subject.account ? Account(doc) : Booked(doc, first, added); };

        // Two sales keep the subject found by the first.
        const qint64 one = SellOne(*client);
        const qint64 two = SellOne(*client);
        ASSERT_GT(one, 0);
        ASSERT_GT(two, 0);
        EXPECT_EQ(bookedBy(one), first);
        EXPECT_EQ(bookedBy(two), first);
        EXPECT_EQ(Faults(), QStringList());

        // Renamed away and a new subject of the name added, by a connection
        // of the server's own: the next sale books the new one.
        Exec(Db, QStringLiteral("update subject set name=? where id=?"), { name + QStringLiteral("（旧）"), first });
        added = One(Db, QStringLiteral("select max(id) + 1 from subject")).toLongLong();
        Exec(Db, QStringLiteral("insert into subject (id, name, class) select ?, ?, class from subject where id=?"), { added, name, first });
        const qint64 three = SellOne(*client);
        ASSERT_GT(three, 0);
        EXPECT_EQ(bookedBy(three), added);
        EXPECT_EQ(Faults(), QStringList());

        // The new one renamed away and the old one named back: the next
        // sale books the old one again.
        Exec(Db, QStringLiteral("update subject set name=? where id=?"), { name + QStringLiteral("（新）"), added });
        Exec(Db, QStringLiteral("update subject set name=? where id=?"), { name, first });
        const qint64 four = SellOne(*client);
        ASSERT_GT(four, 0);
        EXPECT_EQ(bookedBy(four), first);
        EXPECT_EQ(Faults(), QStringList());
    }
}
