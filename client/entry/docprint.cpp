/*
 * Prepares a document for printing: its grid lines become rows staged in print temp tables, and
 * the stored print layout's items are brought into line with the document's header fields, totals,
 * columns and company details. StageLines builds a Staged value from StageInput (fields AB1…,
 * rows, and lens rows when lines are grouped by name stem) without touching the database;
 * WriteStaged then writes it through PrintLayout::StageRows. UpdateLayout runs the layout changes
 * in a transaction when it can open one and returns the memo field's lines, and FigureItems lists
 * the layout keys that hold figures. MoneyToCapital and its helpers write an amount in Chinese
 * capital numerals for the capital-amount items.
 */
#include "docprint.h"

#include "numtext.h"
#include "printing/printlayout.h"
#include "textfuncs.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace DocPrint {

namespace {

// WritePlaces uses kZero to write a run of zero places as a single "零".
const QString kZero = QStringLiteral("零");
const QString kColon = QStringLiteral("：");
const QString kCardSpendItem = QStringLiteral("储值卡抵扣"); // a retail slip's line of what cards paid

// Steps over the places top … 1 of n (< 10 × top), appending to result.
void WritePlaces(QString& result, qint64 n, qint64 top)
{
    // Computed once from the full n, before it is reduced: whether the places from 万 to 千万 hold
    // any digit, which decides whether "万" is written.
    const bool wanGroup = (n / 10000) % 10000 != 0;
    for (qint64 place = top; place >= 1; place /= 10) {
        const qint64 d = n / place;
        // Example: n = 10005 with top 10^8 skips the leading zeros, writes "壹" at 10^4, then "万",
        // one "零" for the three zero places, and "伍", giving "壹万零伍".
        if (d != 0)
            result += CapitalDigit(QString::number(d)) + CapitalUnit(place);
        else if (!result.isEmpty() && !result.endsWith(kZero))
            result += kZero;
        // CapitalUnit has no unit for 10000, so "万" comes only from here, with a "零" just before
        // it dropped: 1000000 gives "壹佰万", not "壹佰零万".
        if (place == 10000 && !result.isEmpty() && wanGroup) {
            if (result.endsWith(kZero))
                result.chop(1);
            result += QStringLiteral("万");
        }
        n %= place;
    }
}

// The integer part (decimal digits, no leading zeros) in capitals without
// "元"; below 10 亿 the nine places, above them the count of 亿 first.
QString IntegerWords(const QString& digits)
{
    QString result;
    // More than nine digits: all but the last eight are written first and followed by "亿", then
    // the last eight from the 千万 place; with a 亿 already written, leading zero places there give
    // one "零".
    if (digits.size() > 9) {
        result = IntegerWords(digits.left(digits.size() - 8)) + QStringLiteral("亿");
        WritePlaces(result, digits.right(8).toLongLong(), 10000000);
    } else {
        WritePlaces(result, digits.toLongLong(), 100000000);
    }
    // A trailing "零" from zero low places is dropped: 100000000 gives "壹亿".
    if (result.endsWith(kZero))
        result.chop(1);
    return result;
}

int CaptionColumn(const QStringList& captions, const QString& caption)
{
    // The search starts at caption 1, so 0 means not found.
    for (int c = 1; c < captions.size(); ++c)
        if (captions.at(c) == caption)
            return c;
    return 0;
}

// The 0x1f separator keeps ("ab", "c") apart from ("a", "bc"); both parts are lower-cased, so
// grouping ignores case.
QString Key(const QString& a, const QString& b) { return a.toLower() + QChar(0x1f) + b.toLower(); }

// The smallest and largest magnitude of one sign of one power kind.
struct Span {
    // Both bounds stay unset until the first Add; Text is called only when Empty is false.
    std::optional<double> low, high;
    void Add(double v)
    {
        low = low ? std::min(*low, v) : v;
        high = high ? std::max(*high, v) : v;
    }
    bool Empty() const { return !low.has_value(); }
    QString Text(QChar sign) const
    {
        return sign + FormatMoney2(NumberText(*low)) + QStringLiteral("至") + sign + FormatMoney2(NumberText(*high));
    }
};

} // namespace

