/*
 * Composes a report's statement in the same steps the window follows. It reads the readset rows of
 * the local database and takes the typed values, ticks and scope from an Input. Compose appends
 * the select and from lists, then feeds each condition row through Condition. That call adds a
 * stored fragment, a joined term, or a member of a box group through Box, which shares one text
 * with Join. Scope terms, report extras, group, having and order follow; the two alarm reports
 * rebuild the statement from lastWhere's from part instead. Each Compose call resets the Result,
 * so one Composer can compose repeatedly.
 */
#pragma once
// The standard statement of a report, composed from its local definition rows
// without the window: the select list, the from list, the conditions in stored
// order (with the values given by ord), the user's store and sales-kind scopes,
// the department and trader scopes, the few reports' own restrictions (the
// bracket 消费群查询 leaves open, the messages of the operator, the having
// part of the payment statistics), the group and the order part, and the
// stock alarms' own select lists. Typed
// values are quoted with their quotes doubled. Enough to check that every
// shipped definition gives a statement the database accepts.
#include "sqltext.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace ReportCompose {

struct Row {
    int ord = 0;
    int width = 0;
    QString etname, efname, cfname, wobject, content, qstring, def;
};

// Only rows with ifr='true' are read, in ord order or in stored (rowid) order. A failed query
// yields an empty list.
inline QList<Row> Rows(QSqlDatabase local, const QString& report, const QString& setname, bool byOrd)
{
    QSqlQuery q(local);
    q.prepare(QStringLiteral("select ord, etname, efname, cfname, wobject, content, qstring, def, width from readset "
                             "where rname=? and setname=? and ifr='true'")
        + (byOrd ? QStringLiteral(" order by ord") : QStringLiteral(" order by rowid")));
    q.addBindValue(report);
    q.addBindValue(setname);
    q.exec();
    QList<Row> rows;
    while (q.next()) {
        Row r;
        r.ord = q.value(0).toInt();
        r.etname = q.value(1).toString();
        r.efname = q.value(2).toString();
        r.cfname = q.value(3).toString();
        r.wobject = q.value(4).toString();
        r.content = q.value(5).toString();
        r.qstring = q.value(6).toString();
        r.def = q.value(7).toString();
        r.width = q.value(8).toInt();
        rows << r;
    }
    return rows;
}

// Whether the text has a "where" outside brackets and quotes: the statement's
// own where part, not one of a subquery.
inline bool HasOwnWhere(const QString& text)
{
    // Each quote flips the quoted state, so a doubled quote flips twice and leaves it unchanged.
    // For example, "select a from (select b from t where c) x" has no own where part, while
    // "select a from t where b in (select c from u)" does.
    int depth = 0;
    bool quoted = false;
    static const QRegularExpression word(QStringLiteral("^where\\b"), QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('(')) {
            ++depth;
        } else if (!quoted && c == QLatin1Char(')')) {
            --depth;
        } else if (!quoted && depth == 0 && (i == 0 || !text.at(i - 1).isLetterOrNumber())
                   && word.match(QStringView(text).mid(i)).hasMatch()) {
            return true;
        }
    }
    return false;
}

