// The record lists of the report window against a real server: messages,
// customer notes and affairs deleted with the gap closed, messages cleared
// within what the operator sees, replies, affairs added and changed through
// the record editor, and customers hidden from the list by the grid's
// pop-up menu.
#include "reportfixture.h"

#include "reports/drill/drilldowns.h"
#include "reports/framework/reportactions.h"
#include "shell/openers.h"

#include <QAction>
#include <QMenu>

namespace {

// Converts the UTF-8 literals holding the Chinese report names, captions and SQL.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Puts a recorder in place of the TFwbaseinfo window opener. Each opening's fields are kept in
// editors, and onEditor can act as the editor by writing rows and setting RecordSaved.
class ReportRecords : public ReportActionFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportActionFixture::SetUp());
        // The opener found here is kept so that TearDown can put it back for later tests.
        m_editor = FindWindowOpener(QStringLiteral("TFwbaseinfo"));
        RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), [this](WindowFields& f) {
            editors << f;
            if (onEditor)
                onEditor(f);
        });
        // The four tables are emptied so each test controls every id it sees.
        for (const char* t : { "news", "customerbz", "customersw", "customer" })
            Exec(QStringLiteral("delete from ") + QLatin1String(t));
        // Customer 12 has an empty bp and customer 13 is a wholesale customer, and the context and
        // editor-kind expectations below depend on both.
        Exec(S("insert into customer (id, number, name, class, bp) values (11, 'K11', '甲', '/零售客户', '13811'), (12, 'K12', '乙', '/零售客户', ''), "
               "(13, 'K13', '丙', '/批发客户', '13813')"));
        DefineReports();
    }
    void TearDown() override
    {
        RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), m_editor);
        ReportActionFixture::TearDown();
    }

    // The three record lists and the customer list, laid out as shipped:
    // the record id first; in 事务查询 the affair's customer id after it.
    void DefineReports()
    {
        // The earlier definitions of these four reports are deleted first, so the Row calls below
        // are the only ones for them.
        Local(S("delete from readset where rname in ('消息记录查询','客户备注记录查询','事务查询','往来客商查询')"));
        const QString news = S("消息记录查询"), notes = S("客户备注记录查询"), affairs = S("事务查询"), customers = S("往来客商查询");
        Row(news, "查询表名", 0, "", "", { { "etname", "news" } });
        Row(news, "查询结果", 0, "", "news.id");
        Row(news, "查询结果", 1, "发送人", "news.fsr");
        Row(news, "查询结果", 2, "接收人", "news.jsr");
        Row(news, "查询结果", 3, "消息内容", "news.content");
        Row(news, "排序", 0, "", "", { { "qstring", "order by news.id" } });
        Row(notes, "查询表名", 0, "", "", { { "etname", "customerbz" } });
        Row(notes, "查询结果", 0, "", "customerbz.id");
        Row(notes, "查询结果", 1, "客户全名", "(select name from customer where customer.id=customerbz.customerid) as khname");
        Row(notes, "查询结果", 2, "类别", "customerbz.class");
        Row(notes, "排序", 0, "", "", { { "qstring", "order by customerbz.id" } });
        Row(affairs, "查询表名", 0, "", "", { { "etname", "customersw" } });
        // Sequence -1 puts the affair id in the key column and sequence 0 puts the customer id in
        // column 1, which the delete test checks after rows move.
        Row(affairs, "查询结果", -1, "", "customersw.id");
        Row(affairs, "查询结果", 0, "", "customersw.customerid");
        Row(affairs, "查询结果", 1, "提醒内容", "customersw.txnr");
        Row(affairs, "查询结果", 2, "是否已处理", "customersw.ifwc");
        Row(affairs, "排序", 0, "", "", { { "qstring", "order by customersw.id" } });
        Row(customers, "查询表名", 0, "", "", { { "etname", "customer" } });
        Row(customers, "查询结果", 0, "", "customer.id");
        Row(customers, "查询结果", 1, "全名", "customer.name");
        Row(customers, "排序", 0, "", "", { { "qstring", "order by customer.id" } });
    }
    // Fills the grid by running the report's query, which every action here needs first.
    void Open(TFquery& w, const QString& report)
    {
        w.ReportName = report;
        w.show();
        w.SpeedButton1Click();
    }
    static void Run(TFquery& w, const char* handler) { ReportActions::Run(QLatin1String(handler), w); }
    // The ids left in a table, in order.
    QString Ids(const char* table)
    {
        // The query goes straight to the server connection, so the check sees what was actually
        // written and not what the grid shows.
        const Wire::RowSet rows = m_module->SocketConnection1.open(1, QStringLiteral("select id from %1 order by id").arg(QLatin1String(table)));
        QStringList ids;
        for (const auto& row : rows.rows)
            ids << row.value(0).toString();
        return ids.join(QLatin1Char(','));
    }
    // A column's cells of rows 1 to rows, "-" for an empty cell.
    static QString Cells(TFquery& w, int col, int rows)
    {
        QStringList cells;
        // "-" marks an empty cell, so a whole column reads like "1 3 -".
        for (int r = 1; r <= rows; ++r)
            cells << (w.Grid().Cell(col, r).isEmpty() ? QStringLiteral("-") : w.Grid().Cell(col, r));
        return cells.join(QLatin1Char(' '));
    }

    // editors keeps the fields of every editor opening. onEditor, when set, runs after recording.
    QList<WindowFields> editors;
    std::function<void(WindowFields&)> onEditor;

