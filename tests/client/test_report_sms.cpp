// Bulk SMS from a report window against a real server and a fake gateway:
// the document reports log each message under the document's customer, the
// report's kind keeps the text, and a report without a phone column sends
// nothing.
#include "baselistfixture.h"
#include "dialogscript.h"
#include "printfixture.h"

#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "schema.h"
#include "shell/bulksms.h"
#include "registry/registry.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Converts a UTF-8 literal to QString, so the Chinese captions, SQL and expected texts in this
// file keep their characters.
QString U(const char* s) { return QString::fromUtf8(s); }

// The two customers' phones. They differ, so a repeated phone only comes from two rows that belong
// to the same customer.
const QString kA = U("13800000001"), kB = U("13800000002");

// Each test gets the server, the fake gateway and an SMS account. It also gets customers 1 (kA)
// and 2 (kB) and three audited retail documents: 10 and 12 belong to customer 1, 11 to customer 2.
class ReportSms : public BaseListFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BaseListFixture::SetUp());
        // Registered before any window is built, so the ReportActions::Run calls below find their
        // handlers by name.
        RegisterReportHandlers();
        RegisterAllWindowOpeners(); // the openers put back afterwards are the real ones
        // The fake gateway takes the sends. Tests read them back through Sends() and Requests(),
        // and steer it with Set().
        m_gateway.Use();
        // Tests that check the unregistered case blank this account again with empty strings.
        Account(U("8866"), U("shop"), U("pw"));
        // Audited documents are the books': they are set up on the file.
        for (const char* t : { "customer", "maincheck" })
            OnSet(QStringLiteral("delete from ") + QLatin1String(t));
        // Customers go to the server through Exec. Only the audited documents below go straight
        // onto the set's file.
        Exec(U("insert into customer (id, number, name, class, bp) values (1, 'K1', '甲', '/零售客户', '%1'), (2, 'K2', '乙', '/零售客户', '%2')")
                 .arg(kA, kB));
        // Because documents 10 and 12 share customer 1, a document report lists kA twice. The
        // first test counts this as one duplicate.
        OnSet(U("insert into maincheck (id, djtype, rq, customerid, ifcheck, yjstate) values (10, '零售单', '2024-03-01', 1, 'true', '等待取镜'), "
               "(11, '零售单', '2024-03-01', 2, 'true', '等待取镜'), (12, '零售单', '2024-03-01', 1, 'true', '等待取镜')"));
    }
    // A statement on the account set's file itself, beside the server.
    static void OnTheSetsFile(const QString& sql)
    {
        // A connection name of its own, so this file connection does not replace the fixture's
        // connections.
        const QString name = QStringLiteral("sms-set-file");
        {
            QString error;
            // The inner block ends db and q before removeDatabase. Removing a connection that is
            // still in use only makes Qt warn and leaves it open.
            QSqlDatabase db = OpenDatabaseFile(s_server->BusinessDb(), name, &error);
            ASSERT_TRUE(db.isOpen()) << error.toStdString();
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // A report over maincheck: the document id first and last among the
    // hidden columns, the customer's name and (when phone) phone.
    void DefineReport(const QString& r, bool phone)
    {
        // Old rows of this report are deleted first. Redefining a report, as the no-phone case
        // does, then replaces its columns instead of adding to them.
        Local(QStringLiteral("delete from readset where rname=") + SqlQuote(r));
        Row(r, "查询表名", 0, "", "", U("maincheck"));
        // The ord -1 and ord 0 rows both carry the document id, before the visible columns that
        // start at ord 1.
        Row(r, "查询结果", -1, "", "maincheck.id");
        Row(r, "查询结果", 0, "", "maincheck.id as docid");
        Row(r, "查询结果", 1, "客户姓名", "(select name from customer where customer.id=maincheck.customerid) as khname");
        if (phone)
            Row(r, "查询结果", 2, "客户手机", "(select bp from customer where customer.id=maincheck.customerid) as bp");
        // The sort row has no field; its qstring carries the order clause.
        Row(r, "排序", 0, "", "", QString(), U("order by maincheck.id"));
    }
    // Inserts one readset row. The values are bound in the column order of the statement, and
    // every row is marked ifr and given width 70. A failed insert stops the test with the driver's
    // error.
    void Row(const QString& rname, const char* setname, int ord, const char* caption, const char* efname, const QString& etname = QString(),
             const QString& qstring = QString())
    {
        QSqlQuery q(m_module->Dbsetdata);
        q.prepare(QStringLiteral("insert into readset (rname, setname, ord, cfname, efname, etname, qstring, ifr, width) values (?,?,?,?,?,?,?,'true',70)"));
        for (const QVariant& v : QVariantList { rname, U(setname), ord, U(caption), U(efname), etname, qstring })
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    void Local(const QString& sql)
    {
        QSqlQuery q(m_module->Dbsetdata);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Returns an empty string both when the statement fails and when it has no row, so a missing
    // item reads as empty.
    QString LocalOne(const QString& sql)
    {
        QSqlQuery q(m_module->Dbsetdata);
        return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
    }
    // 往来客商查询 over customer: the id, 全名, then the columns (caption, field).
    void DefineCustomerList(const QList<QPair<const char*, const char*>>& columns)
    {
        // The extra columns start at ord 2, after the id at 0 and 全名 at 1. For example,
        // {{"手机","customer.bp"}} puts the phone at ord 2.
        const QString r = U("往来客商查询");
        Local(QStringLiteral("delete from readset where rname=") + SqlQuote(r));
        Row(r, "查询表名", 0, "", "", U("customer"));
        Row(r, "查询结果", 0, "", "customer.id");
        Row(r, "查询结果", 1, "全名", "customer.name");
        for (int i = 0; i < columns.size(); ++i)
            Row(r, "查询结果", i + 2, columns.at(i).first, columns.at(i).second);
        Row(r, "排序", 0, "", "", QString(), U("order by customer.id"));
    }
    static QString Logged(const QString& phone, const QString& text, const QString& id)
    {
        // The expected Log() line is phone, 手动发送, text with the shop's signature, and customer id.
        // For example, Logged(kA, "甲您好，眼镜已到", "1") gives "13800000001|手动发送|甲您好，眼镜已到" + kSignature
        // + "|1".
        return phone + U("|手动发送|") + text + kSignature + QLatin1Char('|') + id;
    }

    FakeGateway m_gateway;
};

} // namespace

TEST_F(ReportSms, DocumentReportLogsTheDocumentsCustomerAndCounts)
{
    // The report runs over maincheck. In the dialog text, <xm> is filled with each row's customer
    // name.
    DefineReport(U("取镜查询"), true);
    TFquery w;
    w.ReportName = U("取镜查询");
    w.show();
    w.SpeedButton1Click();
    // If the grid check fails, the statement the window ran is printed with it.
    ASSERT_EQ(w.Grid().Cell(0, 3), QStringLiteral("12")) << w.ClientDataSet1.CommandText.toStdString();
    w.StringGrid1->SetRow(1);
    Captured boxes;
    DialogScript script;
    script.Then([](TFdialog& d) {
        EXPECT_EQ(d.Inputs.value(0), QString()) << "a report without a kind starts empty";
        // "<xm>您好，眼镜已到" becomes "甲您好，眼镜已到" and "乙您好，眼镜已到". The third document repeats kA and is
        // not sent.
        d.Results = { U("<xm>您好，眼镜已到") };
        d.accept();
    });
    ReportActions::Run(QStringLiteral("SendBulkSms"), w);
    // The log keeps customer ids 1 and 2, not document ids 10 and 11.
    EXPECT_EQ(Log(), (QStringList { Logged(kA, U("甲您好，眼镜已到"), U("1")), Logged(kB, U("乙您好，眼镜已到"), U("2")) }))
        << "the customers, not the documents";
    ASSERT_EQ(boxes.shown.size(), 1);
    // Three rows give 2 sent, 0 failed, 1 repeated phone and 0 empty. The separators are \r and
    // the trailing spaces must match exactly.
    EXPECT_EQ(boxes.shown.at(0).text, U("发送成功的条数：2   \r发送失败的条数：0   \r因号码重复未发送的条数：1   \r因号码为空未发送的条数：0    "));
}

TEST_F(ReportSms, KindKeepsTheTextAndMissingColumnsOrAccountSendNothing)
{
    // The report is named like the customer list but defined over maincheck. The name alone picks
    // the SMS kind 一般短信, whose stored text fills the dialog.
    DefineReport(U("往来客商查询"), true);
    SetSms(U("一般短信"), U("上次的话"));
    TFquery w;
    w.ReportName = U("往来客商查询");
    w.show();
    w.SpeedButton1Click();
    w.StringGrid1->SetRow(2);
    {
        Captured boxes;
        DialogScript script;
        script.Then([](TFdialog& d) {
            EXPECT_EQ(d.Inputs.value(0), U("上次的话"));
            d.Results = { U("新话|一句") };
            d.accept();
        });
        ReportActions::Run(QStringLiteral("SendBulkSms"), w);
        EXPECT_EQ(Log().size(), 1) << "row 3 repeats row 1's phone";
        // The stored text has the ASCII bar turned into the full-width bar: "新话|一句" is kept as
        // "新话｜一句".
        EXPECT_EQ(Stored(U("一般短信")), U("新话｜一句"));
    }
    {   // No account: nothing sent.
        // With the account blanked, the action refuses with 请先注册用户。 and the log stays at the one
        // line from before.
        Account(QString(), QString(), QString());
        w.StringGrid1->SetRow(2);
        Captured boxes;
        DialogScript script;
        script.Then(DialogScript::Ok());
        ReportActions::Run(QStringLiteral("SendBulkSms"), w);
        EXPECT_EQ(boxes.shown.value(0).text, U("请先注册用户。"));
        EXPECT_EQ(Log().size(), 1);
    }
    {   // No phone column: refused before the dialog.
        // The same report name is redefined without 客户手机. Only a new window built after this sees
        // the change.
        DefineReport(U("往来客商查询"), false);
        TFquery bare;
        bare.ReportName = U("往来客商查询");
        bare.show();
        bare.SpeedButton1Click();
        bare.StringGrid1->SetRow(1);
        Captured boxes;
        DialogScript script;
        ReportActions::Run(QStringLiteral("SendBulkSms"), bare);
        EXPECT_EQ(boxes.shown.value(0).text, U("请先在显示设置中选中手机项目。"));
        // The script saw no dialog, so the refusal comes before the text is asked for.
        EXPECT_TRUE(script.modes.isEmpty());
    }
}

TEST_F(ReportSms, BulkCountsSplitsAndLogsTable)
{
    // One bulk send over the customer list. The counts are in the order of the message: sent,
    // failed, repeated, empty.
    struct Case {
        const char* name;
        QStringList phones; // one customer per phone cell, ids from 1
        const char* longSms;
        QString text;
        bool gatewayDown;
        BulkSmsCounts counts;
        QStringList sent, logged; // "phone|text" at the gateway; "phone|customer|runner|content" logged
    };
    // Seventy copies of one character. head holds the first 62 and tail the last 8: the two parts
    // expected when long messages are off.
    const QString longText = QString(70, QChar(0x597D)), head = longText.left(62), tail = longText.mid(62);
    const QString kC = U("13800000003"), kD = U("13800000004");
    const QList<Case> cases {
        { "phones A, empty, A again, B,C,D", { kA, QString(), kA, kB + ',' + kC + ',' + kD }, "false", U("<xm>您好"), false, { 4, 0, 1, 1 },
          { kA + U("|客1您好"), kB + U("|客4您好"), kC + U("|客4您好"), kD + U("|客4您好") },
          { kA + U("|1|超级用户|客1您好") + kSignature, kB + U("|4|超级用户|客4您好") + kSignature, kC + U("|4|超级用户|客4您好") + kSignature,
            kD + U("|4|超级用户|客4您好") + kSignature } },
        { "a long text in two parts when long messages are off", { kA }, "false", longText, false, { 2, 0, 0, 0 },
          { kA + '|' + head, kA + '|' + tail }, { kA + U("|1|超级用户|") + head + kSignature, kA + U("|1|超级用户|") + tail + kSignature } },
        { "a long text whole when long messages are on", { kA }, "true", longText, false, { 1, 0, 0, 0 },
          { kA + '|' + longText }, { kA + U("|1|超级用户|") + longText + kSignature } },
        { "the gateway failing counts and logs nothing", { kA, kB }, "false", U("您好"), true, { 0, 2, 0, 0 }, {}, {} },
    };
    const QString r = U("往来客商查询");
    DefineCustomerList({ { "手机", "customer.bp" } });
    for (const Case& c : cases) {
        // Customers and log are emptied on each pass, so ids restart at 1 and each case's log
        // holds only its own lines.
        Exec(QStringLiteral("delete from customer"));
        Exec(QStringLiteral("delete from noteinout"));
        for (int i = 0; i < c.phones.size(); ++i)
            Exec(U("insert into customer (id, number, name, class, bp) values (%1, 'K%1', '客%1', '/零售客户', %2)").arg(i + 1).arg(SqlQuote(c.phones.at(i))));
        // The setting is the text "true" or "false", taken as written in the case.
        m_main->LongSmsEnabled = U(c.longSms);
        // The gateway's Sends() grows over all cases, so only the part after this count belongs to
        // the current case.
        const int before = int(m_gateway.Sends().size());
        m_gateway.Set([&](FakeGateway& g) { g.dropAll = c.gatewayDown; });
        TFquery w;
        w.ReportName = r;
        w.show();
        w.SpeedButton1Click();
        w.StringGrid1->SetRow(1);
        Captured boxes;
        DialogScript script;
        script.Then([&](TFdialog& d) {
            d.Results = { c.text };
            d.accept();
        });
        ReportActions::Run(QStringLiteral("SendBulkSms"), w);
        // The failure switch is turned off right after the run, so the next case starts with a
        // working gateway.
        m_gateway.Set([](FakeGateway& g) { g.dropAll = false; });
        ASSERT_EQ(boxes.shown.size(), 1) << c.name;
        EXPECT_EQ(boxes.shown.at(0).text, BulkSmsCountsText(c.counts)) << c.name;
        if (c.gatewayDown)
            EXPECT_GT(m_gateway.Requests(QStringLiteral("send")).size() + m_gateway.Requests(QStringLiteral("login")).size(), 0) << c.name;
        else {
            QStringList signedTexts; // the gateway gets each part with the shop's signature
            for (const QString& sent : c.sent)
                signedTexts << sent + kSignature;
            EXPECT_EQ(m_gateway.Sends().mid(before), signedTexts) << c.name;
        }
        QStringList logged;
        // The log is read from the server in id order. Each row becomes
        // phone|customer|runner|content; the content includes the signature and the runner is
        // 超级用户.
        const Wire::RowSet rows = m_module->SocketConnection1.open(1, QStringLiteral("select sjnumber, customerid, runner, content from noteinout order by id"));
        for (const auto& row : rows.rows)
            logged << QStringList { row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString() }.join('|');
        EXPECT_EQ(logged, c.logged) << c.name;
        // Only the first case has a repeat. Its count box is drawn and saved as an image.
        if (c.counts.duplicate == 1) {
            // The count message as the clerk sees it.
            QMessageBox box(QMessageBox::Information, boxes.shown.at(0).caption, boxes.shown.at(0).text, QMessageBox::Ok, &w);
            box.show();
            QTest::qWaitForWindowExposed(&box);
            SaveShot(box.grab().toImage(), QStringLiteral("report-bulk-sms-counts.png"));
            box.close();
        }
    }
}

// The gateway gets both messages, but logging B's message fails. The count box still shows 2 sent
// and adds a line naming B's number as sent but not logged.
TEST_F(ReportSms, AFailedLogIsToldBesideTheMessagesSent)
{
    DefineCustomerList({ { "手机", "customer.bp" } });
    Exec(QStringLiteral("delete from customer"));
    Exec(QStringLiteral("delete from noteinout"));
    Exec(U("insert into customer (id, number, name, class, bp) values (1, 'K1', '甲', '/零售客户', '%1'), (2, 'K2', '乙', '/零售客户', '%2')").arg(kA, kB));
    // The log of B's message fails on the server (a trigger no client
    // statement may make: it goes straight into the set's file).
    OnTheSetsFile(U("create trigger lost_log before insert on noteinout when new.sjnumber='%1' begin select raise(abort, 'disk full'); end").arg(kB));
    const int before = int(m_gateway.Sends().size());
    TFquery w;
    w.ReportName = U("往来客商查询");
    w.show();
    w.SpeedButton1Click();
    w.StringGrid1->SetRow(1);
    Captured boxes;
    DialogScript script;
    script.Then([](TFdialog& d) {
        d.Results = { U("您好") };
        d.accept();
    });
    ReportActions::Run(QStringLiteral("SendBulkSms"), w);
    // The trigger is dropped straight after the action, so later tests log normally.
    OnTheSetsFile(QStringLiteral("drop trigger lost_log"));
    EXPECT_EQ(m_gateway.Sends().mid(before), (QStringList { kA + U("|您好") + kSignature, kB + U("|您好") + kSignature }));
    EXPECT_EQ(Log(), QStringList { kA + U("|手动发送|您好") + kSignature + U("|1") });
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.at(0).text, U("发送成功的条数：2   \r发送失败的条数：0   \r因号码重复未发送的条数：0   \r因号码为空未发送的条数：0    "
                                        "\r已发送但未能记入短信收发记录的条数：1   \r这些短信发往：13800000002。"));
}

namespace {

// A fixture for the SMS record report. It inherits the customers, documents and gateway of
// ReportSms.
class SmsRecords : public ReportSms {
protected:
    // 短信收发记录查询: the record id, the customer id, then 行号 and the phone.
    void DefineLog()
    {
        const QString r = U("短信收发记录查询");
        Local(QStringLiteral("delete from readset where rname=") + SqlQuote(r));
        Row(r, "查询表名", 0, "", "", U("noteinout"));
        // The record id is hidden at ord -1 and the customer id at ord 0; the phone and content
        // are the visible columns.
        Row(r, "查询结果", -1, "", "noteinout.id");
        Row(r, "查询结果", 0, "", "noteinout.customerid");
        Row(r, "查询结果", 1, "手机号码", "noteinout.sjnumber");
        Row(r, "查询结果", 2, "短信内容", "noteinout.content");
        Row(r, "排序", 0, "", "", QString(), U("order by noteinout.id"));
        // Records 1 and 3 go to kB under customer 2, and record 2 to kA under customer 1.
        Exec(U("insert into noteinout (id, sjnumber, way, content, customerid) values (1, '%1', '手动发送', '一', 2), "
               "(2, '%2', '手动发送', '二', 1), (3, '%1', '手动发送', '三', 2)").arg(kB, kA));
        // The systemset row for noteinout is set to 3, the highest id inserted above.
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='noteinout'"));
    }
};

} // namespace

TEST_F(SmsRecords, DeleteKeepsCustomerIdsAndTheRecordOpensItsCustomer)
{
    DefineLog();
    TFquery w;
    w.ReportName = U("短信收发记录查询");
    w.show();
    w.SpeedButton1Click();
    ASSERT_EQ(w.Grid().Cell(0, 3), QStringLiteral("3"));
    QStringList questions;
    // Every confirmation question is answered yes and its text recorded. The earlier presenter is
    // kept so it can be restored at the end.
    const QuestionPresenter previous = SetQuestionPresenter([&](const QString& text, const QString&) {
        questions << text;
        return true;
    });
    w.StringGrid1->SetRow(1);
    ReportActions::Run(QStringLiteral("DeleteSmsRecord"), w);
    EXPECT_EQ(questions.value(0), U("是否真的删除当前选中的短信收发记录？"));
    EXPECT_EQ(w.Grid().Cell(0, 1), QStringLiteral("2"));
    // After record 1 is deleted, the row now in its place still carries its own customer id. The
    // customer editor therefore opens customer 1.
    EXPECT_EQ(w.Grid().Cell(1, 1), QStringLiteral("1")) << "the customer id stays in column 1";
    EXPECT_EQ(w.Grid().Cell(1, 2), QStringLiteral("2"));
    EXPECT_EQ(w.Grid().Cell(0, 3), QString());
    QList<WindowFields> opened;
    const WindowOpener editor = FindWindowOpener(QStringLiteral("TFwbaseinfo"));
    // The editor's opener is swapped for one that records the fields it was given, and put back
    // right after the call.
    RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), [&](WindowFields& f) { opened << f; });
    ReportActions::Run(QStringLiteral("OpenSmsCustomer"), w);
    RegisterWindowOpener(QStringLiteral("TFwbaseinfo"), editor);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).value(QStringLiteral("RecordId")), QStringLiteral("1"));
    EXPECT_EQ(opened.at(0).value(QStringLiteral("EntryKind")), U("零售客户录入"));

    {   // A clear needs a query with conditions.
        Captured boxes;
        ReportActions::Run(QStringLiteral("ClearSmsRecords"), w);
        EXPECT_EQ(boxes.shown.value(0).text, U("请先查询出需要清空的短信收发记录。"));
        // Without query conditions, the clear is refused and both remaining records stay.
        EXPECT_EQ(One(QStringLiteral("select count(*) from noteinout")), QStringLiteral("2"));
    }
    SetQuestionPresenter(previous);
}

