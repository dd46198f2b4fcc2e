// The by-class walk of the report window: one aggregated row per category,
// one level of the category tree at a time, on both tabs.
#include "Uquery.h"

#include "pickers/treetext.h"
#include "reports/framework/classfold.h"
#include "reports/framework/standardquery.h"
#include "shell/Uerror.h"

#include <QToolButton>
#include <QTreeWidget>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// ClassWalkClick tells its buttons apart only by comparing the clicked button's text with these
// three captions. The up and down buttons it creates therefore carry kUp and kDown as their text,
// and their clicks pass that same text back.
const QString kStart = QStringLiteral("按类查询(&T)");
const QString kUp = QStringLiteral("上一层(&U)");
const QString kDown = QStringLiteral("下一层(&N)");

// A sender that is not a button gives an empty caption. That caption matches none of the three, so
// ClassWalkClick runs no step of the walk.
QString Caption(QWidget* sender)
{
    auto* button = qobject_cast<QAbstractButton*>(sender);
    return button ? button->text() : QString();
}

// The texts of the children of node (the roots with none).
QStringList ChildTexts(const QTreeWidget* tree, const QTreeWidgetItem* node)
{
    QStringList texts;
    // With no node, the top-level items of the tree are the children, so a null ClassNode stands
    // for the root level.
    const int n = node ? node->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        texts << (node ? node->child(i) : tree->topLevelItem(i))->text(0);
    return texts;
}

} // namespace

void TFquery::WireClassWalk()
{
    // SpeedButton7 walks the common tab and SpeedButton12 the custom tab. Each click hands over
    // its own button, whose current caption then chooses the step.
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton7Click(SpeedButton7); }); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton12Click(SpeedButton12); }); });
}

void TFquery::SpeedButton7Click(QWidget* sender) { ClassWalkClick(ClassWalk::Tab::Common, Caption(sender)); }

void TFquery::SpeedButton12Click(QWidget* sender) { ClassWalkClick(ClassWalk::Tab::Custom, Caption(sender)); }

QList<ClassWalk::Category> TFquery::ClassCategories() const
{
    // The categories of a level are the children of ClassNode, under the node's path. At the root
    // the path is empty.
    return ClassWalk::Categories(ChildTexts(ClassTree, ClassNode), ClassNode ? ClassPath(ClassNode) : QString());
}

// Tries to answer the whole level with one grouped statement. A nullopt result means every
// category must run its own statement. Otherwise there is one entry per category, in order, and an
// entry of nullopt means that category alone must be queried.
std::optional<QList<std::optional<Wire::RowSet>>> TFquery::FoldedClassLevel(const QList<ClassWalk::Category>& categories,
                                                                               const QString& groupTerm, const QString& having)
{
    // With LiteralClassLoop set, the level is never folded.
    if (LiteralClassLoop)
        return std::nullopt;
    const std::optional<QString> grouped = ClassFold::GroupedStatement(LastWhere, StandardQuery::ClassColumn(ReportName),
                                                                       ClassNode ? ClassPath(ClassNode) : QString(), categories, groupTerm, having);
    if (!grouped)
        return std::nullopt;
    // The grouped statement is opened in the shared ClientDataSet1 and replaces what it held.
    // Callers then Keep each category's rows under that category's own statement.
    ClientDataSet& ds = ClientDataSet1;
    QList<std::optional<Wire::RowSet>> out;
    try {
        ds.Open(*grouped);
        const Wire::RowSet all = ds.Rows();
        // One statement over no records is opened lazily, the first time an empty category needs
        // it, and its rows are reused for every later empty category.
        std::optional<Wire::RowSet> none;
        for (const ClassFold::Placement& place : ClassFold::Place(all, categories)) {
            if (place.kind == ClassFold::Placement::Own) {
                out.append(std::nullopt);
            } else if (place.kind == ClassFold::Placement::Rows) {
                out.append(ClassFold::CategoryRows(all, place));
            } else if (categories.at(out.size()).path.isEmpty()) {
                out.append(Wire::RowSet()); // nothing lies outside the tree
            } else {
                // A category without records answers what the aggregates
                // give over none.
                if (!none) {
                    // Example: groupTerm "x" and having "y" give the tail " group by x having y".
                    // An empty groupTerm with having "y" gives " having y".
                    const QString tail = groupTerm.isEmpty() ? QString() : QStringLiteral(" group by ") + groupTerm;
                    ds.Open(ClassFold::EmptyStatement(LastWhere, tail + (having.isEmpty() ? QString() : QStringLiteral(" having ") + having)));
                    none = ds.Rows();
                }
                out.append(none);
            }
        }
    } catch (const ServerError&) {
        // The statements per category say what is wrong, as they always
        // have, category by category.
        ds.Close();
        // On a server error the data set is closed and nullopt sends every category back to its
        // own statement.
        return std::nullopt;
    }
    return out;
}

