#include "conditions.h"

#include "sqllike.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

struct ConditionRow {
    QString cfname;
    QString efname;
    QString etname;
    QString ftype;
    QString xzname;
};

// Spaces and control characters (line breaks too) off both ends.
QString TrimSegment(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.category() == QChar::Other_Control; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool IsNumberText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

const ConditionRow* FindCaption(const QList<ConditionRow>& rows, const QString& caption)
{
    for (const ConditionRow& row : rows)
        if (row.cfname.compare(caption, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

bool IsAggregated(const QString& efname)
{
    return efname.contains(QLatin1String("sum")) || efname.contains(QLatin1String("avg"));
}

// The value of column c in the first row of etname whose column a equals
// value; empty when no row matches.
QString LookUp(QSqlDatabase db, const ConditionRow& row, const QStringList& parts, const QString& value)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from %1 where %2=?").arg(SqlIdent(row.etname), SqlIdent(parts.at(0).trimmed())));
    q.addBindValue(value);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(parts.at(2).trimmed()).toString();
}

void StoreContent(QSqlDatabase db, const QString& reportName, const QString& cfname, const QString& value)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update readset set content=? where rname=? and setname='查询条件' and cfname=?"));
    q.addBindValue(value);
    q.addBindValue(reportName);
    q.addBindValue(cfname);
    q.exec();
}

// The connector last written at the end of an output: where its word
// starts. It is still the output's end while nothing came after it; a term
// whose text happens to end in "and" or "or" (goods.color) is no connector.
struct Connector {
    qsizetype at = -1;
    QString word;
    bool Ends(const QString& out) const { return at >= 0 && out.size() == at + word.size(); }
};

void EndConnector(QString& out, Connector& last, const QString& word)
{
    // A connector already at the end stays (a later swap changes it), a
    // bare fragment gets the word.
    if (!out.isEmpty() && !last.Ends(out)) {
        out += QLatin1Char(' ') + word;
        last = { out.size() - word.size(), word };
    }
}

void SwapConnector(QString& out, Connector& last, const QString& from, const QString& to)
{
    if (last.Ends(out) && last.word == from) {
        out.chop(from.size());
        out += QLatin1Char(' ') + to;
        last = { out.size() - to.size(), to };
    }
}

// Numbers and dates of a condition as the clerk types them: full-width
// digits, point and signs read as their ASCII forms.
QString HalfWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u >= 0xFF10 && u <= 0xFF19) || u == 0xFF0E || u == 0xFF0D || u == 0xFF0B || u == 0xFF0F)
            c = QChar(u - 0xFEE0);
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return out.trimmed();
}

enum class ValueKind { Text, Number, Date };

// What an item compares: a number item (实型, 整型, 数字型) takes numbers,
// an item chosen with the date picker dates; a lookup item compares the
// code its text stands for.
ValueKind KindOf(const ConditionRow& row, bool lookup)
{
    if (lookup)
        return ValueKind::Text;
    static const QStringList numbers { QStringLiteral("实型"), QStringLiteral("整型"), QStringLiteral("数字型"), QStringLiteral("自动加一型") };
    if (numbers.contains(row.ftype.trimmed()))
        return ValueKind::Number;
    if (row.xzname.contains(QStringLiteral("日期")) || row.ftype.trimmed() == QStringLiteral("日期型"))
        return ValueKind::Date;
    return ValueKind::Text;
}

// A date typed as year-month-day ("2013-3-5", "2013/03/05") in the stored
// form "yyyy-MM-dd"; empty when it is no date.
QString StoredDate(const QString& typed)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(HalfWidth(typed));
    if (!m.hasMatch())
        return QString();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// One term of a condition text as it was read: its SQL, whether it sums
// (a HAVING term), the brackets around it and the word joining it to the
// next term.
struct Term {
    QString sql;
    bool having = false;
    bool open = false;
    bool close = false;
    QString connector; // "and", "or", empty after the last term; "?" unknown
};

// The terms and connectors as a tree, "and" binding closer than "or" as in
// SQL.
struct Node {
    enum Kind { Leaf, And, Or } kind = Leaf;
    int term = -1;
    QList<Node> kids;
};

