/*
 * Runs a report's standard query and fills StringGrid1 with the result. RunStandardQuery reads the
 * report's result and condition definitions, builds the grid header and select list, and passes
 * the control values and lookup callbacks to StandardQuery::Compose. It then either streams the
 * server rows through a ResultGrid::Filler, or reads them all at once to regroup or sort them, in
 * memory or in a temporary SQLite table, before filling. GridContext gathers the window state that
 * every fill needs. Each grid change sits between BeginReset and EndReset on the grid model and is
 * followed by ApplyLayout.
 */
#include "Uquery.h"
#include "draftcost.h"
#include "netsales.h"

#include "browser/framedfill.h"
#include "reports/framework/memorysort.h"
#include "reports/framework/reportnumbers.h"
#include "reports/framework/reporttraits.h"
#include "reports/framework/standardquery.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/freedmemory.h"
#include "shell/localstage.h"
#include "shell/rights.h"
#include "sqlitehandle.h"
#include "sqltext.h"

#include <sqlite3.h>

#include <QRadioButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QSqlRecord>
#include <QTreeWidget>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives an empty name when Fmain is null; the caller compares the result with kSuperUser and also
// passes it as the operator name.
QString OperatorName() { return Fmain ? Fmain->OperatorName : QString(); }

} // namespace

// The rows of a select on the staged tables, typed as the wire types them;
// read straight from SQLite (a ranking reads back tens of thousands).
Wire::RowSet LocalRows(const QString& sql)
{
    // Throws instead of returning an empty set, so a caller can tell a closed database from a
    // select with no rows.
    sqlite3* handle = SqliteHandle(LocalStageDb());
    if (!handle)
        throw LocalDbError(QStringLiteral("local database is not open"));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* select = nullptr;
    // The error text is read before finalize, because finalize may replace the handle's last
    // error; finalizing a null statement does nothing.
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &select, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(select);
        throw LocalDbError(why);
    }
    Wire::RowSet set;
    const int count = sqlite3_column_count(select);
    // SQLite types each value, not each column, so these flags record per column which storage
    // classes appeared across all rows.
    QList<bool> seenReal(count, false), seenInt(count, false), seenText(count, false);
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The default branch takes SQLITE_TEXT. A BLOB is kept as raw bytes but still marks
            // its column as text.
            switch (sqlite3_column_type(select, i)) {
            case SQLITE_INTEGER:
                seenInt[i] = true;
                row.append(QVariant(qint64(sqlite3_column_int64(select, i))));
                break;
            case SQLITE_FLOAT:
                seenReal[i] = true;
                row.append(QVariant(sqlite3_column_double(select, i)));
                break;
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            case SQLITE_BLOB:
                seenText[i] = true;
                row.append(QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(select, i)), sqlite3_column_bytes(select, i))));
                break;
            default:
                seenText[i] = true;
                row.append(QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, i)),
                                                      sqlite3_column_bytes(select, i))));
            }
        }
        set.rows.append(std::move(row));
    }
    // The loop stops on any code other than SQLITE_ROW; only SQLITE_DONE is a normal end, and
    // anything else throws after the statement is freed.
    if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(select);
        throw LocalDbError(why);
    }
    for (int i = 0; i < count; ++i) {
        Wire::Column c;
        // Column names are read before finalize, since SQLite frees their text with the statement.
        c.name = QString::fromUtf8(sqlite3_column_name(select, i));
        // Text wins over real, and real wins over integer. A column holding 3 and 2.5 becomes
        // Float, and one holding 3 and "a" becomes Text. A column with only NULLs, or a set with
        // no rows, falls through to Float.
        c.type = seenText[i] ? Wire::ColumnType::Text : seenReal[i] ? Wire::ColumnType::Float
                           : seenInt[i]                       ? Wire::ColumnType::Integer
                                                              : Wire::ColumnType::Float;
        set.columns.append(c);
    }
    sqlite3_finalize(select);
    return set;
}

namespace {

// Gives the declared SQLite type for a staged column; every type other than Integer and Float is
// staged as TEXT.
QString SqlType(Wire::ColumnType type)
{
    switch (type) {
    case Wire::ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case Wire::ColumnType::Float:
        return QStringLiteral("REAL");
    default:
        return QStringLiteral("TEXT");
    }
}

} // namespace