TEST_F(SmsRecords, ReplyOfTwoPartsWithTheSecondRefusedCountsBoth)
{
    DefineLog();
    // Only record 1 is left, to kB, so the reply dialog is prefilled with kB.
    Exec(QStringLiteral("delete from noteinout where id>1"));
    TFquery w;
    w.ReportName = U("短信收发记录查询");
    w.show();
    w.SpeedButton1Click();
    w.StringGrid1->SetRow(1);
    const QString first = QString(62, QChar(0x597D)), second = U("第二段");
    // The gateway refuses only the second part's text.
    m_gateway.Set([&](FakeGateway& g) { g.refusedTexts = { second }; });
    Captured boxes;
    DialogScript script;
    script.Then([&](TFdialog& d) {
        EXPECT_EQ(d.Inputs.value(0), kB);
        // The reply is 62 characters, then <xm>, then 第二段. The gateway refuses the second part, so
        // the box shows neither plain success nor plain failure.
        d.Results = { kB, first + U("<xm>") + second };
        d.accept();
    });
    ReportActions::Run(QStringLiteral("ReplySms"), w);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_NE(boxes.shown.at(0).text, U("短信发送成功。"));
    EXPECT_NE(boxes.shown.at(0).text, U("短信发送失败。"));
    // The log holds record 1 and the one part that went through.
    EXPECT_EQ(Log().size(), 2) << "the record and the part sent";
    // The text is kept as typed, with <xm> left in.
    EXPECT_EQ(Stored(U("一般短信")), first + U("<xm>") + second);
}

