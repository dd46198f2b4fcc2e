#pragma once
#include <QHash>
#include <QMutex>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

#include "storage/writegate.h"
#include "storage/directrow.h"
#include "storage/columnindex.h"

// The building blocks of the record writers: one record row of a business
// table applied from its record text, the id counters and the automatic
// numbers of systemset, and the target tables of an entry window. Nothing
// here starts or ends a transaction except WriteTransaction; every failure is
// a RecordError that the calling writer turns into its failure reply.

class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString& message) : std::runtime_error(message.toStdString()) { }
    QString text() const { return QString::fromStdString(what()); }
};

// A record text that gives a number column a text that is not a number, or
// a date column a text that is no date. The writers that answer such input
// in the words of the entry window tell them from other failures.
class NumberTextError : public RecordError {
public:
    using RecordError::RecordError;
};
class DateTextError : public RecordError {
public:
    DateTextError(const QString& message, const QString& column) : RecordError(message), m_column(column) { }
    const QString& column() const { return m_column; }

private:
    QString m_column;
};

// A statement that failed in the file or the disk under it: the disk is
// full or failing, or the file damaged or not writable. Nothing of the
// transaction is kept; the writers answer DiskFaultText.
class DiskError : public RecordError {
public:
    using RecordError::RecordError;
};
// The answer of a writer whose work a disk fault stopped: "…，" + notDone
// ("此单据没有保存") + "，…", telling the clerk the disk needs attention.
QString DiskFaultText(const QString& notDone);

// A disk fault in the commit itself (the log written, its sync failed): the
// transaction is not in this server's view of the file, but the log may
// hold it, and a server killed before the next write finds it there at its
// start. Whether it is stored cannot be known, and the writers say so.
class CommitOutcomeUnknown : public DiskError {
public:
    using DiskError::DiskError;
};
// The answer of a writer whose commit a disk fault left unknown: "…，" +
// unknown ("不能确定此单据是否已保存，请先…") + "，…".
QString CommitUnknownText(const QString& unknown);

// The largest amount or quantity the books hold, in either direction. A
// figure beyond it, or one that is not a number at all, is refused before it
// is written, and the call that made it answers FigureRangeError's text.
inline constexpr double FigureLimit = 1e13;
class FigureRangeError : public RecordError {
public:
    FigureRangeError() : RecordError(QStringLiteral("金额或数量超出范围。")) { }
};
// Throws FigureRangeError when the figure is not finite or beyond FigureLimit.
void CheckFigure(double value);

enum class ColumnKind { Integer, Float, Text, Blob };

struct TableColumn {
    QString name;
    ColumnKind kind = ColumnKind::Text;
};

// The columns of a table in declared order, by their declared types. Kept per
// database file and table and read again when the schema changes. Throws
// when the table does not exist.
QList<TableColumn> TableColumns(QSqlDatabase& db, const QString& table);

// The statements that insert a row of a table, one for each set of columns
// a row gives values to, made once while the table's shape holds. Shared by
// every copy of one shape (and so by the sessions' threads); a table whose
// schema changed gets a shape, and so statements, of its own.
class InsertTexts {
public:
    // The statement for the columns whose bits are set in columns, made by
    // make the first time.
    QString Text(const QByteArray& columns, const std::function<QString()>& make);

private:
    static constexpr int kKeptTexts = 64;
    QMutex m_lock;
    QHash<QByteArray, QString> m_texts;
};

// The same with what every row of the table looks its columns up by: the
// position of each name in any case (the first of equal names), each name
// quoted for SQL, and the statements that insert its rows.
struct TableShape {
    qint64 schemaVersion = -1;
    QList<TableColumn> columns;
    ColumnIndex index;
    QStringList quoted;
    std::shared_ptr<InsertTexts> inserts;
};
TableShape ShapeOfTable(QSqlDatabase& db, const QString& table);

