/*
 * Builds the item list of an envelope print layout from a receiver and the shop's own-unit rows,
 * and writes that list into the layout's upper section. Items fixes the captions, values and ord
 * of each item. WriteItems turns them into PrintLayout items of kind kDataValue and passes them to
 * UpdatePrintSection with Vanished::Keep, so section items that are not in the list stay as they
 * are. LayoutOf maps a list kind to the name of its envelope layout.
 */
#include "printing/envelope.h"

#include "printing/printlayout.h"

namespace Envelope {

QList<Item> Items(const Receiver& receiver, const QList<QPair<QString, QString>>& ownUnit)
{
    QList<Item> items;
    // Digits are filled only when the postcode has exactly six characters, e.g. "100081" gives
    // digit 3 the value "0". With any other length, all six digit items are still emitted with
    // empty content.
    const bool six = receiver.postcode.size() == 6;
    for (int k = 1; k <= 6; ++k)
        items << Item { QStringLiteral("第%1位邮编").arg(k), six ? QString(receiver.postcode.at(k - 1)) : QString(), 1 };
    items << Item { QStringLiteral("通信地址"), receiver.address, 7 };
    items << Item { QStringLiteral("收信人"), receiver.fullName + QLatin1Char(' ') + receiver.contact + QStringLiteral(" 〈收〉"), 7 };
    items << Item { QStringLiteral("收信人电话"), QStringLiteral("电话：") + receiver.phone, 7 };
    // Each pair maps the printed caption to the row name looked up in ownUnit. The order of this
    // array fixes the order of the own-unit items.
    const QPair<const char*, const char*> own[] = { { "本单位地址", "单位地址" }, { "本单位名称", "单位全名" },
                                                    { "本单位电话", "单位电话" }, { "本单位邮编", "邮编" } };
    // Only the first matching row counts, because of the break. A caption with no matching row is
    // left out, so the list can hold fewer than thirteen items.
    for (const auto& [caption, name] : own)
        for (const auto& [rowName, value] : ownUnit)
            if (rowName == QString::fromUtf8(name)) {
                items << Item { QString::fromUtf8(caption), value, 9 };
                break;
            }
    return items;
}

void WriteItems(QSqlDatabase db, const QString& layout, const QList<Item>& items)
{
    QList<PrintLayout::PrintItem> section;
    for (const Item& item : items) {
        PrintLayout::PrintItem p;
        p.cfname = item.cfname;
        p.content = item.content;
        p.ptype = PrintLayout::kDataValue;
        p.ord = item.ord;
        section << p;
    }
    // Keep leaves every other item of the upper section untouched.
    PrintLayout::UpdatePrintSection(db, layout, PrintLayout::kUpper, section, PrintLayout::Vanished::Keep);
}

// An empty result means the list kind has no envelope layout.
QString LayoutOf(const QString& listKind)
{
    if (listKind == QStringLiteral("零售客户录入"))
        return QStringLiteral("零售客户信封打印");
    if (listKind == QStringLiteral("批发客户录入"))
        return QStringLiteral("批发客户信封打印");
    if (listKind == QStringLiteral("供货商录入"))
        return QStringLiteral("供货商信封打印");
    return QString();
}

} // namespace Envelope
