// Stocktaking gain and loss drafts: the counted quantity of every stock row
// against the book quantity of the stocktaking sheet, in drafts of one store
// and at most 30 lines.
//
// A row turned into a line takes its count as the sheet's book figure (and
// the value at the line's price), in the transaction of its draft: once its
// draft is audited the book holds the count, and pressing again turns
// nothing twice. Only a count changed since, or a sheet made anew, gives
// the row a line again.
//
// The sheet's book figure is that of the moment it was made. Goods whose
// stock moved since (a sale, a purchase, a transfer audited meanwhile) are
// not turned: whether the shelf was counted before or after the move cannot
// be told, and either figure would book the move a second time or miss it.
// The answer names them; the shop counts them again or confirms the count,
// and makes their sheet anew so that it holds the present book.
#include "draftframe.h"

#include "documents/stocktakesheet.h"

#include <cmath>

namespace {

constexpr int kLinesPerDraft = 30;
constexpr int kNamedAtMost = 20;

enum class Side { Gain, Loss };

struct Row {
    int source = 0; // the row of the source
    qint64 store = 0;
    qint64 goods = 0;
    double book = 0;    // pdnumber
    double counted = 0; // reallynumber
    bool moved = false; // the stock row's book is no longer the sheet's
};

struct Moved {
    qint64 store = 0;
    qint64 goods = 0;
    double book = 0;
    double now = 0;
};

bool Same(double a, double b) { return std::fabs(a - b) < 1e-9; }

// The book quantity of the stock row now; false when the store has no row
// of the goods (a source that names no stock row).
bool BookNow(QSqlDatabase& db, qint64 store, qint64 goods, double* now)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select kcnumber from storegoods where storeid=? and goodsid=? order by id limit 1"), { store, goods });
    if (!q.next())
        return false;
    *now = DraftNumber(q.value(0));
    return true;
}

// The source rows, each store's rows together in the order of the stores'
// first rows and, within a store, in the order of the result. Rows whose
// counted and book quantities differ are checked against the stock row.
QList<Row> ReadRows(QSqlDatabase& db, const DraftSource& source, QList<Moved>* moved)
{
    QList<qint64> stores;
    QHash<qint64, QList<Row>> byStore;
    for (int r = 0; r < source.Size(); ++r) {
        Row row;
        row.source = r;
        row.store = source.Id(r, QStringLiteral("storeid"));
        row.goods = source.Id(r, QStringLiteral("goodsid"));
        row.book = source.Number(r, QStringLiteral("pdnumber"));
        row.counted = source.Number(r, QStringLiteral("reallynumber"));
        double now = 0;
        if (!Same(row.counted, row.book) && BookNow(db, row.store, row.goods, &now) && !Same(now, row.book)) {
            row.moved = true;
            moved->append({ row.store, row.goods, row.book, now });
        }
        if (!byStore.contains(row.store))
            stores << row.store;
        byStore[row.store].append(row);
    }
    QList<Row> rows;
    for (qint64 store : stores)
        rows += byStore.value(store);
    return rows;
}

bool GivesLine(const Row& row, Side side)
{
    if (row.moved)
        return false;
    return side == Side::Gain ? row.counted > row.book : row.counted < row.book;
}

// The unit price of a row's line: the sheet's value over its quantity, or
// the goods' purchase price where the sheet held none.
double UnitPrice(QSqlDatabase& db, const DraftSource& source, const Row& row)
{
    if (row.book != 0)
        return source.Number(row.source, QStringLiteral("pdmoney")) / row.book;
    QSqlQuery q = RunSql(db, QStringLiteral("select jhprice from goods where id=?"), { row.goods });
    return q.next() ? DraftNumber(q.value(0)) : 0;
}

// One pass over the rows: drafts of one side, each of one store. The first
// draft's number is given (taken first, or empty for one taken inside its
// transaction); every later draft takes its number first. A draft that got
// no line when the next line is of another store gives its place, number
// and all, to a draft of that store.
struct Made {
    int drafts = 0;
    int lines = 0;
};

