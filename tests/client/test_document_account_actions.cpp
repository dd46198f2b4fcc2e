// The actions of the document and account reports against a real server:
// corrections, reversal and templates from the business history, the
// drafts' batch approval and delete, and the account statement staged for
// the detail window.
#include "dialogscript.h"
#include "reportfixture.h"

#include "pickers/pickerlinks.h"
#include "reports/actions/Uqdetail.h"
#include "reports/framework/reportactions.h"
#include "shell/localstage.h"
#include "shell/openers.h"

#include <QSqlQuery>

namespace {

// Runs the document and account report actions against the live server and database, using TFquery
// windows that are opened by report name and driven through ReportActions::Run. Each test seeds
// rows with Draft or Sell, selects a grid row, queues dialog steps and Yes/No answers, runs one
// handler, then checks the database, the captured message boxes and the grid. The fixture swaps in
// recording openers for the detail and document windows in SetUp and puts the saved ones back in
// TearDown, so nothing real is shown. AccountStatementE2E adds a report definition and reads the
// local staging table while the recorded detail opener runs.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Fixture that records the windows the actions try to open and has helpers to seed, audit, read
// and select documents; the recorded lists live as long as one test.
class DocumentAccountActions : public ReportActionFixture {
protected:
    void SetUp() override
    {
        // The base setup must finish without a fatal failure before the openers are swapped;
        // otherwise the test stops here.
        ASSERT_NO_FATAL_FAILURE(ReportActionFixture::SetUp());
        // The existing opener is saved first so that TearDown can reinstall it.
        m_detail = FindWindowOpener(QStringLiteral("TFqdetail"));
        // The detail recorder calls whileDetailOpen from inside the opener call, so a test can
        // inspect what the action staged before the action regains control.
        RegisterWindowOpener(QStringLiteral("TFqdetail"), [this](WindowFields& f) {
            details << f;
            if (whileDetailOpen)
                whileDetailOpen();
        });
        m_document = FindWindowOpener(QStringLiteral("TFwcheck"));
        RegisterWindowOpener(QStringLiteral("TFwcheck"), [this](WindowFields& f) {
            documents << f;
            // Sets DocSaved to true in the fields handed back to the action, so the action sees
            // the document window as saved.
            f.set(QStringLiteral("DocSaved"), QStringLiteral("true"));
        });
    }
    void TearDown() override
    {
        // The saved openers are restored before the base teardown, so later tests in the same
        // process get the real windows back.
        RegisterWindowOpener(QStringLiteral("TFqdetail"), m_detail);
        RegisterWindowOpener(QStringLiteral("TFwcheck"), m_document);
        ReportActionFixture::TearDown();
    }

    // A draft of lines (goods id, quantity, price) for the customer; the id.
    qint64 Draft(const QString& type, qint64 customer, const QList<std::tuple<int, double, double>>& lines, const QString& rq,
                 double paid = -1, double amount = -1)
    {
        double total = 0;
        for (const auto& [g, n, p] : lines)
            total += n * p;
        if (amount < 0)
            amount = total;
        // Stores the header as unaudited and not reversed, with store 1 on both sides and the
        // super user as runner; numbers run D1, D2 and so on from m_number.
        const qint64 id = Insert("maincheck", { { "djtype", type }, { "rq", rq }, { "ifcheck", QStringLiteral("false") },
                                                { "ifrollback", QStringLiteral("false") }, { "chstoreid", 1 }, { "jhstoreid", 1 },
                                                { "customerid", customer }, { "cjmoney", amount }, { "sfmoney", paid < 0 ? amount : paid },
                                                { "subjectid", m_cash }, { "runner", QStringLiteral("超级用户") },
                                                { "number", QStringLiteral("D%1").arg(++m_number) } });
        for (const auto& [g, n, p] : lines)
            Insert("detailcheck", { { "checkid", id }, { "goodsid", g }, { "number", n }, { "price", p }, { "je", n * p }, { "zk", 1 } });
        // The rows were inserted directly, so the '标识' entry of each table in systemset is set to
        // that table's current max id to keep it in step.
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        return id;
    }
    QString Audit(const QString& type, qint64 id)
    {
        // Calls the server's shcheck method with the audit action and an empty fourth argument;
        // the reply text is returned as-is, and tests expect "true" on success.
        return m_module->Call(QStringLiteral("shcheck"), { type, QString::number(id), QStringLiteral("审核"), QString() });
    }
    QString Field(const char* field, qint64 id)
    {
        // The column name and id are spliced into the SQL as given; the value is trimmed before
        // tests compare it.
        return One(QStringLiteral("select %1 from maincheck where id=%2").arg(QLatin1String(field)).arg(id)).toString().trimmed();
    }
    void Open(TFquery& w, const char* report)
    {
        // The report name must be set before show, and SpeedButton1Click then runs the query, so
        // the grid is filled when Open returns.
        w.ReportName = S(report);
        w.show();
        w.SpeedButton1Click();
    }
    // Starts at row 1 because row 0 is the header and matches the id against column 0. It returns
    // 0 when the id is not listed, which tests use to mean "gone".
    static int RowOf(TFquery& w, qint64 id)
    {
        for (int r = 1; r < w.Grid().RowCount(); ++r)
            if (w.Grid().Cell(0, r) == QString::number(id))
                return r;
        return 0;
    }
    static void Run(TFquery& w, const char* handler) { ReportActions::Run(QLatin1String(handler), w); }

