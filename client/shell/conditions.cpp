#include "conditions.h"

#include "sqltext.h"
#include "textfuncs.h"

#include <QList>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {

struct ConditionRow {
    QString cfname;
    QString efname;
    QString etname;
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

void EndConnector(QString& out, const QString& word)
{
    // "and" / "or" at the end of a fragment is replaced, a bare fragment gets the word.
    const QString add = QLatin1Char(' ') + word;
    if (!out.isEmpty() && !out.endsWith(QLatin1String("and")) && !out.endsWith(QLatin1String("or")))
        out += add;
}

void SwapConnector(QString& out, const QString& from, const QString& to)
{
    if (out.endsWith(from)) {
        out.chop(from.size());
        out += QLatin1Char(' ') + to;
    }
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
        q.prepare(QStringLiteral("select cfname, efname, etname from readset where rname=? and setname='查询条件' and cfname<>''"));
        q.addBindValue(reportName);
        if (q.exec())
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }

    const QString& text = conditionText;
    const qsizetype length = text.size();
    qsizetype pos = 0;

    for (;;) {
        // caption
        if (pos >= length)
            break;
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0 || length - open - 1 < 2)
            return false;
        QString caption = TrimSegment(text.mid(pos, open - pos));
        if (caption.startsWith(QLatin1Char('('))) {
            whereSql += QLatin1Char('(');
            havingSql += QLatin1Char('(');
            caption.remove(0, 1);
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
        if (value.startsWith(QLatin1Char('\''))) {
            const QString unquoted = value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
            const bool like = op == QStringLiteral("包含") || op == QStringLiteral("不包含");
            const QString compared = lookup ? LookUp(localDb, *row, parts, unquoted) : unquoted;
            if (like)
                out += SqlQuote(QLatin1Char('%') + compared + QLatin1Char('%'));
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
            else
                out += SqlQuote(value);
            StoreContent(localDb, reportName, row->cfname, value);
        } else {
            StoreContent(localDb, reportName, row->cfname, value);
        }
        if (closeGroup)
            out += QLatin1Char(')');

        // connector
        if (pos >= length)
            break;
        const qsizetype end = text.indexOf(QLatin1Char(']'), pos);
        if (end < 0)
            return false;
        const QString word = TrimSegment(text.mid(pos, end - pos));
        pos = end + 1;
        if (word == QStringLiteral("并且")) {
            EndConnector(havingSql, QStringLiteral("and"));
            EndConnector(whereSql, QStringLiteral("and"));
            SwapConnector(havingSql, QStringLiteral("or"), QStringLiteral("and"));
            SwapConnector(whereSql, QStringLiteral("or"), QStringLiteral("and"));
        } else if (word == QStringLiteral("或者")) {
            EndConnector(havingSql, QStringLiteral("or"));
            EndConnector(whereSql, QStringLiteral("or"));
            SwapConnector(havingSql, QStringLiteral("and"), QStringLiteral("or"));
            SwapConnector(whereSql, QStringLiteral("and"), QStringLiteral("or"));
        }
    }

    for (QString* out : {&whereSql, &havingSql}) {
        if (out->endsWith(QLatin1String("and")))
            out->chop(3);
        if (out->endsWith(QLatin1String("or")))
            out->chop(2);
    }
    return true;
}
