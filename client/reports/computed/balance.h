#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The operating results and the balance sheets along the subject class
// tree, free of widgets: the subjects and their movements are read once and
// folded per class here.
namespace Balance {

struct Subject {
    QString id, number, name, cls;
    double lj = 0, qc = 0;
};
struct Move {
    double zj = 0, js = 0;
};
struct Node {
    QString text;
    QList<Node> children;
};

// The movement per subject id over the period (dates may be empty), with
// the store rule when store is given.
QString MovesStatement(const QString& start, const QString& end, const QString& store);
QString SubjectsStatement();

// A line of the tree layouts (经营情况查询 and 资产负债表(树形表)查询).
struct Line {
    QString id, number, name;
    double bq = 0, lj = 0, qc = 0;
};
// Whether a subject belongs to the class path or to one below it.
bool InClass(const QString& subjectClass, const QString& path);
// The class line, its own subjects, then each child's subtree.
void TreeLines(const Node& node, const QString& parentPath, int indent, const QList<Subject>& subjects,
               const QHash<QString, Move>& moves, QList<Line>& out);
// The class line's text: root "【…】", deeper "『…』", after its indent.
QString ClassText(const QString& text, int indent);

// A row of the balanced layout.
struct Row {
    QVariant id;
    QString name1, name2;
    QVariant lj1, lj2;
};
// side 1 appends on the left; side 3 fills the first row whose right is
// empty, appending when there is none.
void BalancedLines(const Node& node, const QString& parentPath, int indent, int side, const QList<Subject>& subjects, QList<Row>& rows);
// Equity, the profit line and the totals row of the balanced sheet.
void FinishBalanced(QList<Row>& rows, double profit);

// The store a user may see: the chosen one when the scope lists it, else
// the scope's first piece; any store when the scope is empty.
QString ScopedStore(const QString& chosen, const QString& userScope);

} // namespace Balance
