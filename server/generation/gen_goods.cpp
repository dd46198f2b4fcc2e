// Goods drafts from a report's result: purchases by goods class, same-price
// transfers, purchase returns and price adjustments, in capped drafts.
#include "draftframe.h"

#include <optional>

namespace {

const QString LowerAlarm = QStringLiteral("库存下限报警");
const QString UpperAlarm = QStringLiteral("库存上限报警");
const QString SalesReport = QStringLiteral("商品销售查询");
const QString StockReport = QStringLiteral("库存查询");

// The goods of a source row, when they are in the list.
bool ListedGoods(const DraftSource& source, int row, const QHash<qint64, double>& goods, qint64* id)
{
    return DraftIdKey(source.Value(row, QStringLiteral("id")), id) && goods.contains(*id);
}

// The line a source row gives, if any, from the goods list of its pass.
using LineOf = std::function<std::optional<DraftFields>(int row, const QHash<qint64, double>& goods)>;

// One pass over the source: drafts of a type capped at `cap` lines, one line
// for each row that gives one, the goods list read inside the pass.
void GoodsPass(Session& s, DraftWriter& writer, const DraftSource& source, const QString& djtype, int cap, const QString& list,
               const LineOf& lineOf, const DraftFields& header = {})
{
    DraftChunks drafts(writer, djtype, cap);
    drafts.Start(header);
    const QHash<qint64, double> goods = GoodsList(s.db, list);
    for (int r = 0; r < source.Size(); ++r) {
        const std::optional<DraftFields> line = lineOf(r, goods);
        if (!line)
            continue;
        drafts.Line(*line);
        if (drafts.Full()) {
            drafts.Close();
            drafts.Start(header);
        }
    }
    drafts.Close();
}

// The store a report's rows came from, when its statement names one (a
// storeid column): the drafts carry it in column, so that they keep to the
// scope of the stores whose stock they move.
DraftFields StoreOfSource(const DraftSource& source, const QString& column)
{
    if (source.IsEmpty() || !source.HasColumn(QStringLiteral("storeid")))
        return {};
    const qint64 store = source.Id(0, QStringLiteral("storeid"));
    return store > 0 ? DraftFields { { column, store } } : DraftFields {};
}

DraftFields PricedLine(qint64 goods, double number, double price)
{
    return { { QStringLiteral("goodsid"), goods }, { QStringLiteral("number"), number }, { QStringLiteral("price"), price }, { QStringLiteral("je"), price * number } };
}

struct Pass {
    const char* list;
    int cap;
};

} // namespace

QString makejhd_query(Session& s, const QStringList& args)
{
    const QString cxname = Arg(args, 1);
    const DraftSource source = DraftSource::Open(s.db, Arg(args, 0));
    static const Pass passes[] = {
        { "select id,jhprice from goods where class like '/镜架%'", 220 },
        { "select id,jhprice from goods where class like '/镜片%'", 170 },
        { "select id,jhprice from goods where class like '/隐形眼镜%'", 170 },
        { "select id,jhprice from goods where class not like '/镜架%' and class not like '/镜片%' and class not like '/隐形眼镜%'", 170 },
    };
    DraftWriter writer(s);
    return InEnvelope([&] {
        for (const Pass& pass : passes)
            GoodsPass(s, writer, source, QStringLiteral("进货单"), pass.cap, QString::fromUtf8(pass.list),
                      [&](int r, const QHash<qint64, double>& goods) -> std::optional<DraftFields> {
                          qint64 id = 0;
                          if (!ListedGoods(source, r, goods, &id))
                              return std::nullopt;
                          double number = 0;
                          if (cxname == LowerAlarm) {
                              // Nothing to fill up, nothing to buy: an upper limit at or
                              // below the stock proposes no line.
                              number = source.Number(r, QStringLiteral("tznumber"));
                              if (number <= 0)
                                  return std::nullopt;
                          }
                          else if (cxname == SalesReport)
                              number = source.Number(r, QStringLiteral("xssl"));
                          return PricedLine(id, number, goods.value(id));
                      });
        return QStringLiteral("系统自动生成的进货单已放入业务草稿中。");
    });
}

