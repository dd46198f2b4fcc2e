// The document browser's list filled as its rows arrive from a real server:
// a list of several frames shows, row by row, what a plain answer to its
// statement holds, and is drawn before its last rows came; the order query
// fills the same way, and a statement the server refuses leaves the list.
#include "documentfixture.h"

#include "browser/Ucheckinfo.h"
#include "browser/checkinfosql.h"
#include "shell/Udialog.h"

namespace {

constexpr int kDocuments = 6000;

class CheckinfoRows : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        for (const char* table : { "maincheck", "detailcheck", "customer", "store" })
            Exec(QStringLiteral("delete from ") + QLatin1String(table));
        Exec(QStringLiteral("insert into store (id, number, name) values (1, '01', '总店'), (2, '02', '东门店')"));
        Exec(QStringLiteral("insert into customer (id, name, class) values (1, '眼镜批发行', '/批发客户'), (2, '明光眼镜', '/批发客户')"));
        // Twenty audited documents a day from the first of January, the
        // first 300 without a customer (longer than the first frame);
        // amounts of three decimals, every 97th reversed, every 7th
        // without a summary.
        Exec(QStringLiteral(
            "insert into maincheck (id, djtype, rq, number, ifcheck, ifrollback, customerid, chstoreid, jhstoreid, cjmoney, sfmoney, zy, runner) "
            "with recursive c(x) as (select 1 union all select x+1 from c where x<%1) "
            "select 1000+x, case x%3 when 0 then '零售单' when 1 then '批发单' else '进货单' end, "
            "date('2024-01-01', '+'||(x/20)||' days'), 'N'||x, 'true', case when x%97=0 then 'true' else 'false' end, "
            "case when x<=300 then null else 1+x%2 end, case when x%3=2 then null else 1+x%2 end, case when x%3=2 then 1 else null end, "
            "x*1.005, x%100+0.5, case when x%7=0 then null else '配镜'||x end, '超级用户' from c")
                 .arg(kDocuments));
        // Orders, drafts and templates the history leaves out.
        Exec(QStringLiteral(
            "insert into maincheck (id, djtype, rq, number, ifcheck, ifrollback, customerid, cjmoney) "
            "with recursive c(x) as (select 1 union all select x+1 from c where x<30) "
            "select 100+x, case x%3 when 0 then '销售订单' when 1 then '零售订单' else '零售单模板' end, "
            "date('2024-02-01', '+'||x||' days'), 'D'||x, case when x<=20 then 'true' else 'false' end, 'false', 1+x%2, x*10 from c"));
    }
    static std::unique_ptr<TFcheckinfo> Window(const QString& mode)
    {
        auto w = std::make_unique<TFcheckinfo>();
        w->BrowseMode = mode;
        w->StartDate = QStringLiteral("2024-01-01");
        w->EndDate = QStringLiteral("2024-12-31");
        return w;
    }
    // The grid shows the rows of a plain answer to its statement in their
    // order: the key, the reversal flag and the shown fields as cell texts
    // (captions to fields of the select list), the row numbers from 1.
    void ExpectShows(TFcheckinfo& w, const QList<std::pair<QString, int>>& shown)
    {
        const Wire::RowSet plain = m_module->SocketConnection1.open(1, w.ClientDataSet1.CommandText);
        const StringMatrix& m = w.StringGrid1->GridModel()->Matrix();
        ASSERT_EQ(m.RowCount(), qMax(17, int(plain.rows.size()) + 1));
        const bool history = w.BrowseMode == QStringLiteral("经营历程");
        QList<std::pair<int, int>> cells { { 0, 0 } };
        if (history)
            cells.append({ 1, 1 });
        for (const auto& [caption, field] : shown) {
            const int c = w.ColumnOf(caption);
            ASSERT_GE(c, 0) << caption.toStdString();
            cells.append({ c, field });
        }
        const int rowNumber = w.ColumnOf(QStringLiteral("行号"));
        int wrong = 0;
        for (int r = 0; r < plain.rows.size(); ++r) {
            const int row = r + 1;
            bool same = m.Cell(rowNumber, row) == QString::number(row);
            for (const auto& [c, f] : cells) {
                const QString text = CellText(plain.rows[r].value(f), plain.columns[f].type == Wire::ColumnType::Float);
                same = same && m.Cell(c, row) == text;
            }
            if (!same && wrong++ == 0)
                ADD_FAILURE() << "first row not as answered: " << row;
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(CheckinfoRows, HistoryOfSeveralFramesShowsThePlainAnswerAndIsDrawnAtItsFirstFrame)
{
    for (const int redrawMs : { 3600 * 1000, 0 }) {
        SCOPED_TRACE(redrawMs);
        auto w = Window(QStringLiteral("经营历程"));
        w->RedrawMs = redrawMs;
        QList<qint64> drawn;
        QList<int> held;
        w->RowsDrawn = [&](qint64 rows) {
            drawn.append(rows);
            held.append(w->ClientDataSet1.RecordCount());
            const StringMatrix& m = w->StringGrid1->GridModel()->Matrix();
            EXPECT_EQ(w->StringGrid1->model()->rowCount(), m.RowCount() - 1) << "the view knows the rows drawn";
            EXPECT_EQ(m.Cell(w->ColumnOf(QStringLiteral("行号")), int(rows)), QString::number(rows));
            EXPECT_EQ(w->StringGrid1->Row(), 1);
        };
        w->FormShow();
        // The first 200 rows were drawn while the rest were still to come:
        // at once, then at the pace allowed, and at the end.
        const QList<qint64> expected = redrawMs ? QList<qint64> { 200, kDocuments } : QList<qint64> { 200, 5200, kDocuments };
        EXPECT_EQ(drawn, expected);
        ASSERT_FALSE(held.isEmpty());
        EXPECT_EQ(held.first(), 200);
        EXPECT_EQ(w->ClientDataSet1.RecordCount(), kDocuments);
        ExpectShows(*w, { { QStringLiteral("单据名称"), 2 }, { QStringLiteral("单据编号"), 3 }, { QStringLiteral("日期"), 4 },
                          { QStringLiteral("往来单位"), 5 }, { QStringLiteral("发货仓库"), 6 }, { QStringLiteral("收货仓库"), 7 },
                          { QStringLiteral("金额"), 9 }, { QStringLiteral("实收实付"), 10 }, { QStringLiteral("摘要"), 13 },
                          { QStringLiteral("审核人"), 14 } });
        EXPECT_TRUE(w->StringGrid1->isColumnHidden(0));
        EXPECT_TRUE(w->StringGrid1->isColumnHidden(1));
    }
}

TEST_F(CheckinfoRows, OrderQueryFillsTheSameWayAndARefusedOneLeavesTheList)
{
    auto w = Window(QStringLiteral("已处理销售订单"));
    w->FormShow();
    const StringMatrix& m = w->StringGrid1->GridModel()->Matrix();
    ASSERT_EQ(m.Cell(0, 13), QStringLiteral("119"));
    ASSERT_EQ(m.Cell(0, 14), QString());
    w->StringGrid1->SetRow(3);
    QList<qint64> drawn;
    w->RowsDrawn = [&](qint64 rows) { drawn.append(rows); };
    QString condition = QStringLiteral("customer.name like '%明光%'");
    const DialogRunner previous = SetDialogRunner([&condition](TFdialog& d) {
        d.Accepted = true;
        d.Results = { condition };
    });
    w->SpeedButton33Click();
    EXPECT_EQ(drawn, (QList<qint64> { 7 }));
    ExpectShows(*w, { { QStringLiteral("订单编号"), 2 }, { QStringLiteral("往来单位"), 4 }, { QStringLiteral("金额"), 7 } });
    EXPECT_EQ(m.Cell(0, 1), QStringLiteral("101"));
    EXPECT_EQ(w->StringGrid1->Row(), 3) << "the current row keeps its place";

    // A condition the server refuses: the list stays as it was.
    condition = QStringLiteral("customer.nosuch=1");
    EXPECT_THROW(w->SpeedButton33Click(), ServerError);
    SetDialogRunner(previous);
    EXPECT_EQ(drawn.size(), 1);
    EXPECT_EQ(m.Cell(0, 1), QStringLiteral("101"));
    EXPECT_EQ(m.Cell(0, 7), QStringLiteral("119"));
    EXPECT_EQ(w->StringGrid1->Row(), 3);
}

} // namespace
