// 进销存变动表 (per goods item, or per class in the by-class mode) and
// 品牌进销存变动表 (per brand): an opening pass adds every movement before the
// start date to the stock entered at set-up, a period pass spreads the
// movements of the period over the type columns, and the closing follows.
#include "reports/computed/computedbranches.h"
#include "reports/framework/Uquery.h"
#include "reports/computed/computedrun.h"
#include "reports/computed/stockmove.h"
#include "reports/framework/memorysort.h"
#include "sqltext.h"

#include <QHash>
#include <algorithm>
#include <QTreeWidget>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Computed::StagedTable;

const QString kZeroSwitch = S("不显示库存为零且库存无变化的商品");

enum class Key { Goods, Class, Brand };

// The goods columns whose typed value the opening stock query repeats, in
// its order: the store exactly, the others with like.
const QStringList& CapturedColumns()
{
    static const QStringList columns { QStringLiteral("store.name"), QStringLiteral("goods.number"), QStringLiteral("goods.name"),
                                       QStringLiteral("goods.class"), QStringLiteral("goods.spelling"), QStringLiteral("goods.ghs"),
                                       QStringLiteral("goods.pm") };
    return columns;
}

// The join of the shipped definitions: a line once in each store it counts
// in, the lens store for a lens and the frame store for a frame of a sale
// that names them. The server adds up the lines of a definition joined so
// in one pass over them (stocklines); one joined otherwise runs as its
// statement says.
const QString& ShippedJoin()
{
    static const QString join = S("where maincheck.ifcheck='true' and maincheck.ifrollback='false' and detailcheck.checkid=maincheck.id and "
                                  "goods.id=detailcheck.goodsid and store.id in (maincheck.jhstoreid,case when maincheck.jpstoreid>0 and "
                                  "goods.class like '/镜片%' then maincheck.jpstoreid when maincheck.jjstoreid>0 and goods.class like '/镜架%' "
                                  "then maincheck.jjstoreid else maincheck.chstoreid end)");
    return join;
}

// What the one pass needs of the conditions: those on the documents, the
// goods and the stores apart, and the dates. ok turns false at the first
// thing the pass cannot take as the statement would.
struct NativeParts {
    bool ok = true;
    QStringList docs, goods, stores;
    QString startColumn, start, endColumn, end;

    void Add(const QString& condition)
    {
        bool topLevelOr = false;
        const QStringList tables = Computed::TablesNamed(condition, &topLevelOr);
        if (topLevelOr || tables.size() != 1)
            ok = false;
        else if (tables.first() == QStringLiteral("maincheck"))
            docs << condition;
        else if (tables.first() == QStringLiteral("goods"))
            goods << condition;
        else if (tables.first() == QStringLiteral("store"))
            stores << condition;
        else
            ok = false;
    }
    // A date column: on the documents alone.
    bool DateColumn(const QString& column) const { return Computed::TablesNamed(column) == QStringList { QStringLiteral("maincheck") }; }
};

