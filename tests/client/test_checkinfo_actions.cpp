// The document browser against a real server: the lists load from the
// shipped definitions, and the actions of the drafts, the history, the
// orders and the templates refuse, ask, call and refresh as a clerk sees it.
// Boxes and questions are scripted; the document window is a stand-in that
// records how it was opened.
#include "documentfixture.h"
#include "showswhole.h"

#include "browser/Ucheckinfo.h"
#include "pickers/pickerlinks.h"
#include "printing/Uprintset.h"
#include "printing/printlayout.h"
#include "printing/xlsxbook.h"
#include "savedialog.h"
#include "sheetcells.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "dialogscript.h"
#include "loginfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSqlError>
#include <QSqlRecord>
#include <QLineEdit>
#include <QScrollBar>

namespace {

using Fields = QVariantMap;

// Every test starts from emptied business tables. The store holds 100 of one goods at 10 each, the
// cash subject comes from the shipped data, and a wholesale customer owes 80 against a limit of
// 100. The tests queue question answers, window saves and linked ids, and the hooks set up here
// take them from the front, in order.
class CheckinfoActions : public DocumentFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first under ASSERT_NO_FATAL_FAILURE, so a failed login or module
        // load stops the test before any table is cleared.
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        // Clearing these tables makes every list and id depend only on the rows each test inserts
        // below.
        for (const char* table : { "store", "goods", "storegoods", "maincheck", "detailcheck", "customer", "userinfo", "userright" })
            Exec(QStringLiteral("delete from ") + QLatin1String(table));
        // The setting under this key is set to 'false' before any document is made, so the server
        // handles the drafts with that setting off.
        Exec(QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
        Exec(QStringLiteral("delete from monthtable"));
        // A single month row whose start lies before the drafts' default day, so every draft falls
        // inside the current month.
        Exec(QStringLiteral("insert into monthtable (yf, qsdate) values ('本月', '2024-01-01')"));
        m_store = Insert("store", { { "name", QStringLiteral("总店") } });
        // A purchase price of 10 lets the stocktaking test derive its loss: 100 on the books, 97
        // counted, 3 × 10 = 30.
        m_goods = Insert("goods", { { "name", QStringLiteral("镜架A") }, { "class", QStringLiteral("/镜架") }, { "jhprice", 10 } });
        // The current and opening quantities and amounts are equal, so the stock starts with no
        // movement of its own.
        Insert("storegoods", { { "storeid", m_store }, { "goodsid", m_goods }, { "kcnumber", 100 }, { "kcmoney", 1000 },
                               { "qckcnumber", 100 }, { "qckcmoney", 1000 } });
        // The cash subject is looked up rather than inserted, because it comes with the shipped
        // definitions.
        m_cash = One(QStringLiteral("select id from subject where name='现金'")).toLongLong();
        // An owed 80 against a limit of 100 means that a credit wholesale draft of 30 takes the
        // receivable to 110. That is over the limit, which is what raises the over-credit question
        // in the batch audit tests.
        m_firm = Insert("customer", { { "name", QStringLiteral("眼镜批发行") }, { "class", QStringLiteral("/批发客户") },
                                      { "ysmoney", 80 }, { "qcysmoney", 80 }, { "ysuplimit", 100 } });
        // Each question's text is recorded and the next scripted answer is taken from the queue,
        // with Yes when the queue is empty. The presenter returned here is put back in TearDown.
        m_previousQuestions = SetQuestionPresenter([this](const QString& text, const QString&) {
            questions.append(text);
            return answers.isEmpty() ? true : answers.takeFirst();
        });
        // The document window's opener records "entry name|action|id". It then reports back a
        // saved flag and a pending linked document id, taken from the queues or defaulting to
        // "false" and "0", so a window that nothing was queued for counts as unsaved with no
        // linked document.
        RegisterWindowOpener(QStringLiteral("TFwcheck"), [this](WindowFields& f) {
            opened.append(f.value(QStringLiteral("DocEntryName")) + QLatin1Char('|') + f.value(QStringLiteral("DocAction")) + QLatin1Char('|')
                          + f.value(QStringLiteral("DocId")));
            // The browser reads DocSaved after the window closes. A "true" from the queue is what
            // makes it reload the list.
            f.set(QStringLiteral("DocSaved"), saves.isEmpty() ? QStringLiteral("false") : saves.takeFirst());
            // A non-zero LinkedDocPending makes the browser open that id next, as the
            // processing-document test checks with 77.
            f.set(QStringLiteral("LinkedDocPending"), linked.isEmpty() ? QStringLiteral("0") : linked.takeFirst());
        });
    }
    void TearDown() override
    {
        // The question presenter and the entry openers go back to their shipped behaviour, so
        // later suites see no scripted answers or recording openers.
        SetQuestionPresenter(m_previousQuestions);
        RegisterEntryOpeners();
        DocumentFixture::TearDown();
    }
    // A draft (header and one line) of a type; wholesale sales go on credit.
    qint64 Draft(const QString& type, const Fields& more = {}, const QString& rq = QStringLiteral("2024-03-01"))
    {
        // Defaults for a header: unaudited, not reversed, sold from the fixture's store for 30,
        // paid 30 in cash, entered by the super user, and numbered N1, N2 and so on per test. The
        // caller's fields replace any of these.
        Fields h { { "djtype", type }, { "rq", rq }, { "ifcheck", QStringLiteral("false") }, { "ifrollback", QStringLiteral("false") },
                   { "chstoreid", m_store }, { "cjmoney", 30 }, { "sfmoney", 30 }, { "subjectid", m_cash }, { "runner", QStringLiteral("超级用户") },
                   { "number", QStringLiteral("N%1").arg(++m_number) } };
        // QMap::insert replaces an existing key, so `more` can override a default such as sfmoney
        // or chstoreid.
        for (auto it = more.begin(); it != more.end(); ++it)
            h.insert(it.key(), it.value());
        const qint64 id = Insert("maincheck", h);
        // One line of 1 goods at 30 with discount 1, which matches the header's amount of 30.
        Insert("detailcheck", { { "checkid", id }, { "goodsid", m_goods }, { "number", 1 }, { "je", 30 }, { "price", 30 }, { "zk", 1 } });
        // New ids of the server follow the rows made here.
        for (const char* table : { "maincheck", "detailcheck", "store", "goods", "storegoods", "customer" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        // The id is the one the insert returned. The identity rows above make the server's next id
        // follow it.
        return id;
    }
    // The date range covers the whole year, so drafts of the default day and the monthtable start
    // both fall inside it. FormShow loads the list for the mode.
    std::unique_ptr<TFcheckinfo> Open(const QString& mode)
    {
        auto w = std::make_unique<TFcheckinfo>();
        w->BrowseMode = mode;
        w->StartDate = QStringLiteral("2024-01-01");
        w->EndDate = QStringLiteral("2024-12-31");
        w->FormShow();
        return w;
    }
    // The ids are read from hidden column 0, from the first data row down to the first blank row,
    // because the grid is padded with blank rows to a minimum height (17 rows with only two
    // documents in the first test).
    static QStringList Ids(TFcheckinfo& w)
    {
        QStringList ids;
        const StringMatrix& m = w.StringGrid1->GridModel()->Matrix();
        for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r)
            ids << m.Cell(0, r);
        return ids;
    }
    static QString Id(qint64 id) { return QString::number(id); }
    // The texts of the message boxes the fixture captured, in the order they were shown.
    QStringList Texts() const
    {
        QStringList t;
        for (const ::Shown& s : m_captured->shown)
            t << s.text;
        return t;
    }
    // This matches whole texts only, so a message that differs by one character does not count as
    // seen.
    bool Saw(const QString& text) const { return Texts().contains(text); }
    // The row whose hidden id matches is made current. When no row matches, the current id stays
    // as it was and the assertion fails the test.
    void Select(TFcheckinfo& w, const QString& id)
    {
        const StringMatrix& m = w.StringGrid1->GridModel()->Matrix();
        for (int r = 1; r < m.RowCount(); ++r)
            if (m.Cell(0, r) == id)
                w.StringGrid1->SetRow(r);
        ASSERT_EQ(w.CurrentDocId(), id);
    }

    // Ids of the fixture's rows, filled in SetUp and used as foreign keys by Draft and the tests.
    qint64 m_store = 0, m_goods = 0, m_cash = 0, m_firm = 0;
    // The counter behind the drafts' numbers. A test's first draft is N1, which the correction
    // test expects in its dialog.
    int m_number = 0;
    QStringList questions, opened;
    // Answers queued for the question presenter. When it runs out, later questions get Yes.
    QList<bool> answers;
    // Queued DocSaved and LinkedDocPending values, consumed one per opened document window.
    QStringList saves, linked;
    QuestionPresenter m_previousQuestions;
};

// The drafts list shows the retail and the wholesale draft, but not the purchase order or the
// template, in the order they were made.
TEST_F(CheckinfoActions, DraftsListWithCaptionsMinimumRowsAndBlankRowsDoNothing)
{
    const qint64 a = Draft(QStringLiteral("零售单"));
    const qint64 b = Draft(QStringLiteral("批发单"), { { "customerid", m_firm } });
    Draft(QStringLiteral("进货订单"));
    Draft(QStringLiteral("零售单模板"));
    auto w = Open(QStringLiteral("业务草稿"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("业务草稿"));
    EXPECT_EQ(Ids(*w), (QStringList { Id(a), Id(b) }));
    const StringMatrix& m = w->StringGrid1->GridModel()->Matrix();
    // 17 rows: the caption row, two documents and blank padding.
    EXPECT_EQ(m.RowCount(), 17);
    EXPECT_EQ(m.Cell(1, 0), QStringLiteral("行号"));
    EXPECT_EQ(m.Cell(2, 0), QStringLiteral("单据名称"));
    EXPECT_TRUE(w->StringGrid1->isColumnHidden(0));
    // Row 2 is the wholesale draft b, and its customer column shows the customer's name, not its
    // id.
    EXPECT_EQ(m.Cell(w->ColumnOf(QStringLiteral("往来单位")), 2), QStringLiteral("眼镜批发行"));
    EXPECT_EQ(m.Cell(w->ColumnOf(QStringLiteral("金额")), 1), QStringLiteral("30"));
    // A blank row: every action does nothing.
    w->StringGrid1->SetRow(5);
    // Modify and delete are called through member pointers. Neither may ask a question or open a
    // window on a blank row.
    for (auto action : { &TFcheckinfo::SpeedButton2Click, &TFcheckinfo::SpeedButton3Click })
        ((*w).*action)();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // A list that is none of the eight loads nothing.
    auto none = Open(QStringLiteral("全部单据"));
    EXPECT_TRUE(Ids(*none).isEmpty());
}

// The list is opened as the super user, and the user is switched afterwards. The sales right is
// therefore checked when the button is pressed, not when the list loads.
TEST_F(CheckinfoActions, ModifyDraftOpensItsEntryAndChecksTheSalesRight)
{
    const qint64 retail = Draft(QStringLiteral("零售单"));
    const qint64 whole = Draft(QStringLiteral("批发单"), { { "customerid", m_firm } });
    // Listed for the super user; the clerk who may only sell retail acts on it.
    auto w = Open(QStringLiteral("业务草稿"));
    // The third argument limits the clerk to retail sales, which is why the wholesale draft is
    // refused below.
    UseUser(QStringLiteral("小李"), { QStringLiteral("销售单录入权限") }, QStringLiteral("零售"));
    Select(*w, Id(whole));
    w->SpeedButton2Click();
    EXPECT_TRUE(Saw(QStringLiteral("对不起，您没有批发的权限。")));
    EXPECT_TRUE(opened.isEmpty());
    Select(*w, Id(retail));
    // A saved window makes the browser reload the list, after which the current row is back at 1.
    saves << QStringLiteral("true");
    w->SpeedButton2Click();
    EXPECT_EQ(opened, (QStringList { QStringLiteral("零售单录入|修改|") + Id(retail) }));
    EXPECT_EQ(w->StringGrid1->Row(), 1);
}

// One saved processing document reports a pending linked sale of 77, and the browser then opens
// that sale in edit mode. The second queued save, "false", is consumed by that second window.
TEST_F(CheckinfoActions, ProcessingDocumentOpensItsPendingSale)
{
    const qint64 doc = Draft(QStringLiteral("加工检测单"));
    auto w = Open(QStringLiteral("业务草稿"));
    Select(*w, Id(doc));
    saves << QStringLiteral("true") << QStringLiteral("false");
    linked << QStringLiteral("77");
    w->SpeedButton2Click();
    EXPECT_EQ(opened, (QStringList { QStringLiteral("加工检测单录入|修改|") + Id(doc), QStringLiteral("零售单录入|修改|77") }));
}

// Three retail drafts. The second is entered by a different runner, for the own-drafts rule later.
TEST_F(CheckinfoActions, DeleteRefusesAuditedAndOthersAndMovesRowsUp)
{
    const qint64 a = Draft(QStringLiteral("零售单"));
    const qint64 b = Draft(QStringLiteral("零售单"), { { "runner", QStringLiteral("小王") } });
    const qint64 c = Draft(QStringLiteral("零售单"));
    auto w = Open(QStringLiteral("业务草稿"));
    // Audited meanwhile: refused without a server call.
    Exec(QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(a));
    Select(*w, Id(a));
    w->SpeedButton3Click();
    EXPECT_TRUE(Saw(QStringLiteral("对不起，此单据已经审核，不允许删除。")));
    EXPECT_TRUE(questions.isEmpty());
    Exec(QStringLiteral("update maincheck set ifcheck='false' where id=%1").arg(a));
    // Deleted: the rows below move up, the list is not read again.
    Select(*w, Id(a));
    // No answer is queued, so the question gets Yes and the draft is deleted.
    w->SpeedButton3Click();
    EXPECT_EQ(questions, (QStringList { QStringLiteral("单据删除后，将不可恢复，是否真的删除？") }));
    EXPECT_EQ(Ids(*w), (QStringList { Id(b), Id(c) }));
    // Column 1 holds the row number. After a's removal, c has moved to row 2 and been renumbered
    // "2" without a reload.
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(1, 2), QStringLiteral("2"));
    // An invalid QVariant from One means the header row is gone from the server.
    EXPECT_FALSE(One(QStringLiteral("select id from maincheck where id=%1").arg(a)).isValid());
    // Only one's own drafts.
    UseUser(QStringLiteral("小李"), { QStringLiteral("销售单录入权限"), QStringLiteral("只能修改和删除自己录入的单据") });
    Select(*w, Id(b));
    w->SpeedButton3Click();
    EXPECT_TRUE(Saw(QStringLiteral("对不起，您只能删除自己录入的单据。")));
    // "零售单录入权限" alone does not allow it.
    m_captured->shown.clear();
    Exec(QStringLiteral("delete from userright"));
    w->SpeedButton3Click();
    EXPECT_TRUE(Saw(kNoRightText));
}

// A draft whose window spent from a card: deleting it gives the card its
// spend back, and the clerk is told.
TEST_F(CheckinfoActions, DeletingADraftSaysWhatItGaveBackToTheCard)
{
    // The card starts at 200 and a's card move spent 100 from it. Deleting a gives that 100 back:
    // 200 + 100 = 300, as the message and the card row show.
    Exec(QStringLiteral("delete from cardinout"));
    Exec(QStringLiteral("delete from card"));
    Exec(QStringLiteral("insert into card (id, number, ljmoney) values (1, 'C001', 200)"));
    const qint64 a = Draft(QStringLiteral("零售单"));
    Exec(QStringLiteral("insert into cardinout (id, cardid, rq, zjmoney, jsmoney, checkid) values (1, 1, '2024-03-01', 0, 100, %1)").arg(a));
    auto w = Open(QStringLiteral("业务草稿"));
    Select(*w, Id(a));
    answers << true;
    w->SpeedButton3Click();
    EXPECT_TRUE(Saw(QStringLiteral("卡号为：【C001】的储值卡已退回此单抵扣的：【100】，退回后此卡的余额为：【300】。")));
    EXPECT_EQ(One(QStringLiteral("select ljmoney from card where id=1")).toDouble(), 300);
    EXPECT_FALSE(One(QStringLiteral("select id from maincheck where id=%1").arg(a)).isValid());

    // A draft that topped the card up by 50, which the card has spent since:
    // it stays, listed, and the clerk is told why.
    const qint64 b = Draft(QStringLiteral("其它收入单"));
    Exec(QStringLiteral("insert into cardinout (id, cardid, rq, zjmoney, jsmoney, checkid) values (9, 1, '2024-03-01', 50, 0, %1)").arg(b));
    Exec(QStringLiteral("update card set ljmoney=20 where id=1"));
    // The list is reloaded so that b, made after the list opened, can be selected.
    w->RefreshKeepRow();
    Select(*w, Id(b));
    answers << true;
    w->SpeedButton3Click();
    EXPECT_TRUE(Saw(QStringLiteral("卡号为：【C001】的储值卡余额不足以扣回此单充值的【50】，不能删除此单；此单的充值已被消费，请审核此单。")));
    EXPECT_TRUE(One(QStringLiteral("select id from maincheck where id=%1").arg(b)).isValid());
    EXPECT_TRUE(Ids(*w).contains(Id(b)));
    EXPECT_EQ(One(QStringLiteral("select ljmoney from card where id=1")).toDouble(), 20);
    // The suite's later documents meet no card moves of these.
    Exec(QStringLiteral("delete from cardinout"));
    // The details go first and then the header, for the draft that survived the refused delete.
    Exec(QStringLiteral("delete from detailcheck where checkid=%1").arg(b));
    Exec(QStringLiteral("delete from maincheck where id=%1").arg(b));
}

// The question presenter is replaced for this test so that the audit happens while the question is
// shown. The server call that follows finds the draft audited and refuses.
TEST_F(CheckinfoActions, DeleteRefusedSaysWhyAndRefreshes)
{
    const qint64 a = Draft(QStringLiteral("零售单"));
    const qint64 b = Draft(QStringLiteral("零售单"));
    auto w = Open(QStringLiteral("业务草稿"));
    Select(*w, Id(a));
    // Audited between the look-up and the call: the question is the moment.
    answers << true;
    // The presenter captures by reference and edits a, which is still on the server, then answers
    // Yes.
    SetQuestionPresenter([&](const QString& text, const QString&) {
        questions.append(text);
        Exec(QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(a));
        return true;
    });
    w->SpeedButton3Click();
    EXPECT_TRUE(Saw(QStringLiteral("对不起，此单据已经审核，不允许删除。")));
    // The refusal reloads the list. a is now audited, so it leaves the drafts and only b is
    // listed.
    EXPECT_EQ(Ids(*w), (QStringList { Id(b) }));
    EXPECT_TRUE(One(QStringLiteral("select id from maincheck where id=%1").arg(a)).isValid());
}

// Two credit wholesale drafts, each of 30 with nothing paid. Either one alone would take the
// customer's 80 past the limit of 100.
TEST_F(CheckinfoActions, BatchAuditAsksPerDraftAndGoesOn)
{
    const qint64 a = Draft(QStringLiteral("零售单"));
    const qint64 credit = Draft(QStringLiteral("批发单"), { { "customerid", m_firm }, { "sfmoney", 0 } });
    const qint64 c = Draft(QStringLiteral("零售单"));
    const qint64 credit2 = Draft(QStringLiteral("批发单"), { { "customerid", m_firm }, { "sfmoney", 0 } });
    auto w = Open(QStringLiteral("业务草稿"));
    // Deleted since the listing: passed over.
    Exec(QStringLiteral("delete from maincheck where id=%1").arg(c));
    // Two confirmations, then No to the first over-credit question, Yes to the second.
    answers << true << true << false << true;
    w->SpeedButton4Click();
    ASSERT_EQ(questions.size(), 4);
    EXPECT_EQ(questions[0], QStringLiteral("全部审核将一次审核所有单据，是否真的审核？"));
    EXPECT_EQ(questions[1], QStringLiteral("请再次确认是否真的全部审核？"));
    EXPECT_EQ(questions[2], QStringLiteral("眼镜批发行的应收款已经超过其应收上限，是否继续发货？"));
    EXPECT_TRUE(m_captured->shown.isEmpty()) << Texts().join(',').toStdString();
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(a)).toString(), QStringLiteral("true"));
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(credit)).toString(), QStringLiteral("false"));
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(credit2)).toString(), QStringLiteral("true"));
    // After the batch, the list holds only the draft that was answered No.
    EXPECT_EQ(Ids(*w), (QStringList { Id(credit) }));
}

