#pragma once
// Envelopes: the items of an envelope layout ("零售客户信封打印",
// "批发客户信封打印", "供货商信封打印"), all in "上部": the six postcode
// digits, the receiver's address, name and phone, and the shop's own unit as
// sender. The lists and the report windows print envelopes through these.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace Envelope {

// The receiver, as the row of a list or a report shows it.
struct Receiver {
    QString postcode, address, fullName, contact, phone;
};

// One envelope item: caption, value, ord when appended.
struct Item {
    QString cfname, content;
    int ord = 0;
};

// The thirteen items in their order; an own-unit item only when the
// "本单位信息" rows (name, f_value) hold its row.
QList<Item> Items(const Receiver& receiver, const QList<QPair<QString, QString>>& ownUnit);
// Writes them into the layout's "上部": an existing item gets its content
// and the kind "数据值", a missing one is appended printed.
void WriteItems(QSqlDatabase db, const QString& layout, const QList<Item>& items);
// The envelope layout of a list kind; empty when the kind has none.
QString LayoutOf(const QString& listKind);

} // namespace Envelope
