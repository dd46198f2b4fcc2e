// The chart of a result.
#include "Uquery.h"

#include "printing/rowsource.h"
#include "reports/framework/Uchart.h"
#include "reports/framework/reportnumbers.h"
#include "reports/framework/resultchart.h"
#include "shell/Uerror.h"
#include "shell/localstage.h"

#include <stdexcept>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The rightmost column of the caption; -1 when none.
int ColumnOf(const StringMatrix& m, const QString& caption)
{
    int found = -1;
    for (int c = 0; c < m.ColCount(); ++c)
        if (m.Cell(c, 0) == caption)
            found = c;
    return found;
}

} // namespace

void TFquery::ShowResultChart()
{
    // Reports without a chart spec return silently.
    const std::optional<ResultChart::Spec> spec = ResultChart::SpecOf(ReportName);
    if (!spec)
        return;
    ChartRequest request;
    request.labelField = spec->labelField;
    request.valueFields = { spec->valueField };
    request.titles = { spec->title, spec->series };
    request.seriesCount = 1;
    // Every report except 商品销售查询 charts straight from ClientDataSet1.
    if (ReportName != S("商品销售查询")) {
        // Every record of the query, in its order, whatever the grid shows.
        const DataSetRows rows(&ClientDataSet1);
        // The rows object is local, so request.dataSet is valid only during Run.
        request.dataSet = &rows;
        ResultChart::Run(request, this);
        return;
    }
    // 商品销售查询 charts only a by-class result.
    if (!QueryMode.contains(S("按类"))) {
        ShowMessage(S("请先按类查询。"));
        return;
    }
    // The class rows of the by-class result, staged for the chart.
    const StringMatrix& m = Grid();
    const int classCol = ColumnOf(m, S("商品类别"));
    const int amountCol = ColumnOf(m, S("销售金额"));
    QList<QVariantList> staged;
    // Reading stops at the first empty class cell or at the grid's end. When the class column is
    // missing, nothing is staged.
    for (int r = 1; classCol >= 0 && r < m.RowCount() && !m.Cell(classCol, r).isEmpty(); ++r) {
        const QString amount = m.Cell(amountCol, r);
        long double value = 0;
        // An amount that cannot be read throws before any table is staged.
        if (!ReportNumbers::ReadNumber(amount, &value))
            throw std::runtime_error(QStringLiteral("'%1' is not a valid floating point value").arg(amount).toStdString());
        staged.append({ m.Cell(classCol, r), double(value) });
    }
    const QString table = QStringLiteral("readtemp");
    struct Drop {
        QString table;
        // Drop is built only after StageLocalTable returns, so the table is dropped on leaving,
        // also when Run throws, but not when staging itself failed.
        ~Drop() { Guarded([this] { DropLocalTable(LocalStageDb(), table); }); }
    };
    StageLocalTable(LocalStageDb(), table, { QStringLiteral("class TEXT"), QStringLiteral("xsje REAL") }, staged);
    Drop drop { table };
    const TableRows rows(LocalStageDb(), table);
    request.dataSet = &rows;
    ResultChart::Run(request, this);
}
