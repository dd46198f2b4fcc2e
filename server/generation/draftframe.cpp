/*
 * Builds draft documents from a query's rows. DraftSource runs a read-only query once and holds
 * its rows within the client bound. DraftFields carries values by name in any case. DraftWriter
 * inserts headers and lines through statements prepared once per column list. DraftChunks wraps
 * each draft in its own write transaction, committing it with its total or rolling it back when
 * empty. InDraftTransaction and InEnvelope turn any std::exception into kDraftFalse.
 */
#include "draftframe.h"

#include "queries/clientsql.h"
#include "numtext.h"
#include "sqltext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

// ---------------------------------------------------------------------------
// Fields

DraftFields::DraftFields(std::initializer_list<QPair<QString, QVariant>> items)
{
    for (const auto& [name, value] : items)
        Set(name, value);
}

// Names match in any case. A repeat replaces the value but keeps the first spelling and position,
// so {Id,1} then {ID,2} leaves one item Id=2.
void DraftFields::Set(const QString& name, const QVariant& value)
{
    const QString key = name.toLower();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_items[*it].second = value;
        return;
    }
    m_index.insert(key, int(m_items.size()));
    m_items.append({ name, value });
}

QVariant DraftFields::Value(const QString& name) const
{
    const auto it = m_index.constFind(name.toLower());
    // An absent name answers an invalid QVariant, which CreateDraftHeader tests to see whether
    // runner was given.
    return it == m_index.constEnd() ? QVariant() : m_items.at(*it).second;
}

// ---------------------------------------------------------------------------
// Values

namespace {

// Only these storage types are read as numbers directly; text, numeric or not, takes the text
// route.
bool IsNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

double DraftNumber(const QVariant& value)
{
    // Null counts as 0. Text goes through TextNumber, and text it rejects is refused with the
    // value quoted, so one bad cell stops the draft.
    if (value.isNull())
        return 0;
    if (IsNumberType(value))
        return value.toDouble();
    bool ok = false;
    const double v = TextNumber(value.toString(), &ok);
    if (!ok)
        throw RecordError(QStringLiteral("不是数值：%1").arg(value.toString()));
    return v;
}

bool DraftIdKey(const QVariant& value, qint64* id)
{
    if (value.isNull()) {
        *id = 0;
        return true;
    }
    if (IsNumberType(value)) {
        const double d = value.toDouble();
        // A double is taken only when it is whole and finite: 3.0 gives 3, while 3.5 and infinity
        // fail. Integer types are read as they are.
        if (d != std::floor(d) || !std::isfinite(d))
            return false;
        *id = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float ? qint64(d) : value.toLongLong();
        return true;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) {
        *id = 0;
        return true;
    }
    bool ok = false;
    *id = text.toLongLong(&ok);
    return ok;
}

qint64 DraftId(const QVariant& value)
{
    qint64 id = 0;
    if (!DraftIdKey(value, &id))
        throw RecordError(QStringLiteral("编号不是整数：%1").arg(value.toString()));
    return id;
}

// ---------------------------------------------------------------------------
// Source

namespace {

// The first word of a statement, after blanks, comments and parentheses.
QString FirstWord(const QString& sql)
{
    int i = 0;
    const int n = int(sql.size());
    for (;;) {
        while (i < n && (sql.at(i).isSpace() || sql.at(i) == QLatin1Char('(')))
            ++i;
        if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            continue;
        }
        break;
    }
    int j = i;
    while (j < n && sql.at(j).isLetter())
        ++j;
    return sql.mid(i, j - i).toLower();
}

// The connection refuses every change while it is held.
class QueryOnly {
public:
    explicit QueryOnly(QSqlDatabase& db) : m_db(db) { RunSql(m_db, QStringLiteral("PRAGMA query_only=1")); }
    // The reset runs directly and its result is ignored, so leaving the scope by an exception
    // never raises a second one here.
    ~QueryOnly()
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("PRAGMA query_only=0"));
    }

private:
    QSqlDatabase& m_db;
};

} // namespace