// The loss of 30 is derived from 3 short at 10 each, and the gain of 10 from 2 extra of the second
// goods at 5.
TEST_F(CheckinfoActions, StocktakingDraftsShowTheirAmountBeforeAndAfterTheBatchAudit)
{
    // Counted 97 of a book stock of 100 at 10 each, and 3 of a second goods
    // whose book was 1 at 5: a loss of 30 and a gain of 10.
    Exec(QStringLiteral("update storegoods set pdnumber=100, pdmoney=1000, reallynumber=97, ifcheck='√'"));
    const qint64 lens = Insert("goods", { { "name", QStringLiteral("镜片B") }, { "class", QStringLiteral("/镜片") }, { "jhprice", 5 } });
    Insert("storegoods", { { "storeid", m_store }, { "goodsid", lens }, { "kcnumber", 1 }, { "kcmoney", 5 }, { "pdnumber", 1 }, { "pdmoney", 5 },
                           { "reallynumber", 3 }, { "ifcheck", QStringLiteral("√") } });
    for (const char* table : { "goods", "storegoods" })
        Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
    // The server routine receives a query over the counted rows and puts a loss and a gain draft
    // into the drafts list.
    ASSERT_EQ(m_module->Call(QStringLiteral("pypk_qdetail"), { QStringLiteral("select storeid, goodsid, pdnumber, pdmoney, reallynumber from storegoods") }),
              QStringLiteral("自动盘盈盘亏已完成，所生成的盘盈，盘亏单已放入业务草稿。"));
    // Pairs of document name and amount, sorted so that the check does not depend on the order the
    // server made them in.
    const auto amounts = [](TFcheckinfo& w) {
        const StringMatrix& m = w.StringGrid1->GridModel()->Matrix();
        QStringList out;
        for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r)
            out << m.Cell(w.ColumnOf(QStringLiteral("单据名称")), r) + QLatin1Char(':') + m.Cell(w.ColumnOf(QStringLiteral("金额")), r);
        out.sort();
        return out;
    };
    auto drafts = Open(QStringLiteral("业务草稿"));
    EXPECT_EQ(amounts(*drafts), (QStringList { QStringLiteral("报损单:30"), QStringLiteral("报溢单:10") }));
    // The batch audit asks its two confirmations, which get Yes by default.
    drafts->SpeedButton4Click();
    EXPECT_TRUE(m_captured->shown.isEmpty()) << Texts().join(',').toStdString();
    EXPECT_TRUE(Ids(*drafts).isEmpty()) << "both audited";
    // Once audited, both drafts appear in the history with the same amounts.
    auto history = Open(QStringLiteral("经营历程"));
    EXPECT_EQ(amounts(*history), (QStringList { QStringLiteral("报损单:30"), QStringLiteral("报溢单:10") }));
}

