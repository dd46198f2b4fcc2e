/*
 * Text and table helpers for the computed reports. Conditions are appended to a SQL statement
 * through one joiner rule, RuleCondition turns typed values into conditions, and ticked boxes
 * widen a document-type group. TablesNamed scans a condition for the tables it reads. Folded
 * figures are held in a StagedTable; ShownRows hands its rows to the grid directly when they
 * already fit the shown columns, else ShownSelect gives the select that reads them back once
 * staged.
 */
#include "reports/computed/computedengine.h"

#include "reports/framework/chosenconditions.h"
#include "reports/framework/memorysort.h"
#include "sqllike.h"
#include "sqltext.h"

#include <QSet>

#include <cmath>

namespace Computed {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// AddTypeBox and AddLooseTypeBox insert right after the first occurrence of this text in the whole
// statement, the end of the seed term of kTypeGroup, so each new term lands inside that group.
const QString kTruth = QStringLiteral("truth'");
const QString kTypeGroup = QStringLiteral("maincheck.djtype='truth'");

const QSet<QString>& SqlWords()
{
    // Lower-case words that TablesNamed never takes for a bare column; it lower-cases each name
    // before the test.
    static const QSet<QString> words { QStringLiteral("and"),  QStringLiteral("or"),      QStringLiteral("not"),     QStringLiteral("like"),
                                       QStringLiteral("in"),   QStringLiteral("is"),      QStringLiteral("null"),    QStringLiteral("between"),
                                       QStringLiteral("glob"), QStringLiteral("escape"),  QStringLiteral("case"),    QStringLiteral("when"),
                                       QStringLiteral("then"), QStringLiteral("else"),    QStringLiteral("end"),     QStringLiteral("collate"),
                                       QStringLiteral("nocase"), QStringLiteral("binary") };
    return words;
}

QString TypeTerm(const QString& efname, const QString& content) { return efname + QLatin1Char('=') + SqlQuote(content); }

} // namespace

const QStringList& Reports()
{
    static const QStringList names { S("迟到早退查询"), S("回访客户查询"), S("平均可销天数查询"), S("进销存变动表"),
                                     S("品牌进销存变动表"), S("商品销售分布查询"), S("品牌销售分布查询"), S("商品库存分布查询"),
                                     S("品牌库存分布查询"), S("单据帐户收款情况查询"), S("分店帐户收款情况查询"), S("经营情况查询"),
                                     S("资产负债表(树形表)查询"), S("资产负债表(平衡表)查询"), S("职员销售统计"), S("客户销售统计"),
                                     S("应收对帐"), S("应付对帐"), S("职员应收应付款统计") };
    return names;
}

QString DefinitionName(const QString& report, const QString& mode)
{
    // Only three reports change name in a by-class run: 进销存变动表 gains the suffix, and the two 分布
    // reports drop their last two characters first, so 商品销售分布查询 becomes 商品销售分布按类查询.
    if (mode != kByClass)
        return report;
    if (report == S("进销存变动表"))
        return report + kByClass;
    if (report == S("商品销售分布查询") || report == S("商品库存分布查询"))
        return report.left(report.size() - 2) + kByClass;
    return report;
}