QString CapitalDigit(const QString& digit)
{
    static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Only one ASCII digit gives a capital: other Unicode digits pass isDigit but lie above '9',
    // and everything else gives an empty text.
    if (digit.size() != 1 || !digit.at(0).isDigit() || digit.at(0).unicode() > '9')
        return QString();
    return capitals.at(digit.at(0).unicode() - '0');
}

QString CapitalUnit(qint64 place)
{
    switch (place) {
    // Places 10^5 to 10^7 reuse "拾佰仟" because WritePlaces reads them within the 万 group.
    case 10:
    case 100000:
        return QStringLiteral("拾");
    case 100:
    case 1000000:
        return QStringLiteral("佰");
    case 1000:
    case 10000000:
        return QStringLiteral("仟");
    case 100000000:
        return QStringLiteral("亿");
    default:
        return QString();
    }
}

QString MoneyToCapital(const QString& amount)
{
    static const QString none = QStringLiteral("零元整");
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    QString text = amount.trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Empty text or text that is not a number gives "零元整".
    if (text.isEmpty() || !ok)
        return none;
    QRegularExpressionMatch m = decimal.match(text);
    // Example: "1.5e3" does not match and is rewritten as "1500.00000000" before matching again.
    if (!m.hasMatch()) // exponent forms: their decimal text
        m = decimal.match(text = QString::number(value, 'f', 8));
    if (!m.hasMatch())
        return none;
    // Leading zeros are removed, so "007.5" has the integer digits "7" and "0.5" has none.
    QString digits = m.captured(2);
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Padding with "00" makes two fraction digits always present; any further digits are cut, not
    // rounded, so "1.239" gives 2 角 3 分.
    const QString fraction = m.captured(3) + QStringLiteral("00");
    const QChar j = fraction.at(0), k = fraction.at(1);

    QString result = digits.isEmpty() ? QString() : IntegerWords(digits);
    if (!result.isEmpty())
        result += QStringLiteral("元");
    // With no integer part and no 角 or 分, zero gives "零元整"; "-0" also gives it, without "负".
    if (j == QLatin1Char('0') && k == QLatin1Char('0')) {
        if (result.isEmpty())
            return none;
        result += QStringLiteral("整");
    } else {
        // Example: "12.05" gives "壹拾贰元", then "零" for the zero 角, then "伍分": "壹拾贰元零伍分".
        result += j != QLatin1Char('0') ? CapitalDigit(QString(j)) + QStringLiteral("角") : kZero;
        if (k != QLatin1Char('0'))
            result += CapitalDigit(QString(k)) + QStringLiteral("分");
    }
    if (m.captured(1) == QLatin1String("-"))
        result.prepend(QStringLiteral("负"));
    return result;
}

QString NameStem(const QString& name)
{
    const QStringList pieces = name.split(kColon);
    // With one colon or none the first piece is the stem; with more, only the last piece is
    // dropped: "A：B：C" gives "A：B", and "A：B" gives "A".
    if (pieces.size() <= 2)
        return pieces.first();
    return pieces.mid(0, pieces.size() - 1).join(kColon);
}

QString PowerPart(const QString& name) { return name.split(kColon).last(); }