// The clerk holds the batch right and the sales audit right only. The retail draft is audited, the
// credit draft needs the right to pass the limit, and the purchase draft needs its own audit
// right.
TEST_F(CheckinfoActions, BatchAuditWithoutARightLeavesThoseDrafts)
{
    const qint64 retail = Draft(QStringLiteral("零售单"));
    const qint64 credit = Draft(QStringLiteral("批发单"), { { "customerid", m_firm }, { "sfmoney", 0 } });
    const qint64 purchase = Draft(QStringLiteral("进货单"), { { "jhstoreid", m_store }, { "chstoreid", 0 }, { "customerid", m_firm } });
    UseUser(QStringLiteral("小李"), { QStringLiteral("批量审核权限"), QStringLiteral("销售单审核权限") });
    auto w = Open(QStringLiteral("业务草稿"));
    w->SpeedButton4Click();
    // The purchase needs its own audit right; the over-credit sale needs the
    // right to pass the limit, asked silently.
    EXPECT_EQ(Texts(), (QStringList { QStringLiteral("对不起，您不能审核有超额应收款的批发单。"), kNoRightText }));
    // Both questions are the batch's two confirmations. No over-credit question is asked.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=%1").arg(retail)).toString(), QStringLiteral("true"));
    EXPECT_EQ(Ids(*w), (QStringList { Id(credit), Id(purchase) }));
    // Nothing listed: nothing asked, no right checked.
    questions.clear();
    m_captured->shown.clear();
    // The template list is empty, so the batch returns before any question or right check.
    auto empty = Open(QStringLiteral("业务模板"));
    empty->SpeedButton4Click();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

TEST_F(CheckinfoActions, ReversalPaintsTheRowRedAndIsNotRepeated)
{
    const qint64 a = Draft(QStringLiteral("零售单"));
    // The document is audited directly through the server module, the same call the windows make.
    ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), Id(a), QStringLiteral("审核"), QString() }), QStringLiteral("true"));
    auto w = Open(QStringLiteral("经营历程"));
    ASSERT_EQ(Ids(*w), (QStringList { Id(a) }));
    // In the history, column 1 is hidden and the row-number caption moves to column 2.
    EXPECT_TRUE(w->StringGrid1->isColumnHidden(1));
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(2, 0), QStringLiteral("行号"));
    const QModelIndex cell = w->StringGrid1->GridModel()->index(0, 3);
    // Before the reversal the cell has no foreground colour, so the red checked below comes from
    // the reversal.
    EXPECT_FALSE(cell.data(Qt::ForegroundRole).isValid());
    // Both reversal questions get Yes by default.
    w->SpeedButton8Click();
    EXPECT_EQ(questions, (QStringList { QStringLiteral("红字反冲将反算此张单据，是否真的反冲？"), QStringLiteral("请再次确认是否真的反冲？") }));
    EXPECT_EQ(Texts(), QStringList());
    // Hidden column 1 of the first row now holds "true", the reversed flag that the red colour
    // follows.
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(1, 1), QStringLiteral("true"));
    EXPECT_EQ(w->StringGrid1->GridModel()->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // A second reversal of the same row is refused with a message and asks nothing.
    w->SpeedButton8Click();
    EXPECT_TRUE(Saw(QStringLiteral("此单据已经被冲帐，不能再进行反冲。")));
    // The history sort with the filter ticked hides the reversed row.
    DialogScript script;
    script.Then([](TFdialog& d) {
        auto* box = d.findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        box->setChecked(true);
        d.AcceptDialog();
    });
    w->SpeedButton29Click();
    EXPECT_FALSE(w->ShowReversed);
    EXPECT_TRUE(Ids(*w).isEmpty());
    EXPECT_EQ(script.modes, (QStringList { QStringLiteral("单据排序") }));
}