// Copies the window's flags and the operator's rights into the context that the header builder and
// the fillers read. LargeFont counts only when it is the exact text "true". radioSign takes the
// text of the first checked radio button, in TaggedControls order, whose parent is ScrollContents
// itself.
ResultGrid::Context TFquery::GridContext() const
{
    ResultGrid::Context ctx;
    ctx.report = ReportName;
    ctx.queryMode = QueryMode;
    ctx.largeFont = LargeFont == QLatin1String("true");
    ctx.canSeeCost = CanSeeCost;
    ctx.canSeeReceivables = CanSeeReceivables;
    ctx.canSeePayables = CanSeePayables;
    ctx.businessDate = Fmain ? Fmain->BusinessDate : QString();
    ctx.commissionTarget = CommissionTarget;
    ctx.commissionRate = CommissionRate;
    ctx.attendance = AttendanceCounters;
    for (const auto& [w, tag] : TaggedControls)
        if (auto* radio = qobject_cast<QRadioButton*>(w.data()); radio && radio->isChecked() && radio->parentWidget() == ScrollContents)
            if (ctx.radioSign.isEmpty())
                ctx.radioSign = radio->text();
    return ctx;
}

// Returns the select list that matches the header columns. For the frame-matrix report it first
// loads the distinct models and colors of goods whose class begins with the given prefix, narrowed
// by pm when a name follows the label.
QString TFquery::BuildGridHeader()
{
    ResultGrid::Context ctx = GridContext();
    if (ReportName == ReportNames::kFrameMatrix) {
        // The product name typed after the label 品名.
        const QLineEdit* nameEdit = EditAfterLabel(S("品名"));
        const QString name = nameEdit ? nameEdit->text() : QString();
        const QString where = name.isEmpty() ? S(" where class like '/镜架%'") : S(" where pm=") + SqlQuote(name) + S(" and class like '/镜架%'");
        ClientDataSet3.Open(QStringLiteral("select distinct xh from goods") + where);
        for (int r = 0; r < ClientDataSet3.RecordCount(); ++r)
            ctx.frameModels.append(ClientDataSet3.Text(r, QStringLiteral("xh")));
        ClientDataSet3.Open(QStringLiteral("select distinct color from goods") + where);
        for (int r = 0; r < ClientDataSet3.RecordCount(); ++r)
            ctx.frameColors.append(ClientDataSet3.Text(r, QStringLiteral("color")));
        ClientDataSet3.Close();
    }
    bool noCaption = false;
    StringGrid1->GridModel()->BeginReset();
    const QString select = ResultGrid::BuildGridHeader(Grid(), ResultRows, ctx, &noCaption);
    StringGrid1->GridModel()->EndReset();
    StringGrid1->ApplyLayout();
    // noCaption is set by the header builder; the no-result text is shown after the grid has been
    // redrawn.
    if (noCaption)
        ShowMessage(ResultGrid::kNoResultText);
    return select;
}

// Refills the grid from whatever ClientDataSet1 last opened.
void TFquery::FillResultGrid(const QString& className) { FillResultRows(ClientDataSet1.Rows(), className); }

void TFquery::FillResultRows(const Wire::RowSet& rows, const QString& className)
{
    ResultGrid::Context ctx = GridContext();
    // Transfer-book reports map store ids to store names so that the filler can show names.
    if (ReportTraitTable::Of(ReportName).transferBook) {
        ClientDataSet3.Open(QStringLiteral("select * from store"));
        for (int r = 0; r < ClientDataSet3.RecordCount(); ++r)
            ctx.storeNames.insert(ClientDataSet3.Text(r, QStringLiteral("id")), ClientDataSet3.Text(r, QStringLiteral("name")));
        ClientDataSet3.Close();
    }
    // FillRow is passed by address, so the filler moves the window's running row position forward
    // as it adds rows.
    ResultGrid::Filler filler(Grid(), ResultRows, ctx, className, &FillRow);
    filler.SetColumns(rows.columns);
    StringGrid1->GridModel()->BeginReset();
    filler.Add(rows.rows, int(rows.rows.size()));
    filler.Finish();
    StringGrid1->GridModel()->EndReset();
    StringGrid1->ApplyLayout();
}

// Streams the select batch by batch. Columns are set only while read is still 0, so an empty first
// batch makes the next batch set them again. FramedFill groups the grid updates and reports
// progress through ShowRowsRead at RedrawMs intervals.
void TFquery::OpenInto(const QString& sql, ResultGrid::Filler& filler)
{
    ClientDataSet1.CommandText = sql;
    qint64 read = 0;
    FramedFill frames(StringGrid1->GridModel(), RedrawMs, [&] { ShowRowsRead(read); });
    ClientDataSet1.OpenStreamed([&](const Wire::RowSet& batch) {
        frames.BeginFrame();
        if (read == 0)
            filler.SetColumns(batch.columns);
        filler.Add(batch.rows);
        read += batch.rows.size();
        frames.EndFrame();
    });
    frames.Finish();
}

