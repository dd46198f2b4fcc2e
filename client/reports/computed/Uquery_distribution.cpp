// 商品销售分布查询, 品牌销售分布查询, 商品库存分布查询 and 品牌库存分布查询:
// the quantity sold (in stock) per goods item, class or brand, one column
// per store, and the total over the stores.
#include "reports/computed/computedbranches.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/computedrun.h"
#include "reports/computed/namedcolumns.h"
#include "sqltext.h"

#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Computed::StagedTable;

enum class Form { Goods, Class, Brand };

struct Layout {
    Form form;
    bool sales;
    QString name;      // rname of the result rows
    QString classColumn; // by-class label column
    QString total;     // hjnumber or kcnumber
    QString figure;    // the source's quantity column
};

Layout LayoutOf(const QString& report, const QString& mode)
{
    Layout l;
    l.sales = report.contains(S("销售"));
    l.form = report.startsWith(S("品牌")) ? Form::Brand : mode == Computed::kByClass ? Form::Class : Form::Goods;
    l.name = Computed::DefinitionName(report, mode);
    l.classColumn = l.sales ? QStringLiteral("class") : QStringLiteral("goodsclass");
    l.total = l.sales ? QStringLiteral("hjnumber") : QStringLiteral("kcnumber");
    l.figure = l.sales ? QStringLiteral("xsnumber") : QStringLiteral("kcnumber");
    return l;
}

NamedColumnRows StoreRows(const Layout& l)
{
    NamedColumnRows rows;
    rows.layout = l.name;
    switch (l.form) {
    case Form::Goods:
        rows.fixed = { QStringLiteral("id"), QStringLiteral("goodsnumber"), QStringLiteral("goodsname"), l.total };
        rows.firstOrd = 4;
        break;
    case Form::Class:
        rows.fixed = { l.classColumn, QStringLiteral("id"), l.total };
        rows.firstOrd = 3;
        break;
    case Form::Brand:
        rows.fixed = { QStringLiteral("goodspm"), l.total };
        rows.firstOrd = l.sales ? 3 : 4;
        break;
    }
    rows.markShown = l.sales && l.form != Form::Class;
    rows.fillIdstring = l.form == Form::Class;
    return rows;
}

// The source select of the form: sales line by line, stock per row.
QString SourceSelect(const Layout& l)
{
    const QString number = l.sales ? QStringLiteral("detailcheck.number as xsnumber") : QStringLiteral("kcnumber");
    switch (l.form) {
    case Form::Goods:
        return QStringLiteral("select goods.id as goodsid,goods.number as goodsnumber,goods.name as goodsname,store.name as storename,") + number;
    case Form::Class:
        return QStringLiteral("select store.name as storename,") + number;
    case Form::Brand:
        return l.sales ? QStringLiteral("select goods.pm as goodspm,store.name as storename,") + number
                       : QStringLiteral("select goods.pm as goodspm,store.name as storename,sum(storegoods.kcnumber) as kcnumber");
    }
    return QString();
}

// A store of the sales columns: its row id and name.
struct Store {
    qint64 id = 0;
    QString name;
};

// Splits the part after the first " where " outside quotes into its terms
// joined by " and " at the top level. False when there is no where part.
bool SplitTerms(const QString& conditions, QString& head, QStringList& terms)
{
    const QString where = QStringLiteral(" where "), joiner = QStringLiteral(" and ");
    int depth = 0, start = -1;
    bool quoted = false;
    for (int i = 0; i < conditions.size(); ++i) {
        const QChar c = conditions.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && start < 0 && QStringView(conditions).mid(i).startsWith(where, Qt::CaseInsensitive)) {
            head = conditions.left(i);
            start = i + where.size();
            i = start - 1;
        } else if (depth == 0 && start >= 0 && QStringView(conditions).mid(i).startsWith(joiner, Qt::CaseInsensitive)) {
            terms << conditions.mid(start, i - start);
            start = i + joiner.size();
            i = start - 1;
        }
    }
    if (start < 0)
        return false;
    terms << conditions.mid(start);
    return true;
}