QString PowerRangeText(const QStringList& powerParts)
{
    // Each part is "sphere/cylinder", each side a signed magnitude; its magnitudes go to the minus
    // or plus span of its kind. A part without exactly one "/" and a side without a leading sign
    // or a number are skipped.
    Span sphere[2], cylinder[2]; // [0] minus, [1] plus
    for (const QString& part : powerParts) {
        const QStringList pieces = part.split(QLatin1Char('/'));
        if (pieces.size() != 2)
            continue;
        for (int i = 0; i < 2; ++i) {
            const QString& piece = pieces.at(i);
            if (piece.isEmpty())
                continue;
            const QChar sign = piece.at(0);
            bool ok = false;
            const double magnitude = piece.mid(1).toDouble(&ok);
            if (!ok || (sign != QLatin1Char('-') && sign != QLatin1Char('+')))
                continue;
            (i == 0 ? sphere : cylinder)[sign == QLatin1Char('+') ? 1 : 0].Add(magnitude);
        }
    }
    QString text;
    auto write = [&text](const Span* spans) {
        if (!spans[0].Empty())
            text += spans[0].Text(QLatin1Char('-'));
        if (!spans[1].Empty()) {
            if (!spans[0].Empty())
                text += QLatin1Char(' ');
            text += spans[1].Text(QLatin1Char('+'));
        }
    };
    write(sphere);
    // A "/" follows the sphere text only when there is one, so a range with cylinders only has no
    // leading "/"; with no usable part at all the result is empty.
    if (!text.isEmpty())
        text += QLatin1Char('/');
    write(cylinder);
    return text.isEmpty() ? QString() : QLatin1Char('(') + text + QLatin1Char(')');
}

Roles FindRoles(const QStringList& captions, const QString& entry)
{
    Roles r;
    r.name = CaptionColumn(captions, QStringLiteral("商品全名"));
    r.qty = CaptionColumn(captions, QStringLiteral("数量"));
    // For this entry kind the price role is the name column, so a line's price cell holds its
    // name.
    r.price = entry == QStringLiteral("同价调拨单录入") ? r.name : CaptionColumn(captions, QStringLiteral("价格"));
    r.amount = CaptionColumn(captions, QStringLiteral("金额"));
    return r;
}

