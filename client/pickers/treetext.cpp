#include "treetext.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

struct Line {
    int depth = 0;
    QString text;
};

QList<Line> SplitLines(const QString& text)
{
    QList<Line> lines;
    QString current;
    auto flush = [&] {
        int depth = 0;
        while (depth < current.size() && (current.at(depth) == QLatin1Char('\t') || current.at(depth) == QLatin1Char(' ')))
            ++depth;
        const QString body = current.mid(depth);
        if (!body.isEmpty())
            lines.append({ depth, body });
        current.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            flush();
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            flush();
        } else {
            current.append(c);
        }
    }
    flush();
    return lines;
}

void AppendText(const QList<TreeNode>& nodes, int depth, QString& out)
{
    for (const TreeNode& node : nodes) {
        out += QString(depth, QLatin1Char('\t')) + node.text + QStringLiteral("\r\n");
        AppendText(node.children, depth + 1, out);
    }
}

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
    const bool wasCurrent = tree->currentItem() == item;

    if (item->parent())
        item->parent()->takeChild(item->parent()->indexOfChild(item));
    else
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
    if (parent)
        parent->insertChild(index, item);
    else
        tree->insertTopLevelItem(index, item);

    for (qsizetype i = 0; i < subtree.size(); ++i)
        subtree[i]->setExpanded(expanded[i]);
    if (parent)
        parent->setExpanded(true);
    if (wasCurrent)
        tree->setCurrentItem(item);
}

} // namespace

bool ParseTreeText(const QString& text, QList<TreeNode>* roots, QString* error)
{
    roots->clear();
    // The node last added and its ancestors: chain[d] stands at depth d.
    QList<TreeNode*> chain;
    for (const Line& line : SplitLines(text)) {
        int level = line.depth;
        if (chain.isEmpty()) {
            level = 0;
        } else {
            const int last = int(chain.size()) - 1;
            if (level > last + 1) {
                if (error)
                    *error = QStringLiteral("类别树的层次有错：%1").arg(line.text);
                roots->clear();
                return false;
            }
        }
        chain.resize(level);
        QList<TreeNode>& siblings = level == 0 ? *roots : chain.last()->children;
        siblings.append({ line.text, {} });
        // Appending moved at most the new node's siblings, none of which
        // is still in the chain.
        chain.append(&siblings.last());
    }
    return true;
}

QString TreeTextOf(const QList<TreeNode>& roots)
{
    QString out;
    AppendText(roots, 0, out);
    return out;
}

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

QString TreeBlobName(const QString& treeKind)
{
    if (IsCustomerTreeKind(treeKind))
        return QStringLiteral("客商类别");
    if (treeKind == QStringLiteral("员工类别"))
        return QStringLiteral("职员类别");
    static const QStringList same = {
        QStringLiteral("商品类别"), QStringLiteral("科目类别"), QStringLiteral("客户备注类别"),
        QStringLiteral("短信类别"), QStringLiteral("事务类别"),
    };
    return same.contains(treeKind) ? treeKind : QString();
}

bool IsCustomerTreeKind(const QString& treeKind)
{
    return treeKind == QStringLiteral("零售客户类别") || treeKind == QStringLiteral("批发客户类别")
        || treeKind == QStringLiteral("供货商类别");
}

bool IsUndeletableRoot(const QString& text)
{
    static const QStringList fixed = {
        QStringLiteral("零售客户"), QStringLiteral("批发客户"), QStringLiteral("供货商"),
        QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("所有者权益类"),
        QStringLiteral("收入成果类"), QStringLiteral("费用成本类"), QStringLiteral("银行存款合计"),
        QStringLiteral("固定资产合计"), QStringLiteral("其它收入"), QStringLiteral("费用合计"),
        QStringLiteral("待摊费用合计"),
    };
    return fixed.contains(text);
}

bool IsUneditableNode(const QString& text, const QString& treeKind)
{
    static const QStringList fixed = {
        QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("所有者权益类"),
        QStringLiteral("收入成果类"), QStringLiteral("费用成本类"), QStringLiteral("银行存款合计"),
        QStringLiteral("固定资产合计"), QStringLiteral("其它收入"), QStringLiteral("费用合计"),
        QStringLiteral("待摊费用合计"),
    };
    if (fixed.contains(text))
        return true;
    return IsCustomerTreeKind(treeKind)
        && (text == QStringLiteral("零售客户") || text == QStringLiteral("批发客户") || text == QStringLiteral("供货商"));
}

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
        tree->setCurrentItem(item);
        return true;
    }
    return false;
}

bool MoveNodeLeft(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    if (!parent)
        return false;
    const int parentIndex = IndexOf(tree, parent);
    Place(tree, item, parent->parent(), parentIndex);
    return true;
}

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
