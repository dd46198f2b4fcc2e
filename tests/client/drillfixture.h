#pragma once
// The drill-downs against a real server: documents posted through it, a
// report window on rows filled by hand, the period dialog scripted, and a
// stand-in detail window that records what it is handed, the staged
// readtemp rows and the detail's condition contents while it is open.
#include "dialogscript.h"
#include "reportfixture.h"

#include "reports/drill/drilldowns.h"
#include "reports/framework/reportactions.h"
#include "shell/localstage.h"
#include "shell/openers.h"

#include <QLineEdit>
#include <QSqlRecord>

class DrillFixture : public ReportFixture {
protected:
    struct Line {
        int goods;
        double number;
        double price;
        qint64 subject = 0; // a money line: its account instead of goods
    };

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        Exec(QStringLiteral("update storegoods set qckcnumber=kcnumber, qckcmoney=kcmoney"));
        Exec(QStringLiteral("update goods set jhprice=60 where id=1"));
        m_previous = FindWindowOpener(QStringLiteral("TFqdetail"));
        RegisterWindowOpener(QStringLiteral("TFqdetail"), [this](WindowFields& f) {
            Opened o { f.value(QStringLiteral("DetailName")), f.value(QStringLiteral("ParentWhere")), {}, {} };
            QSqlQuery q(LocalStageDb());
            if (q.exec(QStringLiteral("select * from temp.readtemp")))
                while (q.next()) {
                    QStringList cells;
                    for (int c = 0; c < q.record().count(); ++c)
                        cells << q.value(c).toString();
                    o.staged << cells.join(QLatin1Char('|'));
                }
            QSqlQuery c(m_module->Dbsetdata);
            c.prepare(QStringLiteral("select cfname, content from readset where rname=? and setname='查询条件' and ifr='true' order by rowid"));
            c.addBindValue(o.name);
            c.exec();
            while (c.next())
                o.conditions.insert(c.value(0).toString(), c.value(1).toString());
            opened.append(o);
        });
        if (const ReportActions::Handler* hide = ReportActions::Find(QStringLiteral("MenuItem2Click")))
            m_previousHide = *hide;
        ReportActions::Register(QStringLiteral("MenuItem2Click"), [this](TFquery&, QWidget*) { ++hidden; });
    }
    void TearDown() override
    {
        RegisterWindowOpener(QStringLiteral("TFqdetail"), m_previous);
        // No handler is ever taken back: a stand-in that does nothing stays
        // when none was there.
        ReportActions::Register(QStringLiteral("MenuItem2Click"), m_previousHide ? m_previousHide : [](TFquery&, QWidget*) { });
        ReportFixture::TearDown();
    }

    // A document posted through the server; header fields beside the usual.
    qint64 Post(const char* type, const QVariantMap& header, const QList<Line>& lines, const char* rq, bool reverse = false)
    {
        double total = 0;
        for (const Line& l : lines)
            total += l.number * l.price;
        // A return's lines carry the quantity and amount negative, its header
        // the refund agreed and paid as positive amounts.
        if (QString::fromUtf8(type) == QStringLiteral("销售退货单") && total < 0)
            total = -total;
        QVariantMap h { { "djtype", QString::fromUtf8(type) }, { "rq", QString::fromLatin1(rq) }, { "ifcheck", "false" }, { "ifrollback", "false" },
                        { "customerid", 1 }, { "chstoreid", 1 }, { "jhstoreid", 1 }, { "cjmoney", total }, { "sfmoney", total }, { "subjectid", m_cash },
                        { "runner", QStringLiteral("超级用户") }, { "number", QStringLiteral("D%1").arg(++m_number) } };
        for (auto it = header.begin(); it != header.end(); ++it)
            h.insert(it.key(), it.value());
        const qint64 id = Insert("maincheck", h);
        for (const Line& l : lines)
            Insert("detailcheck", { { "checkid", id }, { l.subject ? "subjectid" : "goodsid", l.subject ? l.subject : l.goods }, { "number", l.number },
                                    { "price", l.price }, { "je", l.number * l.price }, { "zk", 1 } });
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        EXPECT_EQ(m_module->Call(QStringLiteral("shcheck"), { QString::fromUtf8(type), QString::number(id), QStringLiteral("审核"), QString() }),
                  QStringLiteral("true"))
            << type;
        if (reverse)
            EXPECT_EQ(m_module->Call(QStringLiteral("shcheck"), { QString::fromUtf8(type), QString::number(id), QStringLiteral("反冲"), QString() }),
                      QStringLiteral("true"))
                << type;
        return id;
    }

    // A report window on rows filled by hand: hidden key columns, then the
    // row number, then the captions.
    void FillGrid(TFquery& w, const QStringList& headers, const QList<QStringList>& rows, int fixed)
    {
        StringMatrix& m = w.Grid();
        w.StringGrid1->GridModel()->BeginReset();
        m.SetColCount(headers.size());
        m.SetRowCount(rows.size() + 1);
        m.FixedCols = fixed;
        for (int c = 0; c < headers.size(); ++c)
            m.SetCell(c, 0, headers.at(c));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                m.SetCell(c, r + 1, rows.at(r).at(c));
        w.StringGrid1->GridModel()->EndReset();
        w.StringGrid1->SetRow(1);
    }

    static DialogScript::Step Period(const char* from, const char* to)
    {
        return [from, to](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QString::fromLatin1(from));
            d.Find<QLineEdit>(QStringLiteral("edit2"))->setText(QString::fromLatin1(to));
            d.AcceptDialog();
        };
    }

    double StockOnHand(int goods, int store = 0)
    {
        return One(QStringLiteral("select coalesce(sum(kcnumber),0) from storegoods where goodsid=%1%2")
                       .arg(goods)
                       .arg(store ? QStringLiteral(" and storeid=%1").arg(store) : QString()))
            .toDouble();
    }

    struct Opened {
        QString name, where;
        QStringList staged;
        QHash<QString, QString> conditions;
    };
    QList<Opened> opened;
    int hidden = 0;

private:
    WindowOpener m_previous;
    ReportActions::Handler m_previousHide;
};