    // These lists collect the fields of every recorded detail and document window; a test clears
    // details itself when it counts them.
    QList<WindowFields> details, documents;
    // Empty unless a test sets it; the detail recorder skips it then.
    std::function<void()> whileDetailOpen;

private:
    WindowOpener m_detail, m_document;
};

// ---------------------------------------------------------------------------
// Business history

TEST_F(DocumentAccountActions, ReversalStopsBeforeItAsksOrGoesThroughOnce)
{
    // Sell is left to create the document; the newest maincheck id is taken as that document.
    Sell(S("零售单"), { { 1, 1, 150 } });
    const qint64 doc = One(QStringLiteral("select max(id) from maincheck")).toLongLong();
    struct Case {
        const char* name;
        const char* user;          // "" the super user
        QStringList rights;
        bool flagSet;              // column 1 says the document was reversed
        QList<bool> answers;
        const char* message;       // the box shown ("" none)
        int questions;
        const char* reversed;      // ifrollback afterwards
    };
    // Every case reopens the report against the same document, so only the last case may reverse
    // it, and each earlier one must leave ifrollback false.
    const QList<Case> cases {
        { "flag in column 1", "", {}, true, {}, "此单据已经被冲帐，不能再进行反冲。", 0, "false" },
        { "no audit right", "甲", { S("红字反冲权限") }, false, {}, "", 0, "false" },
        { "no reversal right", "乙", { S("销售单审核权限") }, false, {}, "", 0, "false" },
        { "another user's document", "丙", { S("销售单审核权限"), S("红字反冲权限"), S("只能修改和删除自己录入的单据") }, false, {},
          "对不起，您只能反冲自己审核的单据。", 0, "false" },
        { "No to the second question", "", {}, false, { true, false }, "", 2, "false" },
        { "reversed", "", {}, false, { true, true }, "", 2, "true" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with no user runs as the super user; the others switch to a named user with just
        // the listed rights.
        if (*c.user)
            UseUser(S(c.user), c.rights);
        else
            m_main->OperatorName = kSuperUser;
        Captured boxes;
        TFquery w;
        Open(w, "经营历程查询");
        const int row = RowOf(w, doc);
        ASSERT_GT(row, 0);
        // SetCell only changes the grid and never the database, so the flag case is refused on the
        // client before any question is asked.
        ASSERT_EQ(w.Grid().Cell(1, row), QStringLiteral("false"));
        if (c.flagSet)
            w.Grid().SetCell(1, row, QStringLiteral("true"));
        w.StringGrid1->SetRow(row);
        // questions collects the texts asked, and answers gives the Yes/No replies in order; both
        // are reset so counts are per case.
        questions.clear();
        answers = c.answers;
        Run(w, "ReverseDocument");
        EXPECT_EQ(questions.size(), c.questions);
        // With no expected text, the super user must see no box, while a restricted user still
        // gets exactly one box explaining the refusal.
        if (*c.message)
            EXPECT_EQ(boxes.shown.value(0).text, S(c.message));
        else if (!*c.user)
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        else
            EXPECT_EQ(boxes.shown.size(), 1) << "the rights check says why";
        EXPECT_EQ(Field("ifrollback", doc), QLatin1String(c.reversed));
        // The flag in column 1 only reads true if the report was queried again after the reversal.
        if (QLatin1String(c.reversed) == QLatin1String("true"))
            EXPECT_EQ(w.Grid().Cell(1, RowOf(w, doc)), QStringLiteral("true")) << "the report ran again";
    }
    {   // The server's refusal is shown as it came, once.
        m_main->OperatorName = kSuperUser;
        Captured boxes;
        TFquery w;
        Open(w, "经营历程查询");
        const int row = RowOf(w, doc);
        // The grid is forced back to false so the client check passes. The document is already
        // reversed in the database, so the refusal must come from the server, shown once and
        // neither as a bare "true" nor empty.
        w.Grid().SetCell(1, row, QStringLiteral("false"));
        w.StringGrid1->SetRow(row);
        answers = { true, true };
        Run(w, "ReverseDocument");
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_NE(boxes.shown.value(0).text, QStringLiteral("true"));
        EXPECT_FALSE(boxes.shown.value(0).text.isEmpty());
    }
}

// A sale paid partly from a card, reversed from the history: the card has
// its spend back and the clerk is told; the report runs again.
TEST_F(DocumentAccountActions, ReversalSaysWhatItGaveBackToTheCard)
{
    // Both card tables are emptied so that card 1 with a balance of 200 is the only card involved.
    Exec(S("delete from cardinout"));
    Exec(S("delete from card"));
    Exec(S("insert into card (id, number, ljmoney) values (1, 'C001', 200)"));
    // The amount of 50 overrides the line total of 150, and paid is also 50.
    const qint64 doc = Draft(S("零售单"), 1, { { 1, 1, 150 } }, S("2024-03-01"), 50, 50);
    // The card movement spends 100 against this document through checkid; reversing it should
    // return that 100, giving 200 + 100 = 300.
    Exec(QStringLiteral("insert into cardinout (id, cardid, rq, zjmoney, jsmoney, checkid) values (1, 1, '2024-03-01', 0, 100, %1)").arg(doc));
    ASSERT_EQ(Audit(S("零售单"), doc), S("true"));
    m_main->OperatorName = kSuperUser;
    Captured boxes;
    TFquery w;
    Open(w, "经营历程查询");
    const int row = RowOf(w, doc);
    ASSERT_GT(row, 0);
    w.StringGrid1->SetRow(row);
    answers = { true, true };
    Run(w, "ReverseDocument");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.value(0).text, S("卡号为：【C001】的储值卡已退回此单抵扣的：【100】，退回后此卡的余额为：【300】。"));
    EXPECT_EQ(One(S("select ljmoney from card where id=1")).toDouble(), 300);
    EXPECT_EQ(w.Grid().Cell(1, RowOf(w, doc)), QStringLiteral("true")) << "the report ran again";
}

// A draft whose window spent from a card, deleted from the drafts: the card
// has the spend back and the clerk is told.
TEST_F(DocumentAccountActions, DeletingADraftSaysWhatItGaveBackToTheCard)
{
    Exec(S("delete from cardinout"));
    Exec(S("delete from card"));
    Exec(S("insert into card (id, number, ljmoney) values (1, 'C001', 200)"));
    // Same setup as the reversal test, but the draft stays unaudited, so it appears in the drafts
    // report.
    const qint64 doc = Draft(S("零售单"), 1, { { 1, 1, 150 } }, S("2024-03-01"), 50, 50);
    Exec(QStringLiteral("insert into cardinout (id, cardid, rq, zjmoney, jsmoney, checkid) values (1, 1, '2024-03-01', 0, 100, %1)").arg(doc));
    m_main->OperatorName = kSuperUser;
    Captured boxes;
    TFquery w;
    Open(w, "业务草稿查询");
    w.StringGrid1->SetRow(RowOf(w, doc));
    // A single Yes answers the delete question.
    answers = { true };
    Run(w, "DeleteDraft");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.value(0).text, S("卡号为：【C001】的储值卡已退回此单抵扣的：【100】，退回后此卡的余额为：【300】。"));
    EXPECT_EQ(One(S("select ljmoney from card where id=1")).toDouble(), 300);
    EXPECT_EQ(RowOf(w, doc), 0) << "the draft is gone from the list";
}

