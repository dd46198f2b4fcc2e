#pragma once
#include "shell/metadata.h"
#include "wire.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

// The shared parts of the computed reports, the reports whose figures the
// client folds from several server result sets into a staging table of its
// own: the names and their order, the definition each mode reads, the
// condition rule, the check-box groups, the staged columns and the select
// that shows them. Text work only; no widget and no server.
namespace Computed {

inline const QString kGeneral = QStringLiteral("一般查询");
inline const QString kByClass = QStringLiteral("按类查询");

// The computed reports in dispatch order.
const QStringList& Reports();

// The definition (rname) a run of the report reads its result columns from:
// the report itself in an ordinary run; in a by-class run 进销存变动表按类查询,
// 商品销售分布按类查询 or 商品库存分布按类查询, the others having no by-class form
// (they read their own).
QString DefinitionName(const QString& report, const QString& mode);

// " and " when the statement holds "where" anywhere, else " where ".
QString Joiner(const QString& statement);
// Appends the condition with its joiner.
void AddCondition(QString& statement, const QString& condition);

// "select * from <table> where <key>='<value>'": the text of column of the
// first row; found false when there is none.
using LookUp = std::function<QString(const QString& table, const QString& key, const QString& value, const QString& column, bool* found)>;

// The condition a typed value makes of its row: with an efname of three
// names (key, filtered column, look-up column) the filtered column equals
// what the look-up finds in etname (NULL, matching nothing, when it finds no
// row); a store, a class or a record chosen from its list as
// ChosenRecordCondition says; otherwise efname like '%value%'. The value goes
// in quoted.
QString RuleCondition(const ReadsetRow& row, const QString& value, const LookUp& lookUp, bool chosen = false);
// The condition rule with its joiner.
void ApplyRule(QString& statement, const ReadsetRow& row, const QString& value, const LookUp& lookUp);

// The tables a condition reads from, as it names them before its columns
// ("goods" of goods.class), lower-case; quoted text is not read. A column
// without its table shows as "". topLevelOr, when given, says whether an
// "or" stands outside every bracket.
QStringList TablesNamed(const QString& condition, bool* topLevelOr = nullptr);

// The document-type group of the ticked boxes: the group
// "(maincheck.djtype='truth')" is opened when the statement lacks it, and
// " or <efname>='<content>'" goes right after its first "truth'".
void OpenTypeGroup(QString& statement);
void AddTypeBox(QString& statement, const QString& efname, const QString& content);
// A ticked box where no group was opened: into the seed group when there is
// one, else into a condition that ends with ")", else a group of its own.
void AddLooseTypeBox(QString& statement, const QString& efname, const QString& content);

// A store's or an account's column: "t" + name.
QString NamedColumn(const QString& name);
// Names compared as the definitions match them, without regard to case.
bool SameName(const QString& a, const QString& b);

// The select of the staged rows: the efname of every result row that is not
// computed ("truth-"), in the order given, then " from " + table. An efname
// that names a staged column (any case) goes in as a quoted identifier, so
// a store named 总店(二部) is a column like any other.
QString ShownSelect(const QList<ReadsetRow>& results, const QString& table, const QStringList& stagedColumns = {});

// A column a fold writes that the staging table does not have.
class FieldNotFound : public std::runtime_error {
public:
    explicit FieldNotFound(const QString& name);
};

// The columns of a staging table and its rows, built in memory and staged in
// one go. Float columns are written unrounded.
class StagedTable {
public:
    enum Type { Text, Integer, Float };
    void AddColumn(const QString& name, Type type);
    bool Has(const QString& name) const;
    int Index(const QString& name) const; // throws FieldNotFound
    Type TypeOf(const QString& name) const { return m_types[Index(name)]; }
    // "name TYPE" per column, names quoted.
    QStringList Specs() const;
    const QStringList& Names() const { return m_names; }

    // A new row of NULLs; the rows handed out stay valid until the next.
    QVariantList& Append();
    QVariantList& Last() { return m_rows.last(); }
    void Cancel() { m_rows.removeLast(); }
    // Adds to a float column (NULL counts as 0).
    void Add(QVariantList& row, const QString& name, double value) const { AddAt(row, Index(name), value); }
    static void AddAt(QVariantList& row, int index, double value);
    void Set(QVariantList& row, const QString& name, const QVariant& value) const { row[Index(name)] = value; }
    double Number(const QVariantList& row, const QString& name) const { return row.value(Index(name)).toDouble(); }
    const QList<QVariantList>& Rows() const { return m_rows; }
    QList<QVariantList>& MutableRows() { return m_rows; }

private:
    QStringList m_names;
    QList<Type> m_types;
    QHash<QString, int> m_index; // lower-case name
    QList<QVariantList> m_rows;
};

// What ShownSelect over the staged table reads back, read from the table in
// memory: every shown column a staged one, each value as its column keeps
// it. Nothing when a shown column is no staged one or a value would change
// on staging (a number in a text column, a text in a number column); the
// caller then stages and selects.
std::optional<Wire::RowSet> ShownRows(const QList<ReadsetRow>& results, const StagedTable& table);

// The staged table as rows, typed by its columns.
Wire::RowSet RowsOf(const StagedTable& table);

} // namespace Computed
