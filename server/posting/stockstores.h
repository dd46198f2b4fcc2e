#pragma once
// The stores a document's lines move goods into and out of, as the posting
// blocks choose them, for whoever must follow what posting moved (the year
// end takes the later documents' moves off each store's opening; head
// office moving a branch to another store moves what its documents moved):
// - a transfer, and a dismantling, takes its goods out of chstoreid and
//   into jhstoreid;
// - a sale takes each line out of the store its goods go by (SaleLineStore);
// - any other document moves its goods in and out of its one store:
//   jhstoreid when it names one, else chstoreid (and the other way round
//   for what it gives out).
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct DocumentStores {
    qint64 jhstoreid = 0; // receiving
    qint64 chstoreid = 0; // shipping
    qint64 jpstoreid = 0; // a sale's lens store
    qint64 jjstoreid = 0; // a sale's frame store
};

// The store a sale's line of goods of the class leaves from: the lens store
// for goods under "/镜片" and the frame store for goods under "/镜架" when
// the header names them, the shipping store otherwise.
qint64 SaleLineStore(const DocumentStores& stores, const QString& goodsClass);

// The store a line of a document of the type takes its goods into
// (rknumber, rkmoney).
qint64 StoreIn(const QString& djtype, const DocumentStores& stores);
// The store a line of goods of the class gives its goods out of (cknumber,
// ckmoney).
qint64 StoreOut(const QString& djtype, const DocumentStores& stores, const QString& goodsClass);

// What the lines of the documents matching where (a condition over maincheck
// m; binds its values) moved in and out of each store, as posting moved
// them: by goods and store, what came in less what went out.
struct StockMoved {
    long double number = 0, value = 0;
};
QMap<QPair<qint64, qint64>, StockMoved> StockMovedByLines(QSqlDatabase& db, const QString& where, const QVariantList& binds);