TEST_F(DocumentAccountActions, CorrectionsKeepQuotesAndTemplatesCopyTheDocument)
{
    Sell(S("零售单"), { { 1, 1, 150 }, { 2, 2, 80 } });
    const qint64 doc = One(QStringLiteral("select max(id) from maincheck")).toLongLong();
    TFquery w;
    Open(w, "经营历程查询");
    w.StringGrid1->SetRow(RowOf(w, doc));
    {
        // The first dialog picks which header field to correct, and the second supplies number, zy
        // and description.
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Results = { QStringLiteral("修改单据编号") };
            d.accept();
        });
        script.Then([](TFdialog& d) {
            // Single quotes and a statement-like text must be stored and read back unchanged.
            d.Results = { QStringLiteral("LS-'01"), QStringLiteral("王'五的镜"), QStringLiteral("x'); delete from maincheck; --") };
            d.accept();
        });
        Run(w, "EditDocumentHeader");
    }
    EXPECT_EQ(Field("number", doc), QStringLiteral("LS-'01"));
    EXPECT_EQ(Field("zy", doc), QStringLiteral("王'五的镜"));
    EXPECT_EQ(Field("description", doc), QStringLiteral("x'); delete from maincheck; --"));
    EXPECT_EQ(At(w, "单据编号", RowOf(w, doc)), QStringLiteral("LS-'01")) << "the report ran again";
    {   // Cancelled: nothing changes.
        DialogScript script;
        // A script with no queued steps leaves the dialog unaccepted.
        Run(w, "EditDocumentHeader");
        EXPECT_EQ(Field("number", doc), QStringLiteral("LS-'01"));
    }

    Captured boxes;
    // The first run answers No to the template question; the second answers Yes and must show one
    // box.
    answers = { false };
    Run(w, "MakeTemplateFromDocument");
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where djtype='零售单模板'")).toInt(), 0) << "No sends nothing";
    answers = { true };
    Run(w, "MakeTemplateFromDocument");
    ASSERT_EQ(boxes.shown.size(), 1);
    // The template is a new maincheck row with its own type. It must be unaudited and carry both
    // detail lines, while the source keeps its own two.
    const qint64 copy = One(QStringLiteral("select id from maincheck where djtype='零售单模板'")).toLongLong();
    ASSERT_GT(copy, doc);
    EXPECT_EQ(Field("ifcheck", copy), QStringLiteral("false"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck where checkid=%1").arg(copy)).toInt(), 2);
    EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck where checkid=%1").arg(doc)).toInt(), 2);
}

TEST_F(DocumentAccountActions, SpectaclesStateOfOneOrEveryListedDocument)
{
    Sell(S("零售单"), { { 1, 1, 150 } });
    Sell(S("零售单"), { { 2, 1, 80 } });
    TFquery w;
    Open(w, "经营历程查询");
    // Both sales must be listed, so row 2 is filled.
    ASSERT_FALSE(w.Grid().Cell(0, 2).isEmpty());
    // Set to a custom mode so the test can check that the handler leaves the report in the
    // standard mode afterwards.
    w.QueryMode = S("自定义一般查询");
    // Builds a dialog step that picks the given state and accepts.
    auto pick = [](const char* state) {
        return [state](TFdialog& d) {
            d.Results = { S(state) };
            d.accept();
        };
    };
    {   // One row selected: every listed document changes.
        DialogScript script;
        script.Then(pick("等待取镜"));
        w.StringGrid1->SetRow(1);
        Run(w, "SevEruduziStateForAll");
    }
    // Only row 1 was selected, yet both listed documents carry the state.
    EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where yjstate='等待取镜'")).toInt(), 2);
    EXPECT_EQ(w.QueryMode, S("常用一般查询"));
    {   // Cancelled: nothing.
        DialogScript script;
        Run(w, "SevEruduziStateForAll");
        EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where yjstate='等待取镜'")).toInt(), 2);
    }
}

// ---------------------------------------------------------------------------
// Drafts

TEST_F(DocumentAccountActions, ApproveAllAnswersEachQuestionOnceAndFinishesTheBatch)
{
    // Customer 2 has a receivable limit of 10 and nothing owed, so the unpaid wholesale draft of
    // 60 goes over it.
    Exec(QStringLiteral("insert into customer (id, number, name, class, ysuplimit, ysmoney) values (2, 'C002', '批发甲', '/批发客户', 10, 0)"));
    Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name='customer'"));
    // The opening-stage flag is on, so auditing the first draft is what moves the books out of
    // that stage.
    Exec(QStringLiteral("update systemset set f_value='true' where mkey='期初建帐'"));
    Exec(QStringLiteral("delete from monthtable")); // the first audit opens the first month
    // The first draft is audited in the opening stage; the others fall in its first month.
    const qint64 opening = Draft(S("零售单"), 1, { { 1, 1, 150 } }, QStringLiteral("2024-02-26"));
    // paid is 0, so the full 60 becomes receivable for customer 2.
    const qint64 overCredit = Draft(S("批发单"), 2, { { 2, 1, 60 } }, QStringLiteral("2024-03-01"), 0);
    // 999 units of goods 2; the test expects this draft to be refused and left unaudited.
    const qint64 short_ = Draft(S("零售单"), 1, { { 2, 999, 80 } }, QStringLiteral("2024-03-01"));
    const qint64 clean = Draft(S("零售单"), 1, { { 1, 1, 150 } }, QStringLiteral("2024-03-01"));
    Captured boxes;
    TFquery w;
    Open(w, "业务草稿查询");
    ASSERT_EQ(w.ClientDataSet1.RecordCount(), 4) << w.ClientDataSet1.CommandText.toStdString();
    w.QueryMode = S("常用按类查询"); // a by-class result is not refreshed
    // Every question is recorded. Only the credit-limit question is answered No; every other
    // question gets Yes.
    SetQuestionPresenter([this](const QString& text, const QString&) {
        questions << text;
        return !text.contains(S("应收上限"));
    });
    Run(w, "ApproveAllDrafts");
    // The third question announces the stage change, and the fourth is the credit limit; the batch
    // must not ask any question twice.
    ASSERT_EQ(questions.size(), 4) << questions.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(questions.at(2).contains(S("进入了正轨")));
    EXPECT_TRUE(questions.at(3).contains(S("应收上限")));
    EXPECT_EQ(Field("ifcheck", opening), QStringLiteral("true"));
    EXPECT_EQ(Field("ifcheck", overCredit), QStringLiteral("false")) << "No leaves it a draft, shown nothing";
    EXPECT_EQ(Field("ifcheck", short_), QStringLiteral("false"));
    EXPECT_EQ(Field("ifcheck", clean), QStringLiteral("true")) << "the batch went on";
    ASSERT_EQ(boxes.shown.size(), 1) << "only the refusal";
    EXPECT_FALSE(boxes.shown.value(0).text.contains(S("应收上限")));
    // Row 4 still holds the last draft's id because a by-class result is not requeried.
    EXPECT_EQ(w.Grid().Cell(0, 4), QString::number(clean)) << "not refreshed by class";
}

// A template made from business history is kept as an unaudited document;
// it is no draft: the drafts list leaves it out, the batch audit does not
// touch it nor show a bare "false", and it cannot be deleted from there.
TEST_F(DocumentAccountActions, TemplatesAreNoDrafts)
{
    Sell(S("零售单"), { { 1, 1, 150 } });
    const qint64 sale = One(QStringLiteral("select max(id) from maincheck")).toLongLong();
    {
        // The history window and its boxes live in their own scope, so they are gone before the
        // drafts report opens.
        TFquery history;
        Open(history, "经营历程查询");
        history.StringGrid1->SetRow(RowOf(history, sale));
        Captured boxes;
        answers = { true };
        Run(history, "MakeTemplateFromDocument");
    }
    const qint64 kept = One(QStringLiteral("select id from maincheck where djtype='零售单模板'")).toLongLong();
    ASSERT_GT(kept, sale);
    const qint64 draft = Draft(S("零售单"), 1, { { 1, 1, 150 } }, QStringLiteral("2024-03-01"));
    Captured boxes;
    TFquery w;
    Open(w, "业务草稿查询");
    EXPECT_EQ(RowOf(w, kept), 0) << "the template is not listed";
    // Only the new draft is listed, in row 1; the template and the audited sale are not.
    ASSERT_EQ(RowOf(w, draft), 1);
    ASSERT_EQ(w.ClientDataSet1.RecordCount(), 1);
    answers = { true, true };
    Run(w, "ApproveAllDrafts");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_EQ(Field("ifcheck", draft), QStringLiteral("true"));
    EXPECT_EQ(Field("ifcheck", kept), QStringLiteral("false"));
    // The template keeps its single detail line after the batch.
    EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck where checkid=%1").arg(kept)).toInt(), 1) << "the template stays whole";
    EXPECT_EQ(JournalFaults(), QStringList());
}

TEST_F(DocumentAccountActions, DeleteRefusesAnAuditedDraftAndAnotherUsersDraft)
{
    // Both drafts are entered by the super user as runner, and the test requires the later one to
    // list in row 2.
    const qint64 a = Draft(S("零售单"), 1, { { 1, 1, 150 } }, QStringLiteral("2024-02-26"));
    const qint64 b = Draft(S("零售单"), 1, { { 1, 1, 150 } }, QStringLiteral("2024-02-27"));
    TFquery w;
    Open(w, "业务草稿查询");
    ASSERT_EQ(RowOf(w, b), 2);
    {   // Audited since the listing.
        Captured boxes;
        // The draft is audited after the report was listed, so the grid still shows it; delete
        // must refuse before asking any question.
        ASSERT_EQ(Audit(S("零售单"), a), QStringLiteral("true"));
        w.StringGrid1->SetRow(RowOf(w, a));
        Run(w, "DeleteDraft");
        EXPECT_EQ(boxes.shown.value(0).text, S("对不起，此单据已经审核，不允许删除。"));
        EXPECT_TRUE(questions.isEmpty());
    }
    {   // Another user's draft under the restriction.
        // This user may enter sales but only change or delete their own documents, and draft b
        // belongs to the super user.
        UseUser(S("丁"), { S("销售单录入权限"), S("只能修改和删除自己录入的单据") });
        Captured boxes;
        w.StringGrid1->SetRow(RowOf(w, b));
        Run(w, "DeleteDraft");
        EXPECT_EQ(boxes.shown.value(0).text, S("对不起，您只能删除自己录入的单据。"));
        EXPECT_EQ(Field("ifcheck", b), QStringLiteral("false"));
    }
    {   // No to the question, then Yes: the last draft goes, the row stays in the grid.
        m_main->OperatorName = kSuperUser;
        w.StringGrid1->SetRow(RowOf(w, b));
        // No keeps the draft; Yes deletes it, and afterwards RowOf finds no row for it.
        answers = { false };
        Run(w, "DeleteDraft");
        EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where id=%1").arg(b)).toInt(), 1);
        answers = { true };
        Run(w, "DeleteDraft");
        EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck where id=%1").arg(b)).toInt(), 0);
        EXPECT_EQ(RowOf(w, b), 0);
    }
}

TEST_F(DocumentAccountActions, ModifyOpensTheDraftAndRerunsToTheRow)
{
    // A wholesale draft is listed next to a retail one so the opener's entry name must follow the
    // selected row's type.
    const qint64 a = Draft(S("批发单"), 1, { { 1, 1, 150 } }, QStringLiteral("2024-02-26"));
    Draft(S("零售单"), 1, { { 1, 1, 150 } }, QStringLiteral("2024-02-27"));
    TFquery w;
    Open(w, "业务草稿查询");
    w.StringGrid1->SetRow(RowOf(w, a));
    Run(w, "ModifyRowDocument");
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.at(0).value(QStringLiteral("DocEntryName")), S("批发单录入"));
    EXPECT_EQ(documents.at(0).value(QStringLiteral("DocId")), QString::number(a));
    EXPECT_EQ(documents.at(0).value(QStringLiteral("DocAction")), S("修改"));
    // The report is run again after the window returns, and the selection must land back on the
    // same draft.
    EXPECT_EQ(w.StringGrid1->Row(), RowOf(w, a));
}