// Does the same for a caller that supplies its own batches, with one model reset per batch and a
// progress update after each one.
void TFquery::DrawBatch(ResultGrid::Filler& filler, const Wire::RowSet& batch, qint64* read)
{
    if (*read == 0)
        filler.SetColumns(batch.columns);
    StringGrid1->GridModel()->BeginReset();
    filler.Add(batch.rows);
    StringGrid1->GridModel()->EndReset();
    *read += batch.rows.size();
    ShowRowsRead(*read);
}

void TFquery::ShowRowsRead(qint64 read)
{
    ShowProgress(S("已读取%1行").arg(read));
    // Repaints at once, so the count shows during a long read instead of after it.
    StringGrid1->repaint();
    if (RowsDrawn)
        RowsDrawn(read);
}

// exists stays false when no control carries the tag. A checkable button reports its check state
// and caption. A line edit counts as chosen only when its text is not empty and equals its
// kChosenValue property. Any other widget is read through its generic text property.
StandardQuery::ControlValue TFquery::ConditionValue(int ord) const
{
    StandardQuery::ControlValue v;
    QWidget* w = ControlByTag(ord);
    if (!w)
        return v;
    v.exists = true;
    if (auto* box = qobject_cast<QAbstractButton*>(w); box && box->isCheckable()) {
        v.isCheck = true;
        v.checked = box->isChecked();
        v.text = box->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        v.text = edit->text();
        v.chosen = !v.text.isEmpty() && edit->property(kChosenValue).toString() == v.text;
    } else {
        v.text = w->property("text").toString();
    }
    return v;
}