Staged StageLines(const StageInput& in)
{
    static const QString dismantle = QStringLiteral("拆装/生产单录入");
    Staged out;
    // The caption at index 0 belongs to the key column and gets no field: caption k becomes field
    // ABk, and a line's value k lands at index k - 1 of its row.
    const int columns = int(in.captions.size()) - 1; // line number … last
    for (int k = 1; k <= columns; ++k) {
        out.fields << QStringLiteral("AB") + QString::number(k);
        if (in.figures.value(k))
            out.figureFields << out.fields.last();
    }
    const Roles roles = FindRoles(in.captions, in.entry);
    auto copied = [columns](const QStringList& line) {
        QStringList row;
        row.reserve(columns);
        for (int k = 1; k <= columns; ++k)
            row << line.value(k);
        return row;
    };
    // A marker row is blank apart from its second field, AB2.
    auto marker = [&](const QString& text) {
        QStringList row(columns);
        if (columns >= 2)
            row[1] = text;
        out.rows << row;
    };
    const bool dismantling = in.entry == dismantle;
    if (dismantling)
        marker(QStringLiteral("原材料："));

    if (in.group) {
        out.lensTable = true;
        if (roles.name)
            out.lensFields << QStringLiteral("goodsname");
        out.lensFields << QStringLiteral("gd");
    }
    // Grouping needs a name column; without one, lines are copied as they stand even when grouping
    // was asked for.
    const bool grouping = in.group && roles.name > 0;
    auto cell = [](const QStringList& row, int column) { return column > 0 ? row.value(column - 1) : QString(); };
    QHash<QString, int> staged; // name stem + price -> row
    // Only marker rows exist here; entering them keeps a line whose stem and price match a
    // marker's cells from starting a row of its own.
    if (grouping)
        for (int i = 0; i < out.rows.size(); ++i)
            staged.insert(Key(cell(out.rows.at(i), roles.name), cell(out.rows.at(i), roles.price)), i);
    for (const QStringList& line : in.lines) {
        // A line with an empty key has no goods and is left out.
        if (line.value(0).isEmpty())
            continue;
        if (!grouping) {
            out.rows << copied(line);
            continue;
        }
        const QString name = line.value(roles.name);
        const QString stem = NameStem(name);
        const QString price = line.value(roles.price);
        const QString priceKey = in.entry == QStringLiteral("同价调拨单录入") ? stem : price;
        // Each grouped line adds one lens row, the stem and the power part with its quantity in
        // brackets; with no quantity column, value(-1) is empty, giving "()".
        out.lensRows << QStringList { stem, PowerPart(name) + QLatin1Char('(') + line.value(roles.qty > 0 ? roles.qty : -1) + QLatin1Char(')') };
        const QString key = Key(stem, priceKey);
        const auto found = staged.constFind(key);
        if (found != staged.cend()) {
            QStringList& row = out.rows[*found];
            // A line matching an earlier row adds its quantity and amount into that row, written
            // with up to 15 significant digits; the row's other cells keep the first line's
            // values.
            for (int role : { roles.qty, roles.amount }) {
                if (role <= 0 || line.value(role).isEmpty())
                    continue;
                row[role - 1] = QString::number(TextNumber(row.at(role - 1)) + TextNumber(line.value(role)), 'g', 15);
            }
            continue;
        }
        QStringList row = copied(line);
        row[roles.name - 1] = stem;
        // A new grouped row shows the stem as its name and gets the next row number, counted over
        // all rows staged so far.
        row[0] = QString::number(out.rows.size() + 1);
        staged.insert(key, int(out.rows.size()));
        out.rows << row;
    }

    // The power ranges are keyed by the exact stem and price, and each row is matched by its name
    // cell, which now holds the stem, and its price cell.
    if (grouping && in.range) {
        QHash<QString, QStringList> powers; // exact stem + price -> power parts
        for (const QStringList& line : in.lines)
            if (!line.value(0).isEmpty()) {
                const QString name = line.value(roles.name);
                powers[NameStem(name) + QChar(0x1f) + line.value(roles.price)] << PowerPart(name);
            }
        for (QStringList& row : out.rows) {
            const auto found = powers.constFind(row.at(roles.name - 1) + QChar(0x1f) + cell(row, roles.price));
            if (found != powers.cend())
                row[roles.name - 1] += PowerRangeText(*found);
        }
    }

    // Product lines of a dismantling document follow their marker and are never grouped.
    if (dismantling) {
        marker(QStringLiteral("成品："));
        for (const QStringList& line : in.products)
            if (!line.value(0).isEmpty())
                out.rows << copied(line);
    }

    // The sort is by the UTF-8 bytes of the name cell and covers every staged row; stable_sort
    // keeps equal names in their staged order.
    if (in.sort && roles.name > 0)
        std::stable_sort(out.rows.begin(), out.rows.end(), [n = roles.name - 1](const QStringList& a, const QStringList& b) {
            return a.at(n).toUtf8() < b.at(n).toUtf8();
        });
    // With no name column the lens table has the single field gd, so each lens row keeps only its
    // power text.
    if (out.lensFields.size() == 1) // no name column: gd only
        for (QStringList& row : out.lensRows)
            row = QStringList { row.at(1) };
    return out;
}

void WriteStaged(QSqlDatabase db, const Staged& staged)
{
    // The lens rows go to their own temp table, and only when grouping was asked for.
    PrintLayout::StageRows(db, PrintLayout::kPrintTemp, staged.fields, staged.rows, 200, staged.figureFields);
    if (staged.lensTable)
        PrintLayout::StageRows(db, PrintLayout::kLensTemp, staged.lensFields, staged.lensRows, 200);
}

// ---------------------------------------------------------------- layout