// ---------------------------------------------------------------------------
// Account statement

class AccountStatementE2E : public DocumentAccountActions {
protected:
    // Rewrites the account report's definition in the local readset; the first result column is
    // customer.id, which RowOf matches against.
    void DefineAccountReport()
    {
        const QString r = S("应收应付查询");
        Local(QStringLiteral("delete from readset where rname='应收应付查询'"));
        Row(r, "查询表名", 0, "", "", { { "etname", QStringLiteral("customer") } });
        Row(r, "查询结果", 0, "", "customer.id");
        Row(r, "查询结果", 1, "全名", "customer.name", { { "width", 120 } });
        Row(r, "查询结果", 2, "应收余额", "customer.ysmoney");
        Row(r, "查询结果", 3, "应收期限", "customer.ystime");
        Row(r, "查询结果", 4, "应付期限", "customer.yftime");
        Row(r, "查询结果", 5, "应收上限", "customer.ysuplimit");
        Row(r, "查询结果", 6, "应付上限", "customer.yfuplimit");
    }
    QList<QStringList> Staged()
    {
        QList<QStringList> rows;
        // Reads the rows the statement staged in the local stage database, in insertion order;
        // NULL becomes "_" so tests can tell an empty field from zero.
        QSqlQuery q(LocalStageDb());
        q.exec(QStringLiteral("select djtype,number,je,zjmoney,jsmoney,ljmoney from readtemp order by rowid"));
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 6; ++i)
                r << (q.value(i).isNull() ? QStringLiteral("_") : q.value(i).toString());
            rows << r;
        }
        return rows;
    }
};

