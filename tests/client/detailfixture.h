/*
 * Sets up the detail window for tests against a real server. SetUp clears and reseeds the business
 * tables with two stores, two goods and three storegoods rows, then sets each table's id counter
 * in systemset to its largest id so new rows follow on. Define rewrites a detail's rows in the
 * client's local readset, Open builds and shows a TFqdetail by that name, and Cell and ColumnCells
 * read its grid by caption. Questions are recorded in questions and answered from answers, the
 * earliest first, or with true once none remain; TearDown restores the previous presenter.
 */
#pragma once
// The detail window against a real server: a small shop in the business
// database, detail definitions written into the client's local readset as
// their owners describe them (kept here, never shipped), users with rights
// and scripted questions.
#include "documentfixture.h"
#include "loginfixture.h"

#include "pickers/pickerlinks.h"
#include "reports/actions/Uqdetail.h"
#include "shell/openers.h"
#include "shell/rights.h"

#include <QSqlError>

// One readset row of a detail definition, filled positionally in this field order; fields left out
// are written as empty text, and width as 60.
struct DefRow {
    const char* setname;
    int ord;
    const char* efname;
    const char* cfname = "";
    int width = 60;
    const char* etname = "";
    const char* wobject = "";
    const char* content = "";
    const char* qstring = "";
};