// A sale paid partly from a card, reversed from the list: the card has its
// spend back, the clerk is told, and the row shows the reversal.
TEST_F(CheckinfoActions, ReversalSaysWhatItGaveBackToTheCard)
{
    // The card has 280, and the sale's 30 is paid 10 in cash and 20 from the card. Reversing it
    // gives the 20 back: 280 + 20 = 300.
    Exec(QStringLiteral("delete from cardinout"));
    Exec(QStringLiteral("delete from card"));
    // Of the sale's 30, 20 from the card: a card pays at most what the lines come to.
    Exec(QStringLiteral("insert into card (id, number, ljmoney) values (1, 'C001', 280)"));
    const qint64 a = Draft(QStringLiteral("零售单"), { { "cjmoney", 10 }, { "sfmoney", 10 } });
    Exec(QStringLiteral("insert into cardinout (id, cardid, rq, zjmoney, jsmoney, checkid) values (1, 1, '2024-03-01', 0, 20, %1)").arg(a));
    ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), Id(a), QStringLiteral("审核"), QString() }), QStringLiteral("true"));
    auto w = Open(QStringLiteral("经营历程"));
    Select(*w, Id(a));
    w->SpeedButton8Click();
    EXPECT_EQ(Texts(), QStringList { QStringLiteral("卡号为：【C001】的储值卡已退回此单抵扣的：【20】，退回后此卡的余额为：【300】。") });
    EXPECT_EQ(One(QStringLiteral("select ljmoney from card where id=1")).toDouble(), 300);
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(1, 1), QStringLiteral("true"));
}