DraftSource DraftSource::Open(QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    // The first word gives a quick refusal. The isSelect check after exec catches a statement
    // whose first word passed but which yields no result set.
    const QString word = FirstWord(sql);
    if (word != QLatin1String("select") && word != QLatin1String("with") && word != QLatin1String("values"))
        throw RecordError(QStringLiteral("生成单据的数据来源必须是一条查询语句。"));
    DraftSource source;
    // query_only stays on through the prepare, the run and the whole read. It is switched off when
    // Open returns or throws.
    QueryOnly readOnly(db);
    // The text may be a client's: it is checked as any statement a client sends.
    const ClientSql::Scope checked;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw RecordError(checked.refused() ? ClientSql::RefusedText() : q.lastError().text());
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        throw RecordError(checked.refused() || checked.stopped() ? checked.failureText(q.lastError()) : q.lastError().text());
    if (!q.isSelect())
        throw RecordError(QStringLiteral("生成单据的数据来源必须是一条查询语句。"));
    const QSqlRecord record = q.record();
    const int count = record.count();
    // Every name is kept in order for Row. The lookup keeps the first position of a name in any
    // case.
    for (int c = 0; c < count; ++c) {
        source.m_names << record.fieldName(c);
        const QString key = record.fieldName(c).toLower();
        if (!source.m_columns.contains(key))
            source.m_columns.insert(key, c);
    }
    while (q.next()) {
        QVector<QVariant> row(count);
        // Each row's bytes are offered to the bound before the row is kept; a refusal stops the
        // whole read.
        qsizetype bytes = 0;
        for (int c = 0; c < count; ++c) {
            row[c] = q.value(c);
            bytes += ClientBounds::HeldBytes(row[c]);
        }
        // The rows are held until the draft is made: no more than one
        // answer may be.
        if (!checked.bound().Hold(bytes))
            throw RecordError(checked.failureText(QString()));
        source.m_rows.append(std::move(row));
    }
    // next() also ends on an error, so the error is checked here to tell a failed read from the
    // end of the rows.
    if (q.lastError().isValid())
        throw RecordError(checked.stopped() ? checked.failureText(q.lastError()) : q.lastError().text());
    return source;
}

int DraftSource::Column(const QString& name) const
{
    const auto it = m_columns.constFind(name.toLower());
    if (it == m_columns.constEnd())
        throw RecordError(QStringLiteral("数据来源中没有字段：%1").arg(name));
    return *it;
}

QVariant DraftSource::Value(int row, const QString& column) const { return m_rows.at(row).at(Column(column)); }

double DraftSource::Number(int row, const QString& column) const { return DraftNumber(Value(row, column)); }

qint64 DraftSource::Id(int row, const QString& column) const { return DraftId(Value(row, column)); }

// In Row, a later column with the same name in any case replaces the earlier value, while Column
// picks the first.
DraftFields DraftSource::Row(int row) const
{
    DraftFields fields;
    for (int c = 0; c < m_names.size(); ++c)
        fields.Set(m_names.at(c), m_rows.at(row).at(c));
    return fields;
}

QHash<qint64, double> GoodsList(QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = RunSql(db, sql, binds);
    // A second column, when present, is the price, and further columns are ignored. The first row
    // of an id wins: rows (5, 2.5) and (5, 3) give 5 → 2.5. A price that is no number throws.
    const bool withPrice = q.record().count() > 1;
    QHash<qint64, double> goods;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (!goods.contains(id))
            goods.insert(id, withPrice ? DraftNumber(q.value(1)) : 0.0);
    }
    return goods;
}

// ---------------------------------------------------------------------------
// Numbers

QString DocumentNumber(QSqlDatabase& db, NumberForm form)
{
    const QString kind = QStringLiteral("单据");
    return form == NumberForm::Complete ? AutoNumber(db, kind, true) : AutoNumberLookup(db, kind);
}

