/*
 * Converts trees between QTreeWidget items and TreeNode lists, and moves one node within a view.
 * Loading parses the text into nodes and builds items recursively, while saving walks the items
 * back into nodes and serialises them. Every move goes through Place, which detaches the item with
 * its subtree, reinserts it, and then restores each subtree item's expansion and the current item,
 * so the moved branch looks as it did before.
 */
#include "treetext.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

TreeNode NodeOf(const QTreeWidgetItem* item)
{
    TreeNode node { item->text(0), {} };
    for (int i = 0; i < item->childCount(); ++i)
        node.children.append(NodeOf(item->child(i)));
    return node;
}

void AddItems(QTreeWidget* tree, QTreeWidgetItem* parent, const QList<TreeNode>& nodes)
{
    for (const TreeNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.text);
        AddItems(tree, item, node.children);
    }
}

// Visits an item before its children, which gives display order, and is the order Place relies on
// to match expansion flags to items.
void CollectItems(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        CollectItems(item->child(i), out);
}

int SiblingCount(const QTreeWidget* tree, const QTreeWidgetItem* parent)
{
    return parent ? parent->childCount() : tree->topLevelItemCount();
}

int IndexOf(const QTreeWidget* tree, QTreeWidgetItem* item)
{
    return item->parent() ? item->parent()->indexOfChild(item) : tree->indexOfTopLevelItem(item);
}

QTreeWidgetItem* SiblingAt(const QTreeWidget* tree, QTreeWidgetItem* parent, int index)
{
    return parent ? parent->child(index) : tree->topLevelItem(index);
}

// Takes item out and puts it, with its subtree, at index under parent (a
// root when parent is null). Expansion and the current item follow it.
void Place(QTreeWidget* tree, QTreeWidgetItem* item, QTreeWidgetItem* parent, int index)
{
    QList<QTreeWidgetItem*> subtree;
    CollectItems(item, subtree);
    QList<bool> expanded;
    for (QTreeWidgetItem* i : subtree)
        expanded.append(i->isExpanded());
    // Read before the item is taken out, while the tree still holds it.
    const bool wasCurrent = tree->currentItem() == item;

    if (item->parent())
        item->parent()->takeChild(item->parent()->indexOfChild(item));
    else
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
    if (parent)
        parent->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);

    // The subtree list and the flags were filled in the same order, so index i pairs each item
    // with its own flag.
    for (qsizetype i = 0; i < subtree.size(); ++i)
        subtree[i]->setExpanded(expanded[i]);
    // Expands the new parent so the moved node stays visible.
    if (parent)
        parent->setExpanded(true);
    if (wasCurrent)
        tree->setCurrentItem(item);
}

} // namespace




bool LoadTreeText(QTreeWidget* tree, const QString& text, QString* error)
{
    tree->clear();
    QList<TreeNode> roots;
    if (!ParseTreeText(text, &roots, error))
        return false;
    AddItems(tree, nullptr, roots);
    return true;
}

QString TreeTextOf(const QTreeWidget* tree)
{
    QList<TreeNode> roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        roots.append(NodeOf(tree->topLevelItem(i)));
    return TreeTextOf(roots);
}

QString ClassPath(const QTreeWidgetItem* item)
{
    QString path;
    for (const QTreeWidgetItem* i = item; i; i = i->parent())
        path.prepend(QLatin1Char('/') + i->text(0));
    return path;
}

QList<QTreeWidgetItem*> TreeItemsInOrder(const QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        CollectItems(tree->topLevelItem(i), items);
    return items;
}





// A first child moves out to the end of its parent's previous sibling; any other node swaps with
// its previous sibling. A first root, or the first child of a first parent, stays put.
bool MoveNodeUp(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    const int index = IndexOf(tree, item);
    if (index == 0 && parent) {
        const int parentIndex = IndexOf(tree, parent);
        if (parentIndex > 0) {
            QTreeWidgetItem* before = SiblingAt(tree, parent->parent(), parentIndex - 1);
            Place(tree, item, before, before->childCount());
            return true;
        }
        return false;
    }
    if (index > 0) {
        Place(tree, item, parent, index - 1);
        return true;
    }
    return false;
}

// A last child becomes the first child of its parent's next sibling; any other node swaps with its
// next sibling. A last root, or the last child of a last parent, stays put.
bool MoveNodeDown(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    const int index = IndexOf(tree, item);
    const int count = SiblingCount(tree, parent);
    if (index == count - 1 && parent) {
        const int parentIndex = IndexOf(tree, parent);
        if (parentIndex + 1 < SiblingCount(tree, parent->parent())) {
            QTreeWidgetItem* after = SiblingAt(tree, parent->parent(), parentIndex + 1);
            Place(tree, item, after, 0);
            return true;
        }
        return false;
    }
    if (index + 1 < count) {
        // The next sibling goes before the node.
        QTreeWidgetItem* next = SiblingAt(tree, parent, index + 1);
        Place(tree, next, parent, index);
        // Keeps the user's node current, because Place moved its sibling rather than the node
        // itself.
        tree->setCurrentItem(item);
        return true;
    }
    return false;
}

// The node leaves its parent and lands just before it, at the parent's index in the grandparent or
// among the roots. A root cannot move left.
bool MoveNodeLeft(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    if (!parent)
        return false;
    const int parentIndex = IndexOf(tree, parent);
    Place(tree, item, parent->parent(), parentIndex);
    return true;
}

// The node becomes the first child of its next sibling, so a last sibling cannot move right.
bool MoveNodeRight(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    const int index = IndexOf(tree, item);
    if (index + 1 >= SiblingCount(tree, parent))
        return false;
    QTreeWidgetItem* next = SiblingAt(tree, parent, index + 1);
    Place(tree, item, next, 0);
    return true;
}