// ---------------------------------------------------------------------------
// Envelopes (the fixture brings the server, the local layouts and customers)

namespace {

// Customers get envelope data: 1 is complete, 2 has a five-digit postcode and an empty address,
// and 3 has no contact. The print window is replaced by one that records what it would print.
class ReportEnvelopes : public ReportSms {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportSms::SetUp());
        Exec(U("update customer set yzbm='200001', txaddress='上海路1号', lxperzon='王', lxphone='021-1' where id=1"));
        Exec(U("update customer set yzbm='20001', txaddress='', lxperzon='李' where id=2"));
        Exec(U("insert into customer (id, number, name, class, yzbm, txaddress) values (3, 'K3', '丙', '/零售客户', '300003', '北京路3号')"));
        DefineCustomerList({ { "邮编", "customer.yzbm" }, { "通信地址", "customer.txaddress" }, { "联系人", "customer.lxperzon" } });
        m_print = FindWindowOpener(QStringLiteral("TFprintset"));
        RegisterWindowOpener(QStringLiteral("TFprintset"), [this](WindowFields& f) {
            // Each print becomes one line: layout name/DirectPrint/first postcode digit/sixth
            // postcode digit/recipient/address, joined with '/'.
            QStringList items { f.value(QStringLiteral("PrintName")), f.value(QStringLiteral("DirectPrint")) };
            for (const char* item : { "第1位邮编", "第6位邮编", "收信人", "通信地址" })
                items << Item(item);
            printed << items.join(QLatin1Char('/'));
        });
    }
    // The real opener is put back before the base teardown.
    void TearDown() override
    {
        RegisterWindowOpener(QStringLiteral("TFprintset"), m_print);
        ReportSms::TearDown();
    }
    // The real print window instead of the recording one.
    void RealPrintWindow() { RegisterWindowOpener(QStringLiteral("TFprintset"), m_print); }
    QString Item(const char* cfname)
    {
        QSqlQuery q(m_module->Dbsetdata);
        q.exec(QStringLiteral("select content from printset where pname='零售客户信封打印' and setname='上部' and cfname=") + SqlQuote(U(cfname)));
        // "?" marks a layout item that does not exist, so it differs from an item that exists but
        // is empty.
        return q.next() ? q.value(0).toString() : QStringLiteral("?");
    }
    QStringList printed;

