/*
 * Builds the SQL of a report's common query from its edit conditions and the user's rights.
 * Compose starts from the select list and the tables and appends one term for each condition with
 * a value. It then adds the class filter, reversal, scope, today-only, single-customer, template
 * and message terms. It also returns the content or etname value to write back for each condition,
 * and any refusal message. Finish adds the group, having and order parts, or rebuilds the
 * stock-alarm statements around the from part; ClassStatement adds the class-tree filter. Most
 * terms go through Joiner, so the first opens with where and later ones with and.
 */
#include "standardquery.h"
#include "chosenconditions.h"
#include "classpaths.h"
#include "reports/framework/reporttraits.h"

#include "reportnames.h"
#include "sqllike.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QDate>
#include <QSet>

namespace StandardQuery {

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// A template, so that both an initializer list and a Seed's QList of names can be searched.
template <typename Names>
bool InList(const QString& report, const Names& names)
{
    for (const char* n : names)
        if (report == QString::fromUtf8(n))
            return true;
    return false;
}

bool In(const QString& report, std::initializer_list<const char*> names) { return InList(report, names); }

// The pieces of a "|" list that are not empty.
QStringList Pieces(const QString& list)
{
    QStringList pieces;
    for (const QString& p : SplitString(list, QStringLiteral("|")))
        if (!p.isEmpty())
            pieces.append(p);
    return pieces;
}

// "(col=v1 or col=v2)" with an operator and value form per piece.
QString OrGroup(const QStringList& pieces, const std::function<QString(const QString&)>& term)
{
    QString group = QStringLiteral(" (") + term(pieces.first());
    for (int i = 1; i < pieces.size(); ++i)
        group += QStringLiteral(" or ") + term(pieces[i]);
    return group + QLatin1Char(')');
}

// The last character, line breaks ignored.
QChar LastChar(const QString& text)
{
    for (int i = int(text.size()) - 1; i >= 0; --i)
        if (text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            return text[i];
    return QChar();
}

// A value looked up as it goes into SQL: a number as it stands, any other
// text quoted.
QString LookedUpValue(const QString& v)
{
    bool ok = false;
    v.toDouble(&ok);
    return ok && !v.trimmed().isEmpty() ? v.trimmed() : SqlQuote(v);
}

// Only code points below 128 change case; every other character is kept as it is.
QString AsciiCase(const QString& text, bool upper)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 128)
            c = upper ? c.toUpper() : c.toLower();
    return out;
}

// A group opener for the check boxes of the listed reports; the checked boxes' terms are or-ed
// into it.
struct Seed {
    const char* text;
    QList<const char*> reports;
};

} // namespace

QString MessageAddresseeCondition(const QString& userName)
{
    // jsr is wrapped in commas, with one space on either side of each comma removed, and the
    // user's name is looked for between commas. "ann, bob" becomes ",ann,bob," and matches ",bob,"
    // but not ",bo,". An empty jsr matches every user.
    const QString list = QStringLiteral("','||replace(replace(trim(coalesce(jsr,'')),' ,',','),', ',',')||','");
    return QStringLiteral("(trim(coalesce(jsr,''))='' or instr(") + list + QStringLiteral(", ")
        + SqlQuote(QLatin1Char(',') + userName.trimmed() + QLatin1Char(',')) + QStringLiteral(")>0)");
}

