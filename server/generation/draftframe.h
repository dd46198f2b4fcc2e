#pragma once
// What every draft generator shares: the rows of its source, the document
// number in its two forms and two placements, the draft header and its
// lines, drafts in chunks, and the envelope that turns a failure inside the
// transaction into "false". A generator states only its source, its
// document type, its fields, where its number is taken and what it answers.
#include "records/Urecord.h"
#include "session/methods.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

// Column values of a draft row, in the order they are set; a later value of
// the same column replaces an earlier one.
class DraftFields {
public:
    DraftFields() = default;
    DraftFields(std::initializer_list<QPair<QString, QVariant>> items);
    void Set(const QString& name, const QVariant& value);
    QVariant Value(const QString& name) const; // invalid when not set
    const QList<QPair<QString, QVariant>>& Items() const { return m_items; }

private:
    QList<QPair<QString, QVariant>> m_items;
    QHash<QString, int> m_index; // lower-case name -> position
};

// The rows of a generator's source, read at once. Values of a column are
// found by its name without regard to case.
class DraftSource {
public:
    // Runs one SELECT statement read-only. A text that is not one query, a
    // statement that would change anything and an SQL error all throw
    // RecordError, and nothing is changed.
    static DraftSource Open(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});

    int Size() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    bool HasColumn(const QString& name) const { return m_columns.contains(name.toLower()); }
    // A missing column throws.
    QVariant Value(int row, const QString& column) const;
    // An empty value reads as 0; a value that is not a number throws.
    double Number(int row, const QString& column) const;
    qint64 Id(int row, const QString& column) const;
    // All columns of a row by name, for a copy.
    DraftFields Row(int row) const;

private:
    int Column(const QString& name) const;
    QStringList m_names;
    QHash<QString, int> m_columns; // lower-case name -> first position
    QVector<QVector<QVariant>> m_rows;
};

// Reading values as the generators do: an empty value is 0, anything that
// is not a number throws RecordError.
double DraftNumber(const QVariant& value);
qint64 DraftId(const QVariant& value);
// An id as a lookup key; false when the value is no whole number.
bool DraftIdKey(const QVariant& value, qint64* id);

// Goods of a list query ("select id,jhprice from goods ..."): id -> the
// second column (NULL reads as 0), or 0 when the query has one column.
QHash<qint64, double> GoodsList(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});

enum class NumberForm { Complete, LookupOnly };

// The document number of the kind "单据" inside the caller's transaction.
QString DocumentNumber(QSqlDatabase& db, NumberForm form);
// Number first: the number is taken in a short write transaction of its own
// and committed at once. A failure is the call's error (MethodError).
QString DocumentNumberFirst(QSqlDatabase& db, NumberForm form);

// Writes draft rows inside the caller's transaction. Statements are prepared
// once per column list and reused for every row of the call.
class DraftWriter {
public:
    explicit DraftWriter(Session& s);
    ~DraftWriter();
    QSqlDatabase& Db() { return m_s.db; }
    const QString& SessionDate() const { return m_s.SessionDate; }

    // id by NextId("maincheck"), number, rq, ifcheck "false", ifrollback
    // "false" and djtype, after the generator's fields (a copy's columns).
    qint64 CreateDraftHeader(const QString& djtype, const QString& number, const DraftFields& fields);
    // id by NextId("detailcheck") and checkid after the generator's fields.
    qint64 AppendDraftLine(qint64 headerId, const DraftFields& fields);
    // A row as it is given (the template copy takes no number or date).
    void Insert(const QString& table, const DraftFields& fields);

private:
    struct Prepared;
    QSqlQuery& Statement(const QString& key, const QString& sql);
    Session& m_s;
    QHash<QString, std::shared_ptr<Prepared>> m_prepared;
};

// A run of drafts of one type whose lines are capped per draft. Each draft
// is a transaction of its own that begins with its number and header; a
// draft that got no line is rolled back with its number and id, unless the
// run keeps every draft it starts.
class DraftChunks {
public:
    DraftChunks(DraftWriter& writer, const QString& djtype, int cap, bool keepEmpty = false);
    ~DraftChunks();

    // Begins a draft: the transaction, the number (complete form) and the
    // header with the fields given. A number taken first by the caller
    // (DocumentNumberFirst) is used instead.
    void Start(const DraftFields& header = {}, const QString& numberTaken = QString());
    // Appends a line to the open draft and counts it.
    void Line(const DraftFields& fields);
    // The count reached the cap: the draft is closed and count starts again.
    bool Full() const { return m_count >= m_cap; }
    int Count() const { return m_count; }
    // Commits the open draft, its header carrying the amount of its lines
    // (cjmoney), when it got a line (or the run keeps every draft); rolls it
    // back otherwise.
    void Close();

private:
    DraftWriter& m_writer;
    QString m_djtype;
    int m_cap;
    bool m_keepEmpty;
    int m_count = 0;
    bool m_added = false;
    qint64 m_header = 0;
    std::optional<WriteTransaction> m_tx;
};

// The transaction envelope of a single draft: body runs inside one write
// transaction that is committed when it returns; any failure inside rolls
// it back and answers "false".
QString InDraftTransaction(QSqlDatabase& db, const std::function<QString()>& body);
// Any failure of body answers "false" (transactions are the body's own).
QString InEnvelope(const std::function<QString()>& body);

inline const QString kDraftFalse = QStringLiteral("false");

// Every generator of the method table.
QString makejhd_query(Session& s, const QStringList& args);
QString makedbd_query(Session& s, const QStringList& args);
QString makejhthd_query(Session& s, const QStringList& args);
QString maketjd_query(Session& s, const QStringList& args);
QString makexsdd_query(Session& s, const QStringList& args);
QString makejhdd_query(Session& s, const QStringList& args);
QString pypk_qdetail(Session& s, const QStringList& args);
QString makeskd_query(Session& s, const QStringList& args);
QString makefkd_query(Session& s, const QStringList& args);
QString makejhdd_main(Session& s, const QStringList& args);
QString makejhd_checkinfo(Session& s, const QStringList& args);
QString makexsd_checkinfo(Session& s, const QStringList& args);
QString xsddtojhdd_checkinfo(Session& s, const QStringList& args);
QString makeywdj_checkinfo(Session& s, const QStringList& args);
QString makemb_query(Session& s, const QStringList& args);
QString copydj(Session& s, const QStringList& args);