void TFquery::FillClassLevel(const ResultGrid::Context& ctx)
{
    const QList<ClassWalk::Category> categories = ClassCategories();
    if (categories.isEmpty())
        return;
    // The first label is shown while the folded statement runs, before any block is drawn.
    ShowProgress(categories.first().label);
    const auto folded = FoldedClassLevel(categories, QString(), QString());
    // One block per category of the level, each shown as it comes.
    for (int i = 0; i < categories.size(); ++i) {
        const ClassWalk::Category& c = categories[i];
        ShowProgress(c.label);
        ResultGrid::Filler filler(Grid(), ResultRows, ctx, c.label, &FillRow);
        // The statement is built even when folded rows are used. Keep stores the rows under it, so
        // ClientDataSet1 looks as if it had opened that statement.
        const QString sql = StandardQuery::ClassStatement(ReportName, LastWhere, c.path, c.exact, c.outside);
        if (c.path.isEmpty()) {
            // 未分类 shows only when something lies outside the tree.
            Wire::RowSet rows;
            if (folded && folded->at(i)) {
                rows = *folded->at(i);
            } else {
                ClientDataSet1.Open(sql);
                rows = ClientDataSet1.Rows();
            }
            // The empty-path category is skipped when it holds nothing.
            if (ClassFold::NothingIn(rows))
                continue;
            qint64 read = 0;
            DrawBatch(filler, rows, &read);
            ClientDataSet1.Keep(sql, rows);
            continue;
        }
        // A category the fold could not place is opened and drawn by its own statement.
        if (!folded || !folded->at(i)) {
            OpenInto(sql, filler);
            continue;
        }
        qint64 read = 0;
        DrawBatch(filler, *folded->at(i), &read);
        ClientDataSet1.Keep(sql, *folded->at(i));
    }
}

void TFquery::RerunByClass(ClassWalk::Tab tab)
{
    // On the custom tab the by-class run is the custom query. On the common tab QueryMode is set
    // before the run, and computed reports are built rather than queried.
    if (tab == ClassWalk::Tab::Custom) {
        RunCustomQuery(S("按类查询"));
        return;
    }
    QueryMode = S("常用按类查询");
    if (ReportNames::IsComputed(ReportName))
        BuildComputedReport(S("按类查询"));
    else
        RunStandardQuery(S("按类查询"));
}

// Runs an ordinary query limited to one category path through ClassFilter. The filter is cleared
// on both the normal and the exceptional path, so later runs are never left limited.
void TFquery::RunLimitedToClass(ClassWalk::Tab tab, const QString& path)
{
    const bool custom = tab == ClassWalk::Tab::Custom;
    QueryMode = custom ? S("自定义一般查询") : S("常用一般查询");
    ClassFilter = ClassWalk::Filter(ReportName, tab, path);
    try {
        if (custom)
            RunCustomQuery(S("一般查询"));
        else if (ReportNames::IsComputed(ReportName))
            BuildComputedReport(S("一般查询"));
        else
            RunStandardQuery(S("一般查询"));
    } catch (...) {
        ClassFilter.clear();
        throw;
    }
    ClassFilter.clear();
}

void TFquery::ClassWalkClick(ClassWalk::Tab tab, const QString& caption)
{
    RunBusy([&] {
        if (tab == ClassWalk::Tab::Custom)
            QueryMode = S("自定义按类查询");
        // Start replaces the bar with the up and down buttons at 5 and 80. The 按类 variant of the
        // bar then begins at left 155 (5 + 75 + 75).
        if (caption == kStart) {
            ClearActionBar();
            int left = 5;
            for (const QString& text : { kUp, kDown }) {
                auto* b = new QToolButton(Panel2);
                b->setText(text);
                b->setToolButtonStyle(Qt::ToolButtonTextOnly);
                b->setGeometry(left, 5, 75, 22);
                b->show();
                // These buttons are children of Panel2, so the next ClearActionBar removes them
                // with the rest of the bar.
                connect(b, &QToolButton::clicked, this, [this, tab, text] { Guarded([&] { ClassWalkClick(tab, text); }); });
                left += 75;
            }
            BuildActionBar(5, left, S("按类"));
            // The walk restarts at the root and reruns only when the tree has top-level items.
            ClassNode = nullptr;
            if (ClassTree->topLevelItemCount() > 0)
                RerunByClass(tab);
            ShowReportTotals();
            return;
        }
        if (caption == kUp) {
            // Up at the root does nothing.
            if (!ClassNode)
                return;
            // The parent of a top-level item is null, which brings the walk back to the root
            // level.
            ClassNode = ClassNode->parent();
            RerunByClass(tab);
            ShowReportTotals();
            return;
        }
        if (caption != kDown)
            return;
        // The category of the current row, as the grid shows it now.
        auto currentLabel = [this] {
            QStringList captions;
            // Row 0 holds the column captions, from which the category column is found. The label
            // is then read on the selected row.
            for (int c = 0; c < Grid().ColCount(); ++c)
                captions << Grid().Cell(c, 0);
            return Grid().Cell(ClassWalk::CategoryColumn(captions), StringGrid1->Row());
        };
        QString label = currentLabel();
        if (ClassWalk::IsRecordsRow(label)) {
            RunLimitedToClass(tab, ClassWalk::RecordsPath(label));
            ShowReportTotals();
            // "上一层(&U)" then comes back to the level just left.
            if (ClassNode && ClassNode->childCount() > 0)
                ClassNode = ClassNode->child(0);
            // The label is read again because the limited query has refilled the grid.
            label = currentLabel();
        }
        const int found = ClassWalk::FindChild(ChildTexts(ClassTree, ClassNode), label);
        // A label that is no child of the current level ends the step.
        if (found < 0)
            return;
        ClassNode = ClassNode ? ClassNode->child(found) : ClassTree->topLevelItem(found);
        // A leaf category runs the limited ordinary query for its path. A category with children
        // reruns by class one level down.
        if (ClassNode->childCount() == 0)
            RunLimitedToClass(tab, ClassPath(ClassNode));
        else
            RerunByClass(tab);
        ShowReportTotals();
    });
}
