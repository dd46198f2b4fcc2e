#pragma once
// What the books read of a subject's class and name, for the server and the
// client alike.
// - A subject's nature and the side of the trial balance it stands on come
//   from the root of its class path, the first node after the leading "/":
//   "/资产类/银行存款合计" is an asset, "/负债类/固定资产类借款" a liability,
//   whatever text the nodes below the root carry.
// - Some subjects move only with what they stand for: "库存商品", "借出商品"
//   and "借进商品" with the goods in stock, lent out and borrowed in;
//   "应收款" and "应付款" with the customers' and suppliers' balances. Posting
//   moves them by name where it moves what they follow; a money line, a
//   document's account or an opening amount that names one would move it
//   alone.
#include <QString>
#include <QStringList>

// The root node of a class path ("资产类" for "/资产类/银行存款合计"); empty for
// an empty path.
QString SubjectRoot(const QString& classPath);

// True for the subjects that grow with debits: those under "资产类" and
// "费用成本类". Every other subject (liabilities, the owners' equity, income,
// and a class under no known root) grows with credits.
bool GrowsWithDebits(const QString& classPath);
// +1 for a subject that grows with debits, −1 for one that grows with credits.
int SubjectNature(const QString& classPath);

// An SQL condition true for the rows whose class (column) lies under the
// root, the root itself included: "(class='/资产类' or class like '/资产类/%')".
QString SubjectRootCondition(const QString& root, const QString& column = QStringLiteral("class"));

// The subjects that only the movement of goods moves.
const QStringList& GoodsValueSubjects();
// The subjects that only the balances of customers and suppliers move.
const QStringList& CounterpartSubjects();
// True when name is one of subjects (letters in any case).
bool NamesSubject(const QString& name, const QStringList& subjects);
// An SQL condition true for the rows whose name (column) is none of subjects.
QString NotNamedCondition(const QStringList& subjects, const QString& column = QStringLiteral("name"));
