// The dates the writers take, through a real server: a date that is not
// empty and not a real date is refused and nothing written (the document
// and record writers answer in the words of the entry window, the others
// "false");
// empty dates, birthdays of "MM-dd" and lunar birthdays of a 30-day month
// are taken.
#include "serverfixture.h"

namespace {

// Every Exec and One call in this file targets this database name, the set that EnsureServerSetDb
// prepares.
const QString kDb = QStringLiteral("deroziv");
// The plain refusal of the writers that do not answer in a window's words. It is the default reply
// of a Case, so the message and clock-in cases give no reply of their own.
const QString kFalse = QStringLiteral("false");
// The reply of the document and record writers for any date field other than a birthday, compared
// word for word.
const QString kDateForm = QStringLiteral("日期的格式应为'xxxx-xx-xx',例如：'2000-01-01'。");
// The birthday reply. Unlike kDateForm it also names the "xx-xx" form, which the accepting test
// relies on.
const QString kBirthdayForm = QStringLiteral("生日的格式应为'xxxx-xx-xx'或'xx-xx',例如：'2000-01-01'或'01-01'。");

// Seeds the rows the cases name, then lets each test connect its own client and compare snapshots
// of the file.
class WriterDatesTest : public ServerFixture {
protected:
    // Seeds once before the tests run. Employee 990001 and draft 990001 are the only rows the
    // cases point at by value.
    void beforeStart() override
    {
        QString error;
        // Aborts the seeding if the set cannot be made, with the error text streamed, so no row is
        // inserted into a missing file.
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        // Qdkh 'Q1' is the key the clock-in calls send. The accepting test expects the reply to
        // carry this row's name, 王五.
        Exec(kDb, QStringLiteral("insert into employee (id, number, name, qdkh) values (990001, 'E1', '王五', 'Q1')"));
        // An unaudited draft dated 2024-03-01. The 修改 cases send key 990001, and Snapshot reads
        // its rq and number, so a refused modify that still renamed it to D2 would show.
        Exec(kDb, QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck) values (990001, 'D1', '进货单', '2024-03-01', 'false')"));
        Exec(kDb, QStringLiteral("insert into goods (id, name) values (1, '镜架')")); // the goods the documents' lines name
    }
    // Everything the writers could touch: rows, ids and numbers.
    static QString Snapshot()
    {
        // Collects one "count:maxid" part per table. For example, a maincheck holding only the
        // seeded draft gives "1:990001", and one saved document turns it into "2:…", so any insert
        // shows even when no other column moves.
        QStringList parts;
        for (const char* table : { "maincheck", "detailcheck", "customer", "employee", "noteinout", "timebook" })
            parts << One(kDb, QStringLiteral("select count(*) || ':' || ifnull(max(id), 0) from %1").arg(QLatin1String(table))).toString();
        // Every systemset id with its value, nulls as empty. A refused call that still advanced a
        // stored value would change this part although no row was added.
        parts << One(kDb, QStringLiteral("select group_concat(id || '=' || ifnull(f_value, ''), ';') from systemset")).toString();
        // The draft's date and number run together, e.g. "2024-03-01D1"; either being overwritten
        // breaks the equality.
        parts << One(kDb, QStringLiteral("select rq || number from maincheck where id=990001")).toString();
        // The parts are joined with '|', so two snapshots compare as one string.
        return parts.join(QLatin1Char('|'));
    }
    // Builds a writecheckinfo call as one tab-separated text: window, action, key, header, one
    // fixed line for goods 1 of quantity 1, then two "true" arguments.
    static QString Check(const QString& wname, const QString& dotype, const QString& key, const QString& header)
    {
        // The line names goods 1, seeded in beforeStart, so a line is valid and only the header's
        // date decides the reply.
        return QStringLiteral("writecheckinfo\t%1\t%2\t%3\t%4\tgoodsid=^=1|^|number=^=1\ttrue\ttrue").arg(wname, dotype, key, header);
    }
    // Builds a writeBaseinfo add. The key field is left empty between the two tabs.
    static QString Base(const QString& wname, const QString& data)
    {
        // The trailing "true" is the fifth argument, as the writer is called here.
        return QStringLiteral("writeBaseinfo\t%1\t添加\t\t%2\ttrue").arg(wname, data);
    }
    // A call written as "method<TAB>arg<TAB>arg…".
    static QString CallOf(WireClient& client, const QString& call)
    {
        // QString::split keeps empty parts by default, so Base's empty key and the message call's
        // empty third field reach the server as empty arguments and keep their positions.
        QStringList args = call.split(QLatin1Char('\t'));
        // The method name is taken off the front, and everything after it is passed as the
        // argument list.
        const QString method = args.takeFirst();
        return client.call(method, args);
    }
};

// Each bad date is sent on one client, and the file must read as before after each one.
TEST_F(WriterDatesTest, ADateThatIsNoDateIsRefusedAndNothingIsWritten)
{
    const QString purchase = QStringLiteral("进货单录入");
    const QString retail = QStringLiteral("零售单录入");
    const QString customer = QStringLiteral("零售客户录入");
    // One refused call: its trace label, the tab-separated call, and the reply expected.
    struct Case {
        const char* what;
        QString call;
        QString reply = kFalse;
    };
    // The first case ends its date with a quote and a further assignment. It must be refused as a
    // bad date, leaving no row and no changed name, like the plainer bad dates after it.
    const Case cases[] = {
        { "quoted text in a document date", Check(purchase, QStringLiteral("添加"), QString(), QStringLiteral("djtype=^=进货单|^|rq=^=2026-01-16', name='X")), kDateForm },
        { "a day the month does not have", Check(purchase, QStringLiteral("添加"), QString(), QStringLiteral("rq=^=2026-02-30")), kDateForm },
        { "a date without leading zeros", Check(purchase, QStringLiteral("添加"), QString(), QStringLiteral("rq=^=2026-1-16")), kDateForm },
        { "a date in another order", Check(purchase, QStringLiteral("添加"), QString(), QStringLiteral("rq=^=16/01/2026")), kDateForm },
        { "a date followed by a time", Check(purchase, QStringLiteral("添加"), QString(), QStringLiteral("rq=^=2026-01-16 10:00")), kDateForm },
        { "a due date", Check(purchase, QStringLiteral("添加"), QString(), QStringLiteral("rq=^=2026-01-16|^|ysrq=^=soon")), kDateForm },
        { "a pick-up date of a sale", Check(retail, QStringLiteral("添加"), QString(), QStringLiteral("khname=^=张三|^|qjrq=^=2026-13-01")), kDateForm },
        { "a re-examination date of a sale", Check(retail, QStringLiteral("添加"), QString(), QStringLiteral("khname=^=张三|^|fcrq=^=明天")), kDateForm },
        { "a birthday of a sale", Check(retail, QStringLiteral("添加"), QString(), QStringLiteral("khname=^=张三|^|khsr=^=1-1")), kBirthdayForm },
        { "a birthday of February 30th", Check(retail, QStringLiteral("添加"), QString(), QStringLiteral("khname=^=张三|^|khsr=^=02-30")), kBirthdayForm },
        { "a lunar birthday of month 13", Check(retail, QStringLiteral("添加"), QString(), QStringLiteral("khname=^=张三|^|nlsr=^=13-01")), kBirthdayForm },
        { "a modified draft's date", Check(purchase, QStringLiteral("修改"), QStringLiteral("990001"), QStringLiteral("number=^=D2|^|rq=^=2024-3-1")), kDateForm },
        { "a customer's fitting date", Base(customer, QStringLiteral("name=^=李四|^|pjrq=^=2026-00-10")), kDateForm },
        { "a customer's birthday", Base(customer, QStringLiteral("name=^=李四|^|birthday=^=1980/05/17")), kBirthdayForm },
        { "a customer's lunar birthday", Base(customer, QStringLiteral("name=^=李四|^|nlsr=^=1980-02-31")), kBirthdayForm },
        { "a customer's reminder date", Base(customer, QStringLiteral("name=^=李四|^|txrq=^=x")), kDateForm },
        { "an employee's hiring date", Base(QStringLiteral("员工录入"), QStringLiteral("name=^=赵六|^|rzrq=^=2026-02-29")), kDateForm },
        { "an examination date", Base(QStringLiteral("客户病历录入"), QStringLiteral("customerid=^=1|^|jcrq=^=20260116")), kDateForm },
        { "the date of a message", QStringLiteral("writeinfo\t短信收发记录录入\t\t139|自动接收|收到|2024-02-31|08:09:10") },
        { "the date of a clock-in", QStringLiteral("zyqd\t2024-3-01|08:01:02|Q1|早班上班") },
    };
    // One connection serves all the cases. setparam is sent before any writer call.
    auto client = Connect();
    // Sets the user and the working date 2024-03-01. The reply is not checked here.
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    // One baseline serves every case, since each refused call must leave the file exactly as it
    // was.
    const QString before = Snapshot();
    for (const Case& c : cases) {
        // The trace names the failing case when a reply or snapshot differs.
        SCOPED_TRACE(c.what);
        // CallOf splits the stored text, so the exact argument layout built by Check and Base is
        // what the server sees.
        EXPECT_EQ(CallOf(*client, c.call), c.reply);
        // Checked after every case, not only at the end, so a write by one case cannot be hidden
        // by a later one.
        EXPECT_EQ(Snapshot(), before);
    }
}

// The same writers accept the forms that are valid: an empty date, a leap day, a yearless birthday
// and a lunar 30th.
TEST_F(WriterDatesTest, EmptyDatesBirthdaysWithoutAYearAndLunarDatesAreTaken)
{
    const QString retail = QStringLiteral("零售单录入");
    const QString customer = QStringLiteral("零售客户录入");
    // Spans the accepted forms. "02-30" and "1990-12-30" are lunar birthdays, where a month may
    // have 30 days, and "02-29" is a yearless birthday taken although no year is given.
    const QString accepted[] = {
        Check(QStringLiteral("进货单录入"), QStringLiteral("添加"), QString(), QStringLiteral("djtype=^=进货单|^|rq=^=")),
        Check(QStringLiteral("进货单录入"), QStringLiteral("添加"), QString(), QStringLiteral("rq=^=2024-02-29|^|ysrq=^=2024-12-31")),
        Check(retail, QStringLiteral("添加"), QString(), QStringLiteral("khname=^=甲|^|rq=^=2024-03-01|^|khsr=^=01-01|^|nlsr=^=02-30")),
        Check(retail, QStringLiteral("添加"), QString(), QStringLiteral("khname=^=乙|^|khsr=^=2000-02-29|^|nlsr=^=1990-12-30|^|fcrq=^=2024-06-01")),
        Check(QStringLiteral("进货单录入"), QStringLiteral("修改"), QStringLiteral("990001"), QStringLiteral("rq=^=2024-03-02")),
        Base(customer, QStringLiteral("name=^=丙|^|birthday=^=02-29|^|nlsr=^=1980-02-30|^|pjrq=^=2024-03-01|^|txrq=^=")),
        Base(QStringLiteral("员工录入"), QStringLiteral("name=^=丁|^|rzrq=^=2024-02-29")),
        Base(QStringLiteral("客户病历录入"), QStringLiteral("customerid=^=1|^|jcrq=^=2024-03-01")),
        QStringLiteral("writeinfo\t短信收发记录录入\t\t139|自动接收|收到|2024-02-29|08:09:10"),
    };
    // A fresh client with the same setparam as the refusing test.
    auto client = Connect();
    client->call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") });
    // Each call only has to be taken. Adds answer with some id or text, which is not compared.
    for (const QString& call : accepted) {
        SCOPED_TRACE(call.toStdString());
        const QString answer = CallOf(*client, call);
        // Both checks are needed: a refusal from the base writers is "false", and an empty reply
        // would also mean nothing useful came back.
        EXPECT_NE(answer, kFalse);
        EXPECT_FALSE(answer.isEmpty());
    }
    // The modify to 2024-03-02 really wrote over the seeded draft's date.
    EXPECT_EQ(One(kDb, QStringLiteral("select rq from maincheck where id=990001")).toString(), QStringLiteral("2024-03-02"));
    // The retail sale for khname 甲 left a customer row whose birthday and lunar birthday are
    // stored as sent, "01-01" and "02-30", with no year added.
    EXPECT_EQ(One(kDb, QStringLiteral("select birthday || '/' || nlsr from customer where name='甲'")).toString(), QStringLiteral("01-01/02-30"));
    // With a well-formed date, the clock-in that the refusing test sent as "2024-3-01" is taken.
    // The reply joins the seeded name, the shift text and the bracketed date and time.
    EXPECT_EQ(CallOf(*client, QStringLiteral("zyqd\t2024-03-01|08:01:02|Q1|早班上班")), QStringLiteral("王五早班上班【2024-03-01 08:01:02】"));
}

} // namespace