private:
    WindowOpener m_print;
};

} // namespace

TEST_F(ReportEnvelopes, OneCustomerOrTheWholeListSkippingOneWithoutAddress)
{
    TFquery w;
    w.ReportName = U("往来客商查询");
    w.show();
    w.SpeedButton1Click();
    const QString statement = w.ClientDataSet1.CommandText;
    ASSERT_EQ(w.Grid().Cell(0, 3), QStringLiteral("3"));
    {
        Captured boxes;
        // Row 2 is customer 2, whose address is empty, so nothing is printed.
        w.StringGrid1->SetRow(2);
        ReportActions::Run(QStringLiteral("PrintResultEnvelopes"), w);
        EXPECT_EQ(boxes.shown.value(0).text, U("请先录入收信人的地址。"));
        EXPECT_TRUE(printed.isEmpty());
        w.StringGrid1->SetRow(1);
        ReportActions::Run(QStringLiteral("PrintResultEnvelopes"), w);
        // DirectPrint is empty for a single envelope. The recipient is the name, the contact and
        // 〈收〉 joined by spaces.
        EXPECT_EQ(printed, (QStringList { U("零售客户信封打印//2/1/甲 王 〈收〉/上海路1号") }));
        EXPECT_EQ(w.ClientDataSet1.CommandText, statement) << "the report keeps its own statement";
    }
    // With continuous printing on, the action prints the whole list and shows no box. Customer 2
    // is skipped, and customer 3's missing contact leaves two spaces.
    ASSERT_EQ(m_module->Call(QStringLiteral("writeinfo"), { U("系统配置信息录入"), QString(), U("单据打印配置|打印信封时使用连续打印|true") }),
              QStringLiteral("true"));
    printed.clear();
    Captured boxes;
    ReportActions::Run(QStringLiteral("PrintResultEnvelopes"), w);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(printed, (QStringList { U("零售客户信封打印/true/2/1/甲 王 〈收〉/上海路1号"), U("零售客户信封打印/true/3/3/丙  〈收〉/北京路3号") }));
}

