// What the record writers answer when they refuse: the words of the windows
// (what was refused and why), never a bare "false", and nothing changed.
#include "salesclerk.h"
#include "threadrun.h"
#include "writerfixture.h"

#include <functional>

namespace {

class WriterReplies : public WriterFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WriterFixture::SetUp());
        for (int id : { 1, 2 }) {
            Exec(QStringLiteral("insert or ignore into store (id, name) values (?, ?)"), { id, QStringLiteral("店%1").arg(id) });
            Exec(QStringLiteral("insert or ignore into goods (id, name, class) values (?, ?, '/镜架')"), { id, QStringLiteral("镜架%1").arg(id) });
        }
    }
    QString Doc(const QString& wname, const QString& dotype, const QString& key, const QString& header = QString(),
                const QString& lines = QString())
    {
        return writecheckinfo(m_session, { wname, dotype, key, header, lines, QStringLiteral("false"), QStringLiteral("false") });
    }
    QString Base(const QString& wname, const QString& dotype, const QString& key, const QString& data1)
    {
        return writeBaseinfo(m_session, { wname, dotype, key, data1, QStringLiteral("false") });
    }
    // A document of the kind stored as a draft, then given the state. A
    // return's line goes back, as its window stores it.
    QString Stored(const QString& wname, const QString& state = QString())
    {
        const bool back = wname.contains(QStringLiteral("退货"));
        const QString id = Doc(wname, QStringLiteral("添加"), QString(),
                               QStringLiteral("ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1|^|jhstoreid=^=2|^|djtype=^=")
                                   + wname.chopped(2),
                               back ? QStringLiteral("goodsid=^=1|^|number=^=-1|^|je=^=1") : QStringLiteral("goodsid=^=1|^|number=^=1|^|je=^=1"));
        EXPECT_GT(id.toLongLong(), 0) << id.toStdString();
        if (!state.isEmpty())
            Exec(QStringLiteral("update maincheck set ") + state + QStringLiteral(" where id=?"), { id });
        return id;
    }
    QString Everything()
    {
        QStringList all;
        for (const char* t : { "maincheck", "detailcheck", "systemset", "goods", "card", "storegoods" })
            all << Dump(QString::fromLatin1(t));
        return all.join(QStringLiteral("\n--\n"));
    }
};

const QString kAuditedNoChange = QStringLiteral("对不起，此单据已经审核，不允许修改。");
const QString kAuditedNoDelete = QStringLiteral("对不起，此单据已经审核，不允许删除。");

} // namespace