void TFquery::RunStandardQuery(const QString& mode)
{
    repaint();
    // The by-class mode takes its result columns from a separate definition name, but its tables
    // and conditions come from the report itself.
    const bool byClass = mode == S("按类查询");
    const QString resultName = byClass ? ReportNames::ByClassReportName(ReportName) : ReportName;
    ResultRows.clear();
    for (const DefinitionRow& d : ReadDefinition(resultName, S("查询结果"), true, false, true))
        ResultRows.append(d.row);
    // The header is built before the empty check, so the grid is reset even when no columns are
    // defined.
    const QString select = BuildGridHeader();
    if (ResultRows.isEmpty()) {
        ShowMessage(ResultGrid::kNoResultText);
        return;
    }

    StandardQuery::Input in;
    in.report = ReportName;
    // The header's select list is passed first through the commission wrapper and then through the
    // draft-cost wrapper.
    in.selectList = DraftCost::Select(ReportName, NetSales::CommissionSelect(ReportName, select));
    for (const DefinitionRow& d : ReadDefinition(ReportName, S("查询表名"), false, false, false))
        in.tables.append(d.row.etname);
    const QList<DefinitionRow> conditions = ReadDefinition(ReportName, S("查询条件"), true, false, false);
    for (const DefinitionRow& d : conditions)
        in.conditions.append(d.row);
    in.value = [this](int ord) { return ConditionValue(ord); };
    // Returns column c of the first row of table where a equals the quoted value; found is false
    // and the text empty when no row matches.
    in.lookUp = [this](const QString& table, const QString& a, const QString& value, const QString& c, bool* found) {
        ClientDataSet2.Open(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + a + QLatin1Char('=') + SqlQuote(value));
        *found = !ClientDataSet2.IsEmpty();
        const QString text = *found ? ClientDataSet2.Text(0, c) : QString();
        ClientDataSet2.Close();
        return text;
    };
    in.countCustomers = [this](const QString& where) {
        ClientDataSet2.Open(QStringLiteral("select count(*) as n from customer where ") + where);
        const int n = ClientDataSet2.Value(0, QStringLiteral("n")).toInt();
        ClientDataSet2.Close();
        return n;
    };
    in.classFilter = ClassFilter;
    in.includeReversed = IncludeReversed;
    const QString op = OperatorName();
    in.operatorName = op;
    in.superUser = op == kSuperUser;
    in.scope = OperatorScope();
    in.todayOnlySales = TodayOnlySales;
    in.singleCustomerOnly = SingleCustomerOnly;
    in.businessDate = Fmain ? Fmain->BusinessDate : QString();
    // Falls back to "interbase" when Fmain is missing or names no kind.
    in.databaseKind = Fmain && !Fmain->DatabaseKind.isEmpty() ? Fmain->DatabaseKind : QStringLiteral("interbase");

    const StandardQuery::Result composed = StandardQuery::Compose(in);
    // Values entered stay stored, also when a check refuses the run.
    for (const StandardQuery::RowWrite& w : composed.writes)
        WriteDefinition(conditions[w.index].rowid, w.column, w.value);
    if (composed.hasTarget)
        CommissionTarget = composed.commissionTarget;
    if (composed.hasRate)
        CommissionRate = composed.commissionRate;
    if (!composed.message.isEmpty()) {
        ShowMessage(composed.message);
        return;
    }
    // LastWhere keeps the composed statement for the later steps that reuse it.
    LastWhere = composed.statement;

    // Reads the definitions again so that it sees the values just stored, and returns the content
    // of the first condition whose efname is store.name.
    auto storeCondition = [this] {
        for (const DefinitionRow& d : ReadDefinition(ReportName, S("查询条件"), false, false, false))
            if (d.row.efname == QStringLiteral("store.name"))
                return d.row.content;
        return QString();
    };
    auto firstQstring = [this](const char* setname) {
        const QList<DefinitionRow> rows = ReadDefinition(ReportName, S(setname), false, false, false);
        return rows.isEmpty() ? QString() : rows.first().row.qstring;
    };

    // Old rows are cleared and FillRow is restarted before any branch fills rows again.
    StringGrid1->GridModel()->BeginReset();
    ResultGrid::ClearRows(Grid(), ReportName);
    StringGrid1->GridModel()->EndReset();
    FillRow = 1;
    const ResultGrid::Context ctx = GridContext();

    if (!byClass) {
        QString alarmStore;
        // A stocktake cannot run without a store, and the chosen store is kept in StocktakeStore.
        if (ReportName == S("库存盘点")) {
            const QString store = storeCondition();
            if (store.isEmpty()) {
                ShowMessage(S("请选择分店仓库。"));
                return;
            }
            StocktakeStore = store;
        }
        if (ReportTraitTable::Of(ReportName).stockAlarm)
            alarmStore = storeCondition();
        const QString order = firstQstring("排序");
        const QString sql = StandardQuery::Finish(ReportName, LastWhere, firstQstring("分组"), order, alarmStore);
        const bool monthly = ReportTraitTable::Of(ReportName).summedByMonth;
        const bool sorted = ReportNames::IsLocallySorted(ReportName);
        // Reports summed by month or sorted locally load every row at once, because their rows
        // must be regrouped or reordered before they are shown.
        if (monthly || sorted) {
            ClientDataSet1.Open(sql);
            const Wire::RowSet& rows = ClientDataSet1.Rows();
            Wire::RowSet local;
            if (monthly) {
                const QString table = QStringLiteral("readtemp");
                QList<QVariantList> staged;
                // A missing rq column makes value() return an empty QVariant, so every row falls
                // into one month with an empty key. A missing summed column is staged as NULL.
                const int rq = rows.indexOf(QStringLiteral("rq"));
                const int f[4] = { rows.indexOf(QStringLiteral("xsnumber")), rows.indexOf(QStringLiteral("xsje")),
                                   rows.indexOf(QStringLiteral("xscb")), rows.indexOf(QStringLiteral("xsml")) };
                for (const QVariantList& r : rows.rows) {
                    // The first seven characters of the date text form the month key, so a value
                    // of the form YYYY-MM-DD groups under YYYY-MM.
                    QVariantList out { r.value(rq).toString().left(7) };
                    for (int i : f)
                        out.append(i >= 0 ? r.value(i) : QVariant());
                    staged.append(out);
                }
                StageLocalTable(LocalStageDb(), table,
                                { QStringLiteral("yf TEXT"), QStringLiteral("xsnumber REAL"), QStringLiteral("xsje REAL"),
                                  QStringLiteral("xscb REAL"), QStringLiteral("xsml REAL") },
                                staged);
                // The temporary table is dropped on both the error path and the normal path, and
                // the error is then rethrown.
                try {
                    // The month appears in the first two result columns, followed by the four sums
                    // in their staged order.
                    local = LocalRows(QStringLiteral("select yf,yf,sum(xsnumber),sum(xsje) as xsje,sum(xscb),sum(xsml) as xsml from readtemp group by yf order by yf"));
                } catch (...) {
                    DropLocalTable(LocalStageDb(), table);
                    throw;
                }
                DropLocalTable(LocalStageDb(), table);
            } else {
                local = SortedLocally(rows, order);
            }
            // Here the filler gets every row in one call, together with the total count, and
            // RowsDrawn gets the same count because no progress is streamed.
            ResultGrid::Filler filler(Grid(), ResultRows, ctx, QString(), &FillRow);
            filler.SetColumns(local.columns);
            StringGrid1->GridModel()->BeginReset();
            filler.Add(local.rows, int(local.rows.size()));
            filler.Finish();
            StringGrid1->GridModel()->EndReset();
            if (RowsDrawn)
                RowsDrawn(local.rows.size());
        } else {
            // The shared context is copied so that only this streamed fill receives the store
            // names.
            ResultGrid::Context fillCtx = ctx;
            if (ReportTraitTable::Of(ReportName).transferBook) {
                ClientDataSet3.Open(QStringLiteral("select * from store"));
                for (int r = 0; r < ClientDataSet3.RecordCount(); ++r)
                    fillCtx.storeNames.insert(ClientDataSet3.Text(r, QStringLiteral("id")), ClientDataSet3.Text(r, QStringLiteral("name")));
                ClientDataSet3.Close();
            }
            ResultGrid::Filler filler(Grid(), ResultRows, fillCtx, QString(), &FillRow);
            OpenInto(sql, filler);
            StringGrid1->GridModel()->BeginReset();
            filler.Finish();
            StringGrid1->GridModel()->EndReset();
            // Runs after a streamed fill, which may have read a large result.
            ReleaseFreedMemory();
        }
        StringGrid1->ApplyLayout();
        return;
    }

    FillClassLevel(ctx);
    StringGrid1->ApplyLayout();
}

