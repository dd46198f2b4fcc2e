#pragma once
// How a delivery names the order it executes. A purchase, wholesale or
// retail sale made from an order names the order by its id (maincheck.ddid)
// and each of its lines the order line it was made from (detailcheck.ddhid);
// ddbh keeps the order's number to be shown. An order line's own ddhid is
// its lasting identity: the line keeps it when the order is saved again
// (which writes its lines under new ids), so the deliveries still find it.
// Posting counts a delivery on that line and nowhere else.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace OrderLinks {

// 进货订单, 销售订单 and 零售订单.
bool IsOrderType(const QString& djtype);

// A set made before the links gets the columns, and its documents the links
// that can be told from what they hold (see the .cpp), inside the caller's
// transaction; nothing once the columns are there. Throws on a database
// failure.
void AddOrderLinks(QSqlDatabase& db);
// The links of documents stored without them (an older installation's
// documents taken in), inside the caller's transaction: see the .cpp.
void LinkStoredDocuments(QSqlDatabase& db);
// The same as AddOrderLinks when a session opens an account set, in a
// transaction of its own. A failure (a busy or read-only file) leaves it to the next opening.
void AddMissingOrderLinks(QSqlDatabase db);

// The refusal of an open order whose number another open order has (any
// kind of order); empty when the number is free or the document no order.
QString NumberTakenRefusal(QSqlDatabase& db, const QString& djtype, const QString& number, qint64 id);

// An order's lines each get their lasting identity once they are stored.
void KeyOrderLines(QSqlDatabase& db, const QString& djtype, qint64 checkid);

// A document's lines as stored before a save writes them anew.
struct StoredLine {
    qint64 id = 0;
    qint64 goods = 0;
    double price = 0;
    double delivered = 0; // sfnumberhj
    qint64 key = 0;       // ddhid (an order line: its identity)
    double number = 0;
};
QList<StoredLine> StoredLines(QSqlDatabase& db, qint64 checkid);

// After a save wrote the lines of the document anew: each earlier line's
// link goes to the new line of the same goods: one the same in price and
// quantity first; then, where the lines of a goods left are as many as
// before, in their order (a price or a quantity changed); then the same
// price; then in their order. For an order, what was delivered on a line stays with
// it; a line delivered in part that is gone, or whose quantity is now below
// what was delivered, refuses the save (the text; empty when it stands).
QString CarryLines(QSqlDatabase& db, const QString& djtype, qint64 checkid, const QList<StoredLine>& before);

// An order saved under another number: its deliveries show the new one.
void FollowOrderNumber(QSqlDatabase& db, qint64 orderId, const QString& number);

} // namespace OrderLinks
