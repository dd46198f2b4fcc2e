#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "treenodes.h" // the tree text itself

class QTreeWidget;
class QTreeWidgetItem;

// The same between a tree view and a tree text. LoadTreeText leaves the
// view empty when the text is invalid.
bool LoadTreeText(QTreeWidget* tree, const QString& text, QString* error = nullptr);
QString TreeTextOf(const QTreeWidget* tree);

// "/" and the text of every level from the root down to the item:
// node B under A under the root 镜片 gives /镜片/A/B.
QString ClassPath(const QTreeWidgetItem* item);
// The items of the whole tree in display order, collapsed nodes included.
QList<QTreeWidgetItem*> TreeItemsInOrder(const QTreeWidget* tree);

// ---- moves on a tree view; true when the node moved

bool MoveNodeUp(QTreeWidget* tree, QTreeWidgetItem* item);
bool MoveNodeDown(QTreeWidget* tree, QTreeWidgetItem* item);
bool MoveNodeLeft(QTreeWidget* tree, QTreeWidgetItem* item);
bool MoveNodeRight(QTreeWidget* tree, QTreeWidgetItem* item);