// ---------------------------------------------------------------------------
// Envelopes on paper: the print window's job written to a PDF and read back
// word by word with its place on the envelope.

namespace {

struct PdfWord {
    QString text;
    double x, y; // mm from the top left of the page
};

// Runs pdftotext -bbox and reads each word's text with its top-left corner. Points are turned into
// millimetres at 25.4/72 mm per point. If the tool fails, the output is empty and no words come
// back.
QList<PdfWord> PdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The pattern expects xMin before yMin inside each word tag.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<PdfWord> words;
    constexpr double kMmPerPoint = 25.4 / 72;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The font's compatibility forms (U+F937 for 路, U+2329 for 〈) as the characters printed.
        const QString text = PdfGlyphsAsText(m.captured(3)).normalized(QString::NormalizationForm_C);
        words << PdfWord { text, m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint };
    }
    return words;
}

// Prints envelopes through the real print window. Each report is caught as a numbered PDF in a
// temporary directory. The tests are skipped where pdftotext is missing.
class ReportEnvelopePdf : public ReportEnvelopes {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportEnvelopes::SetUp());
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
        RealPrintWindow();
        // The earlier sink is kept so teardown can restore it. Files are numbered from 1 in print
        // order.
        m_sink = Report::SetReportSink([this](TfmyReport& report, Report::Output) {
            const QString pdf = m_dir.filePath(QStringLiteral("envelope%1.pdf").arg(pdfs.size() + 1));
            EXPECT_TRUE(report.WritePdf(pdf));
            pdfs << pdf;
        });
        // Writes the shop's own details, which are printed as the sender on every envelope.
        for (const auto& [name, value] : { std::pair { "单位全名", "明亮眼镜店" }, std::pair { "单位地址", "南京路8号" }, std::pair { "单位电话", "021-888" },
                                           std::pair { "邮编", "200008" } })
            ASSERT_EQ(m_module->Call(QStringLiteral("writeinfo"), { U("系统配置信息录入"), QString(), U("本单位信息|") + U(name) + '|' + U(value) }),
                      QStringLiteral("true"));
        ASSERT_EQ(m_module->Call(QStringLiteral("writeinfo"), { U("系统配置信息录入"), QString(), U("单据打印配置|打印信封时使用连续打印|true") }),
                  QStringLiteral("true"));
    }
    void TearDown() override
    {
        Report::SetReportSink(m_sink);
        ReportEnvelopes::TearDown();
    }
    QStringList pdfs;