private:
    WindowOpener m_editor;
};

} // namespace

TEST_F(ReportRecords, DeleteClosesTheGapAndEmptiesTheLastRow)
{
    // Three records with ids 1 to 3 in each of the three tables, one per customer.
    Exec(S("insert into news (id, fsr, jsr, content) values (1, '超级用户', '', '一'), (2, '超级用户', '', '二'), (3, '超级用户', '', '三')"));
    Exec(S("insert into customerbz (id, customerid, class, content) values (1, 11, '回访', '一'), (2, 12, '回访', '二'), (3, 13, '回访', '三')"));
    Exec(S("insert into customersw (id, customerid, txnr, ifwc) values (1, 11, '一', '否'), (2, 12, '二', '否'), (3, 13, '三', '否')"));
    struct Case {
        const char* report;
        const char* handler;
        const char* table;
        const char* question;
        // The grid after row 2 and then the new row 2 went: keys, row
        // numbers and (事务查询) the customer ids that stay beside them.
        const char* keysAfterOne;
        const char* keysAfterTwo;
        const char* customersAfterOne;
    };
    // Each case deletes row 2 twice and then tries once more on a row with no key left.
    const Case cases[] = {
        { "消息记录查询", "DeleteMessage", "news", "是否真的删除当前选中的消息记录？", "1 3 -", "1 - -", nullptr },
        { "客户备注记录查询", "DeleteCustomerNote", "customerbz", "是否真的删除当前选中的备注记录？", "1 3 -", "1 - -", nullptr },
        { "事务查询", "DeleteAffair", "customersw", "是否真的删除当前选中的事务？", "1 3 -", "1 - -", "11 13 -" },
    };
    for (const Case& c : cases) {
        TFquery w;
        Open(w, S(c.report));
        // Key 3 in row 3 shows that all three records were listed.
        ASSERT_EQ(w.Grid().Cell(0, 3), QStringLiteral("3")) << c.report;
        // The row-number column is found by caption, because the key column comes first.
        const int number = ColumnOf(w, S("行号"));
        ASSERT_GT(number, 0) << c.report;
        questions.clear();
        // No to the question: nothing goes.
        answers = { false };
        w.StringGrid1->SetRow(2);
        Run(w, c.handler);
        EXPECT_EQ(Ids(c.table), QStringLiteral("1,2,3")) << c.report;
        EXPECT_EQ(Cells(w, 0, 3), QStringLiteral("1 2 3")) << c.report;
        // Yes: the record goes, the rows below move up with new numbers.
        w.StringGrid1->SetRow(2);
        Run(w, c.handler);
        // One question was asked for the refused deletion and one for the accepted one, both with
        // the same text.
        EXPECT_EQ(questions, QStringList(2, S(c.question))) << c.report;
        EXPECT_EQ(Ids(c.table), QStringLiteral("1,3")) << c.report;
        // Record 3 moved up into row 2, row 3 was emptied, and the row numbers now read 1 2 -.
        EXPECT_EQ(Cells(w, 0, 3), QString::fromLatin1(c.keysAfterOne)) << c.report;
        EXPECT_EQ(Cells(w, number, 3), QStringLiteral("1 2 -")) << c.report;
        if (c.customersAfterOne)
            EXPECT_EQ(Cells(w, 1, 3), QString::fromLatin1(c.customersAfterOne)) << "the customer ids stay in column 1";
        // The last listed record: its row is emptied, the others stay.
        w.StringGrid1->SetRow(2);
        // Row 2 now holds record 3, the last one listed.
        Run(w, c.handler);
        EXPECT_EQ(Ids(c.table), QStringLiteral("1")) << c.report;
        EXPECT_EQ(Cells(w, 0, 3), QString::fromLatin1(c.keysAfterTwo)) << c.report;
        EXPECT_EQ(Cells(w, number, 3), QStringLiteral("1 - -")) << c.report;
        // A row without a key: nothing asked, nothing deleted.
        questions.clear();
        w.StringGrid1->SetRow(2);
        // Row 2 has no key now, so the handler neither asks nor deletes.
        Run(w, c.handler);
        EXPECT_TRUE(questions.isEmpty()) << c.report;
        EXPECT_EQ(Ids(c.table), QStringLiteral("1")) << c.report;
    }
}