TEST_F(AccountStatementE2E, RetailSaleWithDiscountAndPaymentFromTheOpeningBalance)
{
    DefineAccountReport();
    struct Case {
        double opening;
        const char* shown;
        const char* last;
    };
    // Opening balance plus 110 of sales less the 10 discount and the 30 payment: 10.239 + 110 − 10
    // − 30 = 80.239, and −10.239 gives 59.761. The header shows the opening cut to two places,
    // 10.23 and −10.23, not rounded.
    for (const Case& c : { Case { 10.239, "10.23", "80.239" }, Case { -10.239, "-10.23", "59.761" } }) {
        SCOPED_TRACE(c.shown);
        Exec(QStringLiteral("delete from maincheck"));
        Exec(QStringLiteral("delete from detailcheck"));
        Exec(QStringLiteral("update customer set qcysmoney=%1, ysmoney=0 where id=1").arg(c.opening));
        // The lines total 60 + 50 = 110, but the document amount is 100 and 30 is paid, so a
        // discount of 10 and a receipt of 30 follow.
        const qint64 sale = Draft(S("零售单"), 1, { { 1, 1, 60 }, { 2, 1, 50 } }, QStringLiteral("2024-03-01"), 30, 100);
        ASSERT_EQ(Audit(S("零售单"), sale), QStringLiteral("true"));
        TFquery w;
        Open(w, "应收应付查询");
        ASSERT_EQ(w.Grid().Cell(0, 1), QStringLiteral("1"));
        w.StringGrid1->SetRow(1);
        QList<QStringList> staged;
        QStringList totals;
        // The staged rows and the rendered detail must be captured here, because the staging table
        // is dropped once the detail closes.
        whileDetailOpen = [&] {
            staged = Staged();
            // The statement as the clerk sees it.
            TFqdetail detail;
            detail.DetailName = S("应收对帐查询");
            detail.resize(1024, 768);
            detail.show();
            QTest::qWaitForWindowExposed(&detail);
            totals = detail.StatusTexts();
            for (const QLabel* panel : detail.StatusBar1->findChildren<QLabel*>())
                EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text())) << "the total reads whole";
            SaveShot(detail.grab().toImage(), QStringLiteral("account-statement%1.png").arg(c.opening < 0 ? "-negative" : ""));
            detail.close();
        };
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Results = { QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31") };
            d.accept();
        });
        details.clear();
        Run(w, "BuildAccountStatement");
        ASSERT_EQ(details.size(), 1);
        EXPECT_EQ(details.at(0).value(QStringLiteral("DetailName")), S("应收对帐查询"));
        // Four rows are staged: the two sale lines, then the discount and the receipt.
        ASSERT_EQ(staged.size(), 4);
        EXPECT_EQ(staged.at(0).mid(0, 5), (QStringList { S("零售单"), "1", "60", "60", "0" }));
        EXPECT_EQ(staged.at(1).mid(1, 4), (QStringList { "1", "50", "50", "0" }));
        EXPECT_EQ(staged.at(2).mid(0, 1) + staged.at(2).mid(3, 2), (QStringList { S("打折"), "_", "10" }));
        EXPECT_EQ(staged.at(3).mid(0, 1) + staged.at(3).mid(3, 2), (QStringList { S("收款"), "_", "30" }));
        EXPECT_NEAR(staged.at(3).at(5).toDouble(), QString::fromLatin1(c.last).toDouble(), 1e-9) << "the balance starts uncut";
        // The increase is the 110 of lines, and the decrease is 10 + 30 = 40.
        EXPECT_EQ(totals, (QStringList { S("     应收增加合计：110"), S("     应收减少合计：40") }));
        EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='应收对帐查询' and cfname='此前应收余额'")), S(c.shown));
        EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='应收对帐查询' and cfname='往来客商'")), S("零售客户"));
        EXPECT_EQ(LocalOne(QStringLiteral("select content from readset where rname='应收对帐查询' and cfname='终止日期'")), QStringLiteral("2024-03-31"));
        QSqlQuery gone(LocalStageDb());
        // The select must fail outright because readtemp no longer exists.
        EXPECT_FALSE(gone.exec(QStringLiteral("select count(*) from readtemp"))) << "dropped when the detail closed";
    }
}