QString Joiner(const QString& statement)
{
    // A plain, case-sensitive substring test: the first condition opens the where clause, and
    // every later one is and-ed on.
    return statement.contains(QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
}

void AddCondition(QString& statement, const QString& condition) { statement += Joiner(statement) + condition; }

QString RuleCondition(const ReadsetRow& row, const QString& value, const LookUp& lookUp, bool chosen)
{
    const QStringList parts = row.efname.split(QLatin1Char(','));
    // The chosen-record condition only wins for efnames that are not three names; a three-name
    // efname always goes through the look-up.
    if (const QString exact = ChosenRecordCondition(row, value, chosen); parts.size() != 3 && !exact.isEmpty())
        return exact;
    if (parts.size() != 3)
        return row.efname + QStringLiteral(" like ") + SqlContains(value);
    bool found = false;
    // Example: efname 'code,goods.id,id' with value A01 looks up etname where code='A01' and reads
    // its id; 17 gives goods.id=17, X9 gives goods.id='X9'. Without a look-up function, found
    // stays false.
    const QString looked = lookUp ? lookUp(row.etname, parts[0], value, parts[2], &found) : QString();
    // A typed value that names no record makes the condition match no row.
    if (!found)
        return parts[1] + QStringLiteral("=NULL");
    bool number = false;
    // A text that parses as a number goes in bare, so the filtered column is compared as a number;
    // anything else is quoted.
    looked.trimmed().toDouble(&number);
    return parts[1] + QLatin1Char('=') + (number ? looked.trimmed() : SqlQuote(looked));
}

void ApplyRule(QString& statement, const ReadsetRow& row, const QString& value, const LookUp& lookUp)
{
    AddCondition(statement, RuleCondition(row, value, lookUp));
}

// One pass over the characters: quoted runs are skipped, depth counts brackets, and a word is a
// table when a dot follows it. Example: goods.class='a' or price>1 gives goods and "", with
// topLevelOr true.
QStringList TablesNamed(const QString& condition, bool* topLevelOr)
{
    QStringList tables;
    int depth = 0;
    if (topLevelOr)
        *topLevelOr = false;
    auto word = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    const qsizetype n = condition.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = condition[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text, a doubled quote inside it
            for (++i; i < n; ++i)
                if (condition[i] == c) {
                    // A doubled quote, as in 'it''s', is text and does not close the run.
                    if (i + 1 < n && condition[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            ++i;
            continue;
        }
        if (!word(c)) {
            depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && word(condition[i]))
            ++i;
        const QString name = condition.mid(start, i - start).toLower();
        const bool number = name.front().isDigit();
        if (name == QStringLiteral("or") && depth == 0 && topLevelOr)
            *topLevelOr = true;
        if (i < n && condition[i] == QLatin1Char('.') && !number) {
            if (!tables.contains(name))
                tables << name;
            // The column after the dot is no table.
            for (++i; i < n && word(condition[i]);)
                ++i;
        } else if (!number && !SqlWords().contains(name) && !(i < n && condition[i] == QLatin1Char('(')) && !tables.contains(QString())) {
            // A bare name that is no word of SQL and calls nothing: a column.
            tables << QString();
        }
    }
    return tables;
}

void OpenTypeGroup(QString& statement)
{
    if (!statement.contains(kTypeGroup))
        AddCondition(statement, QLatin1Char('(') + kTypeGroup + QLatin1Char(')'));
}

void AddTypeBox(QString& statement, const QString& efname, const QString& content)
{
    OpenTypeGroup(statement);
    // Example: "... where (maincheck.djtype='truth')" with efname d.type and content X becomes
    // "... where (maincheck.djtype='truth' or d.type='X')".
    const int at = statement.indexOf(kTruth) + kTruth.size();
    statement.insert(at, QStringLiteral(" or ") + TypeTerm(efname, content));
}

void AddLooseTypeBox(QString& statement, const QString& efname, const QString& content)
{
    const QString term = TypeTerm(efname, content);
    // Cases in order: no where opens one; a seed group takes the term; a trailing ")" is reopened,
    // so "where (a=1)" becomes "where (a=1 or d.type='X')"; otherwise a new group is and-ed on.
    if (!statement.contains(QStringLiteral("where"))) {
        statement += QStringLiteral(" where (") + term + QLatin1Char(')');
    } else if (statement.contains(kTruth)) {
        statement.insert(statement.indexOf(kTruth) + kTruth.size(), QStringLiteral(" or ") + term);
    } else if (statement.endsWith(QLatin1Char(')'))) {
        statement.chop(1);
        statement += QStringLiteral(" or ") + term + QLatin1Char(')');
    } else {
        statement += QStringLiteral(" and (") + term + QLatin1Char(')');
    }
}

QString NamedColumn(const QString& name) { return QLatin1Char('t') + name; }

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString ShownSelect(const QList<ReadsetRow>& results, const QString& table, const QStringList& stagedColumns)
{
    QStringList items;
    for (const ReadsetRow& r : results) {
        // Computed rows, whose efname holds "truth-", have no column of their own and stay out of
        // the select.
        if (r.efname.contains(QStringLiteral("truth-")))
            continue;
        bool staged = false;
        for (const QString& c : stagedColumns)
            staged = staged || SameName(c, r.efname);
        // Only staged names are quoted; the others go in as written, so an expression in efname
        // stays an expression.
        items << (staged ? SqlIdent(r.efname) : r.efname);
    }
    return QStringLiteral("select ") + items.join(QLatin1Char(',')) + QStringLiteral(" from ") + table;
}

FieldNotFound::FieldNotFound(const QString& name)
    : std::runtime_error(QStringLiteral("字段“%1”不存在").arg(name).toStdString())
{
}

void StagedTable::AddColumn(const QString& name, Type type)
{
    // The index key is lower-case, so Has and Index ignore case; a second name differing only in
    // case points the index at the later column.
    m_index.insert(name.toLower(), int(m_names.size()));
    m_names << name;
    m_types << type;
}

bool StagedTable::Has(const QString& name) const { return m_index.contains(name.toLower()); }

int StagedTable::Index(const QString& name) const
{
    const auto it = m_index.constFind(name.toLower());
    if (it == m_index.constEnd())
        throw FieldNotFound(name);
    return it.value();
}

QStringList StagedTable::Specs() const
{
    QStringList specs;
    for (int i = 0; i < m_names.size(); ++i)
        specs << SqlIdent(m_names[i]) + (m_types[i] == Text ? QStringLiteral(" TEXT") : m_types[i] == Integer ? QStringLiteral(" INTEGER")
                                                                                                          : QStringLiteral(" REAL"));
    return specs;
}

QVariantList& StagedTable::Append()
{
    m_rows.append(QVariantList(m_names.size()));
    return m_rows.last();
}

void StagedTable::AddAt(QVariantList& row, int index, double value)
{
    QVariant& cell = row[index];
    // NULL converts to 0, so the first add just sets the value; the cell always ends as a double.
    cell = cell.toDouble() + value;
}

namespace {

Wire::ColumnType WireType(StagedTable::Type type)
{
    return type == StagedTable::Text ? Wire::ColumnType::Text : type == StagedTable::Integer ? Wire::ColumnType::Integer : Wire::ColumnType::Float;
}

// Whether the value is already as a column of that type reads it back,
// what MemorySort::AsStaged leaves as it is, told without a copy.
bool AsKept(StagedTable::Type type, const QVariant& v)
{
    // Only an untyped null counts as kept; a typed null, such as a null QString, goes through
    // MemorySort::AsStaged.
    if (v.isNull())
        return v.typeId() == QMetaType::UnknownType;
    switch (type) {
    case StagedTable::Text:
        // Text that is not valid UTF-16 would change on its way through UTF-8, so it is not kept.
        return v.typeId() == QMetaType::QString && v.toString().isValidUtf16();
    case StagedTable::Integer:
        return v.typeId() == QMetaType::LongLong;
    case StagedTable::Float:
        // A NaN is not kept as it is and goes through AsStaged like any other value that would
        // change.
        return v.typeId() == QMetaType::Double && !std::isnan(v.toDouble());
    }
    return false;
}

} // namespace

std::optional<Wire::RowSet> ShownRows(const QList<ReadsetRow>& results, const StagedTable& table)
{
    Wire::RowSet rows;
    QList<int> from;
    QList<StagedTable::Type> types;
    for (const ReadsetRow& r : results) {
        if (r.efname.contains(QStringLiteral("truth-")))
            continue;
        // A shown column the staging table lacks means the rows can only come from SQL, so nothing
        // is answered.
        if (!table.Has(r.efname))
            return std::nullopt;
        const int at = table.Index(r.efname);
        from << at;
        types << table.TypeOf(r.efname);
        rows.columns.append({ r.efname, WireType(types.last()) });
    }
    // A staged row whose columns are the shown ones in their order, each
    // value already as staging keeps it, is shown as it is, not copied.
    bool sameColumns = from.size() == table.Names().size();
    for (int i = 0; sameColumns && i < from.size(); ++i)
        sameColumns = from[i] == i;
    rows.rows.reserve(table.Rows().size());
    for (const QVariantList& staged : table.Rows()) {
        if (sameColumns && staged.size() == from.size()) {
            bool asKept = true;
            for (int i = 0; asKept && i < from.size(); ++i)
                asKept = AsKept(types[i], staged[i]);
            if (asKept) {
                rows.rows.append(staged);
                continue;
            }
        }
        QVariantList row(from.size());
        for (int i = 0; i < from.size(); ++i) {
            // Any value AsStaged refuses sends the whole read back to staging.
            row[i] = staged.value(from[i]);
            if (!MemorySort::AsStaged(row[i], WireType(types[i])))
                return std::nullopt;
        }
        rows.rows.append(std::move(row));
    }
    return rows;
}

Wire::RowSet RowsOf(const StagedTable& table)
{
    Wire::RowSet rows;
    for (const QString& name : table.Names())
        rows.columns.append({ name, WireType(table.TypeOf(name)) });
    rows.rows = table.Rows();
    return rows;
}

} // namespace Computed
