#pragma once
#include "reports/framework/reportconventions.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>

class TFquery;

// The report window's side of the shared action rules: the current row and
// selection of its grid, statements and reads through the server, the
// store scope, repainting during long loops, the rerun and the conditions
// of a detail report.
namespace ActionSupport {

using ReportConventions::RowRange;

// The key of the current row ("" when none).
QString CurrentKey(TFquery& w);
int CurrentRow(TFquery& w);
// The first and last row of the grid's selection (the current row when
// nothing is selected).
RowRange SelectedRowRange(TFquery& w);
// The current row one down unless it is the last row of the grid.
void MoveDown(TFquery& w);
void MakeCurrent(TFquery& w, int row);

// Runs an UPDATE or DELETE on the server.
void ExecuteStatement(TFquery& w, const QString& sql);
// Opens a read on the window's third data set.
void Read(TFquery& w, const QString& sql);

// The operator may act on every store: "超级用户", or a user record whose
// store scope is empty. Otherwise shows refusal and answers false.
bool StoreScopeAllows(TFquery& w, const QString& refusal);
// The stores the operator is limited to (userinfo.store); empty for
// "超级用户" and for a user limited to none.
QStringList OperatorStores(TFquery& w);

// Shows changed cells; repaints at most a few times a second unless now.
class Painter {
public:
    explicit Painter(TFquery& w) : m_w(w) { m_clock.start(); }
    void Step(int currentRow, bool now = false);

private:
    TFquery& m_w;
    QElapsedTimer m_clock;
};
// Runs head over the keys of rows in statements of a few hundred keys
// ("… where id in (…)", or "… and id in (…)" when head has a where part);
// after each statement write(row) updates the grid for the rows it covered,
// repainting a few times a second. A failing statement leaves the rows
// before it changed.
void ForRowsInChunks(TFquery& w, const QString& head, const QList<int>& rows, const std::function<void(int row)>& write,
                     const QString& keyColumn = QStringLiteral("id"));
// Tells the grid its cells changed.
void CellsChanged(TFquery& w);

// The rerun after a change: hourglass and disabled window while it runs,
// the current row kept.
void RerunReport(TFquery& w, ReportConventions::RerunVariant variant, bool withComputed, bool totals);

// Fills the detail report's conditions from the parent report and the
// current row (ReportConventions::CarryConditionsToDetail) and stores them.
// False when an empty cell stopped it.
bool CarryConditionsToDetail(TFquery& w, const QString& detailName, int flags,
                             const QList<QPair<QString, QString>>& presets = {});

// The detail window, modal; priceMode and key where the detail takes them.
void OpenDetail(const QString& detailName, const QString& parentWhere, const QString& priceMode = QString(),
                const QString& detailKey = QString());

} // namespace ActionSupport
