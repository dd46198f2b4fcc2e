// The money documents through a real server: saved with writecheckinfo the
// way the entry windows save them, audited and reversed with shcheck.
#include "serverfixture.h"

namespace {

const QString Db = QStringLiteral("deroziv");

class FinanceOverWire : public ServerFixture {
protected:
    // Past the opening stage, in a month from 2024-01-01; a retail customer
    // (1), a wholesale customer (2), a supplier (3), a retail sale of the
    // retail customer to settle (1), and subjects: 电脑 and 货车 (assets), 房租 (expense),
    // 银行存款 (account).
    void beforeStart() override
    {
        QString error;
        // The server database must exist before any rows are seeded into it.
        ASSERT_TRUE(EnsureServerSetDb(&error)) << error.toStdString();
        PastOpeningStage(Db);
        Exec(Db, QStringLiteral("insert into customer (id, name, class, ysmoney, xfmoney) values (1, '零售客户乙', '/零售客户', 500, 70)"));
        Exec(Db, QStringLiteral("insert into customer (id, name, class, ysmoney) values (2, '批发客户丙', '/批发客户', 800)"));
        Exec(Db, QStringLiteral("insert into customer (id, name, class, yfmoney) values (3, '供货商甲', '/供货商', 1000)"));
        Exec(Db, QStringLiteral("insert into maincheck (id, djtype, rq, ifcheck, ifrollback, customerid, cjmoney, skje) "
                                "values (1, '零售单', '2024-03-01', 'true', 'false', 1, 500, 25)"));
        // 104 plays the bank in the rows below. The rows use subject 1 as cash, as the
        // cash-expense check expecting its 0 row on subject 1 shows.
        Exec(Db, QStringLiteral("insert into subject (id, name, class) values (101, '电脑', '/资产类/固定资产'), "
                                "(102, '货车', '/资产类/固定资产'), (103, '房租', '/费用成本类'), (104, '银行存款', '/资产类')"));
        // Each counter is set to at least the highest id inserted above, so the ids the server
        // hands out next don't collide with these rows.
        Exec(Db, QStringLiteral("update systemset set f_value='200' where mkey='标识' and name='subject'"));
        Exec(Db, QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='customer'"));
        Exec(Db, QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('maincheck','monthtable')"));
    }

    // Saves a draft as its entry window does; answers its id.
    QString Save(WireClient& client, const QString& type, const QString& header, const QString& rows)
    {
        // Fields are written as "name=^=value" pairs joined by "|^|", and rows are joined by
        // "&^&". The header always starts as an unaudited draft dated 2024-03-01, followed by the
        // case's own fields. The reply is the new id on success, which the test checks is above 0.
        return client.call(QStringLiteral("writecheckinfo"),
            { type + QStringLiteral("录入"), QStringLiteral("添加"), QString(),
                QStringLiteral("djtype=^=") + type + QStringLiteral("|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false")
                    + (header.isEmpty() ? QString() : QStringLiteral("|^|") + header),
                rows, QStringLiteral("true"), QStringLiteral("false") });
    }
    static QString Shcheck(WireClient& client, const QString& type, const QString& id, const QString& action)
    {
        // The id goes as text. The last argument is empty, so no confirmation is given.
        return client.call(QStringLiteral("shcheck"), { type, id, action, QString() });
    }
    // Every subject holds its opening plus its journal.
    static void ExpectJournalMatchesSubjects()
    {
        // Counts the subjects where the opening qcmoney plus the journal's net increase misses
        // ljmoney, or the journal's net misses bymoney, by more than 1e-9. The tolerance absorbs
        // rounding in floating sums. A subject without journal rows is held to ljmoney equal to
        // qcmoney and bymoney equal to 0.
        const QVariant off = One(Db, QStringLiteral(
            "select count(*) from subject where abs(qcmoney + (select coalesce(sum(zjmoney),0) - coalesce(sum(jsmoney),0) "
            "from subchange where subjectid=subject.id) - ljmoney) > 1e-9 or abs((select coalesce(sum(zjmoney),0) - "
            "coalesce(sum(jsmoney),0) from subchange where subjectid=subject.id) - bymoney) > 1e-9"));
        EXPECT_EQ(off.toLongLong(), 0);
    }
};

struct Check {
    const char* sql;   // %1 is the document's id
    double audited;    // after the audit
    // When false, the value stays at its audited figure after the reversal. This is used for
    // fields on the audited header itself, such as decrease, increase and sfmoney.
    bool restored;     // the reversal brings back the value from before the audit
};

} // namespace

TEST_F(FinanceOverWire, AuditAndReversalOfEachFamily)
{
    // Worked figures: the retail receipt of 150 takes ysmoney from 500 to 350 and xfmoney from 70
    // to 220, and raises the sale's skje from 25 to 175. The asset of 5000 with 2000 paid takes
    // yfmoney from 1000 to 4000 and the bank to -2000. Lowering the receivable by 120 takes
    // ysmoney from 800 to 680 and adds 120 to subject 103.
    const struct {
        const char* what;
        QString type, header, rows;
        QList<Check> checks;
    } cases[] = {
        { "cash expense of total 0", QStringLiteral("现金费用单"), QString(), QStringLiteral("subjectid=^=103|^|je=^=0"),
            { { "select count(*) from subchange where checkid=%1 and subjectid=1 and jsmoney=0", 1, true },
                { "select count(*) from subchange where checkid=%1", 2, true } } },
        { "receipt from a retail customer settling a sale", QStringLiteral("收款单"), QStringLiteral("customerid=^=1|^|ysdjid=^=1"),
            QStringLiteral("subjectid=^=1|^|je=^=100&^&subjectid=^=104|^|je=^=50"),
            { { "select ysmoney from customer where id=1", 350, true }, { "select xfmoney from customer where id=1", 220, true },
                { "select skje from maincheck where id=1", 175, true }, { "select ljmoney from subject where name='应收款'", -150, true },
                { "select decrease from maincheck where id=%1", 150, false }, { "select sfmoney from maincheck where id=%1", 150, false } } },
        { "fixed asset part paid", QStringLiteral("固定资产购置单"), QStringLiteral("customerid=^=3|^|sfmoney=^=2000|^|subjectid=^=104"),
            QStringLiteral("subjectid=^=101|^|je=^=5000"),
            { { "select yfmoney from customer where id=3", 4000, true }, { "select ljmoney from subject where name='应付款'", 3000, true },
                { "select ljmoney from subject where id=104", -2000, true }, { "select increase from maincheck where id=%1", 3000, false } } },
        { "depreciation of 300 and 200", QStringLiteral("固定资产折旧单"), QString(),
            QStringLiteral("subjectid=^=101|^|je=^=300&^&subjectid=^=102|^|je=^=200"),
            { { "select ljmoney from subject where name='固定资产折旧'", 500, true }, { "select ljmoney from subject where id=101", -300, true },
                { "select ljmoney from subject where id=102", -200, true } } },
        { "receivable lowered 120 for a wholesale customer", QStringLiteral("应收款减少单"), QStringLiteral("customerid=^=2"),
            QStringLiteral("subjectid=^=103|^|je=^=120"),
            { { "select ysmoney from customer where id=2", 680, true }, { "select ljmoney from subject where name='应收款'", -120, true },
                { "select ljmoney from subject where id=103", 120, true }, { "select decrease from maincheck where id=%1", 120, false } } },
        { "voucher of debit 200 and credit 50 on an asset against cash", QStringLiteral("会计凭证"), QString(),
            QStringLiteral("subjectid=^=104|^|debit=^=200|^|lender=^=50&^&subjectid=^=1|^|lender=^=150"),
            { { "select ljmoney from subject where id=104", 150, true },
                { "select zjmoney from subchange where checkid=%1 and subjectid=104", 150, true },
                { "select jsmoney from subchange where checkid=%1 and subjectid=1", 150, true } } },
    };

    // One session serves every case, so each case runs on the books the previous cases left.
    auto client = LoggedIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = Save(*client, c.type, c.header, c.rows);
        ASSERT_GT(id.toLongLong(), 0) << id.toStdString();
        QList<double> before;
        // Values before the audit, needed for the checks the reversal must restore.
        for (const Check& check : c.checks)
            before << One(Db, QString::fromUtf8(check.sql).arg(id)).toDouble();

        // A draft's reversal is refused before the audit.
        EXPECT_EQ(Shcheck(*client, c.type, id, QStringLiteral("反冲")), QStringLiteral("此单据尚未审核，不能反冲。"));
        ASSERT_EQ(Shcheck(*client, c.type, id, QStringLiteral("审核")), QStringLiteral("true"));
        for (const Check& check : c.checks)
            EXPECT_EQ(One(Db, QString::fromUtf8(check.sql).arg(id)).toDouble(), check.audited) << check.sql;
        ExpectJournalMatchesSubjects();
        // A second audit is refused and must not post again.
        EXPECT_EQ(Shcheck(*client, c.type, id, QStringLiteral("审核")), QStringLiteral("此单据已经审核，请审核别的单据。"));

        ASSERT_EQ(Shcheck(*client, c.type, id, QStringLiteral("反冲")), QStringLiteral("true"));
        // Restored checks return to their values before the audit; the others keep their audited
        // value.
        for (int i = 0; i < c.checks.size(); ++i)
            EXPECT_EQ(One(Db, QString::fromUtf8(c.checks[i].sql).arg(id)).toDouble(), c.checks[i].restored ? before[i] : c.checks[i].audited)
                << c.checks[i].sql;
        ExpectJournalMatchesSubjects();
        // A second reversal of the same document gets the generic failure.
        EXPECT_EQ(Shcheck(*client, c.type, id, QStringLiteral("反冲")), QStringLiteral("操作失败。"));
        // Each case uses a type of its own and saves one document of it. The count of 2 is
        // therefore the reversed document plus the copy the reversal wrote.
        EXPECT_EQ(One(Db, QStringLiteral("select count(*) from maincheck where djtype=? and ifrollback='true'"), { c.type }).toLongLong(), 2);
    }
}