// Whether the text has an "or" outside brackets and quotes.
inline bool HasBareOr(const QString& text)
{
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        else if (!quoted && depth == 0 && text.mid(i, 4).compare(QStringLiteral(" or "), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The user's limits, turned into extra where terms by Compose for the reports listed below.
struct Scope {
    QStringList stores;  // the user's stores; empty for the super user
    QString sell;        // "零售", "批发" or empty
    QStringList classes; // the user's customer class words
};

struct Input {
    // A missing or empty value drops that condition.
    QMap<int, QString> values;   // edit texts by ord
    // A missing tick falls back to the stored default worked out in Condition.
    QMap<int, bool> ticked;      // boxes and radio buttons by ord; missing = as stored
    Scope scope;
    // The date that overdue and expiry conditions count from, so results do not depend on the real
    // date.
    QDate businessDate = QDate(2025, 12, 31);
    QString operatorName = QStringLiteral("超级用户");
    QSqlDatabase business;       // for the look-ups
};

struct Result {
    QString statement;
    // The statement as it stood before group, having and order; Alarm reuses it from "from"
    // onward.
    QString lastWhere;
    // Join fills this; the fragment is still appended when a fault is recorded.
    QStringList faults;  // joiners that disagree with the statement's own where part
};

inline const QStringList& SeededBoxReports()
{
    static const QStringList names = {
        "进货查询", "职员提成查询", "镜片进货查询", "隐形眼镜进货查询", "商品销售查询", "客户销售查询", "职员销售查询",
        "仓库销售查询", "销售流水帐查询", "进货流水帐查询", "镜片销售查询", "隐形眼镜销售查询", "品牌销售查询",
        "配镜记录查询", "销售成本查询", "调拨流水帐查询",
    };
    return names;
}
// Reports whose check boxes start a group of their own seed.
inline QString BoxSeed(const QString& report)
{
    // The seed's 'truth' value is the spot Box finds again to insert each ticked member after.
    if (SeededBoxReports().contains(report))
        return QStringLiteral("(maincheck.djtype='truth')");
    if (report == QStringLiteral("库存盘点"))
        return QStringLiteral("(storegoods.ifcheck='truth')");
    if (report == QStringLiteral("短信收发记录查询"))
        return QStringLiteral("(noteinout.way='truth')");
    return QString();
}
// Reports that get no 排序 order part, because their sorting is not done in the statement.
inline const QStringList& LocallySorted()
{
    static const QStringList names = { "商品销售查询", "客户销售查询", "职员销售查询", "仓库销售查询", "品牌销售查询",
                                       "验光师销售查询", "配镜师销售查询", "加工师销售查询", "检验员销售查询" };
    return names;
}
// Reports whose typed conditions compare with = rather than like '%…%'.
inline const QStringList& ExactMatchReports()
{
    static const QStringList names = { "镜片库存查询", "镜片销售查询", "镜片进货查询", "隐形眼镜库存查询", "隐形眼镜进货查询",
                                       "隐形眼镜销售查询", "镜架库存查询" };
    return names;
}
inline const QStringList& StoreScopeReports()
{
    static const QStringList names = {
        "进货查询", "进货流水帐查询", "镜片进货查询", "隐形眼镜进货查询", "销售日报查询", "销售月报查询", "品牌销售查询",
        "镜片销售查询", "隐形眼镜销售查询", "商品销售查询", "客户销售查询", "职员销售查询", "验光师销售查询", "配镜师销售查询",
        "加工师销售查询", "检验员销售查询", "仓库销售查询", "销售流水帐查询", "销售成本查询", "库存查询", "库存盘点",
        "业务草稿查询", "镜架库存查询", "镜片库存查询", "隐形眼镜库存查询", "经营历程查询", "消费群查询",
    };
    return names;
}
inline const QStringList& SellScopeReports()
{
    static const QStringList names = {
        "销售日报查询", "销售月报查询", "品牌销售查询", "镜片销售查询", "隐形眼镜销售查询", "商品销售查询", "客户销售查询",
        "职员销售查询", "验光师销售查询", "配镜师销售查询", "加工师销售查询", "检验员销售查询", "仓库销售查询",
        "销售流水帐查询", "销售成本查询", "业务草稿查询", "经营历程查询", "消费群查询",
    };
    return names;
}

class Composer {
public:
    Composer(QSqlDatabase local, QString report) : m_local(local), m_report(std::move(report)) { }

    Result Compose(const Input& in)
    {
        m_result = Result();
        QString& s = m_result.statement;
        s = QStringLiteral("select ");
        bool first = true;
        // Select rows go in ord order; efname values containing "truth-" are left out. The flag
        // keeps a comma from going before the first column.
        for (const Row& r : Rows(m_local, m_report, QStringLiteral("查询结果"), true)) {
            if (r.efname.contains(QStringLiteral("truth-")))
                continue;
            s += (first ? QString() : QStringLiteral(",")) + r.efname;
            first = false;
        }
        QStringList tables;
        // Table rows are read in stored order with no ifr filter and joined by commas alone.
        for (const Row& r : AllRows(QStringLiteral("查询表名")))
            tables << r.etname;
        s += QStringLiteral(" from ") + tables.join(QLatin1Char(','));
        // Conditions run in stored order, and that order decides which one gets " where " and
        // which get " and ".
        for (const Row& r : Rows(m_local, m_report, QStringLiteral("查询条件"), false))
            Condition(r, in);
        // Appended with a bare " and", so it relies on an earlier condition having opened the
        // where part.
        if (m_report == QStringLiteral("经营历程查询"))
            s += QStringLiteral(" and maincheck.ifrollback='false'");
        // Closes the bracket that a stored condition of this report leaves open, unless the text
        // mentions ifrollback.
        if (m_report == QStringLiteral("消费群查询") && !s.contains(QStringLiteral("ifrollback")))
            s += QStringLiteral(")");
        // An empty store list, as for the super user, adds nothing. Stores A and B add "
        // (store.name='A' or store.name='B')".
        if (!in.scope.stores.isEmpty() && StoreScopeReports().contains(m_report)) {
            QStringList terms;
            for (const QString& store : in.scope.stores)
                terms << QStringLiteral("store.name=") + SqlQuote(store);
            Join(QStringLiteral(" (") + terms.join(QStringLiteral(" or ")) + QStringLiteral(")"));
        }
        // A 零售 scope hides 批发单 documents; any other non-empty scope hides 零售单.
        if (!in.scope.sell.isEmpty() && SellScopeReports().contains(m_report))
            Join(in.scope.sell == QStringLiteral("零售") ? QStringLiteral(" maincheck.djtype<>'批发单'")
                                                        : QStringLiteral(" maincheck.djtype<>'零售单'"));
        // The wage reports match the same store names against pay.bm.
        if (!in.scope.stores.isEmpty()
            && (m_report == QStringLiteral("职员工资查询") || m_report == QStringLiteral("部门工资查询"))) {
            QStringList terms;
            for (const QString& store : in.scope.stores)
                terms << QStringLiteral("pay.bm=") + SqlQuote(store);
            Join(QStringLiteral(" (") + terms.join(QStringLiteral(" or ")) + QStringLiteral(")"));
        }
        if (m_report == QStringLiteral("往来客商查询") || m_report == QStringLiteral("事务查询")) {
            if (!in.scope.sell.isEmpty())
                Join(QStringLiteral(" customer.class like ") + SqlQuote(QStringLiteral("/") + in.scope.sell + QStringLiteral("客户%")));
            QStringList terms;
            for (const QString& c : in.scope.classes)
                terms << QStringLiteral("customer.class like ") + SqlQuote(QStringLiteral("%") + c + QStringLiteral("%"));
            if (!terms.isEmpty())
                Join(QStringLiteral(" (") + terms.join(QStringLiteral(" or ")) + QStringLiteral(")"));
        }
        if (m_report == QStringLiteral("业务草稿查询"))
            Join(QStringLiteral("maincheck.djtype not like '%模板%'"));
        if (m_report == QStringLiteral("消息记录查询"))
            Join(QStringLiteral(" (fsr=") + SqlQuote(in.operatorName)
                 + QStringLiteral(" or (trim(coalesce(jsr,''))='' or instr(','||replace(replace(trim(coalesce(jsr,'')),' ,',','),', ',',')||',', ")
                 + SqlQuote(QStringLiteral(",") + in.operatorName + QStringLiteral(",")) + QStringLiteral(")>0))"));
        // Taken after every where term and before group, having and order.
        m_result.lastWhere = s;
        const QString group = FirstQstring(QStringLiteral("分组"));
        if (!group.isEmpty())
            s += QStringLiteral(" ") + group;
        if (m_report == QStringLiteral("职员回款统计") || m_report == QStringLiteral("客户回款统计"))
            s += QStringLiteral(" having sum(sfmoney)>0");
        const bool alarm = m_report == QStringLiteral("库存上限报警") || m_report == QStringLiteral("库存下限报警");
        // The alarm reports replace the whole statement, so the ordinary order part is not added
        // for them.
        if (alarm)
            Alarm(in);
        else if (!LocallySorted().contains(m_report) && !FirstQstring(QStringLiteral("排序")).isEmpty())
            s += QStringLiteral(" ") + FirstQstring(QStringLiteral("排序"));
        return m_result;
    }

private:
    // Only etname is filled in, and rows are not filtered by ifr.
    QList<Row> AllRows(const QString& setname)
    {
        QSqlQuery q(m_local);
        q.prepare(QStringLiteral("select etname from readset where rname=? and setname=? order by rowid"));
        q.addBindValue(m_report);
        q.addBindValue(setname);
        q.exec();
        QList<Row> rows;
        while (q.next()) {
            Row r;
            r.etname = q.value(0).toString();
            rows << r;
        }
        return rows;
    }
    // The first row in stored order; empty if the report has none.
    QString FirstQstring(const QString& setname)
    {
        QSqlQuery q(m_local);
        q.prepare(QStringLiteral("select qstring from readset where rname=? and setname=? order by rowid"));
        q.addBindValue(m_report);
        q.addBindValue(setname);
        q.exec();
        return q.next() ? q.value(0).toString() : QString();
    }
    // The window's joiner: " and " once the text holds "where" anywhere.
    void Join(const QString& fragment)
    {
        QString& s = m_result.statement;
        // The window's test is a plain substring search. A "where" inside a subquery or a quoted
        // value therefore counts, and HasOwnWhere catches where the two disagree.
        const bool says = s.contains(QStringLiteral("where"));
        if (says != HasOwnWhere(s))
            m_result.faults << QStringLiteral("joiner before: ") + fragment;
        s += (says ? QStringLiteral(" and ") : QStringLiteral(" where ")) + fragment;
    }

    void Condition(const Row& r, const Input& in)
    {
        QString& s = m_result.statement;
        // A stored fragment goes in after a space with no joiner, so it must carry its own.
        if (!r.qstring.isEmpty()) {
            s += QStringLiteral(" ") + r.qstring;
            return;
        }
        const QString e = r.efname;
        if (r.wobject == QStringLiteral("checkbox") || r.wobject == QStringLiteral("radiobutton")) {
            // A box without a given tick is on only if its default is 上一次的值 and its etname holds
            // "true".
            const bool on = in.ticked.contains(r.ord) ? in.ticked.value(r.ord)
                                                      : (r.def == QStringLiteral("上一次的值") && r.etname == QStringLiteral("true"));
            if (r.wobject == QStringLiteral("radiobutton")) {
                // A radio button adds an equality with its content only when on; when off it adds
                // nothing.
                if (on)
                    Join(e + QStringLiteral("=") + SqlQuote(r.content));
                return;
            }
            Box(r, on, in);
            return;
        }
        // The commission's target and rate are read by the grid, not the statement.
        if (r.cfname.startsWith(QStringLiteral("提成计算公式")) || r.cfname.contains(QStringLiteral("提成比例")))
            return;
        // A condition with no typed value adds nothing.
        const QString v = in.values.value(r.ord);
        if (v.isEmpty())
            return;
        if (r.cfname == QStringLiteral("起始日期"))
            Join(e + QStringLiteral(">=") + SqlQuote(v));
        else if (r.cfname == QStringLiteral("终止日期"))
            Join(e + QStringLiteral("<=") + SqlQuote(v));
        else if (r.cfname == QStringLiteral("起始时间") || r.cfname == QStringLiteral("终止时间"))
            Join(QStringLiteral(" cast(substr(") + e + QStringLiteral(",12,2) as integer)")
                 + (r.cfname == QStringLiteral("起始时间") ? QStringLiteral(">=") : QStringLiteral("<")) + QString::number(v.toInt()));
        else if (r.cfname == QStringLiteral("到期天数大于") || r.cfname == QStringLiteral("到期天数小于")) {
            // A value that is not a number counts as 0 days. With the default date, 30 gives " and
            // goods.spxq>'2026-01-30'". The term is appended with " and", not through Join.
            bool ok = false;
            const int days = v.toInt(&ok);
            const QString d = in.businessDate.addDays(ok ? days : 0).toString(QStringLiteral("yyyy-MM-dd"));
            s += (r.cfname == QStringLiteral("到期天数大于") ? QStringLiteral(" and goods.spxq>") : QStringLiteral(" and goods.spxq<"))
                + SqlQuote(d);
        } else if (e.count(QLatin1Char(',')) == 2) {
            // An efname of the form "a,b,c" looks up the etname row whose a equals the value, then
            // joins b=(that row's c), unquoted.
            const QStringList parts = e.split(QLatin1Char(','));
            QSqlQuery q(in.business);
            // Only the typed value is quoted; the table and column names come from the definition.
            q.exec(QStringLiteral("select * from ") + r.etname + QStringLiteral(" where ") + parts[0] + QStringLiteral("=") + SqlQuote(v));
            // A name that is not found matches no row.
            Join(q.next() ? parts[1] + QStringLiteral("=") + q.record().value(parts[2]).toString() : QStringLiteral("1=0"));
        } else if (ExactMatchReports().contains(m_report)) {
            Join(e + QStringLiteral("=") + SqlQuote(v));
        } else if (e == QStringLiteral("spelling") && m_report == QStringLiteral("往来客商查询")) {
            // The spelling is matched in upper or lower case only, not mixed.
            Join(QStringLiteral("(spelling=") + SqlQuote(v.toUpper()) + QStringLiteral(" or spelling=") + SqlQuote(v.toLower())
                 + QStringLiteral(")"));
        } else {
            // The default condition is a substring match.
            Join(e + QStringLiteral(" like ") + SqlQuote(QStringLiteral("%") + v + QStringLiteral("%")));
        }
    }

    void Box(const Row& r, bool on, const Input& in)
    {
        QString& s = m_result.statement;
        const QString e = r.efname;
        const bool stock = m_report == QStringLiteral("库存盘点") || m_report == QStringLiteral("库存查询")
            || m_report == QStringLiteral("品牌库存查询");
        // Only a ticked box adds this, appended straight with " and".
        if (stock && r.cfname == QStringLiteral("不显示库存为零的商品") && on) {
            s += QStringLiteral(" and storegoods.kcnumber<>0");
            return;
        }
        // For the receivable and payable reports, a ticked 只显示超期 box keeps only due dates before
        // the business date. Any ticked box on these reports adds no group member.
        if (m_report == QStringLiteral("应收单据查询") || m_report == QStringLiteral("应付单据查询")) {
            if (on && r.cfname.startsWith(QStringLiteral("只显示超期")))
                s += QStringLiteral(" and maincheck.ysrq<>'' and maincheck.ysrq<")
                    + SqlQuote(in.businessDate.toString(QStringLiteral("yyyy-MM-dd")));
            if (on)
                return;
        }
        const QString seed = BoxSeed(m_report);
        // The members go right after the seed's value, so the seed is found
        // again without its closing bracket.
        if (!seed.isEmpty() && !s.contains(seed.chopped(1)))
            Join(seed);
        // An unticked box only lays the seed.
        if (!on)
            return;
        const QString member = e + QStringLiteral("=") + SqlQuote(r.content);
        // With no where yet, the box opens the where part with a bracketed group of its own.
        if (!s.contains(QStringLiteral("where"))) {
            s += QStringLiteral(" where (") + member + QStringLiteral(")");
        } else if (s.contains(QStringLiteral("truth"))) {
            // The member goes straight after the first "truth'", six characters past its start,
            // inside the seed's bracket.
            const int at = s.indexOf(QStringLiteral("truth'")) + 6;
            s.insert(at, QStringLiteral(" or ") + member);
        } else if (s.endsWith(QLatin1Char(')'))) {
            s.chop(1);
            s += QStringLiteral(" or ") + member + QStringLiteral(")");
        } else {
            s += QStringLiteral(" and (") + member + QStringLiteral(")");
        }
    }

    // Four variants: over or under the limit, for all stores or for one. For all stores, the stock
    // is summed per goods item and compared with sum(limit)/count(*), which is the goods item's
    // own limit because every joined row repeats it: a limit of 10 over 3 rows gives 30/3 = 10.
    // For one store, the store row's own limit is used.
    void Alarm(const Input& in)
    {
        QString& s = m_result.statement;
        QString store;
        for (const Row& r : Rows(m_local, m_report, QStringLiteral("查询条件"), false))
            if (r.efname == QStringLiteral("store.name"))
                store = in.values.value(r.ord);
        // Everything from the first "from" of the saved statement is kept, including its where
        // part; the " and" terms added below rely on a where already being there.
        const QString tail = m_result.lastWhere.mid(m_result.lastWhere.indexOf(QStringLiteral("from")));
        const bool upper = m_report == QStringLiteral("库存上限报警");
        if (upper && store.isEmpty())
            s = QStringLiteral("select goods.id,goods.number,goods.name,sum(storegoods.kcnumber) as kcnumber,goods.uplimit,"
                               "(sum(storegoods.kcnumber)-goods.uplimit) as tznumber ")
                + tail
                + QStringLiteral(" and goods.uplimit is not null and goods.uplimit<>0 group by goods.id,goods.number,goods.name,"
                                 "goods.uplimit having sum(storegoods.kcnumber)>sum(goods.uplimit)/count(*)");
        else if (upper)
            s = QStringLiteral("select goods.id,goods.number,goods.name,storegoods.kcnumber as kcnumber,storegoods.uplimit,"
                               "(storegoods.kcnumber-storegoods.uplimit) as tznumber ")
                + tail
                + QStringLiteral(" and storegoods.uplimit is not null and storegoods.uplimit<>0 and storegoods.kcnumber>storegoods.uplimit");
        else if (store.isEmpty())
            s = QStringLiteral("select goods.id,goods.number,goods.name,sum(storegoods.kcnumber) as kcnumber,goods.downlimit,goods.uplimit,"
                               "max(goods.uplimit-sum(storegoods.kcnumber),0) as tznumber ")
                + tail
                + QStringLiteral(" and goods.downlimit is not null group by goods.id,goods.number,goods.name,goods.downlimit,goods.uplimit "
                                 "having sum(storegoods.kcnumber)<sum(goods.downlimit)/count(*)");
        else
            s = QStringLiteral("select goods.id,goods.number,goods.name,storegoods.kcnumber as kcnumber,storegoods.downlimit,"
                               "storegoods.uplimit,max(storegoods.uplimit-storegoods.kcnumber,0) as tznumber ")
                + tail + QStringLiteral(" and storegoods.downlimit is not null  and storegoods.kcnumber<storegoods.downlimit");
        // Alarms take their order part even though Compose skips the ordinary one for them.
        const QString order = FirstQstring(QStringLiteral("排序"));
        if (!order.isEmpty())
            s += QStringLiteral(" ") + order;
    }

    QSqlDatabase m_local;
    QString m_report;
    // Rebuilt by each Compose call; Join, Condition, Box and Alarm all write into it.
    Result m_result;
};

} // namespace ReportCompose