// MemorySort returns nothing when it cannot handle the order text, and the rows are then sorted by
// a SQLite select on a staged copy.
Wire::RowSet SortedLocally(const Wire::RowSet& rows, const QString& order)
{
    // A plain order sorts in memory as the staged table would.
    if (std::optional<Wire::RowSet> sorted = MemorySort::Sorted(rows, StagedNames(rows), order))
        return std::move(*sorted);
    return SortedByStaging(rows, order);
}

// Makes result names unique without regard to case by adding underscores. For example, "id", "ID"
// and "id" become "id", "ID_" and "id__", so each column still has its own staged column.
QStringList StagedNames(const Wire::RowSet& rows)
{
    QStringList names;
    QSet<QString> seen;
    for (const Wire::Column& c : rows.columns) {
        // Duplicate names of the result keep their place under a new one.
        QString name = c.name;
        while (seen.contains(name.toLower()))
            name += QLatin1Char('_');
        seen.insert(name.toLower());
        names.append(name);
    }
    return names;
}

// order is appended after a space exactly as given, so it must be a whole clause such as an order
// by.
Wire::RowSet SortedByStaging(const Wire::RowSet& rows, const QString& order)
{
    const QString table = QStringLiteral("spxscx");
    QStringList columns;
    const QStringList names = StagedNames(rows);
    for (int i = 0; i < names.size(); ++i)
        columns.append(SqlIdent(names[i]) + QLatin1Char(' ') + SqlType(rows.columns[i].type));
    StageLocalTable(LocalStageDb(), table, columns, rows.rows);
    Wire::RowSet local;
    try {
        local = LocalRows(QStringLiteral("select * from spxscx") + (order.isEmpty() ? QString() : QLatin1Char(' ') + order));
    } catch (...) {
        DropLocalTable(LocalStageDb(), table);
        throw;
    }
    DropLocalTable(LocalStageDb(), table);
    // The staged columns keep the server's types.
    local.columns = rows.columns;
    return local;
}

// The super user gets a scope with loaded false. An operator without a userinfo row gets the same
// scope.
StandardQuery::UserScope TFquery::OperatorScope()
{
    StandardQuery::UserScope scope;
    const QString op = OperatorName();
    if (op == kSuperUser)
        return scope;
    ClientDataSet2.Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
    if (!ClientDataSet2.IsEmpty()) {
        scope.loaded = true;
        scope.store = ClientDataSet2.Text(0, QStringLiteral("store"));
        scope.sell = ClientDataSet2.Text(0, QStringLiteral("sell"));
        scope.customer = ClientDataSet2.Text(0, QStringLiteral("customer"));
    }
    ClientDataSet2.Close();
    return scope;
}