// An audited draft whose number, summary and description are corrected through two scripted
// dialogs: first the choice of what to correct, then the values.
TEST_F(CheckinfoActions, CorrectionsHoldQuotesAndTheStateDoesNotRefresh)
{
    const qint64 a = Draft(QStringLiteral("零售单"), { { "zy", QStringLiteral("旧") } });
    Exec(QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(a));
    auto w = Open(QStringLiteral("经营历程"));
    Select(*w, Id(a));
    DialogScript script;
    script.Then([](TFdialog& d) {
        d.Results = { QStringLiteral("修改单据编号") };
        d.accept();
    });
    script.Then([](TFdialog& d) {
        // The second dialog opens with the document's current number, N1, as its first input.
        EXPECT_EQ(d.Inputs.value(0), QStringLiteral("N1"));
        // The inputs carry single quotes and a statement separator. The checks below expect each
        // one stored exactly as typed, and the draft row still present.
        d.Results = { QStringLiteral("LS-'01"), QStringLiteral("王'五的镜"), QStringLiteral("x'); delete from maincheck; --") };
        d.accept();
    });
    w->SpeedButton28Click();
    EXPECT_EQ(One(QStringLiteral("select number from maincheck where id=%1").arg(a)).toString(), QStringLiteral("LS-'01"));
    EXPECT_EQ(One(QStringLiteral("select zy from maincheck where id=%1").arg(a)).toString(), QStringLiteral("王'五的镜"));
    EXPECT_EQ(One(QStringLiteral("select description from maincheck where id=%1").arg(a)).toString(),
              QStringLiteral("x'); delete from maincheck; --"));
    // The number column of the grid is updated in place with the new value.
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(w->ColumnOf(QStringLiteral("单据编号")), 1), QStringLiteral("LS-'01"));
    DialogScript state;
    state.Then([](TFdialog& d) {
        d.Results = { QStringLiteral("修改眼镜状态") };
        d.accept();
    });
    state.Then([](TFdialog& d) {
        d.Results = { QStringLiteral("等待取镜") };
        d.accept();
    });
    // The state correction runs through the same button with a different choice.
    w->SpeedButton28Click();
    EXPECT_EQ(One(QStringLiteral("select yjstate from maincheck where id=%1").arg(a)).toString(), QStringLiteral("等待取镜"));
    // The state is written on the server, but its grid cell stays empty because that column is not
    // reloaded.
    EXPECT_EQ(w->StringGrid1->GridModel()->Matrix().Cell(w->ColumnOf(QStringLiteral("眼镜状态")), 1), QString());
}

