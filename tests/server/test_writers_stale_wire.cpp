// Two clerks on one server: a save never silently undoes what the other
// saved since the window loaded the draft or the record. A document window
// sends the ids of the lines it loaded and is refused over a draft saved
// since; a record editor sends the fields its clerk changed with the values
// it loaded, and the others keep what is stored; a retail sale gives its
// member only what the clerk changed in its window, never over a newer
// examination.
#include "ledgerinvariants.h"
#include "loadedvalues.h"
#include "salesclerk.h"

namespace {

const QString kDb = QStringLiteral("deroziv");
const QString kRetail = QStringLiteral("零售单录入");
const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");

// A member with her prescription and phone, as the optometrist stored them.
const QString kMember = QStringLiteral("insert into customer (id, number, name, class, ABC72, ABC73, lxphone, txaddress, fcrq, pjrq) "
                                       "values (7, 'LS000007', '王芳', '/零售客户', -1, -1.25, '111', '老地址', '2024-08-01', '')");

class StaleSaves : public SalesShopServer {
protected:
    void beforeStart() override
    {
        SalesShopServer::beforeStart();
        Exec(kDb, kMember);
        Exec(kDb, QStringLiteral("update goods set lsprice=120, cd='深圳' where id=1"));
    }

    // The header of a sale of one frame to the member, with the items given.
    static QString Head(const QString& more, const QString& rq = QStringLiteral("2024-02-20"), const QString& abc72 = QStringLiteral("-1"),
                        const QString& phone = QStringLiteral("111"))
    {
        return QStringLiteral("djtype=^=零售单|^|rq=^=%1|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1|^|customerid=^=7"
                              "|^|subjectid=^=%4|^|ABC72=^=%2|^|ABC73=^=-1.25|^|khdh=^=%3|^|fcrq=^=2024-08-01")
                   .arg(rq, abc72, phone, One(kDb, QStringLiteral("select id from subject where name='现金'")).toString())
            + more;
    }
    static QString Lines(int number)
    {
        return QStringLiteral("goodsid=^=1|^|number=^=%1|^|price=^=120|^|je=^=%2|^|zk=^=1").arg(number).arg(number * 120);
    }
    static QString Money(int number) { return QStringLiteral("|^|cjmoney=^=%1|^|sfmoney=^=%1").arg(number * 120); }
    static QString Save(WireClient& c, const QString& dotype, const QString& key, const QString& head, const QString& lines)
    {
        return c.call(QStringLiteral("writecheckinfo"), { kRetail, dotype, key, head, lines, QStringLiteral("true"), QStringLiteral("false") });
    }
    // What a window sends of the draft it loaded: its lines' ids.
    static QString Loaded(const QString& id)
    {
        return QStringLiteral("|^|") + LoadedValues::LineIdsItem + QStringLiteral("=^=")
            + One(kDb, QStringLiteral("select group_concat(id) from (select id from detailcheck where checkid=? order by id)"), { id }).toString();
    }
    // What a retail window started from for the member's fields.
    static QString Baseline(const QString& abc72, const QString& phone)
    {
        return QStringLiteral("|^|loaded:ABC72=^=%1|^|loaded:ABC73=^=-1.25|^|loaded:khdh=^=%2|^|loaded:fcrq=^=2024-08-01").arg(abc72, phone);
    }
    static QString Member(const char* column) { return One(kDb, QStringLiteral("select %1 from customer where id=7").arg(QLatin1String(column))).toString(); }
    static QStringList BooksFaults()
    {
        QStringList faults;
        Direct(kDb, [&](QSqlDatabase& d) { faults = books::MovementFaults(d) + books::StockFaults(d); });
        return faults;
    }
};

} // namespace