class TermParser {
public:
    explicit TermParser(const QList<Term>& terms)
    {
        for (int i = 0; i < terms.size(); ++i) {
            if (terms[i].open)
                m_tokens.append({ Token::Open, -1 });
            m_tokens.append({ Token::Leaf, i });
            if (terms[i].close)
                m_tokens.append({ Token::Close, -1 });
            if (i + 1 < terms.size())
                m_tokens.append({ terms[i].connector == QLatin1String("and") ? Token::And
                                      : terms[i].connector == QLatin1String("or") ? Token::Or
                                                                                  : Token::Bad,
                                  -1 });
        }
    }
    // False when the brackets do not pair or a connector is not a word of
    // the language.
    bool Parse(Node* out)
    {
        m_pos = 0;
        return Either(out) && m_pos == m_tokens.size();
    }

private:
    struct Token {
        enum Kind { Leaf, Open, Close, And, Or, Bad } kind;
        int term;
    };
    bool At(Token::Kind k) const { return m_pos < m_tokens.size() && m_tokens[m_pos].kind == k; }
    bool Either(Node* out)
    {
        Node first;
        if (!Both(&first))
            return false;
        if (!At(Token::Or)) {
            *out = first;
            return true;
        }
        out->kind = Node::Or;
        out->kids = { first };
        while (At(Token::Or)) {
            ++m_pos;
            Node next;
            if (!Both(&next))
                return false;
            out->kids.append(next);
        }
        return true;
    }
    bool Both(Node* out)
    {
        Node first;
        if (!One(&first))
            return false;
        if (!At(Token::And)) {
            *out = first;
            return true;
        }
        out->kind = Node::And;
        out->kids = { first };
        while (At(Token::And)) {
            ++m_pos;
            Node next;
            if (!One(&next))
                return false;
            out->kids.append(next);
        }
        return true;
    }
    bool One(Node* out)
    {
        if (At(Token::Open)) {
            ++m_pos;
            if (!Either(out) || !At(Token::Close))
                return false;
            ++m_pos;
            return true;
        }
        if (!At(Token::Leaf))
            return false;
        out->kind = Node::Leaf;
        out->term = m_tokens[m_pos++].term;
        return true;
    }

    QList<Token> m_tokens;
    qsizetype m_pos = 0;
};

// Whether the node holds a plain term, a summed one, or both.
void Kinds(const Node& n, const QList<Term>& terms, bool* plain, bool* summed)
{
    if (n.kind == Node::Leaf) {
        (terms[n.term].having ? *summed : *plain) = true;
        return;
    }
    for (const Node& k : n.kids)
        Kinds(k, terms, plain, summed);
}

// The conjuncts of the whole condition: its "and" parts, brackets opened.
void Conjuncts(const Node& n, QList<Node>* out)
{
    if (n.kind == Node::And) {
        for (const Node& k : n.kids)
            Conjuncts(k, out);
        return;
    }
    out->append(n);
}

// A node as SQL. In the HAVING part a plain term asks whether any record of
// the group meets it, which the group can answer beside its sums.
QString Render(const Node& n, const QList<Term>& terms, bool inHaving)
{
    if (n.kind == Node::Leaf) {
        const Term& t = terms[n.term];
        const QString sql = t.sql.trimmed();
        if (inHaving && !t.having)
            return QStringLiteral("max(case when ") + sql + QStringLiteral(" then 1 else 0 end)=1");
        return sql;
    }
    QStringList parts;
    for (const Node& k : n.kids) {
        const QString part = Render(k, terms, inHaving);
        parts << (n.kind == Node::And && k.kind == Node::Or ? QLatin1Char('(') + part + QLatin1Char(')') : part);
    }
    return parts.join(n.kind == Node::And ? QStringLiteral(" and ") : QStringLiteral(" or "));
}

// Plain and summed terms in one condition: the conjuncts of plain terms
// alone filter the records (WHERE), every other conjunct the groups
// (HAVING), so a plain term joined to a summed one by "或者" asks what the
// clerk wrote. False when the text's brackets or connectors do not read.
bool ComposeMixed(const QList<Term>& terms, QString& whereSql, QString& havingSql)
{
    Node root;
    if (!TermParser(terms).Parse(&root))
        return false;
    QList<Node> conjuncts;
    Conjuncts(root, &conjuncts);
    QStringList where, having;
    for (const Node& c : conjuncts) {
        bool plain = false, summed = false;
        Kinds(c, terms, &plain, &summed);
        const bool inHaving = summed;
        const QString sql = Render(c, terms, inHaving);
        (inHaving ? having : where) << (c.kind == Node::Or && conjuncts.size() > 1 ? QLatin1Char('(') + sql + QLatin1Char(')') : sql);
    }
    whereSql = where.isEmpty() ? QString() : QLatin1Char(' ') + where.join(QStringLiteral(" and "));
    havingSql = having.isEmpty() ? QString() : QLatin1Char(' ') + having.join(QStringLiteral(" and "));
    return true;
}

} // namespace