TEST_F(CheckinfoActions, OrdersTurnIntoDocumentsAndMoveWhenExecuted)
{
    // A retail order with sfnumber 1 on its line, which puts it in the unprocessed-order list.
    const qint64 order = Draft(QStringLiteral("零售订单"), { { "customerid", m_firm } });
    Exec(QStringLiteral("update detailcheck set sfnumber=1 where checkid=%1").arg(order));
    auto w = Open(QStringLiteral("未处理零售订单"));
    // The unprocessed retail orders list has its own caption, different from its mode string.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("零售订单发货"));
    ASSERT_EQ(Ids(*w), (QStringList { Id(order) }));
    // Turning the order into a sale opens a new retail document in edit mode. Its id is only known
    // at run time, so just the prefix is checked.
    w->SpeedButton15Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("零售单录入|修改|"))) << opened[0].toStdString();
    // The same order can also produce a purchase order.
    w->SpeedButton34Click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("进货订单录入|修改|"))) << opened[1].toStdString();
    // Marking it executed removes it from this list at once, and the current row resets to 1.
    w->MarkExecuted();
    EXPECT_TRUE(Ids(*w).isEmpty());
    EXPECT_EQ(w->StringGrid1->Row(), 1);
    // The order appears in the processed list, where viewing opens it read-only.
    auto done = Open(QStringLiteral("已处理销售订单"));
    EXPECT_EQ(Ids(*done), (QStringList { Id(order) }));
    done->SpeedButton25Click();
    EXPECT_EQ(opened.last(), QStringLiteral("零售订单录入|查看|") + Id(order));
}

// A template is made from an audited wholesale document in the history. It is then used, edited
// and deleted from the template list.
TEST_F(CheckinfoActions, TemplateIsMadeUsedAndDeleted)
{
    const qint64 a = Draft(QStringLiteral("批发单"), { { "customerid", m_firm } });
    Exec(QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(a));
    auto history = Open(QStringLiteral("经营历程"));
    Select(*history, Id(a));
    history->SpeedButton27Click();
    EXPECT_EQ(Texts(), (QStringList { QStringLiteral("当前单据的业务模板已经生成，您可以到业务模板里查看。") }));
    auto w = Open(QStringLiteral("业务模板"));
    const QStringList ids = Ids(*w);
    ASSERT_EQ(ids.size(), 1);
    // The template's name is the document type followed by the word for template.
    EXPECT_EQ(w->CurrentCell(QStringLiteral("模板名称")), QStringLiteral("批发单模板"));
    // Using the template opens a new wholesale document, so only the prefix is known.
    w->SpeedButton24Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("批发单录入|修改|")));
    // Editing opens the template row itself, by its own id.
    w->SpeedButton22Click();
    EXPECT_EQ(opened.last(), QStringLiteral("批发单录入|修改|") + ids[0]);
    // With no queued answer, the delete question gets Yes, and the template is removed from the
    // list and from the server.
    w->SpeedButton23Click();
    EXPECT_EQ(questions.last(), QStringLiteral("模板删除后，将不可恢复，是否真的删除？"));
    EXPECT_TRUE(Ids(*w).isEmpty());
    EXPECT_FALSE(One(QStringLiteral("select id from maincheck where id=%1").arg(ids[0])).isValid());
}

TEST_F(CheckinfoActions, MainWindowOpensTheDraftsAndTheOrders)
{
    const qint64 a = Draft(QStringLiteral("零售单"));
    const qint64 order = Draft(QStringLiteral("进货订单"));
    QStringList seen;
    // Two main-window controls open the browser modally. The callback records its caption and
    // current id, then closes it so the loop can go on.
    for (const char* control : { "N36", "N105" }) {
        WhenModal<TFcheckinfo>([&seen](TFcheckinfo* w) {
            seen << w->windowTitle() + QLatin1Char('|') + w->CurrentDocId();
            w->close();
        });
        m_main->RunControl(QString::fromLatin1(control));
    }
    // The second control opens the purchase-order receiving list, which shows the purchase order.
    EXPECT_EQ(seen, (QStringList { QStringLiteral("业务草稿|") + Id(a), QStringLiteral("进货订货收货|") + Id(order) }));
}

