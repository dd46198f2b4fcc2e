/*
 * Reads, writes and tidies the tab-indented text that stores a category tree, and answers which
 * fixed names the category window guards. SplitLines cuts the text into depth-and-text lines for
 * ParseTreeText, which rebuilds nodes through a chain of pointers to the last node at each depth.
 * TidyTreeText builds a tree the same way but clamps depths instead of failing, then merges
 * same-named siblings and writes the result with TreeTextOf. TreeBlobName, IsCustomerTreeKind and
 * the two fixed-name lists map a tree kind to its stored row and tell whether a node may be
 * deleted or renamed.
 */
#include "treenodes.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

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
        // Tabs and blanks each count as one level, so a tab and a blank give the same depth; a
        // line of only whitespace leaves an empty body and is dropped.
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
            // CR LF is one break, and a lone CR or LF is one too, so CR CR makes an empty line
            // that flush drops.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            flush();
        } else {
            current.append(c);
        }
    }
    // The last line needs no terminator.
    flush();
    return lines;
}

void AppendText(const QList<TreeNode>& nodes, int depth, QString& out)
{
    for (const TreeNode& node : nodes) {
        // Each node writes its depth in tabs, its text and CR LF before its children, so any
        // non-empty tree ends in CR LF and an empty list gives an empty text.
        out += QString(depth, QLatin1Char('\t')) + node.text + QStringLiteral("\r\n");
        AppendText(node.children, depth + 1, out);
    }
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
            // The first kept line is a root whatever its indentation; later depths are compared
            // with positions in the chain, not with that first line's indentation.
            level = 0;
        } else {
            const int last = int(chain.size()) - 1;
            if (level > last + 1) {
                if (error)
                    *error = QStringLiteral("类别树的层次有错：%1").arg(line.text);
                // A failed parse leaves roots empty rather than half built; error is written only
                // when the caller passed one.
                roots->clear();
                return false;
            }
        }
        // Cutting the chain to level drops the previous node and any deeper ones, so chain.last()
        // is the new node's parent at depth level-1.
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

namespace {

// Same-named siblings merged into the first of them, at every depth.
void MergeSiblings(QList<TreeNode>& nodes)
{
    QList<TreeNode> merged;
    for (TreeNode& node : nodes) {
        // A linear search among the nodes already kept, comparing exact text.
        auto same = std::find_if(merged.begin(), merged.end(), [&](const TreeNode& m) { return m.text == node.text; });
        if (same == merged.end())
            merged.append(std::move(node));
        else
            same->children.append(node.children);
    }
    for (TreeNode& node : merged)
        MergeSiblings(node.children);
    nodes = std::move(merged);
}

} // namespace

QString TidyTreeText(const QString& text)
{
    QList<TreeNode> roots;
    QList<TreeNode*> chain;
    // Only tabs count as depth here, and trimming drops the blanks on both sides of the name.
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        int tabs = 0;
        while (tabs < raw.size() && raw.at(tabs) == QLatin1Char('\t'))
            ++tabs;
        const QString name = raw.mid(tabs).trimmed();
        if (name.isEmpty())
            continue;
        // Clamping to chain.size() makes a line that jumps several levels a child of the line
        // before, and a tabbed first line a root, so nothing fails.
        const int level = std::min(tabs, int(chain.size()));
        chain.resize(level);
        QList<TreeNode>& siblings = level == 0 ? roots : chain.last()->children;
        siblings.append({ name, {} });
        chain.append(&siblings.last());
    }
    MergeSiblings(roots);
    return TreeTextOf(roots);
}

QString TreeBlobName(const QString& treeKind)
{
    // All three customer trees share one stored row.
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
    // The three customer roots count as fixed only in the customer tree kinds; for other kinds
    // this answers false for those names.
    return IsCustomerTreeKind(treeKind)
        && (text == QStringLiteral("零售客户") || text == QStringLiteral("批发客户") || text == QStringLiteral("供货商"));
}