namespace {
QStringList UpdateLayoutRows(QSqlDatabase db, const LayoutInput& in)
{
    using PrintLayout::ItemUpsert;
    using PrintLayout::UpsertItem;
    const QString& pname = in.layout;
    const QString nameValue = PrintLayout::kNameValue;
    const bool dismantling = in.entry == QStringLiteral("拆装/生产单录入");
    const bool inspection = in.entry == QStringLiteral("加工检测单录入");
    QStringList memo;

    // Header fields, by caption.
    for (const HeaderField& f : in.header) {
        // Only fields shown by a control go on the layout; a memo field is typed as a memo item
        // and its text, split into lines, is what the function returns, the last memo field
        // winning.
        if (!f.hasControl)
            continue;
        const QString section = f.site == QStringLiteral("上") ? PrintLayout::kUpper
                                : f.site == QStringLiteral("下") ? PrintLayout::kLower
                                                                 : QString();
        const QString ptype = f.memo ? PrintLayout::kNameMemo : nameValue;
        if (f.memo)
            memo = f.text.split(QLatin1Char('\n'));
        ItemUpsert u;
        u.cfname = f.caption;
        u.update = { { QStringLiteral("ptype"), ptype } };
        // An unknown site leaves an existing item's section as it is, while a new item is appended
        // with an empty section.
        if (!section.isEmpty())
            u.update.insert(QStringLiteral("setname"), section);
        if (f.hasText)
            u.update.insert(QStringLiteral("content"), f.text);
        u.append = { { QStringLiteral("ord"), f.ord }, { QStringLiteral("setname"), section }, { QStringLiteral("cfname"), f.caption },
                     { QStringLiteral("idstring"), f.caption }, { QStringLiteral("ptype"), ptype }, { QStringLiteral("ifp"), QStringLiteral("true") } };
        if (f.hasText)
            u.append.insert(QStringLiteral("content"), f.text);
        UpsertItem(db, pname, u);
    }

    // Totals, in 下部.
    auto total = [&](const QString& label) -> std::optional<QString> {
        for (const auto& [name, text] : in.totals)
            if (name == label)
                return text;
        return std::nullopt;
    };
    struct TotalRow {
        const char* label;
        bool byCaption;
        const char* key;
        QString caption; // empty: nothing appended
        int ord;
        bool skipInspection;
    };
    const TotalRow totals[] = {
        { "hjnumber", false, "合计数量", dismantling ? QStringLiteral("合计出库数量") : QStringLiteral("合计数量"), 1, true },
        { "hjmoney", false, "合计金额", dismantling ? QString() : QStringLiteral("合计金额"), 2, true },
        { "hjnumber1", false, "合计入库数量", dismantling ? QStringLiteral("合计入库数量") : QStringLiteral("合计数量"), 3, false },
        { "hjmoney1", false, "合计入库金额", dismantling ? QStringLiteral("合计入库金额") : QStringLiteral("合计金额"), 4, false },
        { "jfhj", true, "借方合计", QStringLiteral("借方合计"), 1, false },
        { "dfhj", true, "贷方合计", QStringLiteral("贷方合计"), 2, false },
    };
    for (const TotalRow& t : totals) {
        // A total with no label in the input leaves its item untouched; quantity and amount totals
        // are left out of inspection documents.
        const std::optional<QString> text = total(QLatin1String(t.label));
        if (!text || (t.skipInspection && inspection))
            continue;
        const QString key = QString::fromUtf8(t.key);
        ItemUpsert u;
        (t.byCaption ? u.cfname : u.idstring) = key;
        u.update = { { QStringLiteral("content"), *text } };
        // update holds what an existing item gets and append the full row of a new one; a total
        // whose caption is empty only updates an item already there.
        if (!t.caption.isEmpty()) {
            u.append = { { QStringLiteral("ord"), t.ord }, { QStringLiteral("setname"), PrintLayout::kLower }, { QStringLiteral("cfname"), t.caption },
                         { QStringLiteral("idstring"), key }, { QStringLiteral("content"), *text }, { QStringLiteral("ptype"), nameValue },
                         { QStringLiteral("ifp"), QStringLiteral("true") } };
            // The quantity total gets a fixed width, and also a left position except in a
            // dismantling document.
            if (QLatin1String(t.label) == QLatin1String("hjnumber")) {
                u.append.insert(QStringLiteral("width"), 70);
                if (!dismantling)
                    u.append.insert(QStringLiteral("lft"), 70);
            }
            UpsertItem(db, pname, u);
        } else {
            // Found or nothing: an update only.
            for (const auto& [rowid, row] : PrintLayout::ItemRows(db, pname))
                if (row.idstring.compare(key, Qt::CaseInsensitive) == 0) {
                    // The first item whose idstring matches, ignoring case, gets the update, and
                    // the loop stops there.
                    PrintLayout::UpdateItems(db, { rowid }, u.update);
                    break;
                }
        }
    }

    // Amounts in capitals.
    auto capital = [&](const QString& caption, const QString& content, int ord, const QString& ifp) {
        ItemUpsert u;
        u.cfname = caption;
        u.update = { { QStringLiteral("content"), content } };
        u.append = { { QStringLiteral("ord"), ord }, { QStringLiteral("setname"), PrintLayout::kLower }, { QStringLiteral("cfname"), caption },
                     { QStringLiteral("idstring"), caption }, { QStringLiteral("content"), content }, { QStringLiteral("ptype"), nameValue },
                     { QStringLiteral("ifp"), ifp }, { QStringLiteral("width"), 50 } };
        UpsertItem(db, pname, u);
    };
    // A missing amount total reads as an empty text, which prints as "零元整".
    if (!dismantling && !inspection && in.entry != QStringLiteral("会计凭证录入"))
        capital(QStringLiteral("合计金额大写"), MoneyToCapital(total(QStringLiteral("hjmoney")).value_or(QString())), 3, QStringLiteral("true"));
    static const QStringList dealKinds = { QStringLiteral("进货单录入"), QStringLiteral("进货退货单录入"), QStringLiteral("零售单录入"),
                                           QStringLiteral("批发单录入"), QStringLiteral("销售退货单录入") };
    // The deal amount in capitals goes only on purchase, sale and return documents, and is added
    // with printing off.
    if (dealKinds.contains(in.entry))
        capital(QStringLiteral("成交金额大写"), MoneyToCapital(in.cjmoney), 5, QStringLiteral("false"));

    // A retail sale's slip says what stored-value cards paid: the deal
    // amount is what was left to pay after them.
    if (in.entry == QStringLiteral("零售单录入")) {
        ItemUpsert u;
        u.cfname = kCardSpendItem;
        u.update = { { QStringLiteral("content"), in.cardSpend } };
        u.append = { { QStringLiteral("ord"), 5 }, { QStringLiteral("setname"), PrintLayout::kLower }, { QStringLiteral("cfname"), kCardSpendItem },
                     { QStringLiteral("idstring"), kCardSpendItem }, { QStringLiteral("content"), in.cardSpend }, { QStringLiteral("ptype"), nameValue },
                     { QStringLiteral("ifp"), QStringLiteral("true") }, { QStringLiteral("width"), 40 } };
        UpsertItem(db, pname, u);
    }

    // Line columns.
    if (!inspection) {
        ItemUpsert number;
        number.cfname = QStringLiteral("行号");
        // The row number column is bound to field AB1, the field StageLines gives a line's number.
        number.update = { { QStringLiteral("ord"), 0 }, { QStringLiteral("efname"), QStringLiteral("AB1") }, { QStringLiteral("idstring"), QStringLiteral("AB1") } };
        number.append = { { QStringLiteral("ord"), 0 }, { QStringLiteral("width"), 10 }, { QStringLiteral("setname"), PrintLayout::kTable },
                          { QStringLiteral("cfname"), QStringLiteral("行号") }, { QStringLiteral("efname"), QStringLiteral("AB1") },
                          { QStringLiteral("idstring"), QStringLiteral("AB1") }, { QStringLiteral("ifp"), QStringLiteral("true") } };
        UpsertItem(db, pname, number);
        // Caption n is bound to field ABn, which is where StageLines puts the same column's
        // values; the search is limited to the table section.
        for (int n = 2; n < in.captions.size(); ++n) {
            const QString field = QStringLiteral("AB") + QString::number(n);
            ItemUpsert u;
            u.setname = PrintLayout::kTable;
            u.cfname = in.captions.at(n);
            u.update = { { QStringLiteral("efname"), field }, { QStringLiteral("idstring"), field } };
            u.append = { { QStringLiteral("ord"), n }, { QStringLiteral("setname"), PrintLayout::kTable }, { QStringLiteral("cfname"), in.captions.at(n) },
                         { QStringLiteral("efname"), field }, { QStringLiteral("idstring"), field }, { QStringLiteral("ifp"), QStringLiteral("true") } };
            UpsertItem(db, pname, u);
        }
    }

    // Clean-up: header items of fields no longer shown go, columns no longer
    // shown are switched off; other kinds and the page foot stay.
    {
        QSet<QString> headerCaptions, columnCaptions;
        for (const HeaderField& f : in.header)
            headerCaptions.insert(f.caption.toLower());
        for (int c = 1; c < in.captions.size(); ++c)
            columnCaptions.insert(in.captions.at(c).toLower());
        static const QStringList ownKeys = { QStringLiteral("合计数量"), QStringLiteral("合计金额"), QStringLiteral("合计入库数量"),
                                             QStringLiteral("合计入库金额"), QStringLiteral("借方合计"), QStringLiteral("贷方合计"),
                                             QStringLiteral("合计金额大写"), QStringLiteral("成交金额大写"), QStringLiteral("录单时间"),
                                             kCardSpendItem };
        QList<qint64> gone;
        // Items are only collected while the layout rows are walked and are deleted after the
        // walk. An upper or lower name-value item whose caption is no longer a header field goes,
        // unless it is one of the items this function writes itself.
        for (const auto& [rowid, row] : PrintLayout::ItemRows(db, pname)) {
            // A table column no longer in the grid stays in the layout but is not printed, and its
            // idstring goes back to its caption, so it is no longer bound to an AB field.
            if ((row.setname == PrintLayout::kUpper || row.setname == PrintLayout::kLower) && row.ptype == nameValue
                && !headerCaptions.contains(row.cfname.toLower()) && !ownKeys.contains(row.idstring, Qt::CaseInsensitive))
                gone << rowid;
            else if (row.setname == PrintLayout::kTable && !columnCaptions.contains(row.cfname.toLower())
                     && row.cfname != QStringLiteral("行号"))
                PrintLayout::UpdateItems(db, { rowid }, { { QStringLiteral("ifp"), QStringLiteral("false") }, { QStringLiteral("idstring"), row.cfname } });
        }
        PrintLayout::DeleteItems(db, gone);
    }

    // Entry time.
    {
        ItemUpsert u;
        u.cfname = QStringLiteral("录单时间");
        // Only the content changes on an existing item; a new entry-time item goes to the upper
        // section with printing off.
        u.update = { { QStringLiteral("content"), in.ldsj } };
        u.append = { { QStringLiteral("setname"), PrintLayout::kUpper }, { QStringLiteral("cfname"), QStringLiteral("录单时间") },
                     { QStringLiteral("idstring"), QStringLiteral("录单时间") }, { QStringLiteral("content"), in.ldsj },
                     { QStringLiteral("ptype"), nameValue }, { QStringLiteral("ifp"), QStringLiteral("false") } };
        UpsertItem(db, pname, u);
    }
    // The powers of grouped lines.
    if (in.group) {
        ItemUpsert u;
        u.cfname = QStringLiteral("光度明细");
        u.ptype = PrintLayout::kNameLines;
        // Only an append map is given, so this item is added when missing and otherwise left as it
        // is.
        u.append = { { QStringLiteral("ord"), 1 }, { QStringLiteral("setname"), PrintLayout::kLower }, { QStringLiteral("cfname"), QStringLiteral("光度明细") },
                     { QStringLiteral("idstring"), QStringLiteral("光度明细") }, { QStringLiteral("ptype"), PrintLayout::kNameLines },
                     { QStringLiteral("ifp"), QStringLiteral("false") }, { QStringLiteral("width"), 100 } };
        UpsertItem(db, pname, u);
    }

    // The page foot: operator, company details, page data.
    auto footer = [&](const QString& caption, const QString& content, int ord, const QString& ifp) {
        ItemUpsert u;
        u.cfname = caption;
        u.update = { { QStringLiteral("content"), content }, { QStringLiteral("ptype"), nameValue } };
        u.append = { { QStringLiteral("ord"), ord }, { QStringLiteral("setname"), PrintLayout::kFooter }, { QStringLiteral("cfname"), caption },
                     { QStringLiteral("idstring"), caption }, { QStringLiteral("content"), content }, { QStringLiteral("ptype"), nameValue },
                     { QStringLiteral("ifp"), ifp } };
        UpsertItem(db, pname, u);
    };
    // The operator item shows the runner when one is set, else the operator's name.
    footer(QStringLiteral("操作员"), in.runner.isEmpty() ? in.operatorName : in.runner, 1, QStringLiteral("true"));
    struct Detail {
        const char* caption;
        const char* name;
        int ord;
        bool printed;
    };
    static const Detail details[] = { { "公司全称", "单位全名", 2, true }, { "公司地址", "单位地址", 2, true },
                                      { "公司电话", "单位电话", 3, true }, { "税务登记号", "税号", 3, false },
                                      { "开户银行", "开户银行", 3, false }, { "帐号", "帐号", 3, false },
                                      { "网址", "网址", 3, false },         { "电子邮件", "电子邮件", 3, false } };
    // For each detail, the first company entry with its name is used; a detail the company data
    // lacks gets no footer item.
    for (const Detail& d : details)
        for (const auto& [name, value] : in.company)
            if (name == QString::fromUtf8(d.name)) {
                footer(QString::fromUtf8(d.caption), value, d.ord, d.printed ? QStringLiteral("true") : QStringLiteral("false"));
                break;
            }
    struct PageDatum {
        const QString& name;
        int ord;
        bool printed;
    };
    // Page data items carry their own name as ptype and are only added when missing; the date and
    // page number print, the time does not.
    const PageDatum page[] = { { PrintLayout::kPrintDate, 4, true }, { PrintLayout::kPrintTime, 5, false }, { PrintLayout::kPageNo, 6, true } };
    for (const PageDatum& p : page) {
        ItemUpsert u;
        u.cfname = p.name;
        u.append = { { QStringLiteral("ord"), p.ord }, { QStringLiteral("setname"), PrintLayout::kFooter }, { QStringLiteral("cfname"), p.name },
                     { QStringLiteral("idstring"), p.name }, { QStringLiteral("ptype"), p.name },
                     { QStringLiteral("ifp"), p.printed ? QStringLiteral("true") : QStringLiteral("false") } };
        UpsertItem(db, pname, u);
    }
    return memo;
}
} // namespace