TEST_F(AccountStatementE2E, RightsAndTheSupplierSide)
{
    DefineAccountReport();
    Exec(QStringLiteral("insert into customer (id, number, name, class) values (2, 'S001', '供应甲', '/供货商')"));
    TFquery w;
    Open(w, "应收应付查询");
    const int supplier = RowOf(w, 2);
    ASSERT_GT(supplier, 0);
    {
        Captured boxes;
        // Without the payables right, the supplier row is refused with a box and no dialog is ever
        // opened.
        w.CanSeePayables = false;
        w.StringGrid1->SetRow(supplier);
        DialogScript script;
        Run(w, "BuildAccountStatement");
        EXPECT_EQ(boxes.shown.value(0).text, S("对不起，您没有此项操作的权限。"));
        EXPECT_TRUE(script.modes.isEmpty());
    }
    {
        w.CanSeePayables = true;
        // With the by-class flag on, the supplier statement opens the by-class payables detail;
        // details still holds one entry because the refused run opened none.
        w.StatementByClass = QStringLiteral("true");
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Results = { QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31") };
            d.accept();
        });
        Run(w, "BuildAccountStatement");
        ASSERT_EQ(details.size(), 1);
        EXPECT_EQ(details.at(0).value(QStringLiteral("DetailName")), S("应付对帐按类查询"));
    }
}

