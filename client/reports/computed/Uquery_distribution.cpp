// 商品销售分布查询, 品牌销售分布查询, 商品库存分布查询 and 品牌库存分布查询:
// the quantity sold (in stock) per goods item, class or brand, one column
// per store, and the total over the stores.
#include "reports/computed/computedbranches.h"
#include "reports/computed/computedrun.h"
#include "reports/computed/namedcolumns.h"
#include "sqltext.h"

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

// The source select of the form. Sales are summed per goods (class, brand)
// and store on the server: the fold only adds, so the sums fold the same.
QString SourceSelect(const Layout& l)
{
    const QString number = l.sales ? (LineByLineFold() ? QStringLiteral("detailcheck.number as xsnumber") : QStringLiteral("sum(detailcheck.number) as xsnumber"))
                                   : QStringLiteral("kcnumber");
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

QString SalesGroup(const Layout& l)
{
    if (!l.sales || LineByLineFold())
        return QString();
    switch (l.form) {
    case Form::Goods:
        return QStringLiteral(" group by goods.id,goods.number,goods.name,store.name");
    case Form::Class:
        return QStringLiteral(" group by store.name");
    case Form::Brand:
        return QStringLiteral(" group by goods.pm,store.name");
    }
    return QString();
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
    DistributionRun(TFquery& window, const QString& runMode) : ComputedRun(window, runMode), l(LayoutOf(window.ReportName, runMode)) { }
    void Run();

private:
    bool Box(QString& st, const DefinitionRow& d, const StandardQuery::ControlValue& v);
    // Folds the rows of one statement into staged rows keyed by key (empty
    // key: one row for the whole statement).
    void Fold(const Wire::RowSet& rows, StagedTable& t, const QString& keyColumn, QVariantList* single);
    StagedTable Table() const;

    Layout l;
    QStringList m_stores;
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

void DistributionRun::Run()
{
    // The brand forms have no by-class layout.
    if (l.form == Form::Brand && mode == Computed::kByClass)
        return;
    Progress(S("分店仓库"));
    const Wire::RowSet& stores = Fetch(w.ClientDataSet2, QStringLiteral("select * from store"));
    m_stores.clear();
    for (int r = 0; r < stores.rows.size(); ++r)
        m_stores << w.ClientDataSet2.Text(r, QStringLiteral("name"));
    w.ClientDataSet2.Close();
    SyncNamedColumns(StoreRows(l), m_stores);
    Header(l.name);

    QString st = SourceSelect(l) + FromList(w.ReportName);
    Compose(st, w.ReportName, [this](QString& s, const DefinitionRow& d, const StandardQuery::ControlValue& v) { return Box(s, d, v); });
    AddClassFilter(st);
    w.LastWhere = st;

    StagedTable t = Table();
    if (l.form != Form::Class) {
        const QString group = SalesGroup(l);
        const QString definedGroup = FirstQstring(w.ReportName, S("分组"));
        if (!group.isEmpty())
            st += group;
        else if (!definedGroup.isEmpty())
            st += QLatin1Char(' ') + definedGroup;
        const QString order = FirstQstring(w.ReportName, S("排序"));
        if (!order.isEmpty())
            st += QLatin1Char(' ') + order;
        w.LastWhere = st;
        Progress(QString());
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
            Fold(Fetch(w.ClientDataSet1, sql + SalesGroup(l)), t, QString(), &row);
            w.ClientDataSet1.Close();
        }
    }
    Stage(QStringLiteral("readtemp"), t);
    Show(Computed::ShownSelect(w.ResultRows, QStringLiteral("readtemp"), t.Names()), &t);
}

} // namespace

void SalesDistributionReport(TFquery& w, const QString& mode) { DistributionRun(w, mode).Run(); }

void StockDistributionReport(TFquery& w, const QString& mode) { DistributionRun(w, mode).Run(); }