QString makedbd_query(Session& s, const QStringList& args)
{
    const QString cxname = Arg(args, 1);
    // The report's quantity; rows with nothing to move are passed over (the
    // upper-limit alarm keeps every row).
    QString column;
    bool skipNotPositive = true;
    if (cxname == LowerAlarm)
        column = QStringLiteral("tznumber");
    else if (cxname == UpperAlarm)
        column = QStringLiteral("tznumber"), skipNotPositive = false;
    else if (cxname == SalesReport)
        column = QStringLiteral("xssl");
    else if (cxname == StockReport)
        column = QStringLiteral("kcsl");
    const DraftSource source = DraftSource::Open(s.db, Arg(args, 0));
    DraftWriter writer(s);
    return InEnvelope([&] {
        GoodsPass(s, writer, source, QStringLiteral("同价调拨单"), 220, QStringLiteral("select id from goods"),
                  [&](int r, const QHash<qint64, double>& goods) -> std::optional<DraftFields> {
                      const double number = column.isEmpty() ? 0 : source.Number(r, column);
                      qint64 id = 0;
                      if ((!column.isEmpty() && skipNotPositive && number <= 0) || !ListedGoods(source, r, goods, &id))
                          return std::nullopt;
                      return DraftFields { { QStringLiteral("goodsid"), id }, { QStringLiteral("number"), number } };
                  },
                  // The stock and the goods above their limit leave the store named;
                  // the goods below it and those sold come into it.
                  StoreOfSource(source, cxname == StockReport || cxname == UpperAlarm ? QStringLiteral("chstoreid") : QStringLiteral("jhstoreid")));
        return QStringLiteral("系统自动生成的同价调拨单已放入业务草稿中。");
    });
}

QString makejhthd_query(Session& s, const QStringList& args)
{
    const DraftSource source = DraftSource::Open(s.db, Arg(args, 0));
    DraftWriter writer(s);
    return InEnvelope([&] {
        GoodsPass(s, writer, source, QStringLiteral("进货退货单"), 220, QStringLiteral("select id,jhprice from goods"),
                  [&](int r, const QHash<qint64, double>& goods) -> std::optional<DraftFields> {
                      const double stock = source.Number(r, QStringLiteral("kcsl"));
                      qint64 id = 0;
                      if (stock <= 0 || !ListedGoods(source, r, goods, &id))
                          return std::nullopt;
                      return PricedLine(id, stock * -1, goods.value(id));
                  },
                  StoreOfSource(source, QStringLiteral("chstoreid")));
        return QStringLiteral("系统自动生成的进货退货单已放入业务草稿中。");
    });
}

QString maketjd_query(Session& s, const QStringList& args)
{
    const DraftSource source = DraftSource::Open(s.db, Arg(args, 0));
    DraftWriter writer(s);
    return InEnvelope([&] {
        // Every draft started is kept; one draft holds consecutive rows of
        // one store.
        DraftChunks drafts(writer, QStringLiteral("商品调价单"), 170, true);
        qint64 store = source.IsEmpty() ? 0 : source.Id(0, QStringLiteral("storeid"));
        drafts.Start({ { QStringLiteral("jhstoreid"), store } });
        for (int r = 0; r < source.Size(); ++r) {
            const qint64 rowStore = source.Id(r, QStringLiteral("storeid"));
            if (drafts.Full() || rowStore != store) {
                drafts.Close();
                drafts.Start({ { QStringLiteral("jhstoreid"), rowStore } });
            }
            drafts.Line(PricedLine(source.Id(r, QStringLiteral("goodsid")), source.Number(r, QStringLiteral("kcnumber")),
                                   source.Number(r, QStringLiteral("jhprice"))));
            store = rowStore;
        }
        drafts.Close();
        return QStringLiteral("系统自动生成的商品调价单已放入业务草稿中。");
    });
}
