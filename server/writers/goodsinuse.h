#pragma once
// Goods named by the lines of a document or a draft stay: their sales,
// purchases and counts read the goods' name, class and prices, and a report
// over a range of documents would lose those lines with them.
#include <QSqlDatabase>
#include <QString>

// The refusal of deleting goods that a document or draft line names; empty
// when none does. Read inside the caller's transaction.
QString GoodsInDocumentsRefusal(QSqlDatabase& db, qint64 goodsId);
