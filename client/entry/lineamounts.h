#pragma once
#include <QList>
#include <QString>

class ClientDataSet;

namespace LineAmounts {

// The audit books each goods line at its 金额. Answers the question that names
// every line of document `docId` whose 金额 is not its 数量 × 价格 × 折扣 (a
// cent either way allowed), or an empty text when there is none or the kind
// books no priced goods lines.
QString Question(ClientDataSet& ds, const QString& docType, qint64 docId);

// A goods line as the audit will book it: its number in the document.
struct PricedLine {
    int line = 0;
    QString goods;
    double quantity = 0, price = 0, discount = 1, amount = 0;
};
// The same question of lines not yet stored (a sale saved and audited by one
// call asks it of the window's lines).
QString QuestionOf(const QString& docType, const QList<PricedLine>& lines);

// The line as the question names it: its number, goods, amount and what the
// quantity, price and discount give (the discount shown only when not 1).
QString LineText(int line, const QString& goods, double quantity, double price, double discount, double amount);

} // namespace LineAmounts