// The tables a term names, its quoted values left out.
QSet<QString> TablesOf(const QString& term)
{
    QString bare = term;
    bare.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    QSet<QString> tables;
    static const QRegularExpression named(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\."));
    for (auto it = named.globalMatch(bare); it.hasNext();)
        tables.insert(it.next().captured(1).toLower());
    return tables;
}

// The lines of the sums read without a goods row each: the join of the
// line to its goods goes, and the conditions on goods alone restrict the
// lines through one select of goods ids. A line whose goods row is gone
// counts nowhere either way, as the sums only reach the grid through the
// select of goods. Leaves from and conditions as they are when a term
// mixes goods with other tables.
void LinesWithoutGoods(QString& from, QString& conditions)
{
    const QString prefix = QStringLiteral(" from ");
    if (!from.startsWith(prefix))
        return;
    QStringList tables = from.mid(prefix.size()).split(QLatin1Char(','));
    if (tables.count(QStringLiteral("goods")) != 1)
        return;
    QString head;
    QStringList terms;
    if (!SplitTerms(conditions, head, terms) || TablesOf(head).contains(QStringLiteral("goods")))
        return;
    const QString join = QStringLiteral("goods.id=detailcheck.goodsid");
    QStringList lineTerms, goodsTerms;
    bool joined = false;
    for (const QString& term : terms) {
        const QSet<QString> named = TablesOf(term);
        if (term.trimmed() == join)
            joined = true;
        else if (!named.contains(QStringLiteral("goods")))
            lineTerms << term;
        else if (named.size() == 1)
            goodsTerms << term;
        else
            return;
    }
    if (!joined)
        return;
    tables.removeOne(QStringLiteral("goods"));
    // The plus keeps the ids a filter of the lines reached from their
    // documents; as an index key the planner would seek every listed id in
    // every document.
    if (!goodsTerms.isEmpty())
        lineTerms << QStringLiteral("+detailcheck.goodsid in (select goods.id from goods where ") + goodsTerms.join(QStringLiteral(" and ")) + QLatin1Char(')');
    from = prefix + tables.join(QLatin1Char(','));
    conditions = head + QStringLiteral(" where ") + lineTerms.join(QStringLiteral(" and "));
}

// The sales summed on the server: one row per goods item (one row in all in
// the class form) with a column s<n> per store, empty where the store has
// no line. One grouped statement, which the server adds up in parts.
// Numbers, names, brands and order come from a select of goods. The lines
// are reached from their documents in the order the tables are listed:
// walked by goods, every line would look up its document.
QString SalesSums(bool perGoods, const QList<Store>& stores, QString from, QString conditions)
{
    LinesWithoutGoods(from, conditions);
    QStringList sums;
    for (int i = 0; i < stores.size(); ++i)
        sums << QStringLiteral("sum(case when store.id=%1 then detailcheck.number end) as s%2").arg(stores.at(i).id).arg(i);
    // A select needs a column even with no store.
    if (sums.isEmpty())
        sums << QStringLiteral("count(*) as stores");
    return QStringLiteral("select ") + (perGoods ? QStringLiteral("detailcheck.goodsid as goodsid,") : QString()) + sums.join(QLatin1Char(','))
        + QString(from).replace(QLatin1Char(','), QStringLiteral(" cross join ")) + conditions
        + (perGoods ? QStringLiteral(" group by detailcheck.goodsid") : QString());
}

QString PathOf(const QTreeWidgetItem* item)
{
    QStringList parts;
    for (const QTreeWidgetItem* i = item; i; i = i->parent())
        parts.prepend(i->text(0));
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

class DistributionRun : public ComputedRun {
public:
    TFquery& w; // the report window the run's form reads
    DistributionRun(TFquery& window, const QString& runMode) : ComputedRun(window, runMode), w(window), l(LayoutOf(window.ReportName, runMode)) { }
    void Run();

private:
    bool Box(QString& st, const DefinitionRow& d, const StandardQuery::ControlValue& v);
    // Folds the rows of one statement into staged rows keyed by key (empty
    // key: one row for the whole statement).
    void Fold(const Wire::RowSet& rows, StagedTable& t, const QString& keyColumn, QVariantList* single);
    // Where a row of sums has a store's sum and the staged column it adds
    // to.
    struct SumColumn {
        int sum, staged;
    };
    QList<SumColumn> SumColumns(const Wire::RowSet& rows, const StagedTable& t) const;
    // Adds the store sums of a pivot row into the staged row.
    void FoldSums(const QVariantList& values, const QList<SumColumn>& columns, const StagedTable& t, QVariantList& row) const;
    // The goods and brand forms from the server's sums: the goods in the
    // definition's order, each adding the sums of its id to its row.
    void FoldGoodsSums(const Wire::RowSet& sums, const QString& order, StagedTable& t);
    StagedTable Table() const;
    bool Pivot() const { return l.sales && !LineByLineFold(); }

    Layout l;
    QStringList m_stores;
    QList<Store> m_sumStores; // the stores with a name, in the pivot's order
};

bool DistributionRun::Box(QString& st, const DefinitionRow& d, const StandardQuery::ControlValue& v)
{
    const ReadsetRow& r = d.row;
    if (r.wobject == QStringLiteral("radiobutton") && l.sales) {
        if (v.checked)
            Computed::AddCondition(st, r.efname + QLatin1Char('=') + SqlQuote(r.content));
        Write(d, QStringLiteral("etname"), v.checked ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    }
    if (r.wobject != QStringLiteral("checkbox"))
        return false;
    Write(d, QStringLiteral("etname"), v.checked ? QStringLiteral("true") : QStringLiteral("false"));
    if (l.sales) {
        // The document-type group: no ticked box, no document.
        Computed::OpenTypeGroup(st);
        if (v.checked)
            Computed::AddTypeBox(st, r.efname, r.content);
        return true;
    }
    if (!v.checked)
        return true;
    if (r.cfname == S("不显示库存为零的商品")) {
        st += QStringLiteral(" and kcnumber<>0");
        return true;
    }
    return false; // any other ticked box: a condition on its caption
}

StagedTable DistributionRun::Table() const
{
    StagedTable t;
    switch (l.form) {
    case Form::Goods:
        t.AddColumn(QStringLiteral("id"), StagedTable::Integer);
        t.AddColumn(QStringLiteral("goodsnumber"), StagedTable::Text);
        t.AddColumn(QStringLiteral("goodsname"), StagedTable::Text);
        break;
    case Form::Class:
        t.AddColumn(QStringLiteral("id"), StagedTable::Integer);
        t.AddColumn(l.classColumn, StagedTable::Text);
        break;
    case Form::Brand:
        t.AddColumn(QStringLiteral("goodspm"), StagedTable::Text);
        break;
    }
    t.AddColumn(l.total, StagedTable::Float);
    for (const QString& store : m_stores)
        if (!t.Has(Computed::NamedColumn(store)))
            t.AddColumn(Computed::NamedColumn(store), StagedTable::Float);
    return t;
}

void DistributionRun::Fold(const Wire::RowSet& rows, StagedTable& t, const QString& keyColumn, QVariantList* single)
{
    const int key = keyColumn.isEmpty() ? -1 : rows.indexOf(keyColumn);
    const int store = rows.indexOf(QStringLiteral("storename")), figure = rows.indexOf(l.figure);
    QVariantList* row = single;
    QVariant current;
    bool started = single != nullptr;
    double total = 0;
    auto post = [&] {
        if (row)
            t.Set(*row, l.total, total);
    };
    for (const QVariantList& r : rows.rows) {
        if (key >= 0 && (!started || r.value(key).toString() != current.toString() || r.value(key).isNull() != current.isNull())) {
            post();
            row = &t.Append();
            current = r.value(key);
            started = true;
            total = 0;
            if (l.form == Form::Goods) {
                t.Set(*row, QStringLiteral("id"), current);
                t.Set(*row, QStringLiteral("goodsnumber"), r.value(rows.indexOf(QStringLiteral("goodsnumber"))));
                t.Set(*row, QStringLiteral("goodsname"), r.value(rows.indexOf(QStringLiteral("goodsname"))));
            } else {
                t.Set(*row, QStringLiteral("goodspm"), current.toString());
            }
        }
        const QString name = r.value(store).toString();
        // A sales line without a store counts nowhere.
        if (l.sales && name.isEmpty())
            continue;
        const double n = r.value(figure).toDouble();
        t.Add(*row, Computed::NamedColumn(name), n);
        total += n;
    }
    post();
}

QList<DistributionRun::SumColumn> DistributionRun::SumColumns(const Wire::RowSet& rows, const StagedTable& t) const
{
    QList<SumColumn> columns;
    for (int i = 0; i < m_sumStores.size(); ++i)
        columns.append({ rows.indexOf(QStringLiteral("s%1").arg(i)), t.Index(Computed::NamedColumn(m_sumStores.at(i).name)) });
    return columns;
}

void DistributionRun::FoldSums(const QVariantList& values, const QList<SumColumn>& columns, const StagedTable& t, QVariantList& row) const
{
    double total = 0;
    for (const SumColumn& c : columns) {
        const QVariant& v = values.at(c.sum);
        if (v.isNull())
            continue;
        StagedTable::AddAt(row, c.staged, v.toDouble());
        total += v.toDouble();
    }
    t.Add(row, l.total, total);
}

void DistributionRun::FoldGoodsSums(const Wire::RowSet& sums, const QString& order, StagedTable& t)
{
    QHash<qint64, int> byGoods;
    const int key = sums.indexOf(QStringLiteral("goodsid"));
    for (int r = 0; r < sums.rows.size(); ++r)
        byGoods.insert(sums.rows.at(r).value(key).toLongLong(), r);
    const QList<SumColumn> columns = SumColumns(sums, t);
    const bool brand = l.form == Form::Brand;
    const Wire::RowSet& goods
        = Fetch(w.ClientDataSet2, (brand ? QStringLiteral("select goods.id as goodsid,goods.pm as goodspm from goods")
                                         : QStringLiteral("select goods.id as goodsid,goods.number as goodsnumber,goods.name as goodsname from goods"))
                   + order);
    const int id = goods.indexOf(QStringLiteral("goodsid"));
    // A brand's row gathers the goods that follow one another with it, as
    // the lines in brand order would.
    QVariantList* row = nullptr;
    QVariant current;
    for (const QVariantList& g : goods.rows) {
        const auto it = byGoods.constFind(g.value(id).toLongLong());
        if (it == byGoods.constEnd())
            continue;
        if (!brand) {
            row = &t.Append();
            t.Set(*row, QStringLiteral("id"), g.value(id));
            t.Set(*row, QStringLiteral("goodsnumber"), g.value(goods.indexOf(QStringLiteral("goodsnumber"))));
            t.Set(*row, QStringLiteral("goodsname"), g.value(goods.indexOf(QStringLiteral("goodsname"))));
        } else {
            const QVariant pm = g.value(goods.indexOf(QStringLiteral("goodspm")));
            if (!row || pm.toString() != current.toString() || pm.isNull() != current.isNull()) {
                row = &t.Append();
                current = pm;
                t.Set(*row, QStringLiteral("goodspm"), pm.toString());
            }
        }
        FoldSums(sums.rows.at(*it), columns, t, *row);
    }
    w.ClientDataSet2.Close();
}

void DistributionRun::Run()
{
    // The brand forms have no by-class layout.
    if (l.form == Form::Brand && mode == Computed::kByClass)
        return;
    Progress(S("分店仓库"));
    const Wire::RowSet& stores = Fetch(w.ClientDataSet2, QStringLiteral("select * from store"));
    m_stores.clear();
    m_sumStores.clear();
    for (int r = 0; r < stores.rows.size(); ++r) {
        const QString name = w.ClientDataSet2.Text(r, QStringLiteral("name"));
        m_stores << name;
        // A sales line of a store without a name counts nowhere.
        if (!name.isEmpty())
            m_sumStores.append({ w.ClientDataSet2.Value(r, QStringLiteral("id")).toLongLong(), name });
    }
    w.ClientDataSet2.Close();
    SyncNamedColumns(StoreRows(l), m_stores);
    Header(l.name);

    // The conditions go after the from list; the select in front of them
    // is the line-by-line one or the server's sums.
    const QString from = FromList(w.ReportName);
    QString conditions;
    Compose(conditions, w.ReportName, [this](QString& s, const DefinitionRow& d, const StandardQuery::ControlValue& v) { return Box(s, d, v); });
    AddClassFilter(conditions);
    QString st = SourceSelect(l) + from + conditions;
    w.LastWhere = st;

    StagedTable t = Table();
    if (l.form != Form::Class) {
        const QString definedGroup = FirstQstring(w.ReportName, S("分组"));
        if (!definedGroup.isEmpty())
            st += QLatin1Char(' ') + definedGroup;
        const QString order = FirstQstring(w.ReportName, S("排序"));
        const QString orderBy = order.isEmpty() ? QString() : QLatin1Char(' ') + order;
        st += orderBy;
        w.LastWhere = st;
        Progress(QString());
        if (Pivot())
            FoldGoodsSums(Fetch(w.ClientDataSet1, SalesSums(true, m_sumStores, from, conditions)), orderBy, t);
        else
            Fold(Fetch(w.ClientDataSet1, st), t, l.form == Form::Goods ? QStringLiteral("goodsid") : QStringLiteral("goodspm"), nullptr);
        w.ClientDataSet1.Close();
    } else {
        const QString base = w.LastWhere;
        QList<QPair<QString, QString>> classes; // condition, label
        if (!w.ClassNode) {
            for (int i = 0; i < w.ClassTree->topLevelItemCount(); ++i) {
                const QString path = QLatin1Char('/') + w.ClassTree->topLevelItem(i)->text(0);
                classes.append({ path, w.ClassTree->topLevelItem(i)->text(0) });
            }
        } else {
            for (int i = 0; i < w.ClassNode->childCount(); ++i)
                classes.append({ PathOf(w.ClassNode->child(i)), w.ClassNode->child(i)->text(0) });
            classes.append({ PathOf(w.ClassNode), QString() });
        }
        for (const auto& [path, label] : classes) {
            Progress(path);
            QString sql = base;
            const QString exact = QStringLiteral("goods.class=") + SqlQuote(path);
            // The node's own row: only the goods filed directly under it.
            Computed::AddCondition(sql, label.isEmpty() ? exact
                                                        : QLatin1Char('(') + exact + QStringLiteral(" or goods.class like ")
                                                              + SqlQuote(path + QStringLiteral("/%")) + QLatin1Char(')'));
            QVariantList& row = t.Append();
            t.Set(row, l.classColumn, label.isEmpty() ? path : label);
            if (Pivot()) {
                // The class condition goes inside, with the others.
                const Wire::RowSet& rows = Fetch(w.ClientDataSet1, SalesSums(false, m_sumStores, from, conditions + sql.mid(base.size())));
                FoldSums(rows.rows.value(0), SumColumns(rows, t), t, row);
            } else {
                Fold(Fetch(w.ClientDataSet1, sql), t, QString(), &row);
            }
            w.ClientDataSet1.Close();
        }
    }
    Stage(QStringLiteral("readtemp"), t);
    ShowStaged(t);
}

} // namespace

void SalesDistributionReport(TFquery& w, const QString& mode) { DistributionRun(w, mode).Run(); }

void StockDistributionReport(TFquery& w, const QString& mode) { DistributionRun(w, mode).Run(); }
