// The category window's saves: the records that keep the tree's paths follow
// their classes (the server moves them in the same transaction as the tree),
// a class that holds records is not deleted, and the fixed roots stay put.
#include "Ucchoose.h"

#include "classpaths.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "treetext.h"

#include <QTreeWidget>

namespace {

// The role in column 0 where each node keeps the path it had when the tree was last read or saved;
// nodes added since hold none.
constexpr int ReadPathRole = Qt::UserRole + 1;

bool HasFixedRoots(const QString& treeKind)
{
    // The account tree and the customer trees are the ones with fixed top nodes.
    return treeKind == QStringLiteral("科目类别") || IsCustomerTreeKind(treeKind);
}

QStringList RootTextsOf(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts.append(tree->topLevelItem(i)->text(0));
    return texts;
}

const QTreeWidgetItem* RootOf(const QTreeWidgetItem* item)
{
    while (item->parent())
        item = item->parent();
    return item;
}

// Appends item and then its descendants, depth first.
void CollectSubtree(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        CollectSubtree(item->child(i), out);
}

} // namespace

// Called after each load and each successful save, so read paths refer to the text the server last
// had.
void TFcchoose::MarkReadPaths()
{
    for (QTreeWidgetItem* item : TreeItemsInOrder(TreeView1))
        item->setData(0, ReadPathRole, ClassPath(item));
}

QStringList TFcchoose::MovedPaths() const
{
    QStringList moves;
    for (QTreeWidgetItem* item : TreeItemsInOrder(TreeView1)) {
        const QString read = item->data(0, ReadPathRole).toString();
        const QString now = ClassPath(item);
        // Nodes added here have no read path and give no move; e.g. a node read at p and now at q
        // gives "p=q".
        if (!read.isEmpty() && read != now)
            moves.append(read + QLatin1Char('=') + now);
    }
    return moves;
}

qint64 TFcchoose::RecordsUnder(QTreeWidgetItem* item) const
{
    QList<QTreeWidgetItem*> subtree;
    CollectSubtree(item, subtree);
    QStringList places;
    for (QTreeWidgetItem* i : subtree) {
        const QString read = i->data(0, ReadPathRole).toString();
        if (!read.isEmpty())
            places.append(read);
    }
    // A subtree made only of new nodes, or no data module, counts 0 without asking the server.
    if (places.isEmpty() || !::data)
        return 0;
    qint64 count = 0;
    for (const ClassColumn& c : ClassRecordColumnsOf(TreeBlobName(TreeKind))) {
        QStringList terms;
        for (const QString& place : places)
            terms.append(PathWithinCondition(c.column, place));
        ClientDataSet q(&::data->SocketConnection1, 3);
        // One count per class column, over all read paths joined by or, summed across the tables.
        q.Open(QStringLiteral("select count(*) as n from %1 where %2").arg(c.table, terms.join(QStringLiteral(" or "))));
        if (!q.IsEmpty())
            count += q.Text(0, QStringLiteral("n")).toLongLong();
    }
    return count;
}

QString TFcchoose::MoveRefusal(const QStringList& rootsBefore, const QString& rootBefore, QTreeWidgetItem* item) const
{
    if (!HasFixedRoots(TreeKind))
        return QString();
    // The move may stay only when the top nodes keep their texts and order and the moved node
    // keeps its root.
    if (RootTextsOf(TreeView1) == rootsBefore && RootOf(item)->text(0) == rootBefore)
        return QString();
    return TreeKind == QStringLiteral("科目类别") ? QStringLiteral("会计科目的五大类不能移动，类别也不能移出它所属的大类。")
                                                 : QStringLiteral("往来客商的三大类不能移动，类别也不能移出它所属的大类。");
}

QTreeWidgetItem* TFcchoose::BadlyNamedNode(QString* refusal) const
{
    for (QTreeWidgetItem* item : TreeItemsInOrder(TreeView1)) {
        *refusal = ClassNameRefusal(item->text(0));
        // When no node fails, refusal is left with the last check's result.
        if (!refusal->isEmpty())
            return item;
    }
    return nullptr;
}

bool TFcchoose::SaveTree()
{
    const QString text = TreeTextOf(TreeView1);
    // The server gets the kind, the text as last read, the new text and the moves one per line;
    // any reply but true is shown and the tree stays as edited.
    const QString reply = ::data->Call(QStringLiteral("writeclasstree"), { TreeKind, m_readText, text, MovedPaths().join(QLatin1Char('\n')) });
    if (reply != QLatin1String("true")) {
        ShowMessage(reply);
        return false;
    }
    // The saved text becomes the base of the next save and read paths are marked again, so the
    // same moves are not sent twice.
    m_readText = text;
    MarkReadPaths();
    return true;
}