Made Pass(DraftWriter& writer, const DraftSource& source, const QList<Row>& rows, Side side, const QString& firstNumber)
{
    Made made;
    const QString djtype = side == Side::Gain ? QStringLiteral("报溢单") : QStringLiteral("报损单");
    const QString storeColumn = side == Side::Gain ? QStringLiteral("jhstoreid") : QStringLiteral("chstoreid");
    QSqlDatabase& db = writer.Db();
    DraftChunks drafts(writer, djtype, kLinesPerDraft);
    QString number = firstNumber;
    qint64 open = rows.isEmpty() ? 0 : rows.first().store;
    auto header = [&](const QVariant& store) { return DraftFields { { storeColumn, store }, { QStringLiteral("description"), StocktakeSheet::DraftNote } }; };
    auto close = [&] {
        if (drafts.Count() > 0)
            ++made.drafts;
        drafts.Close();
    };
    drafts.Start(header(rows.isEmpty() ? QVariant() : QVariant(open)), number);
    for (const Row& row : rows) {
        if (GivesLine(row, side)) {
            if (row.store != open) {
                const bool hadLines = drafts.Count() > 0;
                close();
                if (hadLines)
                    number = DocumentNumberFirst(db, NumberForm::Complete);
                open = row.store;
                drafts.Start(header(open), number);
            }
            const double price = UnitPrice(db, source, row);
            const double quantity = side == Side::Gain ? row.counted - row.book : row.book - row.counted;
            drafts.Line({ { QStringLiteral("goodsid"), row.goods },
                          { QStringLiteral("number"), quantity },
                          { QStringLiteral("price"), price },
                          { QStringLiteral("je"), price * quantity } });
            ++made.lines;
            // The sheet takes the count, with the draft that books the
            // difference.
            RunSql(db, QStringLiteral("update storegoods set pdnumber=?, pdmoney=? where storeid=? and goodsid=?"),
                   { row.counted, price * row.counted, row.store, row.goods });
        }
        if (drafts.Full()) {
            close();
            number = DocumentNumberFirst(db, NumberForm::Complete);
            open = row.store;
            drafts.Start(header(open), number);
        }
    }
    close();
    return made;
}

QString NameOf(QSqlDatabase& db, const QString& table, qint64 id)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select name from %1 where id=?").arg(table), { id });
    return q.next() ? q.value(0).toString() : QString::number(id);
}

QString Figure(double v) { return QString::number(v, 'g', 15); }

// The goods left out, what their sheet and their book say, and what to do.
QString MovedText(QSqlDatabase& db, const QList<Moved>& moved)
{
    QString text = QStringLiteral("\n\n以下商品在生成盘点表之后有进出库，未生成盘盈盘亏单：");
    for (qsizetype i = 0; i < moved.size() && i < kNamedAtMost; ++i) {
        const Moved& m = moved.at(i);
        text += QStringLiteral("\n【") + NameOf(db, QStringLiteral("store"), m.store) + QStringLiteral("】") + NameOf(db, QStringLiteral("goods"), m.goods)
            + QStringLiteral("（盘点表数量") + Figure(m.book) + QStringLiteral("，现在库存") + Figure(m.now) + QStringLiteral("）");
    }
    if (moved.size() > kNamedAtMost)
        text += QStringLiteral("\n……共") + QString::number(moved.size()) + QStringLiteral("种商品");
    text += QStringLiteral("\n请重新清点这些商品并录入实际数量（或确认实际数量是进出库之后清点的），再对它们重新生成盘点表，然后自动盘盈盘亏。");
    return text;
}

} // namespace

QString pypk_qdetail(Session& s, const QStringList& args)
{
    const DraftSource source = DraftSource::Open(s.db, Arg(args, 0));
    // The first gain draft's number is taken before anything else, on its own.
    const QString firstGain = DocumentNumberFirst(s.db, NumberForm::Complete);
    DraftWriter writer(s);
    return InEnvelope([&] {
        QList<Moved> moved;
        const QList<Row> rows = ReadRows(s.db, source, &moved);
        const Made gains = Pass(writer, source, rows, Side::Gain, firstGain);
        // The first loss draft numbers inside its transaction.
        const Made losses = Pass(writer, source, rows, Side::Loss, QString());
        // What was made, and what was not.
        QString reply = gains.drafts + losses.drafts == 0
            ? QStringLiteral("没有实际数量与盘点表数量不同的商品，没有生成盘盈盘亏单。")
            : QStringLiteral("自动盘盈盘亏已完成，所生成的盘盈，盘亏单已放入业务草稿。");
        if (!moved.isEmpty())
            reply += MovedText(s.db, moved);
        return reply;
    });
}