class DetailFixture : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        // Emptying first keeps the fixed ids 1 to 3 free whatever earlier tests left, and leaves
        // userinfo and userright without users for UseUser.
        for (const char* table : { "store", "goods", "storegoods", "maincheck", "detailcheck", "customer", "employee", "userinfo", "userright" })
            Exec(QStringLiteral("delete from ") + QLatin1String(table));
        Exec(QStringLiteral("insert into store (id, number, name) values (1, '01', '总店'), (2, '02', '分店')"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, price2, dbprice) values "
                            "(1, 'G001', '镜架A', '副', '/镜架', 60, 150, 120, 80), (2, 'G002', '镜片B', '片', '/镜片', 10, 30, 25, 12)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney, pdnumber, pdmoney, reallynumber, uplimit, downlimit) values "
                            "(1, 1, 1, 10, 600, 10, 600, 13, 20, 2), (2, 2, 1, 5, 300, 5, 300, 2, NULL, 1), (3, 1, 2, 8, 80, 8, 80, 8, 9, 3)"));
        for (const char* table : { "store", "goods", "storegoods", "maincheck", "detailcheck", "customer", "employee" })
            Exec(QStringLiteral("update systemset set f_value=coalesce((select max(id) from %1), 0) where mkey='标识' and name='%1'")
                     .arg(QLatin1String(table)));
        // An empty answers list makes every question answer true.
        m_previousQuestions = SetQuestionPresenter([this](const QString& text, const QString&) {
            questions.append(text);
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        SetQuestionPresenter(m_previousQuestions);
        DocumentFixture::TearDown();
    }

    // Replaces the detail's rows in the local readset.
    void Define(const QString& name, std::initializer_list<DefRow> rows)
    {
        QSqlQuery q(::data->Dbsetdata);
        // Deleting first makes a second Define of the same name replace its rows rather than add
        // to them.
        q.prepare(QStringLiteral("delete from readset where rname=?"));
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
        for (const DefRow& r : rows) {
            q.prepare(QStringLiteral("insert into readset (rname, setname, ord, efname, cfname, width, etname, wobject, content, qstring, ifr) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'true')"));
            // Bound in the order of the insert's column list, ten values ahead of the constant
            // ifr.
            for (const QVariant& v : QVariantList { name, QString::fromUtf8(r.setname), r.ord, QString::fromUtf8(r.efname), QString::fromUtf8(r.cfname),
                                                    r.width, QString::fromUtf8(r.etname), QString::fromUtf8(r.wobject), QString::fromUtf8(r.content),
                                                    QString::fromUtf8(r.qstring) })
                q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    // Reads the first column of the first row from the local readset database, or an invalid
    // QVariant when the query fails or finds no row.
    QVariant Local(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q(::data->Dbsetdata);
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

    // The caller owns the returned window, which is already shown; where, priceMode and key stay
    // empty unless given.
    std::unique_ptr<TFqdetail> Open(const QString& name, const QString& where = QString(), const QString& priceMode = QString(),
                                    const QString& key = QString())
    {
        auto w = std::make_unique<TFqdetail>();
        w->DetailName = name;
        w->ParentWhere = where;
        w->DetailPriceMode = priceMode;
        w->DetailKey = key;
        w->FormShow();
        return w;
    }
    static QString Cell(TFqdetail& w, const QString& caption, int row)
    {
        const StringMatrix& m = w.StringGrid1->GridModel()->Matrix();
        // ColumnOf looks the caption up in the matrix, and Cell takes the column before the row.
        return m.Cell(Detail::ColumnOf(m, caption), row);
    }
    static QStringList ColumnCells(TFqdetail& w, const QString& caption)
    {
        QStringList cells;
        const StringMatrix& m = w.StringGrid1->GridModel()->Matrix();
        // Row 0 holds the captions, and reading stops at the first row whose first cell is empty.
        for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r)
            cells << m.Cell(Detail::ColumnOf(m, caption), r);
        return cells;
    }
    QStringList Texts() const
    {
        QStringList t;
        // Texts of every captured box, in the order shown.
        for (const ::Shown& s : m_captured->shown)
            t << s.text;
        return t;
    }

    // The per-store limits of one goods item (its storegoods rows).
    void DefineLimits()
    {
        // By DefRow's order, table names land in etname and the order clause in qstring.
        Define(QStringLiteral("单仓库上下限设置"),
               { { "查询表名", 0, "", "", 0, "storegoods" },
                 { "查询表名", 1, "", "", 0, "store" },
                 { "查询结果", 0, "storegoods.id" },
                 { "查询结果", 1, "store.name", "仓库名称", 100 },
                 { "查询结果", 2, "storegoods.kcnumber", "库存数量" },
                 { "查询结果", 3, "storegoods.uplimit", "库存上限" },
                 { "查询结果", 4, "storegoods.downlimit", "库存下限" },
                 { "排序", 0, "", "", 0, "", "", "", "order by store.id" } });
    }
    // The stocktaking differences of one store, for the gain and loss drafts.
    void DefineStocktake()
    {
        // Computed columns follow the seeded rows: storegoods 1 gives yknumber 13-10=3 and lsykje
        // 3*150=450; storegoods 2 gives 2-5=-3.
        Define(QStringLiteral("盘盈盘亏"),
               { { "查询条件", 1, "", "分店仓库", 100, "", "edit", "总店" },
                 { "查询表名", 0, "", "", 0, "storegoods" },
                 { "查询表名", 1, "", "", 0, "goods" },
                 { "查询结果", -3, "storegoods.id" },
                 { "查询结果", -2, "storegoods.storeid" },
                 { "查询结果", -1, "storegoods.goodsid" },
                 { "查询结果", 1, "goods.name", "商品全名", 100 },
                 { "查询结果", 2, "storegoods.pdnumber", "盘点数量" },
                 { "查询结果", 3, "storegoods.reallynumber", "实际数量" },
                 { "查询结果", 4, "storegoods.reallynumber-storegoods.pdnumber as yknumber", "盈亏数量" },
                 { "查询结果", 5, "storegoods.pdmoney", "盘点金额" },
                 { "查询结果", 6, "truth-pdjj", "盘点均价" },
                 { "查询结果", 7, "truth-ykje", "盈亏金额" },
                 { "查询结果", 8, "(storegoods.reallynumber-storegoods.pdnumber)*goods.lsprice as lsykje", "零售盈亏金额" } });
    }

    // The texts of questions asked, in order.
    QStringList questions;
    // Scripted answers, consumed from the front.
    QList<bool> answers;

private:
    // The presenter SetUp replaced, put back by TearDown.
    QuestionPresenter m_previousQuestions;
};