QString DocumentNumberFirst(QSqlDatabase& db, NumberForm form)
{
    // The number is taken in a write transaction of its own that commits at once. Every failure
    // reaches the caller as a MethodError: one already so passes unchanged, a RecordError keeps
    // its text, and any other std::exception keeps its what().
    try {
        WriteTransaction tx(db);
        const QString number = DocumentNumber(db, form);
        tx.Commit();
        return number;
    } catch (const MethodError&) {
        throw;
    } catch (const RecordError& e) {
        throw MethodError(e.text());
    } catch (const std::exception& e) {
        throw MethodError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------
// Writer

struct DraftWriter::Prepared {
    QSqlQuery query;
};

DraftWriter::DraftWriter(Session& s) : m_s(s) { }

DraftWriter::~DraftWriter() = default;

QSqlQuery& DraftWriter::Statement(const QString& key, const QString& sql)
{
    // operator[] makes an empty entry on a miss. A failed prepare removes it again, so the next
    // call with the same key prepares anew instead of finding an empty pointer.
    std::shared_ptr<Prepared>& p = m_prepared[key];
    if (!p) {
        auto made = std::make_shared<Prepared>();
        made->query = QSqlQuery(m_s.db);
        made->query.setForwardOnly(true);
        if (!made->query.prepare(sql)) {
            const QString error = made->query.lastError().text();
            m_prepared.remove(key);
            throw RecordError(error);
        }
        p = made;
    }
    return p->query;
}

void DraftWriter::Insert(const QString& table, const DraftFields& fields)
{
    QStringList names, marks;
    for (const auto& item : fields.Items()) {
        names << SqlIdent(item.first);
        marks << QStringLiteral("?");
    }
    const QString list = names.join(QLatin1Char(','));
    // The key is the table plus the column list, so one statement serves every insert with the
    // same columns in the same order. Another order prepares another statement.
    QSqlQuery& q = Statement(table + QLatin1Char('\n') + list,
                             QStringLiteral("insert into %1 (%2) values (%3)").arg(SqlIdent(table), list, marks.join(QLatin1Char(','))));
    int i = 0;
    for (const auto& item : fields.Items())
        q.bindValue(i++, item.second);
    if (!q.exec())
        throw RecordError(q.lastError().text());
}

qint64 DraftWriter::CreateDraftHeader(const QString& djtype, const QString& number, const DraftFields& fields)
{
    const qint64 id = NextId(m_s.db, QStringLiteral("maincheck"));
    // The fields are copied and then overwritten: whatever the caller gave for id, number, rq,
    // ifcheck, ifrollback or djtype is replaced, and a null djtype is stored as null.
    DraftFields row = fields;
    row.Set(QStringLiteral("id"), id);
    row.Set(QStringLiteral("number"), number);
    row.Set(QStringLiteral("rq"), m_s.SessionDate);
    row.Set(QStringLiteral("ifcheck"), QStringLiteral("false"));
    row.Set(QStringLiteral("ifrollback"), QStringLiteral("false"));
    row.Set(QStringLiteral("djtype"), djtype.isNull() ? QVariant() : QVariant(djtype));
    // A draft made for the user is entered by him, as one he saves himself.
    if (!row.Value(QStringLiteral("runner")).isValid())
        row.Set(QStringLiteral("runner"), m_s.SessionUser);
    Insert(QStringLiteral("maincheck"), row);
    return id;
}

qint64 DraftWriter::AppendDraftLine(qint64 headerId, const DraftFields& fields)
{
    const qint64 id = NextId(m_s.db, QStringLiteral("detailcheck"));
    DraftFields row = fields;
    row.Set(QStringLiteral("id"), id);
    row.Set(QStringLiteral("checkid"), headerId);
    Insert(QStringLiteral("detailcheck"), row);
    return id;
}

// ---------------------------------------------------------------------------
// Chunks

DraftChunks::DraftChunks(DraftWriter& writer, const QString& djtype, int cap, bool keepEmpty)
    : m_writer(writer), m_djtype(djtype), m_cap(cap), m_keepEmpty(keepEmpty)
{
}

DraftChunks::~DraftChunks() = default; // an open draft is rolled back

void DraftChunks::Start(const DraftFields& header, const QString& numberTaken)
{
    // A draft still open from an earlier Start is dropped first and is not committed. The number
    // and header are then taken inside the new transaction.
    m_tx.reset();
    m_count = 0;
    m_added = false;
    m_tx.emplace(m_writer.Db());
    const QString number = numberTaken.isEmpty() ? DocumentNumber(m_writer.Db(), NumberForm::Complete) : numberTaken;
    m_header = m_writer.CreateDraftHeader(m_djtype, number, header);
}

void DraftChunks::Line(const DraftFields& fields)
{
    // Line needs a Start before it; after Close there is no transaction, so it refuses.
    if (!m_tx || !m_tx->IsOpen())
        throw RecordError(QStringLiteral("没有正在生成的单据。"));
    m_writer.AppendDraftLine(m_header, fields);
    ++m_count;
    m_added = true;
}

void DraftChunks::Close()
{
    if (m_tx) {
        // A draft without lines is rolled back, header and all, unless keepEmpty was set. total()
        // gives 0 when there are no lines.
        if (m_added || m_keepEmpty) {
            // The header carries the amount of its lines, as a document saved
            // from the entry window does; the lists show it.
            RunSql(m_writer.Db(), QStringLiteral("update maincheck set cjmoney=(select total(je) from detailcheck where checkid=?) where id=?"),
                   { m_header, m_header });
            m_tx->Commit();
        } else {
            m_tx->Rollback();
        }
        m_tx.reset();
    }
    m_count = 0;
    m_added = false;
}

// ---------------------------------------------------------------------------
// Envelope

QString InDraftTransaction(QSqlDatabase& db, const std::function<QString()>& body)
{
    // A throw inside body leaves the transaction uncommitted, and InEnvelope answers kDraftFalse.
    return InEnvelope([&] {
        WriteTransaction tx(db);
        const QString reply = body();
        tx.Commit();
        return reply;
    });
}

QString InEnvelope(const std::function<QString()>& body)
{
    // Only exceptions derived from std::exception become kDraftFalse, and their text is dropped.
    try {
        return body();
    } catch (const std::exception&) {
        return kDraftFalse;
    }
}