TEST_F(ReportRecords, ClearTakesWhatTheOperatorSeesAfterTwoQuestions)
{
    const QString me = m_main->OperatorName;
    // Message 1 was sent by the operator, 2 is addressed to the operator, 3 is for everybody and 4
    // passes between two others. SqlQuote quotes the operator's name into the SQL.
    Exec(S("insert into news (id, fsr, jsr, content) values (1, %1, '某甲', '我发的'), (2, '某甲', %1, '发给我的'), (3, '某甲', '', '发给大家的'), "
           "(4, '某甲', '某乙', '别人的')").arg(SqlQuote(me)));
    TFquery w;
    w.ReportName = S("消息记录查询");
    w.show();
    {   // Before a query: refused.
        Captured boxes;
        // Clearing before any query only shows a refusal box and asks nothing.
        Run(w, "ClearMessages");
        EXPECT_EQ(boxes.shown.value(0).text, S("请先查询出需要清空的消息记录。"));
        EXPECT_TRUE(questions.isEmpty());
    }
    w.SpeedButton1Click();
    ASSERT_EQ(w.Grid().Cell(0, 3), QStringLiteral("3")) << "the fourth is another user's";
    // Yes to the first question and No to the second: two questions stand between the clerk and
    // the deletion.
    answers = { true, false };
    Run(w, "ClearMessages");
    EXPECT_EQ(Ids("news"), QStringLiteral("1,2,3,4")) << "No to the second question";
    questions.clear();
    Run(w, "ClearMessages");
    EXPECT_EQ(questions, (QStringList { S("是否真的清空当前所查询出的消息记录？"), S("数据清空后将不可恢复，请再次确认是否真的清空？") }));
    EXPECT_EQ(Ids("news"), QStringLiteral("1,3,4")) << "what is still to be read by others and the one to everybody stay";
    // The rows of the cleared messages are emptied in the grid.
    EXPECT_EQ(Cells(w, 0, 3), QStringLiteral("- - -"));
    EXPECT_EQ(w.Grid().Cell(ColumnOf(w, S("消息内容")), 1), QString()) << "every cell of the rows emptied";
}