TEST_F(WriterReplies, EachRefusalSaysWhatWasRefusedAndWhyAndChangesNothing)
{
    QList<std::tuple<QString, std::function<QString()>, QString>> cases;
    // An audited document of each kind, neither changed nor deleted.
    for (const char* kind : { "零售单录入", "批发单录入", "进货单录入", "进货退货单录入", "销售退货单录入", "同价调拨单录入", "报损单录入",
                              "现金费用单录入", "收款单录入" }) {
        const QString wname = QString::fromUtf8(kind);
        const QString id = Stored(wname, QStringLiteral("ifcheck='true'"));
        cases.append({ wname + QStringLiteral(" audited, changed"),
            [=, this] { return Doc(wname, QStringLiteral("修改"), id, QStringLiteral("zy=^=x"), QStringLiteral("goodsid=^=2")); }, kAuditedNoChange });
        cases.append({ wname + QStringLiteral(" audited, deleted"), [=, this] { return Doc(QString(), QStringLiteral("删除"), id); }, kAuditedNoDelete });
    }
    // A reversed sale and its red-letter copy.
    const QString reversed = Stored(QStringLiteral("零售单录入"), QStringLiteral("ifcheck='true', ifrollback='true'"));
    const QString red = Stored(QStringLiteral("零售单录入"),
                               QStringLiteral("ifcheck='true', ifrollback='true', description='红字反冲【2024-03-01】的【零售单】'"));
    for (const QString& id : { reversed, red }) {
        cases.append({ QStringLiteral("reversed ") + id + QStringLiteral(", changed"),
            [=, this] { return Doc(QStringLiteral("零售单录入"), QStringLiteral("修改"), id, QStringLiteral("zy=^=x")); },
            QStringLiteral("对不起，此单据已经红字反冲，不允许修改。") });
        cases.append({ QStringLiteral("reversed ") + id + QStringLiteral(", deleted"), [=, this] { return Doc(QString(), QStringLiteral("删除"), id); },
            QStringLiteral("对不起，此单据已经红字反冲，不允许删除。") });
    }
    // An order marked executed.
    const QString order = Stored(QStringLiteral("零售订单录入"), QStringLiteral("ifcheck='true'"));
    cases.append({ QStringLiteral("executed order, deleted"), [=, this] { return Doc(QString(), QStringLiteral("删除"), order); },
        QStringLiteral("对不起，此单据已经执行，不允许删除。") });
    // A document that is not there.
    cases.append({ QStringLiteral("missing, changed"),
        [this] { return Doc(QStringLiteral("零售单录入"), QStringLiteral("修改"), QStringLiteral("424242"), QStringLiteral("zy=^=x")); },
        QStringLiteral("此单据不存在。") });
    cases.append({ QStringLiteral("missing, deleted"), [this] { return Doc(QString(), QStringLiteral("删除"), QStringLiteral("424242")); },
        QStringLiteral("此单据不存在。") });
    // A transfer into the store it comes from, added and made so.
    const QString transfer = Stored(QStringLiteral("同价调拨单录入"));
    for (const char* wname : { "同价调拨单录入", "变价调拨单录入" })
        cases.append({ QString::fromUtf8(wname) + QStringLiteral(" into its own store, added"),
            [=, this] {
                return Doc(QString::fromUtf8(wname), QStringLiteral("添加"), QString(), QStringLiteral("ifcheck=^=false|^|chstoreid=^=1|^|jhstoreid=^=1"),
                           QStringLiteral("goodsid=^=1|^|number=^=1"));
            },
            QStringLiteral("收货仓库不能与发货仓库相同。") });
    cases.append({ QStringLiteral("transfer made one into its own store"),
        [=, this] { return Doc(QStringLiteral("同价调拨单录入"), QStringLiteral("修改"), transfer, QStringLiteral("jhstoreid=^=1"), QStringLiteral("goodsid=^=1")); },
        QStringLiteral("收货仓库不能与发货仓库相同。") });
    // A base record with a text in a number field: the document writer's
    // words for it.
    const QString goods = Base(QStringLiteral("商品录入"), QStringLiteral("添加"), QStringLiteral("0"), QStringLiteral("name=^=镜架X|^|jhprice=^=12"));
    ASSERT_GT(goods.toLongLong(), 0) << goods.toStdString();
    cases.append({ QStringLiteral("goods added with jhprice abc"),
        [this] { return Base(QStringLiteral("商品录入"), QStringLiteral("添加"), QStringLiteral("0"), QStringLiteral("name=^=镜架Y|^|jhprice=^=abc")); },
        QStringLiteral("请输入数字。") });
    cases.append({ QStringLiteral("goods changed to jhprice abc"),
        [=, this] { return Base(QStringLiteral("商品录入"), QStringLiteral("修改"), goods, QStringLiteral("jhprice=^=abc")); },
        QStringLiteral("请输入数字。") });
    const QString badDate = Doc(QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), QStringLiteral("ifcheck=^=false|^|rq=^=2024-02-30"));
    cases.append({ QStringLiteral("card added with a date that is none"),
        [this] { return Base(QStringLiteral("储值卡录入"), QStringLiteral("添加"), QStringLiteral("0"), QStringLiteral("number=^=K9|^|rq=^=2024-02-30")); },
        badDate });

    for (const auto& [what, call, reply] : cases) {
        SCOPED_TRACE(what.toStdString());
        const QString before = Everything();
        EXPECT_EQ(call(), reply);
        EXPECT_EQ(Everything(), before);
    }
    EXPECT_NE(badDate, QStringLiteral("false"));
}

