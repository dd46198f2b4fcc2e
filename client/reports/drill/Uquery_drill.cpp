// The detail ledger of a result row: the filtered details hand the detail
// window the parent's where part narrowed to the row; the stock, subject,
// account and attendance ledgers are staged into readtemp with their
// opening and running balances first.
#include "reports/drill/drilldowns.h"
#include "reports/framework/reportactions.h"

#include "shell/Udialog.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reporttraits.h"
#include "reports/framework/standardquery.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/localstage.h"
#include "shell/metadata.h"
#include "shell/openers.h"
#include "shell/rights.h"

#include <QSqlQuery>
#include <QTreeWidgetItem>

namespace {

// Turns a UTF-8 literal into a QString; every caption in this file goes through it.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Shown instead of a ledger when the profit row is drilled.
const QString kProfitText = QStringLiteral("利润为自动计算科目，无明细可查，【利润=收入成果类-费用成本类】。");

// The period of the "日期录入" dialog; false when cancelled.
bool AskPeriod(TFquery& w, const QStringList& inputs, QString* start, QString* end)
{
    // inputs prefills the dialog. Fewer than two results counts as a cancel, and start and end are
    // then left unchanged.
    const DialogOutcome period = AskDialog(QStringLiteral("日期录入"), inputs, &w);
    if (period.results.size() < 2)
        return false;
    *start = period.results.at(0);
    *end = period.results.at(1);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers

namespace Drill {

Ledger::Rows RowsOf(const ClientDataSet& ds)
{
    // Turns the dataset's rows into maps keyed by lower-cased column name, so later callers can
    // read by name after the dataset is reopened.
    Ledger::Rows out;
    const Wire::RowSet& set = ds.Rows();
    out.reserve(set.rows.size());
    // The names lowered once: every row's map shares them.
    QStringList names;
    names.reserve(set.columns.size());
    for (const Wire::Column& c : set.columns)
        names.append(c.name.toLower());
    for (const QVariantList& r : set.rows) {
        QVariantMap m;
        // For example, columns ID and id both map to "id", and the value kept is the first
        // column's.
        for (int c = int(names.size()) - 1; c >= 0; --c) // the first of a name wins
            m.insert(names.at(c), r.value(c));
        out.append(std::move(m));
    }
    return out;
}

// Opens and copies straight away, so the result outlives the next Open on the same dataset.
Ledger::Rows Read(ClientDataSet& ds, const QString& sql)
{
    ds.Open(sql);
    return RowsOf(ds);
}

QStringList NodeCaptions(const TFquery& window)
{
    QStringList captions;
    // Walks up from the selected class node, prepending each caption, so the root comes first. The
    // list is empty when no node is selected.
    for (QTreeWidgetItem* n = window.ClassNode; n; n = n->parent())
        captions.prepend(n->text(0));
    return captions;
}

RowValues CurrentRow(TFquery& window)
{
    RowValues v;
    const StringMatrix& m = window.Grid();
    const int row = window.StringGrid1->Row();
    for (int c = 0; c < m.ColCount(); ++c) {
        v.headers << m.Cell(c, 0);
        // Headers are always filled. On the header row the cells are empty strings, so callers can
        // still find columns by caption.
        v.cells << (row > 0 ? m.Cell(c, row) : QString());
    }
    return v;
}

QList<ConditionRow> ReadConditions(const QString& rname)
{
    QList<ConditionRow> rows;
    QSqlQuery q = FormMetadata::RunLocal(::data->Dbsetdata,
                                         QStringLiteral("select rowid,cfname,content from readset where rname=? and setname=? and ifr='true' order by rowid"),
                                         { rname, S("查询条件") });
    while (q.next()) {
        ConditionRow r;
        r.storedCfname = r.cfname = q.value(1).toString();
        r.storedContent = r.content = q.value(2).toString();
        r.rowid = q.value(0).toLongLong();
        rows.append(r);
    }
    return rows;
}

void WriteConditions(const QString&, const QList<ConditionRow>& rows)
{
    for (const ConditionRow& r : rows)
        if (r.cfname != r.storedCfname || r.content != r.storedContent)
            FormMetadata::RunLocal(::data->Dbsetdata, QStringLiteral("update readset set cfname=?, content=? where rowid=?"),
                                   { r.cfname, r.content, r.rowid });
}

void ShowDetail(const QString& detailName, const QString& parentWhere)
{
    // The parent's where part is handed to the detail window as a window field.
    WindowFields fields { { QStringLiteral("DetailName"), detailName }, { QStringLiteral("ParentWhere"), parentWhere } };
    OpenWindow(QStringLiteral("TFqdetail"), fields);
}

} // namespace Drill

// ---------------------------------------------------------------------------
// The drill-down

namespace {

// Carries the drill's shared state from OpenDetailLedger through the staging functions, which fill
// in start, end and conditions.
struct DrillState {
    TFquery& w;
    QString report;
    QString key;
    bool general = false;
    bool classMode = false;
    QString classPath;
    QString detail;
    QList<Drill::ConditionRow> conditions;
    QString store; // the parent's 分店仓库
    QString start, end;
};

void Set(DrillState& d, const char* caption, const QString& value) { Drill::SetCondition(d.conditions, S(caption), value); }

void SetPeriod(DrillState& d)
{
    Set(d, "起始日期", d.start);
    Set(d, "终止日期", d.end);
}

bool StageStock(DrillState& d)
{
    // readtemp is created before the period is asked for. A cancel therefore returns false with
    // the table empty.
    QSqlDatabase db = LocalStageDb();
    CreateLocalTable(db, QStringLiteral("readtemp"), Ledger::StockColumns());
    if (!AskPeriod(d.w, {}, &d.start, &d.end))
        return false;
    // The ledger keeps to the operator's stores as its report does.
    const Ledger::StockKey key { d.report, d.general, d.key, d.classPath, d.store, d.start, d.end,
                                 StandardQuery::StoreScoped(d.report) ? ActionSupport::OperatorStores(d.w) : QStringList() };
    // A clerk kept to his stores, with no store chosen, reads those stores'
    // lines: the header names them.
    if (!key.scope.isEmpty() && d.store.isEmpty())
        Set(d, "分店仓库", key.scope.join(S("、")));
    QList<Ledger::Rows> answers;
    for (const QString& sql : Ledger::StockOpeningStatements(key))
        answers << Drill::Read(d.w.ClientDataSet2, sql);
    // The answers are passed in the same order as the opening statements that produced them.
    const Ledger::Opening opening = Ledger::StockOpening(answers);
    Set(d, "此前库存余量", Drill::ShortFloat(opening.quantity));
    // Operators who may not see cost get "..." in place of the opening value.
    Set(d, "此前库存余额", d.w.CanSeeCost ? Drill::CutTwo(opening.value) : QStringLiteral("..."));
    SetPeriod(d);
    const Ledger::Rows rows = Drill::Read(d.w.ClientDataSet2, Ledger::StockLedgerStatement(key));
    AppendLocalRows(db, QStringLiteral("readtemp"), Ledger::StockColumns().size(), Ledger::StockLines(rows, opening));
    return true;
}

QString SubjectName(ClientDataSet& ds, const QString& id)
{
    ds.Open(QStringLiteral("select * from subject where id=") + Drill::IdLiteral(id));
    return ds.Text(0, QStringLiteral("name"));
}

bool StageSubject(DrillState& d)
{
    QSqlDatabase db = LocalStageDb();
    CreateLocalTable(db, QStringLiteral("readtemp"), Ledger::SubjectColumns());
    if (!AskPeriod(d.w, {}, &d.start, &d.end))
        return false;
    const Ledger::SubjectKey key { d.key, d.w.OperatingStore, d.start, d.end };
    QList<Ledger::Rows> answers;
    for (const QString& sql : Ledger::SubjectOpeningStatements(key))
        answers << Drill::Read(d.w.ClientDataSet2, sql);
    const double opening = Ledger::SubjectOpening(answers);
    // A class key has no subject name, so the three name conditions are cleared and "科目全名" takes
    // the class path instead.
    const bool byClass = d.key.contains(S("类别"));
    const QString name = byClass ? QString() : SubjectName(d.w.ClientDataSet2, d.key);
    for (const char* caption : { "费用名称", "其它收入名称", "固定资产名称" })
        Set(d, caption, name);
    Set(d, "科目全名", byClass ? Drill::KeyClassPath(d.key) : name);
    Set(d, "此前余额", Drill::CutTwo(opening));
    SetPeriod(d);
    d.w.ClientDataSet2.Open(Ledger::SubjectLedgerStatement(key));
    // The ledger rows are read straight from the dataset rather than copied, since nothing reopens
    // it before SubjectLines.
    AppendLocalRows(db, QStringLiteral("readtemp"), Ledger::SubjectColumns().size(), Ledger::SubjectLines(d.w.ClientDataSet2.Rows(), opening));
    return true;
}

bool StageAccount(DrillState& d, const QString& customerName)
{
    QSqlDatabase db = LocalStageDb();
    CreateLocalTable(db, QStringLiteral("readtemp"), Ledger::AccountColumns());
    const bool reconcile = d.report == S("应收对帐") || d.report == S("应付对帐");
    // Reconciliation reports prefill the dialog with the window's statement dates.
    if (!AskPeriod(d.w, reconcile ? QStringList { d.w.StatementFromDate, d.w.StatementToDate } : QStringList(), &d.start, &d.end))
        return false;
    const bool receivable = ReportTraitTable::Of(d.detail).receivableLines;
    const Ledger::AccountKey key { d.key, receivable, d.start, d.end };
    const Ledger::Rows base = Drill::Read(d.w.ClientDataSet2, Ledger::AccountBaseStatement(key));
    const QVariantMap first = base.value(0);
    const Ledger::Rows before = Drill::Read(d.w.ClientDataSet2, Ledger::AccountMovesBeforeStatement(key));
    // The opening balance is the starting balance plus the increases before the period, minus the
    // settlements before it. For example, 1000 + 300 − 200 = 1100.
    const double opening = Ledger::Num(first.value(receivable ? "qcysmoney" : "qcyfmoney")) + Ledger::Sum(before, "zjmoney")
                           - Ledger::Sum(before, "jsmoney");
    Set(d, "往来客商", customerName);
    Set(d, "此前应收余额", Drill::CutTwo(opening));
    Set(d, "此前应付余额", Drill::CutTwo(opening));
    // Only the side the detail lists shows its limit. The other side is set to "0".
    Set(d, "应收上限", receivable ? Drill::ShortFloat(Ledger::Num(first.value("ysuplimit"))) : QStringLiteral("0"));
    Set(d, "应付上限", receivable ? QStringLiteral("0") : Drill::ShortFloat(Ledger::Num(first.value("yfuplimit"))));
    SetPeriod(d);
    const Ledger::Rows rows = Drill::Read(d.w.ClientDataSet2, Ledger::AccountLedgerStatement(key));
    AppendLocalRows(db, QStringLiteral("readtemp"), Ledger::AccountColumns().size(), Ledger::AccountLines(rows, opening, d.w.ShowZeroBalance));
    return true;
}

void StageAttendance(DrillState& d)
{
    QSqlDatabase db = LocalStageDb();
    // Attendance asks no dialog: it uses the window's own period, and StageLocalTable creates and
    // fills readtemp in one step.
    const Ledger::Rows rows = Drill::Read(d.w.ClientDataSet2, Ledger::AttendanceStatement(d.key, d.w.PeriodStart, d.w.PeriodEnd));
    StageLocalTable(db, QStringLiteral("readtemp"), Ledger::AttendanceColumns(), Ledger::AttendanceLines(rows));
}

} // namespace

// Checks the row, works out the key, class path and detail name, and copies the parent's
// conditions. It then stages the family's ledger, saves the conditions, and opens the detail with
// a where part narrowed to the row.
void OpenDetailLedger(TFquery& w, QWidget*)
{
    const StringMatrix& m = w.Grid();
    const int row = w.StringGrid1->Row();
    const int numberCol = m.FixedCols - 1;
    // The gains and losses of a stocktaking are those of its whole table,
    // whichever row is current: the detail shows the counted rows of the
    // query and its conditions, not those of one row.
    const bool wholeTable = Drill::FamilyOf(w.ReportName) == Drill::Family::Stocktake;
    // A stocktake needs a filled number cell in its first data row. That row stands for the whole
    // queried list.
    if (wholeTable && (numberCol < 0 || m.RowCount() < 2 || m.Cell(numberCol, 1).isEmpty())) {
        ShowMessage(S("请先查询出需要盘点的商品。"));
        return;
    }
    if (!wholeTable && (row < 1 || numberCol < 0 || m.Cell(numberCol, row).isEmpty()))
        return;
    // A stocktake drills with an empty key.
    DrillState d { w, w.ReportName, wholeTable ? QString() : m.Cell(0, row) };
    if (d.key == S("利润")) {
        ShowMessage(kProfitText);
        return;
    }
    d.general = w.QueryMode.contains(S("一般"));
    d.classMode = w.QueryMode.contains(S("按类"));
    const Drill::RowValues values = wholeTable ? Drill::RowValues {} : Drill::CurrentRow(w);
    QString classHeader;
    if (d.classMode) {
        for (int c = 0; c < values.headers.size(); ++c)
            if (values.headers.at(c).contains(S("类别"))) {
                classHeader = values.headers.at(c);
                const QString cell = values.cells.value(c);
                // A class cell containing a slash ends the drill without opening anything.
                if (cell.contains(QLatin1Char('/')))
                    return;
                d.classPath = Drill::ClassPath(Drill::NodeCaptions(w), cell);
                break;
            }
    }
    // Query modes that contain neither "一般" nor "按类" have no drill.
    if (!d.general && !d.classMode)
        return;

    QList<QPair<QString, QString>> parentRows;
    for (const Drill::ConditionRow& r : Drill::ReadConditions(Drill::ParentConditionSet(d.report, w.QueryMode)))
        parentRows.append({ r.cfname, r.content });

    const Drill::Family family = Drill::FamilyOf(d.report);
    d.detail = Drill::DetailNameFor(d.report);
    QString customerName;
    if (family == Drill::Family::Account) {
        // Which account detail applies depends on the customer's class. The receivable and payable
        // rights are then checked against that detail's lines.
        w.ClientDataSet2.Open(QStringLiteral("select * from customer where id=") + Drill::IdLiteral(d.key));
        customerName = w.ClientDataSet2.Text(0, QStringLiteral("name"));
        d.detail = Drill::AccountDetailName(w.ClientDataSet2.Text(0, QStringLiteral("class")));
        const ReportTraits& lines = ReportTraitTable::Of(d.detail);
        if ((lines.receivableLines && !w.CanSeeReceivables) || (lines.payableLines && !w.CanSeePayables)) {
            ShowMessage(kNoRightText);
            return;
        }
    }

    d.conditions = Drill::ReadConditions(d.detail);
    // CopyConditions also returns the parent's store condition, which StageStock uses for the
    // stock key.
    d.store = Drill::CopyConditions(d.conditions, { parentRows, values, d.classMode, classHeader, d.classPath, d.key });

    // Attendance and the other families always go on. The dialog families stop here when it is
    // cancelled.
    bool go = true;
    switch (family) {
    case Drill::Family::Loans:
        go = AskPeriod(w, {}, &d.start, &d.end);
        if (go) {
            for (const char* caption : { "客商全名", "商品全名", "商品品牌" })
                Set(d, caption, values.First(S(caption)));
            SetPeriod(d);
        }
        break;
    case Drill::Family::Stock:
        go = StageStock(d);
        break;
    case Drill::Family::Subject:
        go = StageSubject(d);
        break;
    case Drill::Family::Account:
        go = StageAccount(d, customerName);
        break;
    case Drill::Family::Attendance:
        StageAttendance(d);
        break;
    default:
        break;
    }
    // The conditions are saved even after a cancel, so values already set are kept.
    Drill::WriteConditions(d.detail, d.conditions);
    if (!go)
        return;

    // The document number sits in the second-to-last fixed column, and it is passed only when a
    // single row is drilled.
    const int documentCol = m.FixedCols - 2;
    const Drill::WhereInput in { d.report, w.LastWhere, d.general, d.key, d.classPath,
                                 values.Last(S("客商全名")), values.Last(S("商品全名")), d.start, d.end,
                                 documentCol >= 0 && !wholeTable ? m.Cell(documentCol, row) : QString() };
    Drill::ShowDetail(d.detail, Drill::DetailWhere(in));
    // The differences' drafts took the counts as the sheet's figures: the
    // stocktaking list shows what is left.
    if (wholeTable)
        ActionSupport::RerunReport(w, ReportConventions::RerunVariant::AllModes, false, true);
}

void RegisterDrillDowns()
{
    // Binds each action name to its handler in ReportActions.
    ReportActions::Register(QStringLiteral("OpenDetailLedger"), OpenDetailLedger);
    ReportActions::Register(QStringLiteral("OpenMonthlyComparison"), OpenMonthlyComparison);
    ReportActions::Register(QStringLiteral("OpenSingleGoodsAnalysis"), OpenSingleGoodsAnalysis);
    ReportActions::Register(QStringLiteral("OpenRowDocument"), OpenRowDocument);
    ReportActions::Register(QStringLiteral("StringGrid1DblClick"), RowDoubleClick);
}
