/*
 * Turns goods numbers into EAN-8 or EAN-13 barcodes and fills the goods-label print layout.
 * Renumber pads each number, computes its check digit with CheckDigit, and through PassHooks asks
 * whether another goods item holds the result before storing it. ServerHooks supplies hooks that
 * query and update the goods table through one ClientDataSet. UpdateLabelItems upserts the barcode
 * setting and one item per caption and field pair from ListFields or DocumentFields, all inside
 * one transaction.
 */
#include "printing/goodslabels.h"

#include "printing/printlayout.h"
#include "shell/clientdataset.h"
#include "sqltext.h"

namespace GoodsLabels {

int CheckDigit(const QString& digits)
{
    if (digits.size() != 7 && digits.size() != 12)
        return -1;
    // EAN-8 weighs the first digit 3, EAN-13 weighs it 1; then alternating.
    int weight = digits.size() == 7 ? 3 : 1;
    int sum = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        sum += (c.unicode() - '0') * weight;
        // Flips the weight between 3 and 1.
        weight = 4 - weight;
    }
    // Worked example for EAN-13 "400638133393": the weighted sum is 89, and (10 - 9) % 10 gives 1.
    // The outer % 10 turns a sum that is already a multiple of 10 into 0 rather than 10.
    return (10 - sum % 10) % 10;
}

PassResult Renumber(const QList<PassRow>& rows, const PassHooks& hooks)
{
    for (int i = 0; i < rows.size(); ++i) {
        const PassRow& row = rows.at(i);
        // An empty id ends the pass and reports success, and rows after it are not looked at.
        if (row.id.isEmpty())
            break;
        // Numbers under 7 characters are zero-padded to 7 ("123" becomes "0000123"), and 9 to 11
        // characters are padded to 12. Lengths 7, 8, 12 and 13 pass unchanged, and anything over
        // 13 is refused.
        QString number = row.number;
        if (number.size() < 7)
            number = number.rightJustified(7, QLatin1Char('0'));
        else if (number.size() >= 9 && number.size() <= 11)
            number = number.rightJustified(12, QLatin1Char('0'));
        if (number.size() > 13)
            return { false, i, kLengthRefusal };
        // A length of 8 is read as 7 digits plus a carried check digit, and 13 as 12 plus one.
        const int body = number.size() <= 8 ? 7 : 12;
        // Only the body is checked for digits. A carried last character is checked by the
        // comparison below.
        for (int c = 0; c < body; ++c)
            if (number.at(c) < QLatin1Char('0') || number.at(c) > QLatin1Char('9'))
                return { false, i, kDigitRefusal };
        const int check = CheckDigit(number.left(body));
        if (number.size() == body + 1) {
            // A wrong or non-digit carried check digit reports kLengthRefusal.
            if (number.at(body) != QLatin1Char(char('0' + check)))
                return { false, i, kLengthRefusal };
            // Numbers that already carry a correct check digit are neither checked for duplicates
            // nor stored.
            continue;
        }
        number += QLatin1Char(char('0' + check));
        // Two goods never share a barcode.
        if (hooks.taken && hooks.taken(row.id, number))
            return { false, i, kLengthRefusal };
        // Storing happens row by row, so earlier rows keep their new numbers when a later row is
        // refused.
        if (hooks.store)
            hooks.store(i, row.id, number);
    }
    // The default result is ok with row -1.
    return {};
}

PassHooks ServerHooks(ClientDataSet& ds, std::function<void(int row, const QString& number)> shown)
{
    PassHooks hooks;
    // The hooks capture ds by reference, so the data set must outlive them. Each hook closes ds
    // before use and leaves it closed.
    hooks.taken = [&ds](const QString& id, const QString& number) {
        ds.Close();
        // The id<> condition keeps a goods item from colliding with its own number.
        ds.Open(QStringLiteral("select id from goods where number=") + SqlQuote(number) + QStringLiteral(" and id<>") + SqlQuote(id));
        const bool found = !ds.IsEmpty();
        ds.Close();
        return found;
    };
    // shown is called only after the UPDATE has run, with the row index the pass passed in.
    hooks.store = [&ds, shown](int row, const QString& id, const QString& number) {
        ds.Close();
        ds.CommandText = QStringLiteral("update goods set number=") + SqlQuote(number) + QStringLiteral(" where id=") + SqlQuote(id);
        ds.Execute();
        if (shown)
            shown(row, number);
    };
    return hooks;
}

