/*
 * A googletest fixture that posts documents in-process against a private copy of a prebuilt
 * account set. SetUp copies the built database into a fresh temporary folder, opens it under a
 * connection name unique to the fixture object, and fills the session's user and date. By default
 * it also switches the opening stage off. Helpers insert rows directly with ids from NextId, and
 * Post hands a document to PostDocument with that session. The checkers read stock, subjects,
 * customers and the journal back and compare them. Every helper uses m_session.db, so all of them
 * need SetUp to have run, and TearDown releases the connection after the test.
 */
#pragma once
// In-process posting against a fresh account set: the template copied into a
// temporary folder, a session filled by hand, documents inserted directly.
#include "posting/Uposting.h"
#include "builtdb.h"
#include "testsql.h"
#include "records/Urecord.h"
#include "qtprint.h"
#include "schema.h"
#include "subjectclass.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariantMap>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>

using Fields = QVariantMap;

class PostingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("set.db"));
        // The script folder is set only around the BuiltDatabase call and reset to empty straight
        // after, so the setting does not outlive this build step.
        SetScriptDir(QStringLiteral(PQ_SOURCE_DIR "/data"));
        const QString built = BuiltDatabase(QStringLiteral("business"));
        SetScriptDir(QString());
        // QFile::copy does not overwrite, so this relies on m_dir being a new, empty temporary
        // folder for each fixture object.
        ASSERT_TRUE(QFile::copy(built, m_path));
        // Makes the copy readable and writable by its owner, whatever mode it carried over from
        // the built file.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        // m_connection is unique per fixture object, because Qt keeps connections in a
        // process-wide registry by name.
        m_session.db = Open(m_connection);
        ASSERT_TRUE(m_session.db.isOpen());
        m_session.SessionUser = QStringLiteral("超级用户");
        m_session.SessionDate = QStringLiteral("2024-03-01");
        // Derived fixtures return false from openStageOver to keep the template's own systemset
        // value and get no monthtable row.
        if (openStageOver()) {
            Exec(QStringLiteral("update systemset set f_value='false' where mkey='期初建帐'"));
            Insert(QStringLiteral("monthtable"), { { "yf", QStringLiteral("本月") }, { "qsdate", QStringLiteral("2024-01-01") } });
        }
        // The cash subject is looked up by name. If no row matches, Value returns an invalid
        // QVariant and this becomes 0.
        m_cash = Value(QStringLiteral("select id from subject where name='现金'")).toLongLong();
    }

    void TearDown() override
    {
        // The order matters: close, then drop this handle, then remove the connection. Qt warns
        // when a connection is removed while a QSqlDatabase still refers to it.
        m_session.db.close();
        m_session.db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Most tests start after the opening stage, in a month from 2024-01-01.
    virtual bool openStageOver() const { return true; }

    // Uses EXPECT rather than ASSERT, so a failed open is still returned and the caller checks
    // isOpen, as SetUp does.
    QSqlDatabase Open(const QString& connection)
    {
        QString error;
        QSqlDatabase db = OpenDatabaseFile(m_path, connection, &error);
        EXPECT_TRUE(db.isOpen()) << error.toStdString();
        return db;
    }

    // ---- rows ---------------------------------------------------------------

    QSqlQuery Run(const QString& sql, const QVariantList& binds = {}) { return RunTestSql(m_session.db, sql, binds); }
    void Exec(const QString& sql, const QVariantList& binds = {}) { Run(sql, binds); }
    // Returns the first column of the first row, or an invalid QVariant when there is no row.
    // Number turns that into 0.0, and so do Kc, KcMoney and Ljmoney.
    QVariant Value(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = Run(sql, binds);
        return q.next() ? q.value(0) : QVariant();
    }
    double Number(const QString& sql, const QVariantList& binds = {}) { return Value(sql, binds).toDouble(); }

    // Builds one positional insert with the id first, then the fields in QVariantMap order, which
    // is key order. For example, a store named A gives "insert into store (id,name) values (?,?)"
    // bound to (id, "A"). Values are bound and never spliced, but table and column names are
    // spliced into the text.
    qint64 Insert(const QString& table, const Fields& fields)
    {
        const qint64 id = NextId(m_session.db, table);
        QStringList names { QStringLiteral("id") }, marks { QStringLiteral("?") };
        QVariantList values { id };
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        Exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(','), marks.join(',')), values);
        return id;
    }

    qint64 AddStore(const QString& name = QStringLiteral("总店")) { return Insert(QStringLiteral("store"), { { "name", name } }); }
    qint64 AddGoods(const QString& name, const QString& cls = QStringLiteral("/其它"), QVariant jhprice = QVariant())
    {
        // With the default jhprice, an invalid QVariant is bound, so the goods row gets NULL
        // there.
        return Insert(QStringLiteral("goods"), { { "name", name }, { "class", cls }, { "jhprice", jhprice } });
    }
    qint64 AddStock(qint64 store, qint64 goods, double qty = 0, double money = 0)
    {
        // Opening and current columns get the same quantity and money, so a fresh stock row shows
        // no movement until a posting changes kcnumber or kcmoney.
        return Insert(QStringLiteral("storegoods"),
            { { "storeid", store }, { "goodsid", goods }, { "qckcnumber", qty }, { "qckcmoney", money },
                { "kcnumber", qty }, { "kcmoney", money } });
    }
    qint64 AddCustomer(const QString& name, const QString& cls, const Fields& more = {})
    {
        // more is copied, and name and class overwrite any keys of the same name in it.
        Fields f = more;
        f.insert("name", name);
        f.insert("class", cls);
        return Insert(QStringLiteral("customer"), f);
    }
    // A saved draft with its lines.
    qint64 AddDoc(const QString& type, const Fields& header, const QList<Fields>& lines = {})
    {
        // The header keys rq, ifcheck and ifrollback are set here. A caller's rq is kept, but
        // ifcheck and ifrollback are always forced to "false", so the document starts as an
        // unposted draft.
        Fields h = header;
        h.insert("djtype", type);
        if (!h.contains("rq"))
            h.insert("rq", QStringLiteral("2024-03-01"));
        h.insert("ifcheck", QStringLiteral("false"));
        h.insert("ifrollback", QStringLiteral("false"));
        const qint64 id = Insert(QStringLiteral("maincheck"), h);
        // Each line is taken by value, so adding checkid never changes the caller's list.
        for (Fields line : lines) {
            line.insert("checkid", id);
            Insert(QStringLiteral("detailcheck"), line);
        }
        return id;
    }
    void SetSetting(const QString& mkey, const QString& name, const QString& value, const QString& param = QString())
    {
        // Deleting first keeps at most one systemset row per (mkey, name), so a repeated call
        // replaces the value instead of adding a second row.
        Exec(QStringLiteral("delete from systemset where mkey=? and name=?"), { mkey, name });
        Insert(QStringLiteral("systemset"), { { "mkey", mkey }, { "name", name }, { "f_value", value }, { "f_param", param } });
    }
    // A user other than the super user, with grants (right name -> f_param).
    void UseUser(const QString& name, const QMap<QString, QString>& grants)
    {
        const qint64 user = Insert(QStringLiteral("userinfo"), { { "name", name } });
        for (auto it = grants.begin(); it != grants.end(); ++it) {
            const QVariant right = Value(QStringLiteral("select id from rightinfo where name=?"), { it.key() });
            // An ASSERT in a void helper returns only from this helper. On an unknown right name
            // the user row stays, and the session user is not switched.
            ASSERT_TRUE(right.isValid()) << it.key().toStdString();
            Insert(QStringLiteral("userright"),
                { { "userid", user }, { "rightid", right }, { "ifhave", QStringLiteral("true") }, { "f_param", it.value() } });
        }
        m_session.SessionUser = name;
    }

    QString Post(const QString& type, qint64 id, const QString& action = AuditAction, const QString& pstring = QString())
    {
        // The session user and date are passed again explicitly alongside the session. The
        // returned string is the posting's reply, which ExpectAuditsRefused compares with the
        // expected text.
        return PostDocument(m_session, type, id, action, pstring, m_session.SessionUser, m_session.SessionDate);
    }

    double Kc(qint64 stock) { return Number(QStringLiteral("select kcnumber from storegoods where id=?"), { stock }); }
    double KcMoney(qint64 stock) { return Number(QStringLiteral("select kcmoney from storegoods where id=?"), { stock }); }
    double Ljmoney(const QString& subject) { return Number(QStringLiteral("select ljmoney from subject where name=?"), { subject }); }
    QVariant Field(const QString& table, qint64 id, const QString& column)
    {
        // Column and table are spliced into the SQL; only the id is bound.
        return Value(QStringLiteral("select %1 from %2 where id=?").arg(column, table), { id });
    }
    // The journal of a document: subject name -> (zjmoney, jsmoney) texts
    // ("" for an empty column), one entry per row.
    QStringList Journal(qint64 doc)
    {
        QStringList rows;
        QSqlQuery q = Run(QStringLiteral("select subject.name, subchange.zjmoney, subchange.jsmoney from subchange, subject "
                                         "where subchange.subjectid=subject.id and subchange.checkid=? order by subchange.id"),
            { doc });
        // Each row reads as the subject name, the zjmoney text, then the jsmoney text. For
        // example, 100 in zjmoney and NULL in jsmoney gives "<name> 100 -".
        while (q.next())
            rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), Num(q.value(1)), Num(q.value(2)));
        return rows;
    }
    // Twelve significant digits in 'g' form drop float noise and trailing zeros: 0.1+0.2 gives
    // "0.3", and 100.0 gives "100".
    static QString Num(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'g', 12); }

    // A document whose audit must be refused with reply.
    struct RefusedCase {
        // A label streamed into every failure message of the case.
        const char* what;
        QString type;
        qint64 doc;
        QString reply;
    };
    // Audits each case and expects its reply, nothing moved (snapshot, by
    // default Snapshot, taken once before) and the document still a draft.
    void ExpectAuditsRefused(const QList<RefusedCase>& cases, const std::function<QStringList()>& snapshot = {})
    {
        // Uses the caller's snapshot when one is given, otherwise the fixture's Snapshot.
        const auto now = [&] { return snapshot ? snapshot() : Snapshot(); };
        // Taken once, before any case. If one case moves something, that case and every later one
        // fail the comparison.
        const QStringList before = now();
        for (const RefusedCase& c : cases) {
            EXPECT_EQ(Post(c.type, c.doc), c.reply) << c.what;
            EXPECT_EQ(now(), before) << c.what;
            EXPECT_EQ(Field("maincheck", c.doc, "ifcheck").toString(), QStringLiteral("false")) << c.what;
        }
    }

    // Everything posting moves, for comparing before and after.
    QStringList Snapshot()
    {
        // Cells are joined with '|' and NULL is written as "NULL", so a NULL and an empty string
        // give different snapshots.
        QStringList out;
        auto dump = [&](const QString& sql) {
            QSqlQuery q = Run(sql);
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                out << cells.join('|');
            }
        };
        dump(QStringLiteral("select 'stock', id, kcnumber, kcmoney from storegoods order by id"));
        dump(QStringLiteral("select 'subject', id, ljmoney, bymoney from subject order by id"));
        dump(QStringLiteral("select 'customer', id, ysmoney, yfmoney, xfmoney, jf, gmcs, hyjb from customer order by id"));
        // Only lines of documents whose djtype matches the LIKE pattern are included, and only
        // their sfnumberhj.
        dump(QStringLiteral("select 'order', id, sfnumberhj from detailcheck where checkid in "
                            "(select id from maincheck where djtype like '%订单') order by id"));
        // The journal is compared only by its row count; its amounts show up through the subject
        // balances above.
        dump(QStringLiteral("select 'journal', count(*) from subchange"));
        return out;
    }

    // The books agree with themselves: every stock row holds its opening plus
    // what the standing documents moved; every subject holds its opening plus
    // its journal; debits equal credits; the stock subject follows the stock
    // value and the receivable and payable follow the counterparts.
    void ExpectBooksAgree()
    {
        // For each stock row, the opening quantity and money are replayed through every posted,
        // not rolled-back document line for the same goods. The result must equal the row's
        // current values.
        QSqlQuery stock = Run(QStringLiteral("select id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney from storegoods"));
        while (stock.next()) {
            const qint64 store = stock.value(1).toLongLong();
            const qint64 goods = stock.value(2).toLongLong();
            // Accumulated in long double to keep the summing error well below the 1e-9 tolerance.
            long double qty = stock.value(3).toDouble(), money = stock.value(4).toDouble();
            // Lines are matched by goods only, and the store is matched in the code below. The
            // left join keeps lines whose goods row is missing; their class reads as an empty
            // string.
            QSqlQuery moves = Run(QStringLiteral(
                "select maincheck.djtype, maincheck.jhstoreid, maincheck.chstoreid, maincheck.jpstoreid, maincheck.jjstoreid, "
                "detailcheck.rknumber, detailcheck.rkmoney, detailcheck.cknumber, detailcheck.ckmoney, goods.class "
                "from maincheck, detailcheck left join goods on goods.id=detailcheck.goodsid "
                "where detailcheck.checkid=maincheck.id and maincheck.ifcheck='true' and maincheck.ifrollback='false' "
                "and detailcheck.goodsid=?"),
                { goods });
            while (moves.next()) {
                const QString type = moves.value(0).toString();
                // A document type not named below leaves both at 0, so its lines only affect a
                // stock row whose storeid is 0.
                qint64 into = 0, outOf = 0;
                if (type == QStringLiteral("进货单") || type == QStringLiteral("销售退货单"))
                    into = moves.value(1).toLongLong();
                else if (type == QStringLiteral("进货退货单"))
                    outOf = moves.value(2).toLongLong();
                else if (type == QStringLiteral("零售单") || type == QStringLiteral("批发单")) {
                    const QString cls = moves.value(9).toString();
                    outOf = moves.value(2).toLongLong();
                    if (moves.value(3).toLongLong() > 0 && cls.startsWith(QStringLiteral("/镜片")))
                        outOf = moves.value(3).toLongLong();
                    if (moves.value(4).toLongLong() > 0 && cls.startsWith(QStringLiteral("/镜架")))
                        outOf = moves.value(4).toLongLong();
                }
                if (into == store) {
                    qty += moves.value(5).toDouble();
                    money += moves.value(6).toDouble();
                }
                if (outOf == store) {
                    qty -= moves.value(7).toDouble();
                    money -= moves.value(8).toDouble();
                }
            }
            EXPECT_NEAR(static_cast<double>(qty), stock.value(5).toDouble(), 1e-9) << "stock row " << stock.value(0).toLongLong();
            EXPECT_NEAR(static_cast<double>(money), stock.value(6).toDouble(), 1e-9) << "stock row " << stock.value(0).toLongLong();
        }

        ExpectJournalMatchesSubjects();
        ExpectDebitsEqualCredits();
        // The receivable subject must equal the growth of ysmoney over all customers outside the
        // /供货商 class tree. The payable subject must equal the growth of yfmoney within that tree;
        // coalesce gives 0 when there are none.
        EXPECT_NEAR(Ljmoney(QStringLiteral("应收款")),
            Number(QStringLiteral("select coalesce(sum(ysmoney - qcysmoney),0) from customer where class not like '/供货商%'")), 1e-9);
        EXPECT_NEAR(Ljmoney(QStringLiteral("应付款")),
            Number(QStringLiteral("select coalesce(sum(yfmoney - qcyfmoney),0) from customer where class like '/供货商%'")), 1e-9);
    }

    // Every subject holds its opening plus its journal, and its month's
    // movement is its journal. when prefixes the failure messages.
    void ExpectJournalMatchesSubjects(const std::string& when = {})
    {
        // With no label, failures print just the subject name; otherwise they are prefixed with
        // "when: ".
        const std::string at = when.empty() ? when : when + ": ";
        QSqlQuery subjects = Run(QStringLiteral("select id, name, qcmoney, ljmoney, bymoney from subject"));
        while (subjects.next()) {
            const double journal = Number(
                QStringLiteral("select coalesce(sum(zjmoney),0) - coalesce(sum(jsmoney),0) from subchange where subjectid=?"),
                { subjects.value(0) });
            const std::string name = subjects.value(1).toString().toStdString();
            // For example, qcmoney 50 with journal debits of 30 and credits of 10 needs ljmoney 70
            // and bymoney 20.
            EXPECT_NEAR(subjects.value(2).toDouble() + journal, subjects.value(3).toDouble(), 1e-9) << at << name;
            EXPECT_NEAR(journal, subjects.value(4).toDouble(), 1e-9) << at << name;
        }
    }

    // Debits equal credits (asset and expense subjects against the rest), and
    // the stock subject follows the stock value.
    void ExpectDebitsEqualCredits(const std::string& when = {})
    {
        const std::string at = when.empty() ? when : when + ": ";
        long double debit = 0, credit = 0;
        QSqlQuery subjects = Run(QStringLiteral("select class, ljmoney from subject"));
        while (subjects.next()) {
            const QString cls = subjects.value(0).toString();
            // Each subject's ljmoney goes to one side only, chosen by GrowsWithDebits on its
            // class.
            if (GrowsWithDebits(cls))
                debit += subjects.value(1).toDouble();
            else
                credit += subjects.value(1).toDouble();
        }
        EXPECT_NEAR(static_cast<double>(debit), static_cast<double>(credit), 1e-9) << at << "debits and credits";
        // The stock subject must equal the total growth of kcmoney over qckcmoney across all stock
        // rows.
        EXPECT_NEAR(Ljmoney(QStringLiteral("库存商品")),
            Number(QStringLiteral("select coalesce(sum(kcmoney - qckcmoney),0) from storegoods")), 1e-9)
            << at << "stock subject";
    }

    QTemporaryDir m_dir;
    QString m_path;
    // Evaluated once for each fixture object, giving "posting-test-1", "posting-test-2" and so on.
    QString m_connection = QStringLiteral("posting-test-%1").arg(Serial());
    Session m_session;
    qint64 m_cash = 0;

    static int Serial()
    {
        // A function-local static is initialised once per process. The atomic increment returns
        // the new value, so the first name ends in 1 even with concurrent fixtures.
        static std::atomic<int> n { 0 };
        return ++n;
    }
};