TEST_F(StaleSaves, AStaleWindowsAuditIsRefusedAndTheOtherClerksDraftIsPostedAsSaved)
{
    auto a = LoggedIn();
    auto b = LoggedIn();
    const QString id = Save(*a, kAdd, QString(), Head(Money(1)), Lines(1));
    ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
    const QString loadedByB = Loaded(id);
    const QString loadedByA = Loaded(id);
    // A raises the quantity to 3 and saves the draft.
    ASSERT_EQ(Save(*a, kModify, id, Head(Money(3) + loadedByA), Lines(3)), id);
    // B, still showing 1, presses 审核入帐: its save comes first and is refused.
    EXPECT_EQ(Save(*b, kModify, id, Head(Money(1) + loadedByB), Lines(1)), LoadedValues::DocumentChanged);
    EXPECT_EQ(One(kDb, QStringLiteral("select total(number) || '/' || total(je) from detailcheck where checkid=?"), { id }).toString(),
              QStringLiteral("3.0/360.0"));
    EXPECT_EQ(One(kDb, QStringLiteral("select cjmoney from maincheck where id=?"), { id }).toDouble(), 360);
    // B reopens the draft and audits what A saved: 3 frames, 360.
    ASSERT_EQ(Save(*b, kModify, id, Head(Money(3) + Loaded(id)), Lines(3)), id);
    EXPECT_EQ(b->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") }), QStringLiteral("true"));
    EXPECT_EQ(One(kDb, QStringLiteral("select kcnumber from storegoods where storeid=1 and goodsid=1")).toDouble(), 100000 - 3);
    EXPECT_EQ(BooksFaults(), QStringList());
}

TEST_F(StaleSaves, ASaveThatSendsNothingItLoadedIsNotCheckedAndAnEmptyDraftIsStillWatched)
{
    // The exchange and other callers that load nothing save as before.
    auto a = LoggedIn();
    const QString id = Save(*a, kAdd, QString(), Head(Money(1)), Lines(1));
    ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
    const QString stale = Loaded(id);
    ASSERT_EQ(Save(*a, kModify, id, Head(Money(2)), Lines(2)), id);
    EXPECT_EQ(Save(*a, kModify, id, Head(Money(1) + stale), Lines(1)), LoadedValues::DocumentChanged);
    // A draft loaded without lines: a save that gave it lines since is seen.
    const QString none = QStringLiteral("|^|") + LoadedValues::LineIdsItem + QStringLiteral("=^=");
    EXPECT_EQ(Save(*a, kModify, id, Head(Money(1) + none), Lines(1)), LoadedValues::DocumentChanged);
}

TEST_F(StaleSaves, AnOlderDraftAuditedAfterANewExamLeavesTheMembersPrescriptionAndPhone)
{
    auto counter = LoggedIn();
    auto optometrist = LoggedIn();
    // The sale's window took -1.00 and 111 from the member.
    const QString id = Save(*counter, kAdd, QString(), Head(Money(1) + Baseline(QStringLiteral("-1"), QStringLiteral("111"))), Lines(1));
    ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
    // The optometrist stores a new exam and phone in the member's record.
    ASSERT_EQ(optometrist->call(QStringLiteral("writeBaseinfo"),
                  { QStringLiteral("零售客户录入"), kModify, QStringLiteral("7"),
                    QStringLiteral("ABC72=^=-2.5|^|lxphone=^=222|^|loaded:ABC72=^=-1|^|loaded:lxphone=^=111"), QStringLiteral("false") }),
        QStringLiteral("7"));
    // A window opened before the exam saves for the first time, and the
    // draft is saved again and audited, by a window and by a caller that
    // sends nothing it loaded.
    const QString second = Save(*counter, kAdd, QString(), Head(Money(1) + Baseline(QStringLiteral("-1"), QStringLiteral("111"))), Lines(1));
    ASSERT_GT(second.toLongLong(), 0) << second.toStdString();
    ASSERT_EQ(Save(*counter, kModify, id, Head(Money(1) + Loaded(id) + Baseline(QStringLiteral("-1"), QStringLiteral("111"))), Lines(1)), id);
    ASSERT_EQ(Save(*counter, kModify, second, Head(Money(1)), Lines(1)), second);
    EXPECT_EQ(counter->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") }),
              QStringLiteral("true"));
    EXPECT_EQ(Member("ABC72").toDouble(), -2.5);
    EXPECT_EQ(Member("ABC73").toDouble(), -1.25);
    EXPECT_EQ(Member("lxphone"), QStringLiteral("222"));
    EXPECT_EQ(BooksFaults(), QStringList());
}

TEST_F(StaleSaves, ASaleGivesTheMemberWhatItsClerkChangedUnlessTheMemberChangedSinceOrHasALaterSale)
{
    auto counter = LoggedIn();
    // The clerk types a new phone and a new exam: the member takes both.
    const QString d = QStringLiteral("2024-02-20");
    const QString id = Save(*counter, kAdd, QString(),
        Head(Money(1) + Baseline(QStringLiteral("-1"), QStringLiteral("111")), d, QStringLiteral("-3"), QStringLiteral("333")), Lines(1));
    ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
    EXPECT_EQ(Member("lxphone"), QStringLiteral("333"));
    EXPECT_EQ(Member("ABC72").toDouble(), -3);
    // Typed over values the member no longer holds: nothing is copied.
    const QString stale = Save(*counter, kAdd, QString(),
        Head(Money(1) + Baseline(QStringLiteral("-1"), QStringLiteral("111")), d, QStringLiteral("-4"), QStringLiteral("444")), Lines(1));
    ASSERT_GT(stale.toLongLong(), 0) << stale.toStdString();
    EXPECT_EQ(Member("lxphone"), QStringLiteral("333"));
    EXPECT_EQ(Member("ABC72").toDouble(), -3);
    // A prescription from a sale dated before the member's latest sale.
    Exec(kDb, QStringLiteral("update customer set pjrq='2024-02-25' where id=7"));
    const QString older = Save(*counter, kAdd, QString(),
        Head(Money(1) + Baseline(QStringLiteral("-3"), QStringLiteral("333")), d, QStringLiteral("-5"), QStringLiteral("333")), Lines(1));
    ASSERT_GT(older.toLongLong(), 0) << older.toStdString();
    EXPECT_EQ(Member("ABC72").toDouble(), -3);
}

TEST_F(StaleSaves, TheMembersSaleDateIsHerLatestSaleWhateverTheOrderOfTheAudits)
{
    auto counter = LoggedIn();
    const QString late = Save(*counter, kAdd, QString(), Head(Money(1), QStringLiteral("2024-02-25")), Lines(1));
    const QString early = Save(*counter, kAdd, QString(), Head(Money(1), QStringLiteral("2024-02-15")), Lines(1));
    for (const QString& id : { late, early })
        ASSERT_EQ(counter->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") }),
                  QStringLiteral("true"));
    EXPECT_EQ(Member("pjrq"), QStringLiteral("2024-02-25"));
    EXPECT_EQ(BooksFaults(), QStringList());
}

TEST_F(StaleSaves, TwoEditorsOnOneRecordKeepEachOthersFieldsAndASameFieldChangeIsRefused)
{
    auto a = LoggedIn();
    auto b = LoggedIn();
    struct Case {
        const char* kind;
        const char* key;
        const char* first;  // A's change, with what A loaded
        const char* second; // B's change of another field
        const char* clash;  // a change over A's field from what B loaded
        const char* table;
        const char* kept;   // both changes, read back
    };
    const Case cases[] = {
        { "零售客户录入", "7", "lxphone=^=222|^|loaded:lxphone=^=111", "txaddress=^=新地址|^|loaded:txaddress=^=老地址",
            "lxphone=^=999|^|loaded:lxphone=^=111", "customer", "lxphone || '/' || txaddress" },
        { "镜架录入", "1", "lsprice=^=150|^|loaded:lsprice=^=120", "cd=^=厦门|^|loaded:cd=^=深圳", "lsprice=^=99|^|loaded:lsprice=^=120",
            "goods", "lsprice || '/' || cd" },
    };
    const QStringList expected { QStringLiteral("222/新地址"), QStringLiteral("150.0/厦门") };
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        auto save = [&](WireClient& w, const char* text) {
            return w.call(QStringLiteral("writeBaseinfo"),
                { QString::fromUtf8(c.kind), kModify, QLatin1String(c.key), QString::fromUtf8(text), QStringLiteral("false") });
        };
        EXPECT_EQ(save(*a, c.first), QLatin1String(c.key));
        EXPECT_EQ(save(*b, c.second), QLatin1String(c.key));
        EXPECT_EQ(save(*b, c.clash), LoadedValues::RecordChanged);
        EXPECT_EQ(One(kDb, QStringLiteral("select %1 from %2 where id=%3").arg(QLatin1String(c.kept), QLatin1String(c.table), QLatin1String(c.key)))
                      .toString(),
                  expected.at(i));
    }
    // A price set for many goods at once while an editor is open stays.
    Exec(kDb, QStringLiteral("update goods set lsprice=180 where id=1"));
    EXPECT_EQ(b->call(QStringLiteral("writeBaseinfo"),
                  { QStringLiteral("镜架录入"), kModify, QStringLiteral("1"), QStringLiteral("cd=^=广州|^|loaded:cd=^=厦门"), QStringLiteral("false") }),
        QStringLiteral("1"));
    EXPECT_EQ(One(kDb, QStringLiteral("select lsprice || '/' || cd from goods where id=1")).toString(), QStringLiteral("180.0/广州"));
}
