// Head office's documents reach every branch whatever becomes of its
// packages: a package lost on the way (or overwritten by the next one) loses
// nothing, since head office keeps offering what a branch has not said it
// holds; a branch restored from an older backup says less and gets again
// what the restore took away; a branch passes over what it already holds
// when head office offers it again for a branch further behind. Every
// site's books hold after each import.
#include "chainfixture.h"

#include <QRegularExpression>

namespace {
using namespace exchangetest;

class OfficeDocumentsTest : public ThreeSiteChainTest {
protected:
    // Head office sells one unit of goods 1 from the east store's stock it
    // keeps, in cash, audited; the sale's id.
    static QString OfficeSells(WireClient& office, double amount)
    {
        const QString id = Save(office, QStringLiteral("零售单"),
                                QStringLiteral("customerid=^=6|^|chstoreid=^=2|^|sfmoney=^=%1|^|skje=^=%1|^|subjectid=^=0").arg(amount),
                                QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=%1|^|je=^=%1").arg(amount));
        EXPECT_EQ(Post(office, QStringLiteral("零售单"), id), QStringLiteral("true"));
        return id;
    }

    // A kept head-office package read at a branch; its reply. Its books and
    // head office's stay where they were.
    QString Read(const QString& set, const QString& db, const QString& keep)
    {
        const QString books = Gaps(db);
        Bring(keep);
        const QString reply = LoggedInOn(set)->call(QStringLiteral("dralldata"));
        EXPECT_EQ(Gaps(db), books) << db.toStdString();
        return reply;
    }

    // A branch's package of new documents read at head office, which so
    // learns what the branch holds of its own.
    void Answer(const QString& set, const QString& keep)
    {
        const QString books = Gaps(kDb);
        ASSERT_EQ(LoggedInOn(set)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
        Keep(keep);
        Bring(keep);
        ASSERT_TRUE(LoggedIn()->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
        EXPECT_EQ(Gaps(kDb), books);
    }

    // How many copies of head office's document a branch holds.
    static int Copies(const QString& db, const QString& id)
    {
        return One(db, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=0 and o.sourceid=?", { id }).toInt();
    }

    // The documents of a kept package, by head office's ids.
    QString PackageDocuments(const QString& keep) const
    {
        return TableText(QDir(m_dir.filePath(keep)).filePath(QStringLiteral("maincheck.db")), QStringLiteral("maincheck"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .replaceInStrings(QRegularExpression(QStringLiteral("^id:(\\d+)\\|.*")), QStringLiteral("\\1"))
            .join(QLatin1Char(','));
    }
};

TEST_F(OfficeDocumentsTest, LostPackageLosesNoDocumentAndBranchesPassOverWhatTheyHold)
{
    SendGoods();
    auto office = LoggedIn();
    // Both branches take head office's first documents and tell it so.
    OfficeExportsNew(QStringLiteral("h1"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h1")), QStringLiteral("true"));
    ASSERT_EQ(Read(kWestSet, kWestDb, QStringLiteral("h1")), QStringLiteral("true"));
    Answer(kBranchSet, QStringLiteral("e1"));
    Answer(kWestSet, QStringLiteral("w1"));

    const QString lostSale = OfficeSells(*office, 40);
    OfficeExportsNew(QStringLiteral("h2")); // lost on the way
    const QString nextSale = OfficeSells(*office, 60);
    OfficeExportsNew(QStringLiteral("h3"));
    EXPECT_EQ(PackageDocuments(QStringLiteral("h3")), lostSale + QLatin1Char(',') + nextSale);
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h3")), QStringLiteral("true"));
    EXPECT_EQ(Copies(kBranchDb, lostSale), 1);
    EXPECT_EQ(Copies(kBranchDb, nextSale), 1);

    // The east branch says it holds both; the west, which read nothing
    // since, holds head office's next package back to where it stands, and
    // the east passes over what it holds.
    Answer(kBranchSet, QStringLiteral("e2"));
    const QString third = OfficeSells(*office, 70);
    OfficeExportsNew(QStringLiteral("h4"));
    EXPECT_EQ(PackageDocuments(QStringLiteral("h4")), QStringList({ lostSale, nextSale, third }).join(QLatin1Char(',')));
    const int held = One(kBranchDb, "select count(*) from maincheck").toInt();
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h4")), QStringLiteral("true"));
    for (const QString& sale : { lostSale, nextSale, third })
        EXPECT_EQ(Copies(kBranchDb, sale), 1) << sale.toStdString();
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck").toInt(), held + 1);
    ASSERT_EQ(Read(kWestSet, kWestDb, QStringLiteral("h4")), QStringLiteral("true"));
    for (const QString& sale : { lostSale, nextSale, third })
        EXPECT_EQ(Copies(kWestDb, sale), 1) << sale.toStdString();

    // Once both have said so, head office offers nothing of those again.
    Answer(kBranchSet, QStringLiteral("e3"));
    Answer(kWestSet, QStringLiteral("w3"));
    OfficeSells(*office, 30);
    OfficeExportsNew(QStringLiteral("h5"));
    EXPECT_EQ(PackageDocuments(QStringLiteral("h5")), One(kDb, "select max(id) from maincheck").toString());
}

TEST_F(OfficeDocumentsTest, RestoredBranchGetsAgainWhatItsRestoreTookAway)
{
    SendGoods();
    auto office = LoggedIn();
    OfficeExportsNew(QStringLiteral("h1"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h1")), QStringLiteral("true"));
    const QString saved = BackUp(*Branch(), QStringLiteral("east"));

    const QString first = OfficeSells(*office, 40);
    OfficeExportsNew(QStringLiteral("h2"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h2")), QStringLiteral("true"));
    Answer(kBranchSet, QStringLiteral("e1"));
    const QString second = OfficeSells(*office, 60);
    OfficeExportsNew(QStringLiteral("h3"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h3")), QStringLiteral("true"));
    EXPECT_EQ(Copies(kBranchDb, first), 1);
    EXPECT_EQ(Copies(kBranchDb, second), 1);

    // Restored, the branch holds neither sale and says so with its next
    // package; head office's next package brings both again.
    ASSERT_EQ(Branch()->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    EXPECT_EQ(Copies(kBranchDb, first), 0);
    EXPECT_EQ(Copies(kBranchDb, second), 0);
    const QString books = Gaps(kBranchDb);
    Answer(kBranchSet, QStringLiteral("e2"));
    OfficeExportsNew(QStringLiteral("h4"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h4")), QStringLiteral("true"));
    EXPECT_EQ(Copies(kBranchDb, first), 1);
    EXPECT_EQ(Copies(kBranchDb, second), 1);
    EXPECT_EQ(Gaps(kBranchDb), books);
}

} // namespace

namespace {
using namespace exchangetest;

// A branch made from head office's backup holds head office's documents of
// then under head office's ids: a head-office package that offers them again
// (for a branch further behind) and its own first package of every document
// bring none of them twice.
TEST_F(OfficeDocumentsTest, BranchMadeFromHeadOfficesBackupTakesNoneOfItsDocumentsTwice)
{
    SendGoods();
    auto office = LoggedIn();
    OfficeExportsNew(QStringLiteral("h1"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h1")), QStringLiteral("true"));
    Answer(kBranchSet, QStringLiteral("e1"));
    const QString before = OfficeSells(*office, 40);
    OfficeExportsNew(QStringLiteral("h2")); // the east branch does not read it
    const QString saved = BackUp(*office, QStringLiteral("office"));

    // The west branch is made from that backup and names its store.
    ASSERT_EQ(LoggedInOn(kWestSet)->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '分店导出数据到总部', '本分店标识', '3' from systemset");
    const int held = One(kWestDb, "select count(*) from maincheck").toInt();
    const QString after = OfficeSells(*office, 60);
    OfficeExportsNew(QStringLiteral("h3"));
    ASSERT_TRUE(PackageDocuments(QStringLiteral("h3")).startsWith(before));
    ASSERT_EQ(Read(kWestSet, kWestDb, QStringLiteral("h3")), QStringLiteral("true"));
    EXPECT_EQ(One(kWestDb, "select count(*) from maincheck").toInt(), held + 1);
    EXPECT_EQ(Copies(kWestDb, after), 1);

    // Its first package of every document brings head office none of its own.
    const int atOffice = One(kDb, "select count(*) from maincheck").toInt();
    const QString books = Gaps(kDb);
    ASSERT_EQ(LoggedInOn(kWestSet)->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("w1"));
    Bring(QStringLiteral("w1"));
    EXPECT_TRUE(LoggedIn()->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck").toInt(), atOffice);
    EXPECT_EQ(Gaps(kDb), books);
}

// A branch made from head office's backup that sells before it reads head
// office's first package: the documents of the backup are head office's,
// the sale is the branch's own and reaches head office.
TEST_F(OfficeDocumentsTest, BranchMadeFromHeadOfficesBackupKeepsWhatItSavedItselfAsItsOwn)
{
    SendGoods();
    auto office = LoggedIn();
    OfficeExportsNew(QStringLiteral("h1"));
    OfficeSells(*office, 40);
    const QString saved = BackUp(*office, QStringLiteral("office"));

    ASSERT_EQ(LoggedInOn(kWestSet)->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '分店导出数据到总部', '本分店标识', '3' from systemset");
    Exec(kWestDb, "update systemset set f_value='true' where mkey='其它配置' and name='允许负库存'");
    auto west = LoggedInOn(kWestSet);
    const QString own = Save(*west, QStringLiteral("零售单"),
                             QStringLiteral("customerid=^=6|^|chstoreid=^=3|^|sfmoney=^=55|^|skje=^=55|^|subjectid=^=0"),
                             QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=55|^|je=^=55"));
    ASSERT_EQ(Post(*west, QStringLiteral("零售单"), own), QStringLiteral("true"));
    const QString ownNumber = NumberOf(kWestDb, own);

    OfficeExportsNew(QStringLiteral("h2"));
    ASSERT_EQ(Read(kWestSet, kWestDb, QStringLiteral("h2")), QStringLiteral("true"));
    EXPECT_EQ(One(kWestDb, "select count(*) from checkorigin where checkid=?", { own }).toInt(), 0);

    const QString books = Gaps(kDb);
    const int atOffice = One(kDb, "select count(*) from maincheck").toInt();
    ASSERT_EQ(west->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton2" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("w1"));
    Bring(QStringLiteral("w1"));
    EXPECT_TRUE(LoggedIn()->call(QStringLiteral("drfddata")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kDb, "select count(*) from maincheck").toInt(), atOffice + 1);
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin where storeid=3 and sourceid=?", { own }).toInt(), 1) << ownNumber.toStdString();
    EXPECT_EQ(Gaps(kDb), books);
}

// A branch made from head office's backup before head office ever
// exported, which sells and exports before it reads head office's first
// package: head office's documents of the backup, a draft head office has
// deleted since among them, never go back to head office as the branch's.
TEST_F(OfficeDocumentsTest, BranchMadeFromABackupOfBeforeTheFirstExportSendsOnlyItsOwn)
{
    auto office = LoggedIn();
    OfficeSells(*office, 40);
    const QString draft = Save(*office, QStringLiteral("零售单"),
                               QStringLiteral("customerid=^=6|^|chstoreid=^=2|^|sfmoney=^=35|^|skje=^=35|^|subjectid=^=0"),
                               QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=35|^|je=^=35"));
    const QString saved = BackUp(*office, QStringLiteral("office"));
    ASSERT_EQ(office->call(QStringLiteral("writecheckinfo"), { QStringLiteral("零售单录入"), QStringLiteral("删除"), draft, QString(), QString(),
                                                               QStringLiteral("false"), QStringLiteral("false") }), QStringLiteral("true"));

    ASSERT_EQ(LoggedInOn(kWestSet)->call(QStringLiteral("restore"), { saved }), QStringLiteral("true"));
    Exec(kWestDb, "insert into systemset (id, mkey, name, f_value) select max(id) + 1, '分店导出数据到总部', '本分店标识', '3' from systemset");
    Exec(kWestDb, "update systemset set f_value='true' where mkey='其它配置' and name='允许负库存'");
    auto west = LoggedInOn(kWestSet);
    const QString own = Save(*west, QStringLiteral("零售单"),
                             QStringLiteral("customerid=^=6|^|chstoreid=^=3|^|sfmoney=^=55|^|skje=^=55|^|subjectid=^=0"),
                             QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=55|^|je=^=55"));
    ASSERT_EQ(Post(*west, QStringLiteral("零售单"), own), QStringLiteral("true"));

    const QString books = Gaps(kDb);
    const int atOffice = One(kDb, "select count(*) from maincheck").toInt();
    ASSERT_EQ(west->call(QStringLiteral("fdtozb"), { BranchChoices({ "RadioButton1" }) }), QStringLiteral("true"));
    Keep(QStringLiteral("w1"));
    Bring(QStringLiteral("w1"));
    const QString reply = LoggedIn()->call(QStringLiteral("drfddata"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("true"))) << reply.toStdString();
    EXPECT_EQ(One(kDb, "select count(*) from maincheck").toInt(), atOffice + 1);
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=3 and o.sourceid=?", { own }).toInt(), 1);
    EXPECT_EQ(One(kDb, "select count(*) from maincheck where sfmoney=35").toInt(), 0);
    EXPECT_EQ(Gaps(kDb), books);
}

// A branch restored to before head office reversed one of its documents:
// the restore does not give back the draft copy head office's package took
// away (the branch knows it was deleted), nothing of it is sent as the
// branch's own, and head office's next package brings nothing back.
TEST_F(OfficeDocumentsTest, RestoredBranchDoesNotReviveTheCopyOfADocumentReversedSince)
{
    SendGoods();
    auto office = LoggedIn();
    const QString sale = OfficeSells(*office, 40);
    OfficeExportsNew(QStringLiteral("h1"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h1")), QStringLiteral("true"));
    ASSERT_EQ(Copies(kBranchDb, sale), 1);
    const QString saved = BackUp(*Branch(), QStringLiteral("branch"));
    ASSERT_EQ(Post(*office, QStringLiteral("零售单"), sale, QStringLiteral("反冲")), QStringLiteral("true"));
    OfficeExportsNew(QStringLiteral("h2"));
    ASSERT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h2")).startsWith(QStringLiteral("true")));
    ASSERT_EQ(Copies(kBranchDb, sale), 0);

    // The reply names the copy the restore left out.
    const QString restored = Branch()->call(QStringLiteral("restore"), { saved });
    ASSERT_TRUE(restored.startsWith(QStringLiteral("数据已恢复。备份中的以下草稿在备份之后已被删除，没有恢复："))) << restored.toStdString();
    EXPECT_EQ(Copies(kBranchDb, sale), 0);
    const QString own = Sell(*Branch(), 2, 30);
    Answer(kBranchSet, QStringLiteral("e1"));
    EXPECT_EQ(One(kDb, "select count(*) from checkorigin o join maincheck m on m.id=o.checkid where o.storeid=2 and o.sourceid=?", { own }).toInt(), 1);
    OfficeExportsNew(QStringLiteral("h3"));
    EXPECT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h3")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(Copies(kBranchDb, sale), 0);
}

// A draft head office deletes after a branch took it: head office's next
// package deletes the branch's copy, and no later package brings it back.
TEST_F(OfficeDocumentsTest, ADraftDeletedAtHeadOfficeGoesAtTheBranchAndNeverComesBack)
{
    SendGoods();
    auto office = LoggedIn();
    const QString draft = Save(*office, QStringLiteral("零售单"),
                               QStringLiteral("customerid=^=6|^|chstoreid=^=2|^|sfmoney=^=35|^|skje=^=35|^|subjectid=^=0"),
                               QStringLiteral("goodsid=^=1|^|number=^=1|^|price=^=35|^|je=^=35"));
    OfficeExportsNew(QStringLiteral("h1"));
    ASSERT_EQ(Read(kBranchSet, kBranchDb, QStringLiteral("h1")), QStringLiteral("true"));
    ASSERT_EQ(Copies(kBranchDb, draft), 1);
    const QString number = NumberOf(kDb, draft);
    ASSERT_EQ(office->call(QStringLiteral("writecheckinfo"), { QStringLiteral("零售单录入"), QStringLiteral("删除"), draft, QString(), QString(),
                                                               QStringLiteral("false"), QStringLiteral("false") }), QStringLiteral("true"));

    OfficeExportsNew(QStringLiteral("h2"));
    const QString reply = Read(kBranchSet, kBranchDb, QStringLiteral("h2"));
    EXPECT_TRUE(reply.contains(QStringLiteral("已在对方删除，本处的草稿已删除。"))) << reply.toStdString();
    EXPECT_EQ(Copies(kBranchDb, draft), 0);
    // Head office's next package brings nothing back.
    OfficeExportsNew(QStringLiteral("h3"));
    EXPECT_TRUE(Read(kBranchSet, kBranchDb, QStringLiteral("h3")).startsWith(QStringLiteral("true")));
    EXPECT_EQ(One(kBranchDb, "select count(*) from maincheck where sfmoney=35").toInt(), 0) << number.toStdString();
}

} // namespace
