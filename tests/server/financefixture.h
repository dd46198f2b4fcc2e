#pragma once
// Posting of the money documents in-process: a few account, expense, income
// and asset subjects beside the system subjects, and one counterpart of each
// kind. A case is audited, checked, reversed, reversed again, and the books
// must be back where they were.
#include "postingfixture.h"

class FinanceFixture : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        AddSubject(QStringLiteral("银行存款"), QStringLiteral("/资产类"));
        AddSubject(QStringLiteral("房租"), QStringLiteral("/费用成本类/管理费用"));
        AddSubject(QStringLiteral("水电费"), QStringLiteral("/费用成本类/管理费用"));
        AddSubject(QStringLiteral("利息收入"), QStringLiteral("/收入成果类"));
        AddSubject(QStringLiteral("电脑"), QStringLiteral("/资产类/固定资产"));
        AddSubject(QStringLiteral("货车"), QStringLiteral("/资产类/固定资产"));
        AddSubject(QStringLiteral("短期借款"), QStringLiteral("/负债类"));
        m_supplier = AddCustomer(QStringLiteral("供货商甲"), QStringLiteral("/供货商/镜片"), { { "yfmoney", 1000 } });
        m_retail = AddCustomer(QStringLiteral("零售客户乙"), QStringLiteral("/零售客户"), { { "ysmoney", 500 }, { "xfmoney", 70 } });
        m_wholesale = AddCustomer(QStringLiteral("批发客户丙"), QStringLiteral("/批发客户"), { { "ysmoney", 800 } });
        m_other = AddCustomer(QStringLiteral("其它单位丁"), QStringLiteral("/其它单位"));
    }

    qint64 AddSubject(const QString& name, const QString& cls, double qc = 0)
    {
        return Insert(QStringLiteral("subject"), { { "name", name }, { "class", cls }, { "qcmoney", qc }, { "ljmoney", qc }, { "bymoney", 0 } });
    }
    qint64 S(const QString& name)
    {
        const QVariant id = Value(QStringLiteral("select id from subject where name=?"), { name });
        EXPECT_TRUE(id.isValid()) << name.toStdString();
        return id.toLongLong();
    }
    // A header paying or receiving sf through the account subject, with its
    // counterpart.
    Fields Paid(double sf, qint64 subject, qint64 customer)
    {
        return { { "sfmoney", sf }, { "subjectid", subject }, { "customerid", customer } };
    }
    Fields L(const QString& subject, double je) { return { { "subjectid", S(subject) }, { "je", je } }; }
    Fields L(qint64 subjectid, double je) { return { { "subjectid", subjectid }, { "je", je } }; }

    // A counterpart's balances as "ysmoney/yfmoney/xfmoney".
    QString Balances(qint64 customer)
    {
        return Cells(QStringLiteral("select ysmoney, yfmoney, xfmoney from customer where id=?"), customer);
    }
    // The header's increase and decrease as "increase/decrease".
    QString IncDec(qint64 doc) { return Cells(QStringLiteral("select increase, decrease from maincheck where id=?"), doc); }
    // The numbers of one row joined by "/".
    QString Cells(const QString& sql, qint64 id)
    {
        QSqlQuery q = Run(sql, { id });
        if (!q.next())
            return QStringLiteral("<none>");
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << QString::number(q.value(i).toDouble(), 'g', 12);
        return cells.join('/');
    }
    // The journal of a document, also rows naming a subject that is gone
    // ("#id" in place of the name).
    QStringList RawJournal(qint64 doc)
    {
        QStringList rows;
        QSqlQuery q = Run(QStringLiteral("select coalesce(subject.name, '#' || subchange.subjectid), subchange.zjmoney, subchange.jsmoney "
                                         "from subchange left join subject on subject.id=subchange.subjectid "
                                         "where subchange.checkid=? order by subchange.id"),
            { doc });
        while (q.next())
            rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), Num(q.value(1)), Num(q.value(2)));
        return rows;
    }

    struct Case {
        QString what {};
        QString type {};
        Fields header {};
        QList<Fields> lines {};
        QString reply = QStringLiteral("true");
        QStringList journal {};        // after the audit
        qint64 counterpart { 0 };     // whose balances to look at
        QString balances {};           // after the audit, "ysmoney/yfmoney/xfmoney"
        QString incdec = QStringLiteral("0/0");
        qint64 settled { 0 };       // a document whose skje the case moves
        double skje { 0 };          // its skje after the audit
    };

    // Snapshot, and the settled amounts of the documents of other types.
    QStringList Books(const QString& type)
    {
        QStringList out = Snapshot();
        QSqlQuery q = Run(QStringLiteral("select id, skje from maincheck where djtype<>? order by id"), { type });
        while (q.next())
            out << QStringLiteral("skje|%1|%2").arg(q.value(0).toString(), q.value(1).toString());
        return out;
    }

    // Audits the case; on success checks it, reverses it and checks that
    // everything is back and that a second reversal fails. Answers the id.
    qint64 RunCase(const Case& c)
    {
        SCOPED_TRACE(c.what.toStdString());
        const QStringList before = Books(c.type);
        const qint64 doc = AddDoc(c.type, c.header, c.lines);
        EXPECT_EQ(Post(c.type, doc), c.reply);
        if (c.reply != QStringLiteral("true")) {
            EXPECT_EQ(Books(c.type), before);
            EXPECT_EQ(Field("maincheck", doc, "ifcheck").toString(), QStringLiteral("false"));
            EXPECT_EQ(IncDec(doc), QStringLiteral("0/0"));
            return doc;
        }
        EXPECT_EQ(Field("maincheck", doc, "ifcheck").toString(), QStringLiteral("true"));
        EXPECT_EQ(RawJournal(doc), c.journal);
        if (c.counterpart) {
            EXPECT_EQ(Balances(c.counterpart), c.balances);
        }
        EXPECT_EQ(IncDec(doc), c.incdec);
        if (c.settled) {
            EXPECT_EQ(Field("maincheck", c.settled, "skje").toDouble(), c.skje);
        }
        ExpectJournalMatchesSubjects();

        EXPECT_EQ(Post(c.type, doc, ReverseAction), QStringLiteral("true"));
        EXPECT_EQ(Books(c.type), before);
        EXPECT_TRUE(RawJournal(doc).isEmpty());
        EXPECT_EQ(Field("maincheck", doc, "ifrollback").toString(), QStringLiteral("true"));
        // The header keeps what the audit wrote; the red-letter copy carries it.
        EXPECT_EQ(IncDec(doc), c.incdec);
        const QVariant copy = Value(QStringLiteral("select id from maincheck where id>? and djtype=? and description=?"),
            { doc, c.type, QStringLiteral("红字反冲【2024-03-01】的【") + c.type + QStringLiteral("】") });
        EXPECT_TRUE(copy.isValid());
        EXPECT_EQ(IncDec(copy.toLongLong()), c.incdec);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from detailcheck where checkid=?"), { copy }).toLongLong(), c.lines.size());
        ExpectJournalMatchesSubjects();

        EXPECT_EQ(Post(c.type, doc, ReverseAction), FailedReply);
        EXPECT_EQ(Books(c.type), before);
        return doc;
    }

    // Audits the document, deletes its counterpart and expects the reversal
    // refused with reply, the books as the audit left them.
    void ExpectReversalRefusedWithoutCounterpart(const QString& type, qint64 doc, qint64 counterpart, const QString& reply)
    {
        ASSERT_EQ(Post(type, doc), QStringLiteral("true"));
        Exec(QStringLiteral("delete from customer where id=?"), { counterpart });
        const QStringList audited = Books(type);
        EXPECT_EQ(Post(type, doc, ReverseAction), reply);
        EXPECT_EQ(Books(type), audited);
        EXPECT_EQ(Field("maincheck", doc, "ifrollback").toString(), QStringLiteral("false"));
        ExpectJournalMatchesSubjects();
    }

    qint64 m_supplier = 0, m_retail = 0, m_wholesale = 0, m_other = 0;
};
