// The document window against a real server: a retail sale typed as at the
// counter, saved, audited with the opening question answered, viewed and
// reversed; pictures of the retail and purchase windows.
#include "documentfixture.h"
#include "pickers/Uchoose.h"
#include "shell/navigation.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Adds three helpers to DocumentFixture for these tests: a seeded shop, an automatic Yes for
// question boxes, and a screenshot writer. m_main, m_questions, m_dir and m_captured used below
// come from DocumentFixture.
class DocumentWindow : public DocumentFixture {
protected:
    // A shop: one store, two goods in stock, and an earlier draft sale whose
    // store the next document takes over.
    void Shop()
    {
        // Emptying these tables first means each test starts from the same rows and fixed ids,
        // whatever earlier tests left behind.
        Exec(QStringLiteral("delete from store"));
        Exec(QStringLiteral("delete from goods"));
        Exec(QStringLiteral("delete from storegoods"));
        Exec(QStringLiteral("delete from maincheck"));
        Exec(QStringLiteral("delete from detailcheck"));
        Exec(QStringLiteral("delete from customer"));
        Exec(QStringLiteral("insert into store (id, number, name) values (1, '01', '总店')"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) "
                            "values (1, 'G001', '镜架A', '副', '/镜架', 60, 150, '是', 0)"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) "
                            "values (2, 'G002', '镜片B', '片', '/镜片', 30, 80, '是', 0)"));
        // Stock values match the goods' jhprice: 10 at kcmoney 600 is 60 each for G001, and 20 at
        // 600 is 30 each for G002.
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 600)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (2, 1, 2, 20, 600)"));
        // Being unaudited (ifcheck 'false'), this draft makes the first audit ask the opening
        // question. The new document also takes its chstoreid 1 from it.
        Exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid) "
                            "values (1, '000001', '零售单', '2024-03-01', 'false', 'false', 1)"));
        // These counter values match the highest ids seeded: 2 in goods and storegoods, 1 in
        // maincheck, and 0 for the empty detailcheck.
        Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name in ('store','goods','storegoods')"));
        Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='maincheck'"));
        Exec(QStringLiteral("update systemset set f_value='0' where mkey='标识' and name='detailcheck'"));
    }

    // Answers every question box with Yes and records its text.
    void AnswerYes()
    {
        // The timer is parented to m_main, so it keeps polling every 20 ms for the rest of the
        // test. A message box's exec runs a nested event loop inside the click that opened it, and
        // a timer firing in that loop is what can answer it.
        auto* timer = new QTimer(m_main.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            // Only QMessageBox dialogs are answered; other modal windows are left alone. The text
            // is recorded before the click, so m_questions keeps the order in which boxes
            // appeared.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_questions << box->text();
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            }
        });
        timer->start();
    }

    // Renders the widget offscreen and hands the image to SaveShot in the fixture's directory.
    // ASSERT_FALSE returns from this void helper on a null grab, so nothing is written then.
    void Save(QWidget& widget, const QString& name)
    {
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        SaveShot(image, name, m_dir.path());
    }
};

} // namespace