bool TranslateCondition(const QString& conditionText, QString& whereSql, const QString& reportName,
                        QString& havingSql, QSqlDatabase localDb, const QString& databaseKind)
{
    {
        QSqlQuery clear(localDb);
        clear.prepare(QStringLiteral("update readset set content='' where rname=? and setname='查询条件'"));
        clear.addBindValue(reportName);
        clear.exec(); // a failure here changes nothing of the translation
    }
    whereSql.clear();
    havingSql.clear();
    if (conditionText.isEmpty())
        return true;

    QList<ConditionRow> rows;
    {
        QSqlQuery q(localDb);
        q.prepare(QStringLiteral("select * from readset where rname=? and setname='查询条件' and cfname<>''"));
        q.addBindValue(reportName);
        if (q.exec()) {
            // The item's type and picker where the table keeps them.
            const QSqlRecord record = q.record();
            const int ftype = record.indexOf(QStringLiteral("ftype")), xzname = record.indexOf(QStringLiteral("xzname"));
            while (q.next())
                rows.append({q.value(QStringLiteral("cfname")).toString(), q.value(QStringLiteral("efname")).toString(),
                             q.value(QStringLiteral("etname")).toString(), ftype < 0 ? QString() : q.value(ftype).toString(),
                             xzname < 0 ? QString() : q.value(xzname).toString()});
        }
    }

    const QString& text = conditionText;
    const qsizetype length = text.size();
    qsizetype pos = 0;
    QList<Term> terms;
    Connector whereConnector, havingConnector;

    for (;;) {
        // caption
        if (pos >= length)
            break;
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0 || length - open - 1 < 2)
            return false;
        QString caption = TrimSegment(text.mid(pos, open - pos));
        Term term;
        if (caption.startsWith(QLatin1Char('('))) {
            whereSql += QLatin1Char('(');
            havingSql += QLatin1Char('(');
            caption.remove(0, 1);
            term.open = true;
        }
        const ConditionRow* row = FindCaption(rows, caption);
        if (!row)
            return false;
        const QStringList parts = SplitString(row->efname, QStringLiteral(","));
        const bool lookup = parts.size() == 3;
        const bool having = IsAggregated(row->efname);
        QString& out = having ? havingSql : whereSql;
        QString& other = having ? whereSql : havingSql;
        if (other.endsWith(QLatin1Char('(')))
            other.chop(1);
        // Where this term starts: "为空" and "不为空" rewrite the term alone.
        const qsizetype termStart = out.size();
        if (lookup)
            out += QLatin1Char(' ') + parts.at(1);
        else if (!having && databaseKind == QLatin1String("sqlserver")
                 && (caption == QStringLiteral("球镜度") || caption == QStringLiteral("柱镜度")))
            out += QStringLiteral(" cast(") + row->efname + QStringLiteral(" as float)");
        else
            out += QLatin1Char(' ') + row->efname;
        pos = open + 1;

        // operator
        const qsizetype close = text.indexOf(QLatin1Char(']'), pos);
        if (close < 0)
            return false;
        const QString op = TrimSegment(text.mid(pos, close - pos));
        pos = close + 1;
        if (op == QStringLiteral("小于等于"))
            out += QStringLiteral("<=");
        else if (op == QStringLiteral("小于"))
            out += QStringLiteral("<");
        else if (op == QStringLiteral("等于"))
            out += QStringLiteral("=");
        else if (op == QStringLiteral("不等于"))
            out += QStringLiteral("<>");
        else if (op == QStringLiteral("大于"))
            out += QStringLiteral(">");
        else if (op == QStringLiteral("大于等于"))
            out += QStringLiteral(">=");
        else if (op == QStringLiteral("包含"))
            out += QStringLiteral(" like ");
        else if (op == QStringLiteral("不包含"))
            out += QStringLiteral(" not like ");
        else if (op == QStringLiteral("为空") || op == QStringLiteral("不为空")) {
            const QString term = out.mid(termStart);
            out.truncate(termStart);
            if (op == QStringLiteral("不为空"))
                out += QStringLiteral("(") + term + QStringLiteral(" is not null  and ") + term + QStringLiteral("<>'')");
            else
                out += QStringLiteral("(") + term + (having ? QStringLiteral(" is null or ") : QStringLiteral(" is null  or ")) + term
                    + QStringLiteral("='')");
        }

        // value
        const qsizetype next = text.indexOf(QLatin1Char('['), pos);
        QString value = TrimSegment(next < 0 ? text.mid(pos) : text.mid(pos, next - pos));
        pos = next < 0 ? length : next + 1;
        bool closeGroup = false;
        if (value.endsWith(QLatin1Char(')'))) {
            value.chop(1);
            closeGroup = true;
        }
        const bool like = op == QStringLiteral("包含") || op == QStringLiteral("不包含");
        const ValueKind kind = KindOf(*row, lookup);
        const bool quoted = value.startsWith(QLatin1Char('\''));
        if (!value.isEmpty() && (kind == ValueKind::Number || (kind == ValueKind::Date && !like))) {
            // A number or a date, typed bare or quoted, or another item; any
            // other value would compare as text and answer wrongly.
            const QString typed = quoted ? (value.size() >= 2 ? value.mid(1, value.size() - 2) : QString()) : value;
            if (const ConditionRow* field = FindCaption(rows, typed)) {
                out += field->efname;
            } else if (kind == ValueKind::Number) {
                const QString number = HalfWidth(typed);
                if (!IsNumberText(number))
                    return false;
                out += number;
            } else {
                const QString date = StoredDate(typed);
                if (date.isEmpty())
                    return false;
                out += SqlQuote(date);
            }
            StoreContent(localDb, reportName, row->cfname, typed);
        } else if (quoted) {
            const QString unquoted = value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
            const QString compared = lookup ? LookUp(localDb, *row, parts, unquoted) : unquoted;
            if (like)
                out += SqlContains(compared);
            else if (!lookup && FindCaption(rows, unquoted))
                out += FindCaption(rows, unquoted)->efname;
            else
                out += SqlQuote(compared);
            StoreContent(localDb, reportName, row->cfname, unquoted);
        } else if (!value.isEmpty()) {
            if (const ConditionRow* field = FindCaption(rows, value))
                out += field->efname;
            else if (IsNumberText(value))
                out += value;
            else if (like)
                out += SqlLike(QString(), value, QString());
            else
                out += SqlQuote(value);
            StoreContent(localDb, reportName, row->cfname, value);
        } else {
            StoreContent(localDb, reportName, row->cfname, value);
        }
        term.sql = out.mid(termStart);
        term.having = having;
        term.close = closeGroup;
        if (closeGroup)
            out += QLatin1Char(')');
        terms.append(term);

        // connector
        if (pos >= length)
            break;
        const qsizetype end = text.indexOf(QLatin1Char(']'), pos);
        if (end < 0)
            return false;
        const QString word = TrimSegment(text.mid(pos, end - pos));
        pos = end + 1;
        terms.last().connector = word == QStringLiteral("并且") ? QStringLiteral("and")
            : word == QStringLiteral("或者")                    ? QStringLiteral("or")
                                                               : QStringLiteral("?");
        if (word == QStringLiteral("并且")) {
            EndConnector(havingSql, havingConnector, QStringLiteral("and"));
            EndConnector(whereSql, whereConnector, QStringLiteral("and"));
            SwapConnector(havingSql, havingConnector, QStringLiteral("or"), QStringLiteral("and"));
            SwapConnector(whereSql, whereConnector, QStringLiteral("or"), QStringLiteral("and"));
        } else if (word == QStringLiteral("或者")) {
            EndConnector(havingSql, havingConnector, QStringLiteral("or"));
            EndConnector(whereSql, whereConnector, QStringLiteral("or"));
            SwapConnector(havingSql, havingConnector, QStringLiteral("and"), QStringLiteral("or"));
            SwapConnector(whereSql, whereConnector, QStringLiteral("and"), QStringLiteral("or"));
        }
    }

    // A connector after the last term joins nothing.
    if (whereConnector.Ends(whereSql))
        whereSql.chop(whereConnector.word.size());
    if (havingConnector.Ends(havingSql))
        havingSql.chop(havingConnector.word.size());
    bool plain = false, summed = false;
    for (const Term& t : terms)
        (t.having ? summed : plain) = true;
    if (plain && summed) {
        // A connector after the last term joins nothing.
        terms.last().connector.clear();
        return ComposeMixed(terms, whereSql, havingSql);
    }
    return true;
}