// ---------------------------------------------------------------------------
// Terms, limits and points

TEST_F(AccountStatementE2E, TermsAndLimitsForTheRowOrTheWholeList)
{
    DefineAccountReport();
    Exec(QStringLiteral("insert into customer (id, number, name, class) values (2, 'C002', '批发乙', '/批发客户')"));
    TFquery w;
    Open(w, "应收应付查询");
    ASSERT_EQ(RowOf(w, 2), 2);
    // Builds a dialog step that fills the given results and accepts.
    auto answer = [](QStringList results) {
        return [results](TFdialog& d) {
            d.Results = results;
            d.accept();
        };
    };
    struct Case {
        const char* handler;
        QStringList results;
        const char* check;     // select over customer 1 and 2
        const char* expected;
        const char* caption;
        const char* shown1;
        const char* shown2; // the second row (unticked: as it was)
    };
    // The cases run in sequence on the same two customers, and the third result is the whole-list
    // flag. Row 1 alone gets terms, then both get 2024-06-01 with an empty payable term, then
    // limits 500/0 go to row 1 only, and finally 300/200 go to both.
    const QList<Case> cases {
        { "SetCustomerTerms", { "2024-04-01", "2024-05'01", "false" }, "ifnull(ystime,'')||'/'||ifnull(yftime,'')", "2024-04-01/2024-05'01 /",
          "应付期限", "2024-05'01", "" },
        { "SetCustomerTerms", { "2024-06-01", "", "true" }, "ifnull(ystime,'')||'/'||ifnull(yftime,'')", "2024-06-01/ 2024-06-01/", "应收期限",
          "2024-06-01", "2024-06-01" },
        { "SetCustomerLimits", { "500", "0", "false" }, "ysuplimit||'/'||yfuplimit", "500.0/0.0 0.0/0.0", "应收上限", "500", "0" },
        { "SetCustomerLimits", { "300", "200", "true" }, "ysuplimit||'/'||yfuplimit", "300.0/200.0 300.0/200.0", "应付上限",
          "200", "200" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        // Row 1 is selected each time, so row 2 changes only when the whole-list flag is true.
        w.StringGrid1->SetRow(1);
        DialogScript script;
        script.Then(answer(c.results));
        Run(w, c.handler);
        QStringList got;
        for (int id : { 1, 2 })
            got << One(QStringLiteral("select %1 from customer where id=%2").arg(QLatin1String(c.check)).arg(id)).toString();
        EXPECT_EQ(got.join(QLatin1Char(' ')), QString::fromUtf8(c.expected));
        EXPECT_EQ(At(w, c.caption, 1), S(c.shown1));
        EXPECT_EQ(At(w, c.caption, 2), S(c.shown2));
    }
    {   // Cancelled: nothing.
        DialogScript script;
        Run(w, "SetCustomerLimits");
        // The cancelled run keeps customer 2 at the 300 set by the last case.
        EXPECT_EQ(One(QStringLiteral("select ysuplimit from customer where id=2")).toDouble(), 300);
    }
}

TEST_F(AccountStatementE2E, PointsResetOnlyByTheSuperUserAfterTwoQuestions)
{
    DefineAccountReport();
    // Every customer starts with 5 opening points and 7 current points.
    Exec(QStringLiteral("update customer set qcjf=5, jf=7"));
    TFquery w;
    Open(w, "应收应付查询");
    {
        // A user who is not the super user is refused before any question.
        UseUser(S("戊"), {});
        Captured boxes;
        Run(w, "ResetCustomerPoints");
        EXPECT_EQ(boxes.shown.value(0).text, S("只有超级用户才有此项操作的权限。"));
        EXPECT_TRUE(questions.isEmpty());
    }
    m_main->OperatorName = kSuperUser;
    // A No to the second question leaves the points untouched.
    answers = { true, false };
    Run(w, "ResetCustomerPoints");
    EXPECT_EQ(One(QStringLiteral("select jf from customer where id=1")).toDouble(), 7);
    Captured boxes;
    answers = { true, true };
    Run(w, "ResetCustomerPoints");
    // Both the opening and the current points end at zero, from 5 + 7 = 12.
    EXPECT_EQ(One(QStringLiteral("select qcjf+jf from customer where id=1")).toDouble(), 0);
    EXPECT_EQ(boxes.shown.value(0).text, S("所查客户的积分已清零。"));
    // Each reset is recorded where the points list finds it.
    EXPECT_EQ(One(QStringLiteral("select jfchange||'/'||zy from maincheck where djtype='积分调整' and customerid=1 and ifcheck='true' "
                                 "and ifrollback='false'")).toString(), S("-7.0/积分清零"));
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Subject filter

TEST_F(DocumentAccountActions, SubjectFilterTwiceReplacesTheFirstAndLeavesNoStaleKey)
{
    const QString r = S("费用支出查询");
    // The expense report is defined from scratch over subject, with its id in column 0.
    Local(QStringLiteral("delete from readset where rname=") + SqlQuote(r));
    Row(r, "查询表名", 0, "", "", { { "etname", QStringLiteral("subject") } });
    Row(r, "查询结果", 0, "", "subject.id");
    Row(r, "查询结果", 1, "科目编号", "subject.number");
    Row(r, "查询结果", 2, "科目名称", "subject.name");
    TFquery w;
    Open(w, "费用支出查询");
    const int all = One(QStringLiteral("select count(*) from subject")).toInt();
    ASSERT_GT(all, 2);
    // Before filtering, every subject is listed, so the last data row is filled.
    ASSERT_FALSE(w.Grid().Cell(0, all).isEmpty());
    auto filter = [&](const QString& condition) {
        DialogScript script;
        script.Then([condition](TFdialog& d) {
            d.Results = { condition };
            // Accepted is set as well as calling accept; the handler is given both.
            d.Accepted = true;
            d.accept();
        });
        Run(w, "FilterSubjectQuery");
    };
    filter(QStringLiteral("name like '%现金%'"));
    const int cash = One(QStringLiteral("select count(*) from subject where name like '%现金%'")).toInt();
    ASSERT_GE(cash, 1);
    // The row just below the matches must be empty, so no id from the unfiltered list is left
    // behind.
    EXPECT_TRUE(w.Grid().Cell(0, cash + 1).isEmpty()) << "no key left below the result";
    filter(QStringLiteral("name like '%银行%'"));
    const int bank = One(QStringLiteral("select count(*) from subject where name like '%银行%'")).toInt();
    for (int row = 1; row <= bank; ++row)
        EXPECT_TRUE(At(w, "科目名称", row).contains(S("银行"))) << "the second filter replaces the first";
    EXPECT_TRUE(w.Grid().Cell(0, bank + 1).isEmpty());
    // The filter text must not leak into the report's standard where clause.
    EXPECT_TRUE(w.LastWhere.indexOf(QStringLiteral("like")) < 0) << "the standard query stays as it was";
}

} // namespace

// The drafts report holds the cost right the drafts list holds: a purchase
// draft's amount is what its goods cost, "..." to a user who may not see
// cost; a sale's amount is shown to everyone.
TEST_F(DocumentAccountActions, TheDraftsReportShowsAPurchasesAmountOnlyWithTheCostRight)
{
    // The purchase's goods cost 2 × 30 = 60, which is shown only with the cost right.
    const qint64 purchase = Draft(S("进货单"), 1, { { 1, 2, 30 } }, S("2024-03-01"));
    const qint64 sale = Draft(S("零售单"), 1, { { 1, 1, 150 } }, S("2024-03-01"));
    // User 71 is recreated with no rights at all before the drafts report is opened as that user.
    Exec(S("delete from userright where userid=71"));
    Exec(S("delete from userinfo where id=71"));
    Exec(S("insert into userinfo (id, number, name) values (71, '71', '店员')"));
    m_main->OperatorName = S("店员");
    Captured boxes;
    {
        TFquery w;
        Open(w, "业务草稿查询");
        ASSERT_GT(RowOf(w, purchase), 0);
        EXPECT_EQ(At(w, "金额", RowOf(w, purchase)), S("..."));
        EXPECT_EQ(At(w, "金额", RowOf(w, sale)), S("150"));
    }
    // Grants just the cost right; the report is then reopened so the amount is read again.
    Exec(S("insert into userright (id, userid, rightid, ifhave) select 9071, 71, id, 'true' from rightinfo where name='查看成本及毛利权限'"));
    {
        TFquery w;
        Open(w, "业务草稿查询");
        EXPECT_EQ(At(w, "金额", RowOf(w, purchase)), S("60"));
    }
    // The operator goes back to the super user so later tests start as before.
    m_main->OperatorName = kSuperUser;
}

// A purchase or a price adjustment drafted from a report is a document of
// its kind: without the right to enter it the server makes none.
TEST_F(DocumentAccountActions, DraftsMadeFromAReportNeedTheDocumentsRight)
{
    Exec(S("delete from userright where userid=72"));
    Exec(S("delete from userinfo where id=72"));
    Exec(S("insert into userinfo (id, number, name) values (72, '72', '查询员')"));
    const QString drafts = One(S("select count(*) from maincheck")).toString();
    // A separate wire client logs in as a user with no rights and sets its session parameter
    // before calling the draft-making methods directly.
    WireClient clerk;
    ASSERT_TRUE(clerk.connectTo(QStringLiteral("127.0.0.1"), s_server->port));
    ASSERT_EQ(clerk.call(QStringLiteral("login"), { S("查询员"), QString() }), QStringLiteral("true"));
    clerk.call(QStringLiteral("setparam"), { S("查询员|2024-03-01") });
    const QList<std::pair<const char*, QStringList>> calls { { "makejhd_query", { S("select goods.id from goods"), S("库存下限报警") } },
                                                              { "maketjd_query", { S("select goods.id from goods") } } };
    for (const auto& [method, args] : calls) {
        try {
            // Each call must throw a ServerError carrying the rights refusal; returning normally
            // fails the test.
            clerk.call(QLatin1String(method), args);
            ADD_FAILURE() << method << " ran without the right";
        } catch (const ServerError& e) {
            EXPECT_TRUE(e.text().startsWith(S("对不起，您没有此项操作的权限（"))) << e.text().toStdString();
        }
    }
    // The maincheck count is unchanged, so neither refused call created a draft.
    EXPECT_EQ(One(S("select count(*) from maincheck")).toString(), drafts);
}