// Addressees are names of a comma list matched whole: 王 does not read
// 王芳's messages, and clearing takes only what is the clearing user's,
// never a message another user still has to read.
TEST_F(ReportRecords, MessagesListedAndClearedByExactAddressee)
{
    // Addressee lists are comma lists, and message 7 puts blanks around its names. 王 is a prefix
    // of 王芳, which tests the whole-name match.
    Exec(S("insert into news (id, fsr, jsr, content) values (1, '李四', '王芳', '给王芳'), (2, '李四', '王芳,李四', '给两人'), "
           "(3, '王芳', '', '给大家'), (4, '王芳', '王', '给王'), (5, '王芳', '李四', '给李四'), (6, '王', '王芳', '王发的'), "
           "(7, '王芳', ' 李四 , 王 ', '给李四和王')"));
    UseUser(S("王芳"), { S("消息查询权限"), S("消息删除权限") });
    UseUser(S("李四"), { S("消息查询权限"), S("消息删除权限") });
    UseUser(S("王"), { S("消息查询权限"), S("消息删除权限") });
    // Collects the keys from row 1 up to the first empty key.
    auto listed = [this](TFquery& w) {
        QStringList keys;
        for (int r = 1; r < w.Grid().RowCount() && !w.Grid().Cell(0, r).isEmpty(); ++r)
            keys << w.Grid().Cell(0, r);
        return keys.join(QLatin1Char(','));
    };
    {
        TFquery w;
        Open(w, S("消息记录查询"));
        // Messages 1 and 2 go only to 王芳 and 李四, so a whole-name match leaves them out of 王's
        // list.
        EXPECT_EQ(listed(w), QStringLiteral("3,4,6,7")) << "王 sees what he sent, what names him and what is for everybody";
        answers = { true, true };
        Run(w, "ClearMessages");
        EXPECT_EQ(Ids("news"), QStringLiteral("1,2,3,5,6,7")) << "only the message to 王 alone went: 王芳 still reads 6, 李四 reads 7";
    }
    // Setting the operator name makes the next window list that user's messages.
    m_main->OperatorName = S("王芳");
    {
        TFquery w;
        Open(w, S("消息记录查询"));
        // Message 4 is gone. 王芳 sent 3, 5 and 7 and is named in 1, 2 and 6.
        EXPECT_EQ(listed(w), QStringLiteral("1,2,3,5,6,7"));
    }
    m_main->OperatorName = S("李四");
    {
        TFquery w;
        Open(w, S("消息记录查询"));
        EXPECT_EQ(listed(w), QStringLiteral("1,2,3,5,7")) << "李四 sent 1 and 2, and is named in 5 and 7";
        answers = { true, true };
        Run(w, "ClearMessages");
        EXPECT_EQ(Ids("news"), QStringLiteral("1,2,3,6,7")) << "5 went; 1 is 王芳's to read, 2 and 7 are shared";
    }
}

TEST_F(ReportRecords, ReplyOpensANewMessageToTheSender)
{
    // One message from 某甲, so row 2 of the grid is empty.
    Exec(S("insert into news (id, fsr, jsr, content) values (1, '某甲', '', '你好')"));
    TFquery w;
    Open(w, S("消息记录查询"));
    struct Case {
        int row;
        const char* context;
    };
    // The selected row's sender becomes the reply context. An empty row still opens a new message,
    // with an empty context.
    for (const Case& c : { Case { 1, "某甲" }, Case { 2, "" } }) {
        editors.clear();
        w.StringGrid1->SetRow(c.row);
        Run(w, "ReplyMessage");
        ASSERT_EQ(editors.size(), 1) << c.row;
        EXPECT_EQ(editors.at(0).value(QStringLiteral("EntryKind")), S("消息录入"));
        EXPECT_EQ(editors.at(0).value(QStringLiteral("EntryAction")), S("添加"));
        EXPECT_EQ(editors.at(0).value(QStringLiteral("CustomerContext")), S(c.context)) << c.row;
    }
}