private:
    QTemporaryDir m_dir;
    Report::ReportSink m_sink;
};

} // namespace

// "text@x,y" of every word printed, x and y in mm from the page's top left.
QString Printed(const QString& pdf)
{
    QStringList out;
    for (const PdfWord& word : PdfWords(pdf))
        out << QStringLiteral("%1@%2,%3").arg(word.text).arg(word.x, 0, 'f', 0).arg(word.y, 0, 'f', 0);
    return out.join(QLatin1Char(' '));
}

TEST_F(ReportEnvelopePdf, ItemsAtTheirPlacesAndPostcodeBoxesOnlyForSixDigits)
{
    // Customer 2 gets an address, so four customers have one.
    Exec(U("update customer set txaddress='广州路2号', lxphone='020-2' where id=2"));
    // Customer 4 has a seven-digit postcode. Customer 5 has no address and gets no envelope.
    Exec(U("insert into customer (id, number, name, class, yzbm, txaddress, lxperzon) values (4, 'K4', '丁', '/零售客户', '1000011', '天津路4号', '赵'), "
           "(5, 'K5', '戊', '/零售客户', '500005', '', '')"));
    // Adds the contact phone as column ord 5, so the envelopes get the 电话： line.
    Row(U("往来客商查询"), "查询结果", 5, "联系电话", "customer.lxphone");
    // The own unit at the bottom right, the same on every envelope (the
    // page's margin is 5 mm).
    const QString own = U(" 南京路8号@105,79 明亮眼镜店@105,88 021-888@105,97 200008@170,97");
    struct Case {
        const char* postcode;
        QString printed;
    };
    const Case cases[] = {
        { "200001: six boxes along the top left",
          U("2@15,13 0@24,13 0@33,13 0@42,13 0@51,13 1@60,13 上海路1号@30,33 甲@50,53 王@55,53 〈收〉@60,53 电话：021-1@50,65") + own },
        { "20001: five digits, the boxes stay empty", U("广州路2号@30,33 乙@50,53 李@55,53 〈收〉@60,53 电话：020-2@50,65") + own },
        { "300003 without a contact or phone", U("3@15,13 0@24,13 0@33,13 0@42,13 0@51,13 3@60,13 北京路3号@30,33 丙@50,53 〈收〉@56,53 电话：@50,65") + own },
        { "1000011: seven digits, the boxes stay empty", U("天津路4号@30,33 丁@50,53 赵@55,53 〈收〉@60,53 电话：@50,65") + own },
    };
    TFquery w;
    w.ReportName = U("往来客商查询");
    w.show();
    w.SpeedButton1Click();
    ASSERT_EQ(w.Grid().Cell(0, 5), QStringLiteral("5"));
    Captured boxes;
    ReportActions::Run(QStringLiteral("PrintResultEnvelopes"), w);
    EXPECT_TRUE(boxes.shown.isEmpty()) << "the customer without an address is passed over silently";
    // Customer 5 is passed over, so four PDFs are expected, in customer id order.
    ASSERT_EQ(pdfs.size(), int(std::size(cases))) << "one envelope per customer with an address";
    for (int i = 0; i < pdfs.size(); ++i)
        EXPECT_EQ(Printed(pdfs.at(i)).split(' '), cases[i].printed.split(' ')) << cases[i].postcode;
}

