// The list columns a shop gets on the first day, measured as its grids show
// them: a goods number is often a 13-digit barcode, and every list that
// shows one (reports, details, pickers, the stocktaking) shows it whole.
#include "clientfixture.h"
#include "showswhole.h"

#include "browser/stringgrid.h"

#include <QSqlQuery>

namespace {

using SeededColumns = ClientFixture;

} // namespace

TEST_F(SeededColumns, EveryGoodsNumberColumnShowsABarcodeWhole)
{
    TStringGrid grid;
    grid.Matrix().SetColCount(1);
    QSqlQuery q(m_module->Dbsetdata);
    ASSERT_TRUE(q.exec(QStringLiteral("select rname, width from readset where setname='查询结果' and cfname='商品编号' "
                                      "and width > 0 order by rname")));
    int lists = 0;
    while (q.next()) {
        ++lists;
        grid.setColumnWidth(0, q.value(1).toInt());
        EXPECT_TRUE(ShowsWhole(&grid, 0, QStringLiteral("6901234567890")))
            << q.value(0).toString().toStdString() << " " << q.value(1).toInt();
    }
    EXPECT_GT(lists, 50) << "the reports, details and pickers that list goods";
}