QString Joiner(const QString& statement)
{
    // Looks for the lower-case text "where" anywhere in the statement, including in the select
    // list or a row's qstring.
    return statement.contains(QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
}

bool StoreScoped(const QString& report)
{
    return In(report, { "进货查询", "进货流水帐查询", "镜片进货查询", "隐形眼镜进货查询", "销售日报查询", "销售月报查询", "品牌销售查询",
                        "镜片销售查询", "隐形眼镜销售查询", "商品销售查询", "客户销售查询", "职员销售查询", "验光师销售查询",
                        "配镜师销售查询", "加工师销售查询", "检验员销售查询", "仓库销售查询", "销售流水帐查询", "销售成本查询",
                        "库存查询", "库存盘点", "业务草稿查询", "镜架库存查询", "镜片库存查询", "隐形眼镜库存查询", "经营历程查询",
                        "消费群查询" });
}

QStringList ScopeStores(const QString& list) { return Pieces(list); }

// The store list limits store.name for the store-scoped reports and pay.bm for the wage reports. A
// sell scope of 零售 or 批发 leaves out the other kind of document. For the trader reports, the sell
// scope limits the customer class instead, next to the class scope.
QString ScopeFragments(const QString& report, const QString& start, const UserScope& scope)
{
    QString st = start;
    auto add = [&](const QString& fragment) { st += Joiner(st) + fragment; };
    if (StoreScoped(report)) {
        const QStringList stores = Pieces(scope.store);
        if (!stores.isEmpty())
            add(OrGroup(stores, [](const QString& p) { return QStringLiteral("store.name=") + SqlQuote(p); }));
    }
    if (In(report, { "销售日报查询", "销售月报查询", "品牌销售查询", "镜片销售查询", "隐形眼镜销售查询", "商品销售查询", "客户销售查询",
                     "职员销售查询", "验光师销售查询", "配镜师销售查询", "加工师销售查询", "检验员销售查询", "仓库销售查询",
                     "销售流水帐查询", "销售成本查询", "业务草稿查询", "经营历程查询", "消费群查询" })) {
        if (scope.sell == S("零售"))
            add(S(" maincheck.djtype<>'批发单'"));
        else if (scope.sell == S("批发"))
            add(S(" maincheck.djtype<>'零售单'"));
    }
    if (In(report, { "职员工资查询", "部门工资查询" })) {
        const QStringList stores = Pieces(scope.store);
        if (!stores.isEmpty())
            add(OrGroup(stores, [](const QString& p) { return QStringLiteral("pay.bm=") + SqlQuote(p); }));
    }
    if (In(report, { "往来客商查询", "事务查询" })) {
        if (!scope.sell.isEmpty())
            add(QStringLiteral(" customer.class like ") + SqlQuote(QLatin1Char('/') + scope.sell + S("客户%")));
        const QString classes = ClassScopeCondition(QStringLiteral("customer.class"), scope.customer);
        if (!classes.isEmpty())
            add(QStringLiteral(" (") + classes + QLatin1Char(')'));
    }
    return st;
}

Result Compose(const Input& in)
{
    Result out;
    const QString& report = in.report;
    QString st = QStringLiteral("select ") + in.selectList + QStringLiteral(" from ") + in.tables.join(QLatin1Char(','));
    QStringList customerTerms; // the like conditions on customer.number / customer.name

    static const QList<Seed> seeds {
        { " (maincheck.djtype='truth')", { "进货查询", "职员提成查询", "镜片进货查询", "隐形眼镜进货查询", "商品销售查询", "客户销售查询",
                                         "职员销售查询", "仓库销售查询", "销售流水帐查询", "进货流水帐查询", "镜片销售查询",
                                         "隐形眼镜销售查询", "品牌销售查询", "配镜记录查询", "销售成本查询", "调拨流水帐查询" } },
        { " (storegoods.ifcheck='truth')", { "库存盘点" } },
        { " (noteinout.way='truth')", { "短信收发记录查询" } },
    };

    for (int i = 0; i < in.conditions.size(); ++i) {
        const ReadsetRow& row = in.conditions[i];
        auto write = [&](const QString& column, const QString& value) { out.writes.append({ i, column, value }); };
        // A row with its own qstring adds that text as it stands, with no Joiner, and nothing is
        // written back for it.
        if (!row.qstring.isEmpty()) {
            st += QLatin1Char(' ') + row.qstring;
            continue;
        }
        // A condition whose control is missing adds no term and writes nothing.
        const ControlValue control = in.value ? in.value(row.ord) : ControlValue();
        if (!control.exists)
            continue;
        const QString& E = row.efname;
        const QString V = control.text;
        // The two commission rows only store numbers: an empty one counts as 0, and any other text
        // that is not a number stops the compose with a message.
        if (!control.isCheck && (row.cfname == S("提成计算公式：（营业员销售额－任务额") || row.cfname == S("）*提成比例(%)"))) {
            const QString value = V.isEmpty() ? QStringLiteral("0") : V;
            bool ok = false;
            value.toDouble(&ok);
            if (!ok) {
                out.message = S("请输入数字。");
                return out;
            }
            write(QStringLiteral("content"), value);
            if (row.cfname.startsWith(S("提成"))) {
                out.commissionTarget = value;
                out.hasTarget = true;
            } else {
                out.commissionRate = value;
                out.hasRate = true;
            }
            continue;
        }
        if (control.isCheck) {
            const QString flag = control.checked ? QStringLiteral("true") : QStringLiteral("false");
            // A radio button adds its term only when checked, but its etname flag is written
            // either way.
            if (row.wobject == QStringLiteral("radiobutton")) {
                if (control.checked)
                    st += Joiner(st) + E + QLatin1Char('=') + SqlQuote(row.content);
                write(QStringLiteral("etname"), flag);
                continue;
            }
            if (row.wobject != QStringLiteral("checkbox"))
                continue;
            // The overdue term is added only when checked; an unchecked box here goes on to the
            // seed logic below.
            if (In(report, { "应收单据查询", "应付单据查询" }) && control.checked) {
                if (row.cfname == S("只显示超期应收单据") || row.cfname == S("只显示超期应付单据"))
                    st += S(" and maincheck.ysrq<>'' and maincheck.ysrq<") + SqlQuote(in.businessDate);
                write(QStringLiteral("etname"), flag);
                continue;
            }
            if (ReportTraitTable::Of(report).zeroStockOption && control.checked && row.cfname == S("不显示库存为零的商品")) {
                st += S(" and storegoods.kcnumber<>0");
                write(QStringLiteral("etname"), flag);
                continue;
            }
            // A seed is added for every checkbox of its reports, whether or not that box is
            // checked. Joiner's trailing space is chopped because the seed text begins with one.
            for (const Seed& seed : seeds) {
                if (!InList(report, seed.reports))
                    continue;
                const QString text = QString::fromUtf8(seed.text);
                // The seed is there once: its member text, however many
                // boxes joined the group after it.
                if (!st.contains(text.mid(2, text.size() - 3)))
                    st += Joiner(st).chopped(1) + text;
            }
            if (control.checked) {
                const QString member = E + QLatin1Char('=') + SqlQuote(row.content);
                if (st.contains(QStringLiteral("where"))) {
                    // A checked member goes right after the first "truth'", which joins it to the
                    // seed's group. Two checked boxes with values x then y give "
                    // (maincheck.djtype='truth' or E='y' or E='x')": the latest member comes
                    // first.
                    const int at = int(st.indexOf(QStringLiteral("truth'")));
                    if (at >= 0) {
                        st.insert(at + 6, QStringLiteral(" or ") + member);
                    } else if (LastChar(st) == QLatin1Char(')')) {
                        // Line breaks after the ')' are dropped first, so that chop(1) removes the
                        // ')' itself.
                        while (st.endsWith(QLatin1Char('\n')) || st.endsWith(QLatin1Char('\r')))
                            st.chop(1);
                        st.chop(1);
                        st += QStringLiteral(" or ") + member + QLatin1Char(')');
                    } else {
                        st += QStringLiteral(" and (") + member + QLatin1Char(')');
                    }
                } else {
                    st += QStringLiteral(" where (") + member + QLatin1Char(')');
                }
            }
            write(QStringLiteral("etname"), flag);
            continue;
        }
        // An emptied condition is written back as empty and adds no term.
        if (V.isEmpty()) {
            write(QStringLiteral("content"), QString());
            continue;
        }
        write(QStringLiteral("content"), V);
        if (row.cfname == S("起始日期")) {
            st += Joiner(st) + E + QStringLiteral(">=") + SqlQuote(V);
        } else if (row.cfname == S("终止日期")) {
            st += Joiner(st) + E + QStringLiteral("<=") + SqlQuote(V);
        } else if (row.cfname == S("起始时间") || row.cfname == S("终止时间")) {
            const bool from = row.cfname == S("起始时间");
            bool ok = false;
            const int hour = V.trimmed().toInt(&ok);
            if (!ok) {
                out.message = from ? S("起始时间请输入整数。") : S("终止时间请输入整数。");
                return out;
            }
            const QString op = from ? QStringLiteral(">=") : QStringLiteral("<");
            if (in.databaseKind == QStringLiteral("sqlserver"))
                st += Joiner(st) + QStringLiteral(" cast(substring(") + E + QStringLiteral(",12,2) as int)") + op + QString::number(hour);
            else if (in.databaseKind == QStringLiteral("interbase"))
                // The hour of the stored "yyyy-MM-dd hh:mm" text.
                st += Joiner(st) + QStringLiteral(" cast(substr(") + E + QStringLiteral(",12,2) as integer)") + op + QString::number(hour);
        } else if (row.cfname == S("到期天数大于") || row.cfname == S("到期天数小于")) {
            QDate d = QDate::fromString(in.businessDate, QStringLiteral("yyyy-MM-dd"));
            bool ok = false;
            const int days = V.trimmed().toInt(&ok);
            // A days value that is not a number, or a business date that is not valid, compares
            // with the business date itself. Otherwise 30 days gives the date 30 days after it.
            // The term always begins with a literal " and ".
            const QString date = ok && d.isValid() ? d.addDays(days).toString(QStringLiteral("yyyy-MM-dd")) : in.businessDate;
            st += (row.cfname == S("到期天数大于") ? QStringLiteral(" and goods.spxq>") : QStringLiteral(" and goods.spxq<")) + SqlQuote(date);
        } else if (E.count(QLatin1Char(',')) == 2) {
            const QStringList abc = E.split(QLatin1Char(','));
            bool found = false;
            const QString value = in.lookUp ? in.lookUp(row.etname, abc[0], V, abc[2], &found) : QString();
            // A record that is not there matches nothing.
            st += Joiner(st) + abc[1] + QLatin1Char('=') + (found ? LookedUpValue(value) : QStringLiteral("NULL"));
        } else if (const ReportNames::WholeMatch whole = ReportNames::WageCondition(report, E); whole != ReportNames::WholeMatch::None) {
            // Year and month are texts of a number ("1", "2013"): typed "01"
            // finds month 1 and never 10, 11 or 12.
            bool number = false;
            const qlonglong n = V.trimmed().toLongLong(&number);
            if (whole == ReportNames::WholeMatch::Number && number)
                st += Joiner(st) + QStringLiteral("cast(") + E + QStringLiteral(" as integer)=") + QString::number(n);
            else
                st += Joiner(st) + E + QLatin1Char('=') + SqlQuote(V.trimmed());
        } else if (ReportNames::ComparesExactly(report)) {
            // An exact match on the text as typed, spaces included.
            st += Joiner(st) + E + QLatin1Char('=') + SqlQuote(V);
        } else if (E == QStringLiteral("spelling") && ReportTraitTable::Of(report).spellingEitherCase) {
            // "ab" gives spelling='AB' or spelling='ab'.
            st += Joiner(st) + QStringLiteral("(spelling=") + SqlQuote(AsciiCase(V, true)) + QStringLiteral(" or spelling=")
                + SqlQuote(AsciiCase(V, false)) + QLatin1Char(')');
        } else if (const QString exact = ChosenRecordCondition(row, V, control.chosen); !exact.isEmpty()) {
            st += Joiner(st) + exact;
        } else {
            // Every remaining condition is a contains-like. The ones on a customer column are kept
            // for the single-customer check below.
            const QString term = E + QStringLiteral(" like ") + SqlContains(V);
            st += Joiner(st) + term;
            if (E.startsWith(QStringLiteral("customer.number")) || E.startsWith(QStringLiteral("customer.name")))
                customerTerms.append(term);
        }
    }

    if (!in.classFilter.isEmpty())
        st += Joiner(st) + in.classFilter;
    if (ReportTraitTable::Of(report).reversedOnRequest && !in.includeReversed)
        st += Joiner(st) + S("maincheck.ifrollback='false'");
    if (report == S("消费群查询") && !st.contains(QStringLiteral("ifrollback")))
        st += QLatin1Char(')');
    // Runs only when the scope has been loaded and the user is not a superuser, and only after
    // every condition term is in place.
    if (!in.superUser && in.scope.loaded)
        st = ScopeFragments(report, st, in.scope);
    if (in.todayOnlySales)
        st += Joiner(st) + QStringLiteral("maincheck.rq=") + SqlQuote(in.businessDate);
    // The report needs a like on customer.number, or on customer.name where its traits allow that.
    // When countCustomers is given, the like terms together must match at most one customer. Every
    // early return leaves statement empty and sets message; the writes gathered so far stay in
    // out.
    if (in.singleCustomerOnly) {
        const ReportTraits& traits = ReportTraitTable::Of(report);
        if (traits.singleCustomerRight) {
            bool ok = st.contains(QStringLiteral("customer.number like"))
                || (traits.singleCustomerByName && st.contains(QStringLiteral("customer.name like")));
            // The like conditions must also single out one customer.
            if (ok && in.countCustomers && !customerTerms.isEmpty())
                ok = in.countCustomers(customerTerms.join(QStringLiteral(" and "))) <= 1;
            if (!ok) {
                out.message = S(traits.singleCustomerRefusal);
                return out;
            }
        }
    }
    // Templates are kept as unaudited documents of a "…模板" type: they are
    // no drafts to audit or delete here.
    if (ReportTraitTable::Of(report).withoutTemplates)
        st += Joiner(st) + QStringLiteral("maincheck.djtype not like ") + SqlQuote(S("%模板%"));
    // A message shows to its sender, to users listed in jsr, and to everyone when jsr is empty.
    if (ReportTraitTable::Of(report).ownMessagesOnly)
        st += Joiner(st) + QStringLiteral(" (fsr=") + SqlQuote(in.operatorName) + QStringLiteral(" or ")
            + MessageAddresseeCondition(in.operatorName) + QStringLiteral(")");
    out.statement = st;
    return out;
}

QString Finish(const QString& report, const QString& statement, const QString& groupPart, const QString& orderPart,
               const QString& alarmStore)
{
    QString st = statement;
    if (!groupPart.isEmpty())
        st += QLatin1Char(' ') + groupPart;
    // Only these two reports keep rows with sfmoney above zero; 供货商收款统计 does not.
    if (In(report, { "职员回款统计", "客户回款统计" }))
        st += S(" having sum(sfmoney)>0");
    const bool alarm = ReportTraitTable::Of(report).stockAlarm;
    if (!alarm) {
        // A locally sorted report gets no order part here.
        if (!ReportNames::IsLocallySorted(report) && !orderPart.isEmpty())
            st += QLatin1Char(' ') + orderPart;
        return st;
    }
    // Everything from the first "from" on is kept; the select list is replaced. An empty
    // alarmStore means all stores, and any other value means per-store rows; the store's name
    // itself is not used here.
    const int from = int(st.indexOf(QStringLiteral("from")));
    const QString tail = from >= 0 ? QStringLiteral(" ") + st.mid(from) : QString();
    const bool upper = report == S("库存上限报警");
    if (upper && alarmStore.isEmpty())
        st = S("select goods.id,goods.number,goods.name,sum(storegoods.kcnumber) as kcnumber,goods.uplimit,(sum(storegoods.kcnumber)-goods.uplimit) as tznumber")
            + tail + S(" and goods.uplimit is not null and goods.uplimit<>0 group by goods.id,goods.number,goods.name,goods.uplimit having sum(storegoods.kcnumber)>sum(goods.uplimit)/count(*)");
    else if (upper)
        st = S("select goods.id,goods.number,goods.name,storegoods.kcnumber as kcnumber,storegoods.uplimit,(storegoods.kcnumber-storegoods.uplimit) as tznumber")
            + tail + S(" and storegoods.uplimit is not null and storegoods.uplimit<>0 and storegoods.kcnumber>storegoods.uplimit");
    else if (alarmStore.isEmpty())
        st = S("select goods.id,goods.number,goods.name,sum(storegoods.kcnumber) as kcnumber,goods.downlimit,goods.uplimit,max(goods.uplimit-sum(storegoods.kcnumber),0) as tznumber")
            + tail + S(" and goods.downlimit is not null group by goods.id,goods.number,goods.name,goods.downlimit,goods.uplimit having sum(storegoods.kcnumber)<sum(goods.downlimit)/count(*)");
    else
        st = S("select goods.id,goods.number,goods.name,storegoods.kcnumber as kcnumber,storegoods.downlimit,storegoods.uplimit,max(storegoods.uplimit-storegoods.kcnumber,0) as tznumber")
            + tail + S(" and storegoods.downlimit is not null  and storegoods.kcnumber<storegoods.downlimit");
    // Alarm statements take the order part even for a locally sorted report.
    if (!orderPart.isEmpty())
        st += QLatin1Char(' ') + orderPart;
    return st;
}

// Goods class comes first. An empty column makes ClassStatement return lastWhere unchanged.
QString ClassColumn(const QString& report)
{
    if (ReportNames::IsGoodsByClass(report))
        return QStringLiteral("goods.class");
    if (ReportTraitTable::Of(report).byCustomerClass)
        return QStringLiteral("customer.class");
    return QString();
}

QString ClassStatement(const QString& report, const QString& lastWhere, const QString& path, bool blockOfNodeItself, const QStringList& outside)
{
    const QString column = ClassColumn(report);
    if (column.isEmpty())
        return lastWhere;
    // ifnull counts a class without a value as ''. Each outside path p excludes p and, through
    // SqlLike's pattern of p followed by "/%", the classes under p. The node itself is matched on
    // its own, so it stays even when it is listed outside.
    if (!outside.isEmpty()) {
        const QString c = QStringLiteral("ifnull(") + column + QStringLiteral(",'')");
        QStringList under;
        for (const QString& p : outside)
            under << c + QLatin1Char('=') + SqlQuote(p) + QStringLiteral(" or ") + c + QStringLiteral(" like ") + SqlLike(QString(), p, QStringLiteral("/%"));
        const QString rest = QStringLiteral("not (") + under.join(QStringLiteral(" or ")) + QLatin1Char(')');
        if (path.isEmpty())
            return lastWhere + Joiner(lastWhere) + rest;
        const QString below = c + QStringLiteral(" like ") + SqlLike(QString(), path, QStringLiteral("/%")) + QStringLiteral(" and ") + rest;
        return lastWhere + Joiner(lastWhere) + QLatin1Char('(') + c + QLatin1Char('=') + SqlQuote(path) + QStringLiteral(" or (") + below
            + QStringLiteral("))");
    }
    // Only the node itself; otherwise the node and every class below it, so path "/A" matches "/A"
    // and "/A/B" but not "/AB".
    if (blockOfNodeItself)
        return lastWhere + Joiner(lastWhere) + column + QLatin1Char('=') + SqlQuote(path);
    return lastWhere + Joiner(lastWhere) + QLatin1Char('(') + column + QLatin1Char('=') + SqlQuote(path) + QStringLiteral(" or ")
        + column + QStringLiteral(" like ") + SqlLike(QString(), path, QStringLiteral("/%")) + QLatin1Char(')');
}

} // namespace StandardQuery
