// The line grids of the document window as a clerk sees them: a goods
// number is often a 13-digit barcode, and the lines of every kind that
// takes goods show one whole in its goods number column, in both grids of
// a dismantling.
#include "documentfixture.h"
#include "showswhole.h"

namespace {

using DocumentLineColumns = DocumentFixture;

} // namespace

TEST_F(DocumentLineColumns, EveryKindShowsAThirteenDigitGoodsNumberWhole)
{
    QSqlQuery q(m_module->Dbsetdata);
    ASSERT_TRUE(q.exec(QStringLiteral("select distinct wname from writeset where setname='细表字段' and ifw='true' and cfname='商品编号' "
                                      "and wname in (select wname from writeset where setname='主表名' and etname='maincheck') order by wname")));
    QStringList entries;
    while (q.next())
        entries << q.value(0).toString();
    EXPECT_GE(entries.size(), 22) << "the kinds whose lines take goods";
    const QString barcode = QStringLiteral("6901234567890");
    QStringList cut;
    for (const QString& entry : entries) {
        TFwcheck w;
        if (!ShowNew(w, entry)) {
            cut << entry + QStringLiteral(": the window did not open");
            continue;
        }
        for (bool second : { false, true }) {
            if (second && !w.Grid(true))
                continue;
            QTableWidget* grid = w.Grid(second);
            const int column = Column(w, QStringLiteral("商品编号"), second);
            if (column < 0) {
                cut << entry + QStringLiteral(": no goods number column");
                continue;
            }
            grid->setItem(0, column, new QTableWidgetItem(barcode));
            if (!ShowsWhole(grid, column, barcode))
                cut << entry + (second ? QStringLiteral(" (second grid)") : QString()) + QStringLiteral(": ")
                        + QString::number(grid->columnWidth(column)) + QStringLiteral(" px");
        }
        w.DocSaved = true;
        w.close();
    }
    EXPECT_EQ(cut, QStringList());
}