TEST_F(ReportEnvelopePdf, LayoutWithoutThePhoneItemGetsItAppended)
{
    // The layout loses its phone item, and only customer 1 is left.
    Local(U("delete from printset where pname='零售客户信封打印' and cfname='收信人电话'"));
    Exec(QStringLiteral("delete from customer where id<>1"));
    Row(U("往来客商查询"), "查询结果", 5, "联系电话", "customer.lxphone");
    TFquery w;
    w.ReportName = U("往来客商查询");
    w.show();
    w.SpeedButton1Click();
    // The item as the action leaves it for the print window.
    const WindowOpener print = FindWindowOpener(QStringLiteral("TFprintset"));
    QString appended;
    RegisterWindowOpener(QStringLiteral("TFprintset"), [&](WindowFields& f) {
        // The item is read when the print window opens, after the action added it and before
        // printing: ord 7, printed, value type, content 电话：021-1.
        appended = LocalOne(U("select ord||'/'||ifp||'/'||ptype||'/'||content from printset where pname='零售客户信封打印' and cfname='收信人电话'"));
        print(f);
    });
    Captured boxes;
    ReportActions::Run(QStringLiteral("PrintResultEnvelopes"), w);
    RegisterWindowOpener(QStringLiteral("TFprintset"), print);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(appended, U("7/true/数据值/电话：021-1"));
    ASSERT_EQ(pdfs.size(), 1);
    // Printed in the box the print window gives an item without a place;
    // the others stay at their places.
    QStringList words = Printed(pdfs.at(0)).split(' ');
    // The phone's place is not checked; the test requires only that it is printed exactly once.
    EXPECT_EQ(words.filter(QRegularExpression(U("^电话："))).size(), 1) << words.join(' ').toStdString();
    words.removeIf([](const QString& w) { return w.startsWith(U("电话：")); });
    EXPECT_EQ(words.join(' '), U("2@15,13 0@24,13 0@33,13 0@42,13 0@51,13 1@60,13 上海路1号@30,33 甲@50,53 王@55,53 〈收〉@60,53 "
                                 "南京路8号@105,79 明亮眼镜店@105,88 021-888@105,97 200008@170,97"));
}
