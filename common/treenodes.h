#pragma once
#include <QList>
#include <QString>

// The stored form of a category tree (t_blob.f_value): one line per node,
// parents before children, each line the node's depth in tab characters,
// its text and CR LF (also after the last line). An empty tree is an empty
// text.

struct TreeNode {
    QString text;
    QList<TreeNode> children;
};

// Reads a tree text. Lines end at CR LF, CR or LF; a line's depth is the
// number of tab or blank characters before its text. The first line is a
// root whatever its depth; a further line one level deeper than the node
// before is its child, at the same depth its sibling, shallower a sibling of
// the ancestor at that depth. A line two or more levels deeper makes the
// text invalid: false, with *error naming the line. Lines without text are
// skipped.
bool ParseTreeText(const QString& text, QList<TreeNode>* roots, QString* error = nullptr);
// The tree text of roots (depth-first, parents first).
QString TreeTextOf(const QList<TreeNode>& roots);
// A tree text another installation wrote, made what the category window
// keeps: a line's depth is its tabs only, its name without the blanks
// around it (a name led by a blank is that name, not a level deeper); a
// line more than one level below the one before is that line's child; a
// name given twice among the children of one node is one node, holding the
// children of both in their order.
QString TidyTreeText(const QString& text);

// ---- fixed nodes of the category trees

// The tree kinds of the category window and their t_blob row; empty for a
// kind outside the table.
QString TreeBlobName(const QString& treeKind);
bool IsCustomerTreeKind(const QString& treeKind);
// A root with this text cannot be deleted (in every tree kind).
bool IsUndeletableRoot(const QString& text);
// A node with this text cannot be renamed, at any depth.
bool IsUneditableNode(const QString& text, const QString& treeKind);
