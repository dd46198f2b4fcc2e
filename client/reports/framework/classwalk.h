#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The walk of a report through its category tree without the window: the
// categories of a level with their conditions and row labels, the row a
// step down reads, and the class filter that limits an ordinary run to one
// category. Paths are "/" and the name of every level from the root down.
namespace ClassWalk {

enum class Tab { Common, Custom };

// The column that limits a report's ordinary run to a category on a tab
// ("goods.class" or "customer.class"); empty for a report that is not
// limited.
QString FilterColumn(const QString& report, Tab tab);
// The filter on path for that run (the path quoted); empty when the report
// is not limited.
QString Filter(const QString& report, Tab tab, const QString& path);

// One category of a by-class run.
struct Category {
    QString path;  // the condition's path
    QString label; // the text the row shows under the category column
    bool exact = false; // the node's own records only
    // The paths of the categories beside it: given, the category also holds
    // what lies under its path and under none of them (see
    // StandardQuery::ClassStatement).
    QStringList outside;
};
// The categories of a level, each path once: with no node (nodePath empty)
// every root of the tree, each with everything below it, then what lies
// under no root (未分类); under a node each subcategory the same way, then
// the node's own records, with what lies under the node but under none of
// its subcategories, labelled with its path. So the rows of a level add up
// to the node's records, whatever classes the records name.
QString UnclassifiedLabel();
QList<Category> Categories(const QStringList& childTexts, const QString& nodePath);
// A child's path below a node's path ("" at the top).
QString ChildPath(const QString& nodePath, const QString& childText);

// The grid column a step down reads: the last caption holding "类别",
// column 1 when none does.
int CategoryColumn(const QStringList& captions);
// A row that stands for records rather than for a category: the node's
// own records (a path) or the unclassified ones.
bool IsRecordsRow(const QString& label);
// The path such a row limits the ordinary run to ("" for the unclassified).
QString RecordsPath(const QString& label);
// The first child whose text is label; -1 when none.
int FindChild(const QStringList& childTexts, const QString& label);

} // namespace ClassWalk
