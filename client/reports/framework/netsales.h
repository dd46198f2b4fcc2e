#pragma once
// What a sale brought in, line by line, as the books post it: a sales
// document whose deal amount is below its lines' sum posts the difference
// as a discount loss, so each line earned its amount less its share of that
// difference. The staff figures (commission, sales statistics) count this.
#include <QString>

namespace NetSales {

// A line's amount after its share of the document's discount (for the
// four sales document types; any other line's amount as it is). With
// cardPaid (the staff figures) what the customer paid from a stored-value
// card is no discount: the salesperson sold the goods for it.
QString LineAmountSql(bool cardPaid = false);
// A line's margin less the same share.
QString LineMarginSql(bool cardPaid = false);

// The select list of a report with "sum(detailcheck.je)" of the commission
// report counted after the documents' discounts.
QString CommissionSelect(const QString& report, const QString& selectList);

// The commission of an employee's sales: nothing below the target.
long double Commission(long double sales, long double target, long double ratePercent);

} // namespace NetSales