QString Where(const QStringList& conditions) { return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")); }

// The documents that name one of the stores of a select of store ids in any
// of their four stores: a line counts in a store only through one of them.
QString NamingStores(const QString& storeIds)
{
    QStringList any;
    for (const char* column : { "jhstoreid", "chstoreid", "jpstoreid", "jjstoreid" })
        any << QStringLiteral("maincheck.") + QLatin1String(column) + QStringLiteral(" in (") + storeIds + QLatin1Char(')');
    return QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// Where a row of the server's sums per type and store case holds them.
struct SumColumns {
    int type, out, in, rkNumber, rkMoney, ckNumber, ckMoney, inLines, outLines;
};

StockMove::Movement Summed(const QVariantList& r, const SumColumns& at, StockMove::Kinds& kinds)
{
    // A column that is not there reads as NULL.
    static const QVariant none;
    auto value = [&r](int i) -> const QVariant& { return i >= 0 && i < r.size() ? r.at(i) : none; };
    StockMove::Movement m;
    m.djtype = value(at.type).toString();
    m.kind = kinds.Of(m.djtype);
    m.out = value(at.out).toInt() == 1;
    m.in = value(at.in).toInt() == 1;
    m.rknumber = value(at.rkNumber).toDouble();
    m.rkmoney = value(at.rkMoney).toDouble();
    m.cknumber = value(at.ckNumber).toDouble();
    m.ckmoney = value(at.ckMoney).toDouble();
    m.inLines = value(at.inLines).toInt();
    m.outLines = value(at.outLines).toInt();
    return m;
}

// Whether two keys are the same value, integers compared as such.
bool SameKey(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return a.toLongLong() == b.toLongLong();
    return a == b;
}

// One class of the by-class mode: its path, its label and whether the row
// holds only the goods filed directly under it.
struct ClassRow {
    QString path, label;
    bool own = false;
    // A goods class path this row counts: its own, or one below it.
    bool Holds(const QString& goodsClass) const
    {
        return goodsClass == path || (!own && goodsClass.startsWith(path + QLatin1Char('/'), Qt::CaseInsensitive));
    }
    QString Condition() const
    {
        const QString exact = QStringLiteral("goods.class=") + SqlQuote(path);
        return own ? exact : QLatin1Char('(') + exact + QStringLiteral(" or goods.class like ") + SqlQuote(path + QStringLiteral("/%")) + QLatin1Char(')');
    }
};

QString PathOf(const QTreeWidgetItem* item)
{
    QStringList parts;
    for (const QTreeWidgetItem* i = item; i; i = i->parent())
        parts.prepend(i->text(0));
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QList<ClassRow> ClassRows(const TFquery& w)
{
    QList<ClassRow> rows;
    if (!w.ClassNode) {
        for (int i = 0; i < w.ClassTree->topLevelItemCount(); ++i) {
            const QString text = w.ClassTree->topLevelItem(i)->text(0);
            rows.append({ QLatin1Char('/') + text, text, false });
        }
        return rows;
    }
    for (int i = 0; i < w.ClassNode->childCount(); ++i)
        rows.append({ PathOf(w.ClassNode->child(i)), w.ClassNode->child(i)->text(0), false });
    const QString own = PathOf(w.ClassNode);
    rows.append({ own, own, true });
    return rows;
}

// The movements before the period per key: the lines of the literal fold,
// or what the server added up by the opening rule.
struct Openings {
    QHash<QString, QList<StockMove::Movement>> lines;
    QHash<QString, std::array<double, 4>> sums;
    QStringList keys; // in the order fetched

    void Apply(const QString& key, double* number, double* money) const
    {
        if (const auto it = sums.constFind(key); it != sums.constEnd())
            StockMove::OpenBySums(*it, number, money);
        for (const StockMove::Movement& m : lines.value(key))
            StockMove::Open(m, number, money);
    }
};

class StockMoveRun : public ComputedRun {
public:
    TFquery& w; // the report window the run's form reads
    StockMoveRun(TFquery& window, const QString& runMode, Key key) : ComputedRun(window, runMode), w(window), m_key(key)
    {
        // A store is matched by its whole name in both passes, as in the
        // opening stock: 总店 never takes 总店二部's movements.
        exactStore = true;
    }
    void Run();

private:
    QString KeyColumn() const
    {
        return m_key == Key::Goods ? QStringLiteral("goodsid") : m_key == Key::Brand ? QStringLiteral("goodspm") : QStringLiteral("goodsclass");
    }
    // The by-class runs ask the server once per pass for the sums per goods
    // class and add them up per row of the walk.
    bool ClassSums() const { return m_key == Key::Class && !LineByLineFold(); }
    QString KeyItem() const;
    // The key as the server groups by it: the expression, not its name.
    QString KeyTerm() const
    {
        return m_key == Key::Goods ? QStringLiteral("goodsid") : m_key == Key::Brand ? QStringLiteral("goods.pm") : QStringLiteral("goods.class");
    }
    QString MovementSelect() const;
    QString MovementTail(bool ordered) const;
    QString OpeningSelect() const;
    QString OpeningTail(bool ordered) const;
    Openings ReadOpenings(const QString& sql);
    QString OpeningBase();
    QString PeriodBase();
    void AddStoreDocuments(QString& statement) const;
    // The movements of a statement, by key in the order fetched.
    QHash<QString, QList<StockMove::Movement>> Movements(const QString& sql, QStringList* keys = nullptr);
    QString StockQuery(const QString& select, const QString& extra) const;
    void RunByKey(const QString& openingBase, const QString& periodBase);
    // The one pass's sums folded into the rows laid out in the opening's
    // order as they come: the opening moved, the period spread, the rows
    // closed and those the zero switch keeps added to result.
    void FoldStreamed(const Wire::RowSet& opened, const QList<std::pair<int, int>>& copies, StockMove::TypeColumns& columns, StagedTable* open,
                      StagedTable* result);
    void RunByClass(const QString& openingBase, const QString& periodBase);
    StagedTable ResultTable(const QStringList& fixed, const QList<StagedTable::Type>& types) const;
    // Both passes in one: the server's sums per phase, key, type and store
    // case over the lines of the documents up to the end of the period.
    bool Native() const { return m_native.ok && !LineByLineFold(); }
    QString NativeStatement() const;
    void ReadNative(Openings* opening, QHash<QString, QList<StockMove::Movement>>* period, QStringList* periodKeys);

    Key m_key;
    StockMove::Kinds m_kinds;
    NativeParts m_native;
    bool m_zeroSwitch = false;
    QHash<QString, QString> m_captured; // column -> typed value
};

QString StockMoveRun::KeyItem() const
{
    // The literal by-class fold asks per class, without a key.
    return m_key == Key::Goods ? QStringLiteral("goodsid,")
        : m_key == Key::Brand  ? QStringLiteral("goods.pm as goodspm,")
        : ClassSums()          ? QStringLiteral("goods.class as goodsclass,")
                               : QString();
}

QString StockMoveRun::MovementSelect() const
{
    const QString key = KeyItem();
    if (LineByLineFold())
        return QStringLiteral("select ") + key + QStringLiteral("djtype,chstoreid,jhstoreid,store.id as storeid,rknumber,rkmoney,cknumber,ckmoney");
    // The server adds the lines per key, type and store case; the fold then
    // reads the sums as it would read the lines.
    return QStringLiteral("select ") + key
        + QStringLiteral("djtype,(maincheck.chstoreid=store.id) as isout,(maincheck.jhstoreid=store.id) as isin,"
                         "sum(rknumber) as rknumber,sum(rkmoney) as rkmoney,sum(cknumber) as cknumber,sum(ckmoney) as ckmoney,"
                         "sum(case when rknumber<>0 or rkmoney<>0 then 1 else 0 end) as inlines,"
                         "sum(case when cknumber<>0 or ckmoney<>0 then 1 else 0 end) as outlines");
}

QString StockMoveRun::MovementTail(bool ordered) const
{
    if (LineByLineFold())
        return m_key == Key::Class || !ordered ? QString() : QStringLiteral(" order by ") + KeyColumn();
    // Grouped by the expressions themselves rather than their names, so the
    // server can add the lines in parts at once; the fold needs no order.
    return QStringLiteral(" group by ") + KeyTerm() + QStringLiteral(",djtype,(maincheck.chstoreid=store.id),(maincheck.jhstoreid=store.id)");
}

QString StockMoveRun::OpeningSelect() const
{
    if (LineByLineFold())
        return MovementSelect();
    // Before the period only the sum per key counts: the server adds the
    // lines up by the opening rule.
    return QStringLiteral("select ") + KeyItem() + StockMove::OpeningSums();
}

QString StockMoveRun::OpeningTail(bool ordered) const
{
    if (LineByLineFold())
        return MovementTail(ordered);
    return QStringLiteral(" group by ") + KeyTerm();
}

Openings StockMoveRun::ReadOpenings(const QString& sql)
{
    Openings openings;
    if (LineByLineFold()) {
        openings.lines = Movements(sql, &openings.keys);
        return openings;
    }
    const Wire::RowSet& rows = Fetch(w.ClientDataSet1, sql);
    const int key = rows.indexOf(KeyColumn());
    int at[4];
    const char* const names[] = { "opin_number", "opin_money", "opout_number", "opout_money" };
    for (int i = 0; i < 4; ++i)
        at[i] = rows.indexOf(QLatin1String(names[i]));
    for (const QVariantList& r : rows.rows) {
        // An empty key and no key (NULL) are the same row.
        const QString k = key >= 0 ? r.value(key).toString() : QString();
        auto it = openings.sums.find(k);
        if (it == openings.sums.end()) {
            openings.keys.append(k);
            it = openings.sums.insert(k, { 0, 0, 0, 0 });
        }
        for (int i = 0; i < 4; ++i)
            (*it)[size_t(i)] += r.value(at[i]).toDouble();
    }
    w.ClientDataSet1.Close();
    return openings;
}

QString StockMoveRun::OpeningBase()
{
    const QString from = FromList(w.ReportName);
    QString st = OpeningSelect() + from;
    m_captured.clear();
    m_native = NativeParts();
    m_native.ok = from == QStringLiteral(" from maincheck,detailcheck,goods,store");
    int joins = 0;
    for (const DefinitionRow& d : Conditions(w.ReportName)) {
        const ReadsetRow& r = d.row;
        if (!r.qstring.isEmpty()) {
            st += QLatin1Char(' ') + r.qstring;
            ++joins;
            if (r.qstring.trimmed() != ShippedJoin())
                m_native.ok = false;
            continue;
        }
        const StandardQuery::ControlValue v = Value(r.ord);
        if (r.cfname == S("终止日期")) {
            if (v.exists && !v.isCheck && !v.text.isEmpty()) {
                m_native.end = v.text;
                m_native.endColumn = r.efname;
                m_native.ok = m_native.ok && m_native.DateColumn(r.efname);
            }
            continue;
        }
        if (!v.exists || v.isCheck)
            continue;
        if (v.text.isEmpty()) {
            Write(d, QStringLiteral("content"), QString());
            // Without a start date no document comes before the period.
            if (r.cfname == S("起始日期"))
                Computed::AddCondition(st, r.efname + QStringLiteral("='truth'"));
            continue;
        }
        if (r.cfname == S("起始日期")) {
            Computed::AddCondition(st, r.efname + QLatin1Char('<') + SqlQuote(v.text));
            m_native.start = v.text;
            m_native.startColumn = r.efname;
            m_native.ok = m_native.ok && m_native.DateColumn(r.efname);
        } else {
            const QString condition = RuleText(r, v.text);
            Computed::AddCondition(st, condition);
            m_native.Add(condition);
            if (CapturedColumns().contains(r.efname))
                m_captured.insert(r.efname, v.text);
        }
        Write(d, QStringLiteral("content"), v.text);
    }
    m_native.ok = m_native.ok && joins == 1;
    AddClassFilter(st);
    if (!w.ClassFilter.isEmpty())
        m_native.Add(w.ClassFilter);
    if (m_key == Key::Brand)
        Computed::AddCondition(st, QStringLiteral("goods.pm<>''"));
    AddStoreDocuments(st);
    w.LastWhere = st;
    return st;
}

QString StockMoveRun::PeriodBase()
{
    QString st = MovementSelect() + FromList(w.ReportName);
    m_zeroSwitch = false;
    Compose(st, w.ReportName, [this](QString&, const DefinitionRow& d, const StandardQuery::ControlValue& v) {
        Write(d, QStringLiteral("etname"), v.checked ? QStringLiteral("true") : QStringLiteral("false"));
        if (v.checked && d.row.cfname == kZeroSwitch)
            m_zeroSwitch = true;
        else if (v.checked)
            m_native.ok = false;
        // Any other ticked box is a condition on its caption.
        return !v.checked || d.row.cfname == kZeroSwitch;
    });
    AddClassFilter(st);
    if (m_key == Key::Brand)
        Computed::AddCondition(st, QStringLiteral("goods.pm<>''"));
    AddStoreDocuments(st);
    w.LastWhere = st;
    return st;
}

// With a store chosen, the documents that name it in any of their stores,
// found before their lines are read: a line counts in a store only through
// one of them, so this drops nothing the store's join keeps, and the lines
// of the other stores' documents are never visited. The literal fold goes
// without it, so the tests that compare the two hold it to that.
void StockMoveRun::AddStoreDocuments(QString& statement) const
{
    const QString store = m_captured.value(QStringLiteral("store.name"));
    if (store.isEmpty() || LineByLineFold())
        return;
    Computed::AddCondition(statement, NamingStores(QStringLiteral("select id from store where name=") + SqlQuote(store)));
}

QHash<QString, QList<StockMove::Movement>> StockMoveRun::Movements(const QString& sql, QStringList* keys)
{
    const Wire::RowSet& rows = Fetch(w.ClientDataSet1, sql);
    const int key = rows.indexOf(KeyColumn()), type = rows.indexOf(QStringLiteral("djtype"));
    const int rkn = rows.indexOf(QStringLiteral("rknumber")), rkm = rows.indexOf(QStringLiteral("rkmoney"));
    const int ckn = rows.indexOf(QStringLiteral("cknumber")), ckm = rows.indexOf(QStringLiteral("ckmoney"));
    const bool literal = LineByLineFold();
    const int a = rows.indexOf(literal ? QStringLiteral("chstoreid") : QStringLiteral("isout"));
    const int b = rows.indexOf(literal ? QStringLiteral("jhstoreid") : QStringLiteral("isin"));
    const int c = rows.indexOf(literal ? QStringLiteral("storeid") : QStringLiteral("inlines"));
    const SumColumns sums { type, a, b, rkn, rkm, ckn, ckm, c, literal ? -1 : rows.indexOf(QStringLiteral("outlines")) };
    QHash<QString, QList<StockMove::Movement>> out;
    for (const QVariantList& r : rows.rows) {
        StockMove::Movement m;
        if (literal) {
            // A store id that is not there (NULL) is no store.
            auto id = [&r](int i) { return r.value(i).isNull() ? qint64(-1) : r.value(i).toLongLong(); };
            m = StockMove::Line(r.value(type).toString(), id(a), id(b), r.value(c).isNull() ? qint64(-2) : r.value(c).toLongLong(),
                                r.value(rkn).toDouble(), r.value(rkm).toDouble(), r.value(ckn).toDouble(), r.value(ckm).toDouble());
        } else {
            m = Summed(r, sums, m_kinds);
        }
        const QString k = key >= 0 ? r.value(key).toString() : QString();
        auto it = out.find(k);
        if (it == out.end()) {
            if (keys)
                keys->append(k);
            it = out.insert(k, {});
        }
        it->append(m);
    }
    w.ClientDataSet1.Close();
    return out;
}

QString StockMoveRun::NativeStatement() const
{
    const NativeParts& n = m_native;
    QStringList inPeriod;
    if (!n.start.isEmpty())
        inPeriod << n.startColumn + QStringLiteral(">=") + SqlQuote(n.start);
    if (!n.end.isEmpty())
        inPeriod << n.endColumn + QStringLiteral("<=") + SqlQuote(n.end);
    const QString period = inPeriod.isEmpty() ? QStringLiteral("1") : inPeriod.join(QStringLiteral(" and "));
    // Phase 0 before the period, 1 in it. Before it the lines of a document
    // that moves by the opening rule alike in both stores add up as one, of
    // no type and no store case.
    QString phase, tag, flagged;
    if (n.start.isEmpty()) {
        phase = QStringLiteral("case when ") + period + QStringLiteral(" then 1 end");
        tag = QStringLiteral("maincheck.djtype");
        flagged = StockMove::PeriodByStore();
    } else {
        const QString before = n.startColumn + QLatin1Char('<') + SqlQuote(n.start);
        phase = QStringLiteral("case when ") + before + QStringLiteral(" then 0 when ") + period + QStringLiteral(" then 1 end");
        tag = QStringLiteral("case when ") + before + QStringLiteral(" and not ") + StockMove::OpeningByStore()
            + QStringLiteral(" then '' else maincheck.djtype end");
        flagged = QStringLiteral("case when ") + before + QStringLiteral(" then ") + StockMove::OpeningByStore() + QStringLiteral(" else ")
            + StockMove::PeriodByStore() + QStringLiteral(" end");
    }
    QStringList docConditions { QStringLiteral("maincheck.ifcheck='true'"), QStringLiteral("maincheck.ifrollback='false'") };
    docConditions += n.docs;
    const QString stores = QStringLiteral("select store.id from store") + Where(n.stores);
    // With stores chosen, the documents of the others are never read.
    if (!n.stores.isEmpty())
        docConditions << NamingStores(stores);
    const QString docs = QStringLiteral("select maincheck.id,") + phase + QLatin1Char(',') + tag + QLatin1Char(',') + flagged
        + QStringLiteral(",maincheck.jhstoreid,maincheck.chstoreid,maincheck.jpstoreid,maincheck.jpstoreid>0,maincheck.jjstoreid,"
                         "maincheck.jjstoreid>0 from maincheck")
        + Where(docConditions);
    const QString key = m_key == Key::Goods ? QStringLiteral("goods.id") : m_key == Key::Brand ? QStringLiteral("goods.pm") : QStringLiteral("goods.class");
    QStringList goodsConditions = n.goods;
    if (m_key == Key::Brand)
        goodsConditions << QStringLiteral("goods.pm<>''");
    const QString goods = QStringLiteral("select goods.id,") + key
        + S(",goods.class like '/镜片%',goods.class like '/镜架%' from goods") + Where(goodsConditions);
    return QStringLiteral("select phase,key,tag,isout,isin,rknumber,rkmoney,cknumber,ckmoney,inlines,outlines from stocklines(") + SqlQuote(docs)
        + QLatin1Char(',') + SqlQuote(goods) + QLatin1Char(',') + SqlQuote(stores) + QLatin1Char(')');
}

void StockMoveRun::ReadNative(Openings* opening, QHash<QString, QList<StockMove::Movement>>* period, QStringList* periodKeys)
{
    // The columns NativeStatement asks for, after phase and key.
    static constexpr SumColumns kNativeSums { 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    // The rows of one key come together: its lists are found once.
    QVariant lastKey;
    QList<StockMove::Movement>* lists[2] = { nullptr, nullptr };
    // Each frame is read as it comes, while the server writes the next.
    w.ClientDataSet1.OpenInFrames(NativeStatement(), [&](const Wire::RowSet& frame) {
        for (const QVariantList& r : frame.rows) {
            if (r.size() < 11)
                continue;
            if ((!lists[0] && !lists[1]) || !SameKey(r.at(1), lastKey)) {
                lastKey = r.at(1);
                lists[0] = lists[1] = nullptr;
            }
            const int phase = r.at(0).toInt() == 0 ? 0 : 1;
            if (!lists[phase]) {
                const QString k = lastKey.toString();
                QHash<QString, QList<StockMove::Movement>>& into = phase == 0 ? opening->lines : *period;
                auto it = into.find(k);
                if (it == into.end()) {
                    if (phase == 0)
                        opening->keys.append(k);
                    else if (periodKeys)
                        periodKeys->append(k);
                    it = into.insert(k, {});
                }
                lists[phase] = &*it;
            }
            lists[phase]->append(Summed(r, kNativeSums, m_kinds));
        }
    });
}

QString StockMoveRun::StockQuery(const QString& select, const QString& extra) const
{
    QString sql = select
        + QStringLiteral(" from storegoods,store,goods where storegoods.storeid=store.id and storegoods.goodsid=goods.id");
    for (const QString& column : CapturedColumns()) {
        const QString value = m_captured.value(column);
        if (value.isEmpty())
            continue;
        sql += QStringLiteral(" and ") + column
            + (column == QStringLiteral("store.name") ? QLatin1Char('=') + SqlQuote(value)
                                                      : QStringLiteral(" like ") + SqlQuote(QLatin1Char('%') + value + QLatin1Char('%')));
    }
    return sql + extra;
}

StagedTable StockMoveRun::ResultTable(const QStringList& fixed, const QList<StagedTable::Type>& types) const
{
    StagedTable t;
    for (int i = 0; i < fixed.size(); ++i)
        t.AddColumn(fixed[i], types[i]);
    for (const DefinitionRow& d : ReadDefinition(ResultName(), S("查询结果"), false, false, true))
        if (!t.Has(d.row.efname) && !d.row.efname.isEmpty())
            t.AddColumn(d.row.efname, StagedTable::Float);
    return t;
}

void StockMoveRun::RunByKey(const QString& openingBase, const QString& periodBase)
{
    const bool goods = m_key == Key::Goods;
    const QString extra = goods ? (w.ClassFilter.isEmpty() ? QString() : QStringLiteral(" and ") + w.ClassFilter)
                                      // The other goods columns follow from its id.
                                      + QStringLiteral(" group by goods.id")
                                : QStringLiteral(" and goods.pm<>''")
                                      + (w.ClassFilter.isEmpty() ? QString() : QStringLiteral(" and ") + w.ClassFilter)
                                      + QStringLiteral(" group by goods.pm");
    const QString select = goods ? QStringLiteral("select goods.id as goodsid,goods.number as goodsnumber,goods.name as goodsname,goods.unit as unit,"
                                                  "goods.ghs as ghs,goods.cd as cd,goods.lsprice as lsprice,sum(qckcnumber) as qckcnumber,"
                                                  "sum(qckcmoney) as qckcmoney")
                                 : QStringLiteral("select goods.pm as goodspm,sum(qckcnumber) as qckcnumber,sum(qckcmoney) as qckcmoney");
    const QString stockSql = StockQuery(select, extra);
    // The one pass comes after the stock entered at set-up: the rows are
    // laid out while the server adds up the lines, and its sums are folded
    // into them frame by frame as they come.
    const bool streamed = Native();
    Openings opening;
    QHash<QString, QList<StockMove::Movement>> period;
    if (streamed) {
        Progress(S("期初与本期"));
        w.ClientDataSet2.Ask(stockSql);
        w.ClientDataSet1.Ask(NativeStatement());
    } else {
        Progress(S("期初"));
        opening = ReadOpenings(openingBase + OpeningTail(true));
    }
    const Wire::RowSet& stock = Fetch(w.ClientDataSet2, stockSql);

    StagedTable open;
    const QStringList goodsFixed { QStringLiteral("goodsid"), QStringLiteral("goodsnumber"), QStringLiteral("goodsname"), QStringLiteral("ghs"),
                                   QStringLiteral("cd"), QStringLiteral("unit"), QStringLiteral("lsprice") };
    if (goods) {
        for (const QString& c : goodsFixed)
            open.AddColumn(c, c == QStringLiteral("goodsid") ? StagedTable::Integer : c == QStringLiteral("lsprice") ? StagedTable::Float : StagedTable::Text);
    } else {
        open.AddColumn(QStringLiteral("goodspm"), StagedTable::Text);
    }
    open.AddColumn(QStringLiteral("sqnumber"), StagedTable::Float);
    open.AddColumn(QStringLiteral("sqmoney"), StagedTable::Float);
    const int qn = stock.indexOf(QStringLiteral("qckcnumber")), qm = stock.indexOf(QStringLiteral("qckcmoney"));
    // Where each column of the opening comes from, found once.
    QList<int> from;
    for (int i = 0; i < open.Names().size() - 2; ++i)
        from << stock.indexOf(open.Names()[i]);
    const int sqNumber = open.Index(QStringLiteral("sqnumber")), sqMoney = open.Index(QStringLiteral("sqmoney"));
    for (const QVariantList& r : stock.rows) {
        QVariantList& row = open.Append();
        for (int i = 0; i < from.size(); ++i)
            row[i] = r.value(from[i]);
        double number = r.value(qn).toDouble(), money = r.value(qm).toDouble();
        opening.Apply(row[0].toString(), &number, &money);
        row[sqNumber] = number;
        row[sqMoney] = money;
    }
    w.ClientDataSet2.Close();
    // The result's columns are read from the definition before the opening
    // is written meanwhile: from here to the display this run keeps to
    // memory and the server.
    StagedTable result = goods ? ResultTable({ QStringLiteral("goodsid"), QStringLiteral("goodsnumber"), QStringLiteral("goodsname"), QStringLiteral("unit"),
                                               QStringLiteral("ghs"), QStringLiteral("cd") },
                                             { StagedTable::Integer, StagedTable::Text, StagedTable::Text, StagedTable::Text, StagedTable::Text, StagedTable::Text })
                               : ResultTable({ QStringLiteral("goodspm") }, { StagedTable::Text });
    if (!streamed) {
        StageMeanwhile(QStringLiteral("temptable"), open);
        JoinStaging();
        Progress(S("本期"));
        period = Movements(periodBase + MovementTail(true));
    }
    // The opening in its order, sorted here as the table would sort it (the
    // order is by name, whatever the figures).
    const QString order = goods ? QStringLiteral("goodsnumber") : QStringLiteral("goodspm");
    std::optional<Wire::RowSet> sorted = MemorySort::Sorted(Computed::RowsOf(open), open.Names(), order);
    if (!sorted) {
        JoinStaging();
        if (streamed)
            Stage(QStringLiteral("temptable"), open);
    }
    const Wire::RowSet opened = sorted ? std::move(*sorted) : LocalRows(QStringLiteral("select * from temptable order by ") + order);
    const QStringList copied = goods ? goodsFixed + QStringList { QStringLiteral("sqnumber"), QStringLiteral("sqmoney") }
                                     : QStringList { QStringLiteral("goodspm"), QStringLiteral("sqnumber"), QStringLiteral("sqmoney") };
    StockMove::TypeColumns columns(result);
    // Where each copied column is read and written, found once.
    QList<std::pair<int, int>> copies;
    for (const QString& c : copied)
        copies.append({ int(opened.indexOf(c)), result.Index(c) });
    if (!streamed) {
        for (const QVariantList& r : opened.rows) {
            QVariantList& row = result.Append();
            for (const auto& [from, to] : copies)
                row[to] = r.value(from);
            StockMove::Totals totals;
            for (const StockMove::Movement& m : period.value(r.value(0).toString()))
                StockMove::Period(m, columns, row, totals);
            if (!StockMove::Close(columns, row, totals, m_zeroSwitch))
                result.Cancel();
        }
        StageMeanwhile(QStringLiteral("readtemp"), result);
    } else {
        FoldStreamed(opened, copies, columns, &open, &result);
        // Both written while the grid fills.
        StageMeanwhile({ { QStringLiteral("temptable"), &open }, { QStringLiteral("readtemp"), &result } });
    }
    ShowStaged(result);
}

void StockMoveRun::FoldStreamed(const Wire::RowSet& opened, const QList<std::pair<int, int>>& copies, StockMove::TypeColumns& columns, StagedTable* open,
                                StagedTable* result)
{
    // The result's rows in their order, each with its opening and totals;
    // a key's row by its text, as the key of the sums reads. The stock is
    // grouped by the key: a key has one row.
    const int n = int(opened.rows.size());
    StagedTable laid = *result;
    const size_t count = size_t(n);
    std::vector<double> number(count), money(count);
    std::vector<StockMove::Totals> totals(count);
    QHash<QString, int> rowOf;
    const int sqNumber = result->Index(QStringLiteral("sqnumber")), sqMoney = result->Index(QStringLiteral("sqmoney"));
    for (int i = 0; i < n; ++i) {
        const QVariantList& r = opened.rows[i];
        QVariantList& row = laid.Append();
        for (const auto& [from, to] : copies)
            row[to] = r.value(from);
        number[size_t(i)] = row.value(sqNumber).toDouble();
        money[size_t(i)] = row.value(sqMoney).toDouble();
        rowOf.insert(r.value(0).toString(), i);
    }
    QList<QVariantList>& rows = laid.MutableRows();
    // The columns NativeStatement asks for, after phase and key.
    static constexpr SumColumns kNativeSums { 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    QVariant lastKey;
    int at = -1;
    bool found = false;
    w.ClientDataSet1.OpenInFrames(NativeStatement(), [&](const Wire::RowSet& frame) {
        for (const QVariantList& r : frame.rows) {
            if (r.size() < 11)
                continue;
            // The rows of one key come together: its rows are found once.
            if (!found || !SameKey(r.at(1), lastKey)) {
                lastKey = r.at(1);
                found = true;
                at = rowOf.value(lastKey.toString(), -1);
            }
            if (at < 0)
                continue;
            const StockMove::Movement m = Summed(r, kNativeSums, m_kinds);
            if (r.at(0).toInt() == 0)
                StockMove::Open(m, &number[size_t(at)], &money[size_t(at)]);
            else
                StockMove::Period(m, columns, rows[at], totals[size_t(at)]);
        }
    });
    // The opening as the sums moved it, then the closing of each row.
    const int openNumber = open->Index(QStringLiteral("sqnumber")), openMoney = open->Index(QStringLiteral("sqmoney"));
    QList<QVariantList>& openRows = open->MutableRows();
    for (QVariantList& row : openRows)
        if (const int i = rowOf.value(row.value(0).toString(), -1); i >= 0) {
            row[openNumber] = number[size_t(i)];
            row[openMoney] = money[size_t(i)];
        }
    for (int i = 0; i < n; ++i) {
        QVariantList& row = rows[i];
        row[sqNumber] = number[size_t(i)];
        row[sqMoney] = money[size_t(i)];
        if (StockMove::Close(columns, row, totals[size_t(i)], m_zeroSwitch))
            result->MutableRows().append(row);
    }
}

void StockMoveRun::RunByClass(const QString& openingBase, const QString& periodBase)
{
    const QList<ClassRow> classes = ClassRows(w);
    // The sums per goods class of each pass, when the server gives them.
    Openings openingSums;
    QHash<QString, QList<StockMove::Movement>> periodSums;
    QStringList periodClasses;
    QHash<QString, QPair<double, double>> stockSums;
    if (ClassSums()) {
        const QString stockSql = StockQuery(QStringLiteral("select goods.class as goodsclass,sum(qckcnumber) as qckcnumber,sum(qckcmoney) as qckcmoney"),
                                            QStringLiteral(" group by goods.class"));
        if (Native()) {
            Progress(S("期初与本期"));
            w.ClientDataSet1.Ask(NativeStatement());
            w.ClientDataSet2.Ask(stockSql);
            ReadNative(&openingSums, &periodSums, &periodClasses);
        } else {
            Progress(S("期初"));
            openingSums = ReadOpenings(openingBase + OpeningTail(false));
        }
        const Wire::RowSet& stock = Fetch(w.ClientDataSet2, stockSql);
        for (const QVariantList& r : stock.rows)
            stockSums.insert(r.value(0).toString(), { r.value(1).toDouble(), r.value(2).toDouble() });
        w.ClientDataSet2.Close();
        if (!Native()) {
            Progress(S("本期"));
            periodSums = Movements(periodBase + MovementTail(false), &periodClasses);
        }
        std::sort(openingSums.keys.begin(), openingSums.keys.end());
        std::sort(periodClasses.begin(), periodClasses.end());
    }
    auto ofClass = [](const QHash<QString, QList<StockMove::Movement>>& sums, const QStringList& keys, const ClassRow& c) {
        QList<StockMove::Movement> out;
        for (const QString& k : keys)
            if (c.Holds(k))
                out += sums.value(k);
        return out;
    };

    StagedTable open;
    open.AddColumn(QStringLiteral("goodsclass"), StagedTable::Text);
    open.AddColumn(QStringLiteral("sqnumber"), StagedTable::Float);
    open.AddColumn(QStringLiteral("sqmoney"), StagedTable::Float);
    for (const ClassRow& c : classes) {
        double number = 0, money = 0;
        QList<StockMove::Movement> opening;
        if (ClassSums()) {
            QStringList stocked = stockSums.keys();
            std::sort(stocked.begin(), stocked.end());
            for (const QString& k : stocked)
                if (c.Holds(k)) {
                    number += stockSums.value(k).first;
                    money += stockSums.value(k).second;
                }
            for (const QString& k : openingSums.keys)
                if (c.Holds(k))
                    openingSums.Apply(k, &number, &money);
        } else {
            Progress(S("期初：") + c.path);
            QString sql = openingBase;
            Computed::AddCondition(sql, c.Condition());
            opening = Movements(sql + MovementTail(false)).value(QString());
            const Wire::RowSet& stock = Fetch(w.ClientDataSet2, StockQuery(QStringLiteral("select sum(qckcnumber) as qckcnumber,sum(qckcmoney) as qckcmoney"),
                                                                            QStringLiteral(" and ") + c.Condition()));
            number = stock.rows.isEmpty() ? 0 : stock.rows.first().value(0).toDouble();
            money = stock.rows.isEmpty() ? 0 : stock.rows.first().value(1).toDouble();
            w.ClientDataSet2.Close();
        }
        for (const StockMove::Movement& m : opening)
            StockMove::Open(m, &number, &money);
        QVariantList& row = open.Append();
        row = { c.path, number, money };
    }
    Stage(QStringLiteral("temptable"), open);

    StagedTable result = ResultTable({ QStringLiteral("goodsclass") }, { StagedTable::Text });
    StockMove::TypeColumns columns(result);
    for (int i = 0; i < classes.size(); ++i) {
        const ClassRow& c = classes[i];
        QList<StockMove::Movement> period;
        if (ClassSums()) {
            period = ofClass(periodSums, periodClasses, c);
        } else {
            Progress(S("本期：") + c.path);
            QString sql = periodBase;
            Computed::AddCondition(sql, c.Condition());
            period = Movements(sql + MovementTail(false)).value(QString());
        }
        QVariantList& row = result.Append();
        result.Set(row, QStringLiteral("goodsclass"), c.label);
        result.Set(row, QStringLiteral("sqnumber"), open.Rows()[i].value(1));
        result.Set(row, QStringLiteral("sqmoney"), open.Rows()[i].value(2));
        StockMove::Totals totals;
        for (const StockMove::Movement& m : period)
            StockMove::Period(m, columns, row, totals);
        if (!StockMove::Close(columns, row, totals, m_zeroSwitch, c.own))
            result.Cancel();
    }
    Stage(QStringLiteral("readtemp"), result);
    ShowStaged(result);
}

void StockMoveRun::Run()
{
    Header(ResultName());
    if (m_key == Key::Class && w.ClassNode && w.ClassNode->childCount() == 0) {
        // A class without subclasses shows the goods of that class.
        w.ClassFilter = QStringLiteral(" goods.class=") + SqlQuote(PathOf(w.ClassNode));
        w.SpeedButton1Click();
        w.ClassFilter.clear();
        return;
    }
    const QString openingBase = OpeningBase();
    const QString periodBase = PeriodBase();
    if (m_key == Key::Class) {
        // The class runs carry their own class conditions.
        RunByClass(openingBase, periodBase);
        return;
    }
    RunByKey(openingBase, periodBase);
}

} // namespace

void StockMoveReport(TFquery& w, const QString& mode)
{
    StockMoveRun(w, mode, mode == Computed::kByClass ? Key::Class : Key::Goods).Run();
}

void BrandStockMoveReport(TFquery& w, const QString& mode)
{
    // The brand table has no by-class form.
    if (mode == Computed::kByClass)
        return;
    StockMoveRun(w, mode, Key::Brand).Run();
}