TEST_F(CheckinfoActions, PrintBringsTheLayoutInLineAndStagesTheShownRows)
{
    const qint64 a = Draft(QStringLiteral("零售单"), { { "zy", QStringLiteral("配镜") } });
    Exec(QStringLiteral("update maincheck set ifcheck='true' where id=%1").arg(a));
    QList<QStringList> staged;
    QSet<QString> figures;
    // The print window's opener comes back when the test ends.
    const ScopedOpener kept(QStringLiteral("TFprintset"));
    // The opener receives the layout name and a table of staged rows. It records which fields the
    // layout treats as figures, and copies every staged row while the table still exists.
    RegisterWindowOpener(QStringLiteral("TFprintset"), [&staged, &figures](WindowFields& f) {
        EXPECT_EQ(f.value(QStringLiteral("PrintName")), QStringLiteral("经营历程打印"));
        figures = PrintLayout::FigureFields(::data->Dbsetdata, f.value(QStringLiteral("PrintTable")));
        QSqlQuery q(::data->Dbsetdata);
        EXPECT_TRUE(q.exec(QStringLiteral("select * from ") + f.value(QStringLiteral("PrintTable"))));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            staged << row;
        }
    });
    auto w = Open(QStringLiteral("经营历程"));
    EXPECT_TRUE(w->Button(QStringLiteral("SpeedButton9"))->isEnabled());
    auto items = [] {
        QSqlQuery q(::data->Dbsetdata);
        q.exec(QStringLiteral("select setname,ord,cfname,efname,ifp,content from printset where pname='经营历程打印' "
                              "and setname in ('表格','表尾') order by setname,ord,cfname"));
        QStringList rows;
        while (q.next())
            rows << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                  q.value(4).toString(), q.value(5).toString() }.join(QLatin1Char('/'));
        return rows;
    };
    // Switched off in the layout editor: stays off.
    QSqlQuery off(::data->Dbsetdata);
    // A column switched off in the layout must stay off after PrintList brings the layout in line
    // with the grid.
    ASSERT_TRUE(off.exec(QStringLiteral("update printset set ifp='false' where pname='经营历程打印' and cfname='眼镜状态'")));
    w->PrintList();
    const QStringList first = items();
    EXPECT_TRUE(first.contains(QStringLiteral("表格/1/行号/AB1/true/")));
    EXPECT_TRUE(first.contains(QStringLiteral("表格/12/眼镜状态/AB12/false/")));
    // The footer keeps the operator filled with the current user and a page-number item.
    EXPECT_TRUE(first.contains(QStringLiteral("表尾/1/操作员//true/超级用户")));
    EXPECT_TRUE(first.contains(QStringLiteral("表尾/3/页号//true/")));
    ASSERT_EQ(staged.size(), 1);
    // 14 values: the row number and the 13 visible columns. Hidden columns are not staged.
    EXPECT_EQ(staged[0].size(), 14); // the row number and 13 columns, no hidden ones
    EXPECT_EQ(staged[0].value(0), QStringLiteral("1"));
    EXPECT_EQ(staged[0].value(1), QStringLiteral("零售单"));
    EXPECT_EQ(staged[0].value(12), QStringLiteral("配镜"));
    // The amounts are figures; the numbers and names of documents text.
    EXPECT_EQ(figures, (QSet<QString> { QStringLiteral("ab9"), QStringLiteral("ab10") }));
    QSqlQuery gone(::data->Dbsetdata);
    // The staging table is dropped after printing, so selecting from it fails.
    EXPECT_FALSE(gone.exec(QStringLiteral("select * from printtemp")));
    w->PrintList();
    // Printing a second time leaves the layout items exactly as the first time.
    EXPECT_EQ(items(), first);
    // An empty list prints nothing.
    staged.clear();
    // With every header deleted and the list reloaded, PrintList opens no print window.
    Exec(QStringLiteral("delete from maincheck"));
    w->FormShow();
    w->PrintList();
    EXPECT_TRUE(staged.isEmpty());
    // With no print opener registered, the reloaded list disables its print button.
    RegisterWindowOpener(QStringLiteral("TFprintset"), {});
    w->FormShow();
    EXPECT_FALSE(w->Button(QStringLiteral("SpeedButton9"))->isEnabled());
}

// The history exported to a workbook from its print window, with a sale
// reversed beside one that stands: the reversed sale keeps its figures and
// its red-letter copy gives them negative, as the books count them, so the
// amounts of the sheet add up to the sale that stands.
TEST_F(CheckinfoActions, TheHistorysWorkbookCountsAReversedSaleOnce)
{
    // Two audited sales of 120 and 350. The 350 is reversed later, which adds a red-letter copy of
    // −350, so the sheet's amounts total 120 + 350 − 350 = 120.
    const qint64 kept = Draft(QStringLiteral("零售单"), { { "cjmoney", 120 }, { "sfmoney", 120 } });
    const qint64 back = Draft(QStringLiteral("零售单"), { { "cjmoney", 350 }, { "sfmoney", 350 } });
    for (qint64 id : { kept, back })
        ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), Id(id), QStringLiteral("审核"), QString() }), QStringLiteral("true"));
    QStringList written;
    // The workbook opener only records the path, so no application is launched. The previous
    // opener is put back after printing.
    const WorkbookOpener previous = SetWorkbookOpener([&](const QString& path) {
        written << path;
        return true;
    });
    // This print opener drives the real print window: it answers the save dialog with a path in
    // the test's folder and exports before closing.
    const ScopedOpener print(QStringLiteral("TFprintset"), [this](WindowFields& fields) {
        TFprintset window;
        window.PrintName = fields.value(QStringLiteral("PrintName"));
        window.PrintTable = fields.value(QStringLiteral("PrintTable"));
        window.FormShow();
        WhenSaveDialog(m_dir.filePath(QStringLiteral("经营历程.xlsx")));
        window.SpeedButton5Click();
        window.FormClose();
    });
    auto w = Open(QStringLiteral("经营历程"));
    Select(*w, Id(back));
    w->SpeedButton8Click();
    ASSERT_EQ(Texts(), QStringList());
    ASSERT_EQ(Ids(*w).size(), 3) << "the sale that stands, the reversed sale and its red-letter copy";
    w->PrintList();
    SetWorkbookOpener(previous);
    ASSERT_EQ(written.size(), 1);
    const QHash<QString, SheetCell> cells = ReadSheet(written[0]);
    // The table's captions, then a line for each row of the list.
    int header = 0, amount = 0, paid = 0;
    // The first 19 rows are searched for the amount caption. The outer loop stops after the row
    // where it was found, and the paid column is searched in that same row.
    for (int row = 1; row < 20 && !header; ++row)
        for (int column = 1; column <= 14; ++column) {
            if (cells.value(Ref(row, column)).value == QStringLiteral("金额"))
                amount = column, header = row;
            if (cells.value(Ref(row, column)).value == QStringLiteral("实收实付"))
                paid = column;
        }
    ASSERT_GT(amount, 0);
    ASSERT_GT(paid, 0);
    QStringList amounts, paids;
    double sum = 0;
    // The three document rows follow the caption row directly. Each amount must be stored as a
    // number, not as text.
    for (int row = header + 1; row <= header + 3; ++row) {
        EXPECT_TRUE(cells.value(Ref(row, amount)).number) << row;
        amounts << cells.value(Ref(row, amount)).value;
        paids << cells.value(Ref(row, paid)).value;
        sum += cells.value(Ref(row, amount)).value.toDouble();
    }
    amounts.sort();
    paids.sort();
    EXPECT_EQ(amounts, (QStringList { QStringLiteral("-350"), QStringLiteral("120"), QStringLiteral("350") }));
    // Every sale is fully paid, so the paid column holds the same values as the amounts.
    EXPECT_EQ(paids, amounts);
    EXPECT_EQ(sum, 120);
    QFile::remove(written[0]);
}