const QList<QPair<QString, QString>>& ListFields()
{
    // Built once on first call. Each pair is a printed caption and a goods column, and
    // UpdateLabelItems walks them in this order.
    static const QList<QPair<QString, QString>> fields = {
        { QStringLiteral("编号"), QStringLiteral("number") },   { QStringLiteral("全名"), QStringLiteral("name") },
        { QStringLiteral("品名"), QStringLiteral("pm") },       { QStringLiteral("型号"), QStringLiteral("xh") },
        { QStringLiteral("规格"), QStringLiteral("gg") },       { QStringLiteral("颜色"), QStringLiteral("color") },
        { QStringLiteral("膜层情况"), QStringLiteral("mcqk") }, { QStringLiteral("折射率"), QStringLiteral("zsl") },
        { QStringLiteral("含水量"), QStringLiteral("hsl") },    { QStringLiteral("弧度"), QStringLiteral("hd") },
        { QStringLiteral("球镜度"), QStringLiteral("qgd") },    { QStringLiteral("柱镜度"), QStringLiteral("sgd") },
        { QStringLiteral("镜片类型"), QStringLiteral("jplx") }, { QStringLiteral("单位"), QStringLiteral("unit") },
        { QStringLiteral("价格"), QStringLiteral("lsprice") },  { QStringLiteral("调拨价"), QStringLiteral("dbprice") },
        { QStringLiteral("批发价"), QStringLiteral("price2") }, { QStringLiteral("售价3"), QStringLiteral("price3") },
        { QStringLiteral("售价4"), QStringLiteral("price4") },  { QStringLiteral("建议零售价"), QStringLiteral("jylsprice") },
        { QStringLiteral("产地"), QStringLiteral("cd") },       { QStringLiteral("供货商"), QStringLiteral("ghs") },
    };
    return fields;
}

const QList<QPair<QString, QString>>& DocumentFields()
{
    static const QList<QPair<QString, QString>> fields = {
        { QStringLiteral("编号"), QStringLiteral("number") }, { QStringLiteral("全名"), QStringLiteral("name") },
        { QStringLiteral("单位"), QStringLiteral("unit") },   { QStringLiteral("价格"), QStringLiteral("lsprice") },
        { QStringLiteral("调拨价"), QStringLiteral("dbprice") }, { QStringLiteral("产地"), QStringLiteral("cd") },
        { QStringLiteral("供货商"), QStringLiteral("ghs") },
    };
    return fields;
}

void UpdateLabelItems(QSqlDatabase db, const QList<QPair<QString, QString>>& fields, const QHash<QString, QString>& goods,
                      const std::optional<QString>& agent)
{
    using PrintLayout::ItemUpsert;
    // A goods hash without "number" gives an empty barcode content.
    const QString number = goods.value(QStringLiteral("number"));
    // own is true only when this call opened the transaction, and only then does it commit or roll
    // back.
    const bool own = db.transaction();
    try {
        // The barcode setting is matched by setname. An existing row only gets its content
        // replaced, keeping its position and size. A new row starts at ord 2, lft 2, tp 2 and
        // height 11.
        ItemUpsert barcode;
        barcode.setname = kBarcodeSetting;
        barcode.update = { { QStringLiteral("content"), number } };
        barcode.append = { { QStringLiteral("ord"), 2 }, { QStringLiteral("setname"), kBarcodeSetting }, { QStringLiteral("idstring"), kBarcodeSetting },
                           { QStringLiteral("content"), number }, { QStringLiteral("ptype"), PrintLayout::kNameValue },
                           { QStringLiteral("ifp"), QStringLiteral("true") }, { QStringLiteral("lft"), 2 }, { QStringLiteral("tp"), 2 },
                           { QStringLiteral("height"), 11 } };
        PrintLayout::UpsertItem(db, kLayout, barcode);
        // Each item is matched by efname. An update replaces only the content, plus the caption
        // when renamed is set. An append puts the item in kLabelItems with ord 1.
        auto item = [&](const QString& caption, const QString& field, const QString& content, const QString& id, const QString& ptype,
                        bool renamed) {
            ItemUpsert u;
            u.efname = field;
            u.update = { { QStringLiteral("content"), content } };
            if (renamed)
                u.update.insert(QStringLiteral("cfname"), caption);
            u.append = { { QStringLiteral("ord"), 1 }, { QStringLiteral("setname"), PrintLayout::kLabelItems }, { QStringLiteral("cfname"), caption },
                         { QStringLiteral("efname"), field }, { QStringLiteral("content"), content }, { QStringLiteral("idstring"), id },
                         { QStringLiteral("ptype"), ptype }, { QStringLiteral("ifp"), QStringLiteral("true") } };
            PrintLayout::UpsertItem(db, kLayout, u);
        };
        // A field missing from goods gives empty content.
        for (const auto& [caption, field] : fields)
            item(caption, field, goods.value(field), field, PrintLayout::kNameValue, false);
        // The agent caption embeds the agent's name, so renamed is true to rewrite cfname on every
        // call.
        if (agent)
            item(QStringLiteral("经手人：") + *agent, QStringLiteral("jsr"), *agent, QStringLiteral("jsr"), PrintLayout::kName, true);
        if (own)
            db.commit();
    } catch (...) {
        // The rollback undoes partial upserts before the exception is rethrown.
        if (own)
            db.rollback();
        throw;
    }
}

} // namespace GoodsLabels