// A disk that cannot take the save (here: the file may not grow): the clerk
// learns the record was not saved and the disk needs looking at; once it
// can take it again, the same save goes through.
TEST_F(WriterReplies, ASaveTheDiskRefusesSaysSo)
{
    const QString draft = Stored(QStringLiteral("零售单录入"));
    const QString goods = Base(QStringLiteral("商品录入"), QStringLiteral("添加"), QStringLiteral("0"), QStringLiteral("name=^=镜架X"));
    const QString big = QString(400000, QLatin1Char('x'));
    const QString document = QStringLiteral("应用服务器的磁盘出错（磁盘已满、损坏或不能写入），此单据没有保存，请检查应用服务器的磁盘后再试。");
    const QString record = QStringLiteral("应用服务器的磁盘出错（磁盘已满、损坏或不能写入），此数据没有保存，请检查应用服务器的磁盘后再试。");
    const struct {
        const char* what;
        std::function<QString()> save;
        QString reply;
    } cases[] = {
        { "a new document",
            [&] { return Doc(QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), QStringLiteral("ifcheck=^=false|^|description=^=") + big); },
            document },
        { "a changed draft", [&] { return Doc(QStringLiteral("零售单录入"), QStringLiteral("修改"), draft, QStringLiteral("description=^=") + big); },
            document },
        { "a new goods item",
            [&] { return Base(QStringLiteral("商品录入"), QStringLiteral("添加"), QStringLiteral("0"), QStringLiteral("name=^=镜架Y|^|description=^=") + big); },
            record },
        { "a changed goods item", [&] { return Base(QStringLiteral("商品录入"), QStringLiteral("修改"), goods, QStringLiteral("description=^=") + big); },
            record },
    };
    const qint64 pages = Count(QStringLiteral("PRAGMA page_count"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = Everything();
        Count(QStringLiteral("PRAGMA max_page_count=%1").arg(pages));
        EXPECT_EQ(c.save(), c.reply);
        EXPECT_EQ(Everything(), before);
        Count(QStringLiteral("PRAGMA max_page_count=1073741823"));
        const QString saved = c.save();
        EXPECT_GT(saved.toLongLong(), 0) << saved.toStdString();
    }
}

// An audit and a delete of one draft at once: one of them wins, and the
// other says why it did nothing.
class AuditDeleteRace : public SalesShopServer {
};

TEST_F(AuditDeleteRace, TheLoserSaysWhy)
{
    SalesClerk clerk;
    ASSERT_TRUE(clerk.Open(m_server.port()));
    int audited = 0, deleted = 0;
    for (int i = 0; i < 20; ++i) {
        const QString id = clerk.Save(1);
        ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
        QString audit, removal;
        RunOnThreads(2, [&](int t) {
            auto link = LoggedIn();
            if (t == 0)
                audit = link->call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") });
            else
                removal = link->call(QStringLiteral("writecheckinfo"),
                    { QString(), QStringLiteral("删除"), id, QString(), QString(), QString(), QString() });
        });
        const bool there = One(QStringLiteral("deroziv"), QStringLiteral("select count(*) from maincheck where id=?"), { id }).toInt() == 1;
        if (there) {
            ++audited;
            EXPECT_EQ(audit, QStringLiteral("true"));
            EXPECT_EQ(removal, kAuditedNoDelete);
        } else {
            ++deleted;
            EXPECT_EQ(removal, QStringLiteral("true"));
            EXPECT_TRUE(audit == QStringLiteral("此单据不存在。") || audit == QStringLiteral("操作失败。")) << audit.toStdString();
        }
    }
    std::printf("[          ] of 20 races, the audit won %d, the delete %d\n", audited, deleted);
}