// The history and the drafts at the window's size on a 1024x768 screen:
// the document names, the operator, every column's caption and an amount of
// five figures read whole, and the drafts' columns still fit the window
// without a scroll bar.
TEST_F(CheckinfoActions, HistoryAndDraftColumnsShowTheirTextsWhole)
{
    // The history is audited and shows its auditor. The drafts are unaudited and show who entered
    // them. Only the drafts are expected to fit without scrolling.
    const struct {
        const char* mode;
        bool audited;
        const char* operatorCaption;
        bool fits;
    } cases[] = { { "经营历程", true, "审核人", false }, { "业务草稿", false, "录入人", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Both tables are cleared per case, so each list holds exactly the one transfer document.
        Exec(QStringLiteral("delete from maincheck"));
        Exec(QStringLiteral("delete from detailcheck"));
        Draft(QStringLiteral("同价调拨单"), { { "ifcheck", c.audited ? QStringLiteral("true") : QStringLiteral("false") },
                                             { "jhstoreid", m_store }, { "zy", QStringLiteral("调货") } });
        auto w = Open(QString::fromUtf8(c.mode));
        // The window is shown and events are processed so that the column widths are laid out
        // before they are measured.
        w->show();
        QCoreApplication::processEvents();
        const StringMatrix& m = w->StringGrid1->GridModel()->Matrix();
        int name = -1, runner = -1;
        for (int col = 0; col < m.ColCount(); ++col) {
            if (m.Cell(col, 0) == QStringLiteral("单据名称"))
                name = col;
            if (m.Cell(col, 0) == QString::fromUtf8(c.operatorCaption))
                runner = col;
        }
        // Greater than 0 because column 0 is the hidden id column.
        ASSERT_GT(name, 0);
        ASSERT_GT(runner, 0);
        EXPECT_EQ(m.Cell(name, 1), QStringLiteral("同价调拨单"));
        EXPECT_EQ(m.Cell(runner, 1), QStringLiteral("超级用户"));
        EXPECT_TRUE(ShowsWhole(w->StringGrid1, name, QStringLiteral("同价调拨单"))) << w->StringGrid1->columnWidth(name);
        // A six-character document name is checked as the widest name the column must show.
        EXPECT_TRUE(ShowsWhole(w->StringGrid1, name, QStringLiteral("借进转进货单"))) << "six characters";
        EXPECT_TRUE(ShowsWhole(w->StringGrid1, runner, QStringLiteral("超级用户"))) << w->StringGrid1->columnWidth(runner);
        for (int col = 1; col < m.ColCount(); ++col) {
            // Hidden columns have zero width and are skipped.
            if (w->StringGrid1->columnWidth(col) == 0)
                continue;
            EXPECT_TRUE(ShowsWhole(w->StringGrid1, col, m.Cell(col, 0)))
                << m.Cell(col, 0).toStdString() << " " << w->StringGrid1->columnWidth(col);
            if (m.Cell(col, 0) == QStringLiteral("金额") || m.Cell(col, 0) == QStringLiteral("实收实付"))
                EXPECT_TRUE(ShowsWhole(w->StringGrid1, col, QStringLiteral("12345.67"))) << "an amount of five figures";
        }
        // The history has two columns more than the drafts: it scrolls
        // rather than cut a caption or an amount.
        if (c.fits)
            EXPECT_EQ(w->StringGrid1->horizontalScrollBar()->maximum(), 0) << "the columns fit the window";
        w->close();
    }
}

// Pictures of the drafts, the history with a reversed row and an order page,
// written to the test's folder (and to PQ_SHOTS when set).
TEST_F(CheckinfoActions, Shots)
{
    // A second customer and an employee are added, with the identity row bumped so that the
    // server's next employee id follows.
    const qint64 firm2 = Insert("customer", { { "name", QStringLiteral("蓝天眼镜有限公司") }, { "class", QStringLiteral("/批发客户") } });
    Insert("employee", { { "name", QStringLiteral("王芳") } });
    Exec(QStringLiteral("update systemset set f_value=(select max(id) from employee) where mkey='标识' and name='employee'"));
    Draft(QStringLiteral("零售单"), { { "zy", QStringLiteral("配镜") }, { "cjmoney", 358.5 }, { "sfmoney", 358.5 } });
    // An amount with three decimals shows how the grid renders it in the picture.
    Draft(QStringLiteral("批发单"), { { "customerid", firm2 }, { "cjmoney", 1200.456 }, { "sfmoney", 0 } });
    Draft(QStringLiteral("进货单"), { { "customerid", m_firm }, { "chstoreid", 0 }, { "jhstoreid", m_store }, { "cjmoney", 860 } });
    const qint64 sold = Draft(QStringLiteral("零售单"), { { "zy", QStringLiteral("隐形眼镜") } });
    const qint64 back = Draft(QStringLiteral("零售单"), { { "zy", QStringLiteral("太阳镜") } });
    for (qint64 id : { sold, back })
        ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), Id(id), QStringLiteral("审核"), QString() }), QStringLiteral("true"));
    // One of the two audited sales is reversed, so the history picture shows a red row.
    ASSERT_EQ(m_module->Call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), Id(back), QStringLiteral("反冲"), QString() }), QStringLiteral("true"));
    Draft(QStringLiteral("进货订单"), { { "customerid", m_firm }, { "chstoreid", 0 }, { "jhstoreid", m_store }, { "cjmoney", 2400 } });
    for (const auto& [mode, name] : { std::pair { QStringLiteral("业务草稿"), QStringLiteral("browser-drafts.png") },
                                      std::pair { QStringLiteral("经营历程"), QStringLiteral("browser-history.png") },
                                      std::pair { QStringLiteral("未处理进货订单"), QStringLiteral("browser-orders.png") } }) {
        // Each mode is opened, shown and grabbed after its events are processed. Drawn checks that
        // the picture is not blank before it is saved.
        auto w = Open(mode);
        w->show();
        QCoreApplication::processEvents();
        const QImage image = w->grab().toImage();
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, name, m_dir.path());
    }
}

} // namespace