TEST_F(ReportRecords, AffairsAddedAndMarkedHandledThroughTheEditor)
{
    // Customer 0 stands for no customer, and 99 names a customer that does not exist.
    Exec(S("insert into customersw (id, customerid, txnr, ifwc) values (1, 0, '盘点', '否'), (2, 11, '回访甲', '否'), (3, 13, '回访丙', '否'), "
           "(4, 99, '已删客户', '否')"));
    // The stored 标识 value for customersw is set to 4, the highest id inserted.
    Exec(QStringLiteral("update systemset set f_value='4' where mkey='标识' and name='customersw'"));
    TFquery w;
    Open(w, S("事务查询"));
    ASSERT_EQ(w.Grid().Cell(0, 4), QStringLiteral("4"));
    const int handled = ColumnOf(w, S("是否已处理"));

    // Adding: the row's customer as the context, "0: : " without one; saved, the report reruns.
    struct AddCase {
        int row;
        const char* context;
    };
    for (const AddCase& c : { AddCase { 1, "0: : " }, AddCase { 2, "11:K11:甲" } }) {
        editors.clear();
        w.StringGrid1->SetRow(c.row);
        onEditor = [this](WindowFields& f) {
            Exec(S("insert into customersw (customerid, txnr, ifwc) values (11, '新事务', '否')"));
            f.set(QStringLiteral("RecordSaved"), QStringLiteral("true"));
        };
        Run(w, "AddAffair");
        ASSERT_EQ(editors.size(), 1) << c.row;
        EXPECT_EQ(editors.at(0).value(QStringLiteral("EntryKind")), S("事务录入"));
        EXPECT_EQ(editors.at(0).value(QStringLiteral("EntryAction")), S("添加"));
        EXPECT_EQ(editors.at(0).value(QStringLiteral("CustomerContext")), S(c.context)) << c.row;
    }
    // Two saves added two affairs, so the rerun lists six rows.
    EXPECT_EQ(w.Grid().Cell(0, 6), QStringLiteral("6")) << "rerun after each save";

    // Changing: the customer with its phone, none for a customer that is
    // gone; saved as handled, the report reruns and keeps the row.
    struct ModifyCase {
        int row;
        const char* key;
        const char* context;
    };
    // Row 3's customer 13 comes with its phone 13813. The missing customer 99 and the empty
    // customer 0 both give an empty context.
    for (const ModifyCase& c : { ModifyCase { 3, "3", "13:K13:丙:13813" }, ModifyCase { 4, "4", "" }, ModifyCase { 1, "1", "" } }) {
        editors.clear();
        w.StringGrid1->SetRow(c.row);
        onEditor = [this](WindowFields& f) {
            Exec(S("update customersw set ifwc='是' where id=") + f.value(QStringLiteral("RecordId")));
            f.set(QStringLiteral("RecordSaved"), QStringLiteral("true"));
        };
        Run(w, "ModifyAffair");
        ASSERT_EQ(editors.size(), 1) << c.row;
        EXPECT_EQ(editors.at(0).value(QStringLiteral("EntryAction")), S("修改"));
        EXPECT_EQ(editors.at(0).value(QStringLiteral("RecordId")), QLatin1String(c.key));
        EXPECT_EQ(editors.at(0).value(QStringLiteral("CustomerContext")), S(c.context)) << c.row;
        EXPECT_EQ(w.Grid().Cell(handled, c.row), S("是")) << "the rerun shows the change";
        EXPECT_EQ(w.StringGrid1->Row(), c.row) << "the row stays current";
    }
    // Not saved: no rerun.
    onEditor = [](WindowFields&) { };
    w.StringGrid1->SetRow(2);
    Exec(S("update customersw set ifwc='是' where id=2"));
    Run(w, "ModifyAffair");
    EXPECT_EQ(w.Grid().Cell(handled, 2), S("否"));
}