QStringList FigureItems(const LayoutInput& in)
{
    QStringList items;
    for (const HeaderField& f : in.header)
        if (f.hasControl && f.figure)
            items << f.caption;
    // The totals under the lines, by the idstring or caption UpdateLayout
    // finds them by.
    static const QList<QPair<const char*, const char*>> totals = {
        { "hjnumber", "合计数量" }, { "hjmoney", "合计金额" }, { "hjnumber1", "合计入库数量" },
        { "hjmoney1", "合计入库金额" }, { "jfhj", "借方合计" }, { "dfhj", "贷方合计" },
    };
    // Each total label present in the input adds its layout key, the same idstring or caption the
    // layout update finds it by; a label given twice adds its key twice.
    for (const auto& [label, key] : totals)
        for (const auto& shown : in.totals)
            if (shown.first == QLatin1String(label))
                items << QString::fromUtf8(key);
    if (in.entry == QStringLiteral("零售单录入"))
        items << kCardSpendItem;
    return items;
}

QStringList UpdateLayout(QSqlDatabase db, const LayoutInput& in)
{
    // When no transaction could be begun, for example because one is already open, this call
    // neither commits nor rolls back and leaves that to the caller.
    const bool own = db.transaction();
    try {
        const QStringList memo = UpdateLayoutRows(db, in);
        if (own)
            db.commit();
        return memo;
    } catch (...) {
        // Any exception rolls back only a transaction this call began, and is then thrown on to
        // the caller.
        if (own)
            db.rollback();
        throw;
    }
}

} // namespace DocPrint
