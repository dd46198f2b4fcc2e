/*
 * Helpers shared by the query window's report actions. They read the current row and selection and
 * move the current row. They run statements through ClientDataSet2 and reads through
 * ClientDataSet3, so either call replaces whatever those datasets held. They check the operator's
 * store scope, apply per-row writes in keyed batches with throttled repaints, rerun the report
 * while keeping the current row, and carry conditions into a detail and open it.
 */
#include "reports/drill/actionsupport.h"

#include "pickers/pickerlinks.h"
#include "reports/drill/drilldowns.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/standardquery.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QApplication>
#include <QItemSelectionModel>

namespace ActionSupport {

QString CurrentKey(TFquery& w) { return ReportConventions::RowKey(w.Grid(), w.StringGrid1->Row()); }

int CurrentRow(TFquery& w) { return w.StringGrid1->Row(); }

RowRange SelectedRowRange(TFquery& w)
{
    const int current = w.StringGrid1->Row();
    RowRange range { current, current };
    QItemSelectionModel* sm = w.StringGrid1->selectionModel();
    if (!sm)
        return range;
    bool any = false;
    for (const QItemSelectionRange& r : sm->selection()) {
        // Each selected model row is shifted up by one, so model rows 2 to 4 become 3 to 5. With
        // no selection the range stays the current row.
        range.first = any ? qMin(range.first, r.top() + 1) : r.top() + 1;
        range.last = any ? qMax(range.last, r.bottom() + 1) : r.bottom() + 1;
        any = true;
    }
    return range;
}

void MoveDown(TFquery& w)
{
    const int row = w.StringGrid1->Row();
    // Stops at the last row.
    if (row < w.Grid().RowCount() - 1)
        w.StringGrid1->SetRow(row + 1);
}

void MakeCurrent(TFquery& w, int row)
{
    // Row 0 and the row already current are ignored.
    if (row > 0 && row != w.StringGrid1->Row())
        w.StringGrid1->SetRow(row);
}

void ExecuteStatement(TFquery& w, const QString& sql)
{
    w.ClientDataSet2.Close();
    w.ClientDataSet2.CommandText = sql;
    w.ClientDataSet2.Execute();
}

void Read(TFquery& w, const QString& sql)
{
    w.ClientDataSet3.Close();
    w.ClientDataSet3.Open(sql);
}

bool StoreScopeAllows(TFquery& w, const QString& refusal)
{
    // The superuser, and any user whose store field is blank, pass. Everyone else is shown the
    // refusal.
    const QString op = PickerOperatorName();
    if (op == QStringLiteral("超级用户"))
        return true;
    Read(w, QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
    if (w.ClientDataSet3.Text(0, QStringLiteral("store")).trimmed().isEmpty())
        return true;
    ShowMessage(refusal);
    return false;
}

QStringList OperatorStores(TFquery& w)
{
    const QString op = PickerOperatorName();
    if (op == QStringLiteral("超级用户"))
        return {};
    Read(w, QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
    // An empty list means no restriction, both for the superuser and when no userinfo row is
    // found.
    return w.ClientDataSet3.IsEmpty() ? QStringList() : StandardQuery::ScopeStores(w.ClientDataSet3.Text(0, QStringLiteral("store")));
}

void CellsChanged(TFquery& w) { w.StringGrid1->GridModel()->CellsChanged(); }

void Painter::Step(int currentRow, bool now)
{
    // Repaints at most every 250 ms unless now is set, which keeps long batches from redrawing on
    // every chunk.
    if (!now && m_clock.elapsed() < 250)
        return;
    m_clock.restart();
    CellsChanged(m_w);
    MakeCurrent(m_w, currentRow);
    if (m_w.isVisible())
        m_w.StringGrid1->viewport()->repaint();
}

void ForRowsInChunks(TFquery& w, const QString& head, const QList<int>& rows, const std::function<void(int row)>& write,
                     const QString& keyColumn)
{
    const StringMatrix& m = w.Grid();
    Painter painter(w);
    // Works through at most 300 rows per chunk: each chunk's keys go into keyed statements, which
    // run before that chunk's write calls. For example, 650 rows run as 300, 300 and 50.
    constexpr int kChunk = 300;
    for (int i = 0; i < rows.size(); i += kChunk) {
        const QList<int> part = rows.mid(i, kChunk);
        QStringList keys;
        for (int r : part)
            keys << ReportConventions::RowKey(m, r);
        for (const QString& sql : ReportConventions::KeyedStatements(head, keys, kChunk, keyColumn))
            ExecuteStatement(w, sql);
        for (int r : part)
            write(r);
        painter.Step(part.last());
    }
    if (!rows.isEmpty())
        painter.Step(rows.last(), true);
}

void RerunReport(TFquery& w, ReportConventions::RerunVariant variant, bool withComputed, bool totals)
{
    using ReportConventions::RerunKind;
    const RerunKind kind = ReportConventions::RerunChoice(variant, w.QueryMode, w.ReportName, withComputed);
    if (kind == RerunKind::None)
        return;
    const int row = w.StringGrid1->Row();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    w.setEnabled(false);
    // Its destructor restores the cursor and re-enables the window, even when a rerun throws.
    struct Restore {
        TFquery& w;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            w.setEnabled(true);
        }
    } restore { w };
    if (variant == ReportConventions::RerunVariant::ForcedStandard)
        w.QueryMode = QStringLiteral("常用一般查询");
    switch (kind) {
    case RerunKind::StandardGeneral:
        w.RunStandardQuery(QStringLiteral("一般查询"));
        break;
    case RerunKind::StandardByClass:
        w.RunStandardQuery(QStringLiteral("按类查询"));
        break;
    case RerunKind::CustomGeneral:
        w.RunCustomQuery(QStringLiteral("一般查询"));
        break;
    case RerunKind::CustomByClass:
        w.RunCustomQuery(QStringLiteral("按类查询"));
        break;
    case RerunKind::ComputedGeneral:
        w.BuildComputedReport(QStringLiteral("一般查询"));
        break;
    case RerunKind::None:
        break;
    }
    if (totals)
        w.ShowReportTotals();
    // The old current row is restored only if the rerun still has that many rows.
    if (row > 0 && row < w.Grid().RowCount())
        w.StringGrid1->SetRow(row);
}

bool CarryConditionsToDetail(TFquery& w, const QString& detailName, int flags, const QList<QPair<QString, QString>>& presets)
{
    ReportConventions::CarryInput in;
    // The parent's conditions are copied only when CarryCopy is set.
    if (flags & ReportConventions::CarryCopy)
        for (const Drill::ConditionRow& r : Drill::ReadConditions(Drill::ParentConditionSet(w.ReportName, w.QueryMode)))
            in.parentRows.append({ r.cfname, r.content });
    const Drill::RowValues values = Drill::CurrentRow(w);
    in.headers = values.headers;
    in.cells = values.cells;
    in.presets = presets;
    QList<Drill::ConditionRow> stored = Drill::ReadConditions(detailName);
    QList<ReportConventions::DetailCondition> rows;
    for (const Drill::ConditionRow& r : stored)
        rows.append({ r.cfname, r.content });
    const bool done = ReportConventions::CarryConditionsToDetail(rows, in, flags);
    // Contents are copied back by position, which relies on the carry keeping the count and order
    // of the rows. WriteConditions then saves only the rows that changed.
    for (int i = 0; i < stored.size(); ++i)
        stored[i].content = rows.at(i).content;
    Drill::WriteConditions(detailName, stored);
    return done;
}

void OpenDetail(const QString& detailName, const QString& parentWhere, const QString& priceMode, const QString& detailKey)
{
    WindowFields fields { { QStringLiteral("DetailName"), detailName }, { QStringLiteral("ParentWhere"), parentWhere } };
    // The price mode and detail key are passed only when they are non-empty.
    if (!priceMode.isEmpty())
        fields.set(QStringLiteral("DetailPriceMode"), priceMode);
    if (!detailKey.isEmpty())
        fields.set(QStringLiteral("DetailKey"), detailKey);
    OpenWindow(QStringLiteral("TFqdetail"), fields);
}

} // namespace ActionSupport