TEST_F(DocumentWindow, RetailSaleTypedSavedAuditedViewedAndReversed)
{
    Shop();
    TFwcheck w;
    // ShowNew opens a fresh document under the given entry name; the title check shows the entry
    // and the operator took effect.
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("零售单 【操作员：超级用户")));
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("rq")), QStringLiteral("2024-03-01"));
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("chstoreid")), QStringLiteral("1")); // the last document's store
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("number")), QStringLiteral("000001"));
    // The store control shows the store's name, resolved from chstoreid 1, rather than the id
    // itself.
    auto* store = qobject_cast<QLineEdit*>(FieldControl(w, QStringLiteral("name,chstoreid,id")));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->text(), QStringLiteral("总店"));
    QLineEdit* khname = w.NamedEdit(QStringLiteral("khname"));
    QLineEdit* khnumber = w.NamedEdit(QStringLiteral("khnumber"));
    ASSERT_TRUE(khname && khnumber);
    EXPECT_EQ(khnumber->text(), QStringLiteral("LS000001"));

    // The customer.
    QTest::mouseClick(khname, Qt::LeftButton);
    // Chinese comes through the input method.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("王五"));
    // sendEvent delivers synchronously, so the committed text can be checked on the next line
    // without processing events.
    QApplication::sendEvent(khname, &typed);
    EXPECT_EQ(khname->text(), QStringLiteral("王五"));
    auto* mobile = qobject_cast<QLineEdit*>(FieldControl(w, QStringLiteral("khsj")));
    ASSERT_TRUE(mobile);
    QTest::keyClicks(mobile, QStringLiteral("13800000000"));

    // Two goods by their codes; the first taken twice.
    QTableWidget* grid = w.Grid();
    ASSERT_TRUE(grid);
    // Columns are found by their header text rather than fixed indexes; the goods name is read
    // from the column just right of the code (code + 1).
    const int code = Column(w, QStringLiteral("商品编号")), qty = Column(w, QStringLiteral("数量")), price = Column(w, QStringLiteral("价格")),
              amount = Column(w, QStringLiteral("金额")), discount = Column(w, QStringLiteral("折扣"));
    TypeCell(grid, 1, code, QStringLiteral("G001"));
    // Picking G001 fills the line from the goods row: price 150 is its lsprice, quantity and
    // discount default to 1, and the amount is 1 × 150 × 1 = 150.
    EXPECT_EQ(Cell(grid, 1, code + 1), QStringLiteral("镜架A"));
    EXPECT_EQ(Cell(grid, 1, price), QStringLiteral("150"));
    EXPECT_EQ(Cell(grid, 1, qty), QStringLiteral("1"));
    EXPECT_EQ(Cell(grid, 1, discount), QStringLiteral("1"));
    EXPECT_EQ(Cell(grid, 1, amount), QStringLiteral("150"));
    // currentRow counts from 0, so 1 here is the line after the one just filled.
    EXPECT_EQ(grid->currentRow(), 1); // on to the next line
    EXPECT_EQ(grid->currentColumn(), 2);
    TypeCell(grid, 2, code, QStringLiteral("G002"));
    EXPECT_EQ(Cell(grid, 2, amount), QStringLiteral("80"));
    // Changing the quantity recomputes the line: 2 × 150 = 300. The totals become 300 + 80 = 380
    // in money and 2 + 1 = 3 in pieces.
    TypeCell(grid, 1, qty, QStringLiteral("2"));
    EXPECT_EQ(grid->currentColumn(), price); // Enter walks on
    EXPECT_EQ(Cell(grid, 1, amount), QStringLiteral("300"));
    EXPECT_EQ(w.TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("380"));
    EXPECT_EQ(w.TotalLabel(QStringLiteral("hjnumber"))->text(), QStringLiteral("3"));

    // Paid 300 of 380.
    auto* paid = qobject_cast<QLineEdit*>(FieldControl(w, QStringLiteral("sfmoney")));
    ASSERT_TRUE(paid);
    // Cleared first, so the typed 300 is not appended to whatever the field held. The unpaid 380 −
    // 300 = 80 turns up later as the customer's ysmoney.
    paid->clear();
    QTest::mouseClick(paid, Qt::LeftButton);
    QTest::keyClicks(paid, QStringLiteral("300"));
    Save(w, QStringLiteral("document-retail.png"));

    // The answerer must run before the click, because the question box appears and blocks inside
    // the click itself.
    AnswerYes();
    // Here SpeedButton4 saves and audits the document in one step, as the server checks below
    // confirm, and then hides the window.
    QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
    QCoreApplication::processEvents();
    // On an empty list, value(0) gives an empty entry, so the failure message can be built either
    // way; on failure it shows the first unexpected message.
    EXPECT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
    ASSERT_EQ(m_questions.size(), 1);
    // Exactly one question is asked: the earlier draft is unaudited, so this audit is the one that
    // opens the books.
    EXPECT_TRUE(m_questions.at(0).startsWith(QStringLiteral("本单据审核后，就意味着您已经进入了正轨")));
    EXPECT_TRUE(w.DocSaved);
    EXPECT_FALSE(w.isVisible());
    const qint64 id = w.DocId;
    // The saved document must get a new id above the seeded draft's id 1.
    ASSERT_GT(id, 1);

    // On the server: audited, stock out, the new customer owes the rest.
    const QString doc = QString::number(id);
    EXPECT_EQ(One(QStringLiteral("select ifcheck from maincheck where id=") + doc).toString(), QStringLiteral("true"));
    EXPECT_EQ(One(QStringLiteral("select djtype from maincheck where id=") + doc).toString(), QStringLiteral("零售单"));
    // cjmoney holds the full 380, not the 300 paid.
    EXPECT_EQ(One(QStringLiteral("select cjmoney from maincheck where id=") + doc).toDouble(), 380);
    EXPECT_EQ(One(QStringLiteral("select description from maincheck where id=") + doc).toString(), QStringLiteral("销售【镜架A】等给【王五】："));
    EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck where checkid=") + doc).toInt(), 2);
    // Stock falls by what was sold: 10 − 2 = 8 for G001 and 20 − 1 = 19 for G002.
    EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where goodsid=1 and storeid=1")).toDouble(), 8);
    EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where goodsid=2 and storeid=1")).toDouble(), 19);
    const QString customer = One(QStringLiteral("select customerid from maincheck where id=") + doc).toString();
    EXPECT_EQ(One(QStringLiteral("select name from customer where id=") + customer).toString(), QStringLiteral("王五"));
    EXPECT_EQ(One(QStringLiteral("select bp from customer where id=") + customer).toString(), QStringLiteral("13800000000"));
    // The customer is created by the save, and the unpaid part of the sale becomes what they owe:
    // 380 − 300 = 80.
    EXPECT_EQ(One(QStringLiteral("select ysmoney from customer where id=") + customer).toDouble(), 80);

    // Viewed again: its own layout, its lines, read-only; then reversed.
    m_questions.clear();
    TFwcheck view;
    // The generic entry name is corrected on show to the stored document's own entry, as the check
    // after show proves.
    view.DocEntryName = QStringLiteral("录入");
    view.DocAction = QStringLiteral("查看");
    view.DocId = id;
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.DocEntryName, QStringLiteral("零售单录入"));
    QTableWidget* shown = view.Grid();
    ASSERT_TRUE(shown);
    // The column indexes from the first window are reused; this works because the viewed document
    // has the same retail layout.
    EXPECT_EQ(Cell(shown, 1, qty), QStringLiteral("2"));
    EXPECT_EQ(Cell(shown, 2, code + 1), QStringLiteral("镜片B"));
    EXPECT_EQ(view.TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("380"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(FieldControl(view, QStringLiteral("name,customerid,id")))->text(), QStringLiteral("王五"));
    EXPECT_EQ(shown->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The earlier draft is not audited: there is no audited document before this one.
    QTest::mouseClick(view.SpeedButton7, Qt::LeftButton);
    EXPECT_EQ(view.DocId, id);
    // Both boxes answered since the clear come from SpeedButton7 and SpeedButton9 together; the
    // answerer started earlier is still running.
    QTest::mouseClick(view.SpeedButton9, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_questions.size(), 2);
    EXPECT_TRUE(view.DocSaved);
    EXPECT_EQ(One(QStringLiteral("select ifrollback from maincheck where id=") + doc).toString(), QStringLiteral("true"));
    // Reversal undoes both effects: G001 stock is back to 10, and the debt of 80 is back to 0.
    EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where goodsid=1 and storeid=1")).toDouble(), 10);
    EXPECT_EQ(One(QStringLiteral("select ysmoney from customer where id=") + customer).toDouble(), 0);
}

TEST_F(DocumentWindow, SaveRefusesAMissingSupplierAndAReturnIsStoredNegative)
{
    Shop();
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("进货单录入")));
    EXPECT_EQ(w.Grid()->height(), 166);
    QTableWidget* grid = w.Grid();
    TypeCell(grid, 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G002"));
    EXPECT_EQ(Cell(grid, 1, Column(w, QStringLiteral("价格"))), QStringLiteral("30")); // the last purchase price
    EXPECT_EQ(Cell(grid, 1, Column(w, QStringLiteral("库存数量"))), QString()); // no receiving store yet
    Save(w, QStringLiteral("document-purchase.png"));
    // With no supplier set, SpeedButton1 is refused: a message is captured and the window stays
    // open.
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_FALSE(m_captured->shown.isEmpty());
    EXPECT_EQ(m_captured->shown.last().text, QStringLiteral("请输入供货商"));
    EXPECT_TRUE(w.isVisible());
    w.close();

    // A sales return by a known customer: typed positive, stored negative,
    // shown positive again when opened for a change.
    Exec(QStringLiteral("insert into customer (id, number, name, class) values (5, 'PF000001', '明光眼镜', '/批发客户')"));
    TFwcheck r;
    ASSERT_TRUE(ShowNew(r, QStringLiteral("销售退货单录入")));
    // The header is set straight in the Qmcheck buffer rather than through its controls.
    r.Qmcheck.SetText(QStringLiteral("customerid"), QStringLiteral("5"));
    r.Qmcheck.SetText(QStringLiteral("jhstoreid"), QStringLiteral("1"));
    QTableWidget* rg = r.Grid();
    const int qty = Column(r, QStringLiteral("数量")), price = Column(r, QStringLiteral("价格")), amount = Column(r, QStringLiteral("金额"));
    TypeCell(rg, 1, Column(r, QStringLiteral("商品编号")), QStringLiteral("G001"));
    TypeCell(rg, 1, qty, QStringLiteral("2"));
    TypeCell(rg, 1, price, QStringLiteral("15"));
    // Quantity 2 at price 15 gives an amount of 30, shown positive while typing.
    EXPECT_EQ(Cell(rg, 1, amount), QStringLiteral("30"));
    // Earlier messages are cleared, so the check after the click sees only what this save
    // produced.
    m_captured->shown.clear();
    QTest::mouseClick(r.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(m_captured->shown.isEmpty()) << m_captured->shown.value(0).text.toStdString();
    EXPECT_TRUE(r.DocSaved);
    const QString doc = QString::number(r.DocId);
    // Quantity and amount are stored with a minus sign (−2 and −30), while untaxprice stays at 15.
    // The header's cjmoney is kept at a positive 30.
    EXPECT_EQ(One(QStringLiteral("select number from detailcheck where checkid=") + doc).toDouble(), -2);
    EXPECT_EQ(One(QStringLiteral("select je from detailcheck where checkid=") + doc).toDouble(), -30);
    EXPECT_EQ(One(QStringLiteral("select untaxprice from detailcheck where checkid=") + doc).toDouble(), 15);
    EXPECT_EQ(One(QStringLiteral("select cjmoney from maincheck where id=") + doc).toDouble(), 30);
    // The header as it was sent stays in the buffer after a successful save.
    EXPECT_EQ(r.Qmcheck.Text(QStringLiteral("djtype")), QStringLiteral("销售退货单"));
    EXPECT_EQ(r.Qmcheck.Text(QStringLiteral("runner")), QStringLiteral("超级用户"));
    EXPECT_EQ(r.Qmcheck.Text(QStringLiteral("cjmoney")), QStringLiteral("30"));

    TFwcheck again;
    again.DocEntryName = QStringLiteral("销售退货单录入");
    again.DocAction = QStringLiteral("修改");
    again.DocId = r.DocId;
    again.show();
    QCoreApplication::processEvents();
    // Opening the same document for a change flips the stored −2 and −30 back to 2 and 30, and the
    // total follows.
    EXPECT_EQ(Cell(again.Grid(), 1, qty), QStringLiteral("2"));
    EXPECT_EQ(Cell(again.Grid(), 1, amount), QStringLiteral("30"));
    EXPECT_EQ(again.TotalLabel(QStringLiteral("hjmoney"))->text(), QStringLiteral("30"));
}

namespace {

// The audit's conversation with the server, scripted: each shcheck call
// takes the next reply; the questions are answered from a list.
class AuditConversation : public ClientFixture { };

} // namespace

TEST_F(AuditConversation, QuestionsAreAskedOnceEachInTheirOrder)
{
    const QString overLimit = QStringLiteral("张三的应收款已经超过其应收上限，是否继续发货？");
    const QString belowCost = QStringLiteral("【镜架A】的销售价低于成本价，是否继续审核？");
    const QString opening = QStringLiteral("本单据审核后，就意味着您已经进入了正轨，当前日期：【2024-03-01】将作为开帐日期，以后单据的日期必须大于开帐日期，是否真的审核？");
    const QString problems = QStringLiteral("|【镜架A】库存不足。|【镜片B】库存不足。");
    // Each case scripts the server's replies and the user's answers, and gives the reply, the
    // messages flag and the number of shcheck calls expected.
    struct Case {
        const char* name;
        QStringList replies; // of the server, in call order
        QList<int> answers;  // 1 Yes, 0 No
        QString wantReply;
        bool wantMessages;
        int wantCalls;
    };
    // With Yes to a question, one more call is made; with No, the question text itself comes back
    // and no messages flag is set. In the fourth case, a question arriving after the opening one
    // is returned without being asked. A problem list asks nothing.
    const Case cases[] = {
        { "over the limit, Yes", { overLimit, QStringLiteral("true") }, { 1 }, QStringLiteral("true"), true, 2 },
        { "over the limit, No", { overLimit }, { 0 }, overLimit, false, 1 },
        { "below cost then opening, both Yes", { belowCost, opening, QStringLiteral("true") }, { 1, 1 }, QStringLiteral("true"), true, 3 },
        { "opening answered, below cost comes too late", { opening, belowCost }, { 1 }, belowCost, true, 2 },
        { "problem list", { problems }, {}, problems, true, 1 },
    };
    for (const Case& c : cases) {
        // Every touch of calls and replies happens under this lock, both in the handler and when
        // the results are read.
        QMutex lock;
        QStringList replies = c.replies;
        QList<QStringList> calls;
        ScriptedServer server([&](const QCborMap& request) {
            QCborMap reply = ScriptedServer::Ok();
            // Requests to open a table get an empty row set, so the window has no data to load.
            if (request.value(QStringLiteral("op")).toString() == QLatin1String("open"))
                return ScriptedServer::Rows();
            if (request.value(QStringLiteral("method")).toString() == QLatin1String("shcheck")) {
                QMutexLocker hold(&lock);
                const QCborArray args = request.value(QStringLiteral("args")).toArray();
                // The fourth argument is recorded when four are sent. The first call must carry an
                // empty one and each later call "yes", which shows the answer is passed back to
                // the server.
                calls.append(args.size() == 4 ? QStringList { args.at(3).toString() } : QStringList());
                // Once the script runs out, any further shcheck call succeeds with "true".
                reply.insert(QStringLiteral("result"), replies.isEmpty() ? QStringLiteral("true") : replies.takeFirst());
            } else {
                reply.insert(QStringLiteral("result"), QStringLiteral("true"));
            }
            return reply;
        });
        // Each case connects to its own server and closes the connection at the end of the loop.
        m_module->ConnectServer(QStringLiteral("127.0.0.1"), server.port);
        TFmain main;
        main.OperatorName = QStringLiteral("超级用户");
        // Fmain points at the local main window only for this case and is reset before that window
        // goes out of scope.
        Fmain = &main;
        QList<int> answers = c.answers;
        QStringList asked;
        // Replaces the question box: 1 means Yes and 0 means No, and an exhausted list answers No.
        TFwcheck::SetQuestioner([&](const QString& text, bool) {
            asked << text;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        TFwcheck w;
        w.DocEntryName = QStringLiteral("批发单录入");
        // refused starts true, so the check that it ends false proves RequestAudit writes it.
        bool messages = false, refused = true;
        const QString reply = w.RequestAudit(QStringLiteral("批发单"), QStringLiteral("7"), &messages, &refused);
        // Resetting the questioner lets later code use the normal question box again.
        TFwcheck::SetQuestioner({});
        Fmain = nullptr;
        EXPECT_EQ(reply, c.wantReply) << c.name;
        EXPECT_EQ(messages, c.wantMessages) << c.name;
        EXPECT_FALSE(refused) << c.name;
        EXPECT_EQ(asked.size(), c.answers.size()) << c.name;
        QMutexLocker hold(&lock);
        ASSERT_EQ(calls.size(), c.wantCalls) << c.name;
        EXPECT_EQ(calls.first(), QStringList { QString() }) << c.name;
        for (int i = 1; i < calls.size(); ++i)
            EXPECT_EQ(calls.at(i), QStringList { QStringLiteral("yes") }) << c.name;
        m_module->SocketConnection1.close();
    }
}

TEST_F(DocumentWindow, TheMainWindowsEntryOpensTheWindowModally)
{
    Shop();
    RegisterAllWindowOpeners();
    const NavEntry* retail = FindNavEntry(QStringLiteral("OutlookBtn14"));
    ASSERT_TRUE(retail);
    EXPECT_TRUE(NavEntryAvailable(*retail));
    QString caption;
    // WhenModal runs this handler when a TFwcheck turns modal; Escape closes it without saving.
    WhenModal<TFwcheck>([&](TFwcheck* w) {
        caption = w->windowTitle();
        // While the window is open, the global Fwcheck points at it; once the window closes it is
        // null again.
        EXPECT_EQ(Fwcheck, w);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The fields are copied because OpenWindow writes values back into them, such as DocSaved
    // "false" after the escape.
    WindowFields fields = retail->fields;
    ASSERT_TRUE(OpenWindow(QStringLiteral("TFwcheck"), fields));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("零售单 【操作员：超级用户"))) << caption.toStdString();
    EXPECT_EQ(fields.value(QStringLiteral("DocSaved")), QStringLiteral("false"));
    EXPECT_EQ(Fwcheck, nullptr);
}

// A business template opened for a change can only be stored: 审核入帐,
// 存盘继续, 打印 and 设置 are off; a draft opened in the same way has them.
TEST_F(DocumentWindow, ABusinessTemplateCanOnlyBeStored)
{
    Shop();
    // A second retail document typed as a template, next to the seeded draft with id 1.
    Exec(QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, chstoreid) "
                        "values (2, '000002', '零售单模板', '2024-03-01', 'false', 'false', 1)"));
    // The existing TFprintset opener is kept and replaced with one that does nothing while these
    // windows are shown, then restored at the end.
    const WindowOpener kept = FindWindowOpener(QStringLiteral("TFprintset"));
    RegisterWindowOpener(QStringLiteral("TFprintset"), [](WindowFields&) {});
    for (const qint64 id : { 2, 1 }) {
        // Id 2 is the template and id 1 the plain draft; both are opened for a change.
        const bool businessTemplate = id == 2;
        SCOPED_TRACE(businessTemplate ? "template" : "draft");
        TFwcheck w;
        w.DocEntryName = QStringLiteral("零售单录入");
        w.DocAction = QStringLiteral("修改");
        w.DocId = id;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // These four buttons are on for the draft and off for the template; SpeedButton1 and
        // SpeedButton5 are on in both cases.
        for (QPushButton* b : { w.SpeedButton4, w.SpeedButton2, w.SpeedButton3, w.BitBtn1 })
            EXPECT_EQ(b->isEnabled(), !businessTemplate) << b->text().toStdString();
        EXPECT_TRUE(w.SpeedButton1->isEnabled());
        EXPECT_TRUE(w.SpeedButton5->isEnabled());
        w.close();
    }
    RegisterWindowOpener(QStringLiteral("TFprintset"), kept);
}

TEST_F(DocumentWindow, AGoodsNameThatIsNotUniqueOpensThePickerAndFillsTheTickedLines)
{
    Shop();
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    QTableWidget* grid = w.Grid();
    const int name = Column(w, QStringLiteral("商品全名")), price = Column(w, QStringLiteral("价格"));
    QString mode, condition;
    // In the picker, rows 2 and then 1 are ticked with SpeedButton1Click, and SpeedButton4Click
    // picks them.
    WhenModal<TFchoose>([&](TFchoose* chooser) {
        mode = chooser->ChooseMode;
        condition = chooser->ExtraCondition;
        // Tick the second goods listed, then the first; pick.
        for (int row : { 2, 1 }) {
            chooser->SetCurrentRow(row);
            chooser->SpeedButton1Click();
        }
        chooser->SpeedButton4Click();
    });
    // "镜" names no goods exactly: the list opens filtered by it.
    grid->setCurrentCell(0, name);
    // An empty cell may have no item yet, so one is created when missing rather than dereferencing
    // null.
    grid->item(0, name) ? grid->item(0, name)->setText(QStringLiteral("镜")) : grid->setItem(0, name, new QTableWidgetItem(QStringLiteral("镜")));
    // Return on the name cell starts the lookup. Because "镜" matches no goods name exactly, the
    // picker opens with a like filter on it.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(mode, QStringLiteral("商品选择"));
    EXPECT_EQ(condition, QStringLiteral("\"name\" like '%镜%'"));
    QStringList names { Cell(grid, 1, name), Cell(grid, 2, name) };
    // Sorted first, because the check does not fix the order in which the ticked goods fill the
    // lines.
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("镜架A"), QStringLiteral("镜片B") }));
    // Column 0 and the price are filled for both lines, not only the name.
    EXPECT_FALSE(Cell(grid, 1, 0).isEmpty());
    EXPECT_FALSE(Cell(grid, 2, 0).isEmpty());
    EXPECT_FALSE(Cell(grid, 1, price).isEmpty());
    EXPECT_EQ(grid->currentRow(), 0); // back on the first filled line
    w.close();
}
