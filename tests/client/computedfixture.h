#pragma once
// The computed reports against a real server with their shipped
// definitions: the report fixture's shop with a third store whose name
// begins with the first one's, its stock entered at set-up, documents of any
// type audited (or reversed) through the posting engine, and the report
// window run from its query button.
#include "reportfixture.h"

#include "reports/framework/reportnumbers.h"

#include <QCheckBox>
#include <QLineEdit>

class ComputedFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        Exec(QStringLiteral("insert into store (id, number, name) values (3, '03', '总店二部')"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (4, 2, 1, 0, 0), (5, 3, 1, 4, 240), (6, 3, 2, 0, 0)"));
        // The stock on hand is what was entered at set-up.
        Exec(QStringLiteral("update storegoods set qckcnumber=kcnumber, qckcmoney=kcmoney"));
        Exec(QStringLiteral("update systemset set f_value='6' where mkey='标识' and name='storegoods'"));
        Exec(QStringLiteral("update systemset set f_value='3' where mkey='标识' and name='store'"));
        Exec(QStringLiteral("insert into customer (id, number, name, class) values (2, 'S001', '供货商甲', '/供货商')"));
        Exec(QStringLiteral("delete from employee"));
        Exec(QStringLiteral("delete from subchange"));
        Exec(QStringLiteral("insert into employee (id, number, name) values (1, 'E01', '张三'), (2, 'E02', '李四')"));
        Exec(QStringLiteral("update systemset set f_value='2' where mkey='标识' and name in ('customer','employee')"));
    }

    // A document of type with header fields and lines, audited through the
    // server; the header's id.
    qint64 Post(const QString& type, const QVariantMap& header, const QList<QVariantMap>& lines, const QString& rq = QStringLiteral("2024-03-01"))
    {
        QVariantMap h { { "djtype", type }, { "rq", rq }, { "ifcheck", QStringLiteral("false") }, { "ifrollback", QStringLiteral("false") },
                        { "customerid", 1 }, { "runner", QStringLiteral("超级用户") }, { "number", QStringLiteral("N%1").arg(++m_number) } };
        for (auto it = header.begin(); it != header.end(); ++it)
            h.insert(it.key(), it.value());
        const qint64 id = Insert("maincheck", h);
        for (QVariantMap line : lines) {
            line.insert(QStringLiteral("checkid"), id);
            if (!line.contains(QStringLiteral("zk")))
                line.insert(QStringLiteral("zk"), 1);
            Insert("detailcheck", line);
        }
        for (const char* table : { "maincheck", "detailcheck" })
            Exec(QStringLiteral("update systemset set f_value=(select max(id) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
        const QString answer = m_module->Call(QStringLiteral("shcheck"), { type, QString::number(id), QStringLiteral("审核"), QString() });
        EXPECT_EQ(answer, QStringLiteral("true")) << type.toStdString();
        return id;
    }
    void Reverse(const QString& type, qint64 id)
    {
        EXPECT_EQ(m_module->Call(QStringLiteral("shcheck"), { type, QString::number(id), QStringLiteral("反冲"), QString() }), QStringLiteral("true"));
    }
    static QVariantMap Line(int goods, double number, double price)
    {
        return { { "goodsid", goods }, { "number", number }, { "price", price }, { "je", number * price } };
    }

    // Types the text into the edit after the caption.
    static void Type(TFquery& w, const char* caption, const QString& text)
    {
        QLineEdit* edit = w.EditAfterLabel(QString::fromUtf8(caption));
        ASSERT_TRUE(edit) << caption;
        edit->setText(text);
    }
    static void Tick(TFquery& w, const char* caption, bool on)
    {
        bool found = false;
        for (QCheckBox* box : w.ScrollContents->findChildren<QCheckBox*>())
            if (box->text() == QString::fromUtf8(caption)) {
                box->setChecked(on);
                found = true;
            }
        ASSERT_TRUE(found) << caption;
    }
    // The first grid row whose cell under caption is text; -1 when none.
    static int RowOf(TFquery& w, const char* caption, const QString& text)
    {
        const int c = ColumnOf(w, QString::fromUtf8(caption));
        for (int r = 1; r < w.Grid().RowCount(); ++r)
            if (c >= 0 && w.Grid().Cell(c, r) == text)
                return r;
        return -1;
    }
    // The grid rows in use (the row number column is filled).
    static int Rows(TFquery& w)
    {
        const int c = ColumnOf(w, QStringLiteral("行号"));
        int n = 0;
        for (int r = 1; r < w.Grid().RowCount(); ++r)
            if (!w.Grid().Cell(c, r).isEmpty())
                ++n;
        return n;
    }
    // The cell as a number (an empty cell reads 0).
    static double Num(TFquery& w, const char* caption, int row)
    {
        long double v = 0;
        const QString text = w.Grid().Cell(ColumnOf(w, QString::fromUtf8(caption)), row);
        if (!text.isEmpty()) {
            EXPECT_TRUE(ReportNumbers::ReadNumber(text, &v)) << caption << ": " << text.toStdString();
        }
        return double(v);
    }
    double Db(const QString& sql) { return One(sql).toDouble(); }
    // Every cell of the grid, header included, row by row.
    static QStringList Cells(TFquery& w)
    {
        QStringList cells;
        for (int r = 0; r < w.Grid().RowCount(); ++r)
            for (int c = 0; c < w.Grid().ColCount(); ++c)
                cells << w.Grid().Cell(c, r);
        return cells;
    }
};