// Runs a statement with bound values; throws RecordError with the database's
// text when it fails. The figures an INSERT or UPDATE binds are checked
// first (CheckBoundFigures).
QSqlQuery RunSql(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// The rows of a read that runs for every document a counter saves, bound
// and read through SQLite itself from the connection's statement cache;
// throws RecordError as RunSql does.
QList<DirectRow> ReadRows(QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// Every floating-point value bound to a statement that writes rows passes
// CheckFigure; statements that only read are not looked at.
void CheckBoundFigures(const QString& sql, const QVariantList& values);
// The integer value of a key text; throws when it is not an integer.
qint64 KeyValue(const QString& key);

// One row of a table, appended or edited. Values are kept by column; an
// update writes only the columns that changed.
class RecordRow {
public:
    RecordRow(QSqlDatabase& db, const QString& table);

    const QString& Table() const { return m_table; }
    // Reads the row with that id; false when there is none.
    bool Load(qint64 id);
    bool IsLoaded() const { return m_loaded; }

    bool HasColumn(const QString& name) const { return IndexOf(name) >= 0; }
    ColumnKind Kind(const QString& name) const;
    const QList<TableColumn>& Columns() const { return m_shape.columns; }

    // Stores a text through the column's conversion: text as it is, numbers
    // from decimal text. Throws when the column cannot take it or is missing.
    void SetText(const QString& name, const QString& text);
    // Stores a value as it is; throws when the column is missing.
    void Set(const QString& name, const QVariant& value);
    // Same, but a missing column is passed over.
    void SetIfColumn(const QString& name, const QVariant& value);

    QVariant Value(const QString& name) const;       // throws when missing
    bool IsNull(const QString& name) const;          // throws when missing
    QString Text(const QString& name) const;         // NULL reads as ""
    double Number(const QString& name) const;        // NULL reads as 0
    qint64 Integer(const QString& name) const;       // NULL reads as 0

    // INSERT of the values set (NULL columns are left to the schema).
    void Insert();
    // UPDATE of the changed columns of the loaded row (found by the id it
    // was loaded with).
    void Update();

private:
    friend void ZeroEmptyFloats(RecordRow& row);
    int IndexOf(const QString& name) const;
    int Require(const QString& name) const;

    QSqlDatabase m_db;
    QString m_table;
    TableShape m_shape;
    QVector<QVariant> m_values;
    QVector<bool> m_changed;
    bool m_loaded = false;
    qint64 m_loadedId = 0;
};

// The customer number and name typed on a document header; they are items of
// the text, not columns.
struct CustomerItems {
    QString khnumber;
    QString khname;
    bool hasKhnumber = false;
    bool hasKhname = false;
};

// Applies the items of a record text to a row in text order. Every item must
// be a name, "=^=" and a value, and its name a column of the row's table (any
// case) or one of the extra items the writer reads (exact case): anything
// else throws, as does a value the column cannot take. Withheld names (any
// case) are passed over. The extra items "khnumber" and "khname" are
// remembered.
CustomerItems ApplyRecordText(RecordRow& row, const QString& text, const QStringList& withheld = {},
                              const QStringList& extraItems = {});
// Every floating-point column that is still NULL becomes 0.
void ZeroEmptyFloats(RecordRow& row);

// The next id of a table from its counter row ("标识", table), created when
// missing. A counter that is missing, or at or below the highest id of its
// table, continues above that id; for goods, their stock rows and employees
// counted inside the set's own range (records/siteranges.h). Runs inside the
// caller's transaction.
qint64 NextId(QSqlDatabase& db, const QString& table);
// The first id of a run of consecutive ids; the counter is left at the last
// one. A run of no rows still uses up one id.
qint64 NextIdRun(QSqlDatabase& db, const QString& table, qint64 rows);
// NextId of one table and NextIdRun of another, the same ids as the two
// calls give one after the other; for two tables that are neither ranged
// nor systemset, whose counter rows are there, in one read and one write.
std::pair<qint64, qint64> NextIdAndRun(QSqlDatabase& db, const QString& one, const QString& other, qint64 otherRows);
// Empty stock rows (storeid, goodsid) under a run of new ids, as the record
// editor makes them for a new goods item or store.
void InsertStockRows(QSqlDatabase& db, const QList<QPair<qint64, qint64>>& storeGoods);
// Sets the counter row of a table (which must exist) to a value.
void SetCounter(QSqlDatabase& db, const QString& table, qint64 value);
// The value of the counter row of a table; -1 when it has none or it is no
// whole number.
qint64 ReadCounter(QSqlDatabase& db, const QString& table);
// The highest id of a table that the set's counter of it may continue from:
// for goods, their stock rows and employees only the ids of the set's own
// range (records/siteranges.h); 0 when there is none.
qint64 HighestOwnId(QSqlDatabase& db, const QString& table);
// Raises the counter row of a table to at least its highest id, making it
// when it is missing; for a table whose rows were written with ids of their
// own.
void RaiseCounter(QSqlDatabase& db, const QString& table);
// An id for a new row of systemset itself, from the counter row "systemset"
// (the same rule as NextId).
qint64 NewSystemsetId(QSqlDatabase& db);
// The next visible number of a kind ("零售客户", "批发客户", "供货商", "商品",
// "单据"): prefix + counter padded to six digits, passing over the numbers
// that a customer, goods item or document already holds. With createPrefix a
// missing prefix row is created empty.
QString AutoNumber(QSqlDatabase& db, const QString& kind, bool createPrefix);
// The same number by lookup only: the counter row of the kind is advanced
// when it is there, and nothing is created. With no counter row the counter
// is 0; with no prefix row the prefix is empty.
QString AutoNumberLookup(QSqlDatabase& db, const QString& kind);

// AutoNumber(db, kind, true) and then NextIdAndRun(db, one, other,
// otherRows): the same number, ids and counters as the calls give one after
// the other; when the number's counter and prefix rows and both id counter
// rows are there, in one read and one write of the counters.
struct NumberAndIds {
    QString number;
    qint64 id = 0;
    qint64 firstRun = 0;
};
NumberAndIds NextNumberIdAndRun(QSqlDatabase& db, const QString& kind, const QString& one, const QString& other, qint64 otherRows);

// The tables an entry window writes, from writeset in the server's
// serverset.db (empty when the window has no such row).
struct EntryTableNames {
    QString main;
    QString detail;
};
EntryTableNames EntryTables(const QString& wname);

// A writing transaction of a session's database: BEGIN IMMEDIATE, so that two
// sessions that take ids from the same counter wait for each other. It waits
// first for its turn at the account set's write gate and holds it until it
// ends. Rolled back when it goes out of scope uncommitted: a writer refuses
// by returning its refusal before Commit(), and whatever it wrote inside the
// transaction goes with the rollback, so the set stays as it was.
class WriteTransaction {
public:
    explicit WriteTransaction(QSqlDatabase& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit();
    void Rollback();
    bool IsOpen() const { return m_open; }

private:
    QSqlDatabase m_db;
    std::unique_ptr<WriteGate::Pass> m_pass;
    bool m_open = false;
};

// The n-th text argument of a method, empty when the client sent fewer.
inline QString Arg(const QStringList& args, int n) { return n < args.size() ? args.at(n) : QString(); }
