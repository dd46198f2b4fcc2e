// Stocktaking gain and loss drafts: the counted quantity of every stock row
// against the book quantity of the stocktaking sheet, in drafts of at most
// 30 lines.
#include "draftframe.h"

namespace {

constexpr int kLinesPerDraft = 30;

enum class Side { Gain, Loss };

struct Row {
    qint64 goods = 0;
    double number = 0; // counted minus book (gain) or book minus counted (loss)
    double price = 0;
};

// The line of a row on one side, if the row gives one.
bool LineOf(QSqlDatabase& db, const DraftSource& source, int r, Side side, Row* line)
{
    const double book = source.Number(r, QStringLiteral("pdnumber"));
    const double counted = source.Number(r, QStringLiteral("reallynumber"));
    if (side == Side::Gain ? !(counted > book) : !(counted < book))
        return false;
    line->goods = source.Id(r, QStringLiteral("goodsid"));
    line->number = side == Side::Gain ? counted - book : book - counted;
    if (book != 0) {
        line->price = source.Number(r, QStringLiteral("pdmoney")) / book;
    } else {
        QSqlQuery q = RunSql(db, QStringLiteral("select jhprice from goods where id=?"), { line->goods });
        line->price = q.next() ? DraftNumber(q.value(0)) : 0;
    }
    return true;
}

// One pass over the rows: drafts of one side. The first draft's number is
// given (taken first, or empty for one taken inside its transaction); every
// later draft takes its number first.
void Pass(DraftWriter& writer, const DraftSource& source, Side side, const QString& firstNumber, int* current)
{
    const QString djtype = side == Side::Gain ? QStringLiteral("报溢单") : QStringLiteral("报损单");
    const QString storeColumn = side == Side::Gain ? QStringLiteral("jhstoreid") : QStringLiteral("chstoreid");
    auto storeOf = [&](int r) { return r >= 0 && r < source.Size() ? QVariant(source.Id(r, QStringLiteral("storeid"))) : QVariant(); };
    DraftChunks drafts(writer, djtype, kLinesPerDraft);
    drafts.Start({ { storeColumn, storeOf(*current) } }, firstNumber);
    for (int r = 0; r < source.Size(); ++r) {
        *current = r;
        Row line;
        if (LineOf(writer.Db(), source, r, side, &line))
            drafts.Line({ { QStringLiteral("goodsid"), line.goods },
                          { QStringLiteral("number"), line.number },
                          { QStringLiteral("price"), line.price },
                          { QStringLiteral("je"), line.price * line.number } });
        if (drafts.Full()) {
            drafts.Close();
            const QString number = DocumentNumberFirst(writer.Db(), NumberForm::Complete);
            drafts.Start({ { storeColumn, storeOf(r) } }, number);
        }
    }
    drafts.Close();
}

} // namespace

QString pypk_qdetail(Session& s, const QStringList& args)
{
    const DraftSource source = DraftSource::Open(s.db, Arg(args, 0));
    // The first gain draft's number is taken before anything else, on its own.
    const QString firstGain = DocumentNumberFirst(s.db, NumberForm::Complete);
    DraftWriter writer(s);
    return InEnvelope([&] {
        int current = 0; // the source row the next draft takes its store from
        Pass(writer, source, Side::Gain, firstGain, &current);
        // The first loss draft numbers inside its transaction.
        Pass(writer, source, Side::Loss, QString(), &current);
        return QStringLiteral("自动盘盈盘亏已完成，所生成的盘盈，盘亏单已放入业务草稿。");
    });
}