TEST_F(ReportRecords, HiddenCustomersLeaveTheListNumberedThroughThePopUp)
{
    Exec(QStringLiteral("delete from customer"));
    // Ten retail customers with ids 1 to 10 and names 客1 to 客10.
    for (int i = 1; i <= 10; ++i)
        Exec(S("insert into customer (id, number, name, class) values (%1, 'K%1', '客%1', '/零售客户')").arg(i));
    TFquery w;
    Open(w, S("往来客商查询"));
    ASSERT_EQ(w.Grid().Cell(0, 10), QStringLiteral("10"));
    const int number = ColumnOf(w, S("行号")), name = ColumnOf(w, S("全名"));
    ASSERT_GT(number, 0);
    auto* model = w.StringGrid1->model();
    w.StringGrid1->SetRow(3);
    // Three rows are selected in the name column. The expectations below show that customers 3 to
    // 5 are the ones hidden.
    w.StringGrid1->selectionModel()->select(QItemSelection(model->index(2, name), model->index(4, name)), QItemSelectionModel::ClearAndSelect);
    // The menu is owned by the unique_ptr and deleted with it. Its only action hides the selected
    // customers.
    std::unique_ptr<QMenu> menu(RowPopupMenu(w));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), S("隐藏客户"));
    menu->actions().at(0)->trigger();
    // The rows below move up, the row numbers are renumbered 1 to 7, and the last three rows are
    // emptied. Nothing changes on the server.
    EXPECT_EQ(Cells(w, 0, 10), QStringLiteral("1 2 6 7 8 9 10 - - -"));
    EXPECT_EQ(Cells(w, number, 10), QStringLiteral("1 2 3 4 5 6 7 - - -"));
    EXPECT_EQ(Cells(w, name, 10), S("客1 客2 客6 客7 客8 客9 客10 - - -"));
    EXPECT_EQ(Ids("customer"), QStringLiteral("1,2,3,4,5,6,7,8,9,10")) << "nothing written";
    w.SpeedButton1Click();
    EXPECT_EQ(w.Grid().Cell(0, 10), QStringLiteral("10")) << "the next query shows them again";
    // Only the customer list has the pop-up.
    TFquery notes;
    notes.ReportName = S("客户备注记录查询");
    // RowPopupMenu returns no menu for the notes report.
    EXPECT_EQ(RowPopupMenu(notes), nullptr);
}

TEST_F(ReportRecords, RowRecordOpensTheEditorOfItsKindByHandlerOrDoubleClick)
{
    // A note with id 5 and an affair with id 7, both for wholesale customer 13.
    Exec(S("insert into customerbz (id, customerid, class, content) values (5, 13, '回访', '备注')"));
    Exec(S("insert into customersw (id, customerid, txnr, ifwc) values (7, 13, '回访丙', '否')"));
    struct Case {
        const char* report;
        int row;
        bool doubleClick;
        const char* expected; // "kind/action/record id/context", "" when nothing opens
    };
    // A note row opens the note editor on its own record. An affair row opens its customer in the
    // editor for that customer's class, as does a customer row. An empty row opens nothing.
    const Case cases[] = {
        { "客户备注记录查询", 1, false, "客户备注录入/修改/5/5:丙" },
        { "客户备注记录查询", 1, true, "客户备注录入/修改/5/5:丙" },
        { "客户备注记录查询", 2, false, "" },
        { "事务查询", 1, false, "批发客户录入/修改/13/" },
        { "往来客商查询", 2, true, "零售客户录入/修改/12/" },
        { "往来客商查询", 3, false, "批发客户录入/修改/13/" },
    };
    for (const Case& c : cases) {
        TFquery w;
        Open(w, S(c.report));
        editors.clear();
        w.StringGrid1->SetRow(c.row);
        if (c.doubleClick)
            RowDoubleClick(w, w.StringGrid1);
        else
            Run(w, "OpenRowRecord");
        QStringList opened;
        for (const WindowFields& f : editors)
            opened << QStringList { f.value(QStringLiteral("EntryKind")), f.value(QStringLiteral("EntryAction")), f.value(QStringLiteral("RecordId")),
                                    f.value(QStringLiteral("CustomerContext")) }
                          .join(QLatin1Char('/'));
        EXPECT_EQ(opened.join(QLatin1Char(' ')), S(c.expected)) << c.report << ' ' << c.row;
    }
    // A double click on an affair changes it.
    TFquery w;
    Open(w, S("事务查询"));
    editors.clear();
    w.StringGrid1->SetRow(1);
    // Unlike OpenRowRecord, which opens the affair's customer, a double click opens the affair
    // itself in the affair editor.
    RowDoubleClick(w, w.StringGrid1);
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors.at(0).value(QStringLiteral("EntryKind")), S("事务录入"));
    EXPECT_EQ(editors.at(0).value(QStringLiteral("RecordId")), QStringLiteral("7"));
}
