#pragma once
// What the document header does with a customer, a typed code and the
// payment fields, without a window: the receivable limit rule, the copy of a
// customer into a retail header, the label sets, the lens condition of a
// prescription, the look-up statements of the header codes and the typed
// filters of the pickers, the change and balance proposals and the bytes of
// the pole display and the cash drawer.
#include "docsave.h"
#include "wire.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace DocHeader {

// One row of a result, every column as text under its lower-case name (the
// first of two columns of one name).
QHash<QString, QString> RowTexts(const Wire::RowSet& rows, int row);

// ---- customer data

extern const QString kLimitWarning; // "请注意，此客户的应收款已经超过其应收上限了。"

// True when a wholesale sale takes the customer past his receivable limit:
// only in 批发单录入, only with a limit above 0 and ysmoney + cjmoney -
// sfmoney above it.
bool LimitExceeded(const QString& entry, double ysmoney, double cjmoney, double sfmoney, double limit);

// The customer columns a retail header takes over, in their order, as
// (customer column, header column); extended (a typed customer number) adds
// bj, zxyd, jc and cc after fcrq.
QList<QPair<QString, QString>> HeaderCopyColumns(bool extended);
// Copies the customer (columns by lower-case name) into the header in that
// order; the first header column that is not there ends the copy. Answers
// how many columns were written.
int CopyCustomerToHeader(const QHash<QString, QString>& customer, DocSave::RecordBuffer& header, bool extended);

enum class LabelSet { A, B, C, D };
// The customer column whose value goes into the editor after a label of that
// caption; empty when the set has no such caption.
QString LabelSetColumn(LabelSet set, const QString& caption);

// The goods condition of the lenses that match a prescription: per eye
// (right ABC75/ABC77/rpjgd, left ABC74/ABC76/lpjgd; a dispensing text
// "sphere/cylinder" replacing the pair) the magnitudes and the sign
// pattern. Empty when neither eye has a power.
QString PrescriptionLensCondition(const QString& rightSphere, const QString& rightCylinder, const QString& rightDispensing,
    const QString& leftSphere, const QString& leftCylinder, const QString& leftDispensing);

// ---- header code look-up

enum class LookupPath {
    None,           // the row ends the handler without a search (focus moves on)
    SearchCode,     // row 1: a customer by search code (outside the retail windows)
    Employee,       // rows 2 to 9
    Store,          // rows 10 to 13
    Subject,        // row 14
    RetailNumber,   // row 15
    Card,           // row 16
    Mobile,         // row 17
    IntroducerCard, // row 19
};

// The row of the look-up table that a field takes, with its statement.
struct LookupStep {
    int row = 0;                  // 1 to 19; 0: no row applies (the chooser step follows)
    LookupPath path = LookupPath::None;
    QString sql;                  // empty: nothing is searched
    QString keyColumn;            // the header column that takes the found id
    bool pickerOnMiss = true;     // false: rows 15 to 18 walk on without a picker
};

struct LookupInput {
    QString efname;
    bool retail = false;          // 零售单录入 or 零售订单录入
    QString typed;                // the editor's text, untrimmed
    QString newCustomerNumber;    // the number proposed for a new retail customer
    bool customerShown = false;   // the first customer name label is followed by a filled editor
    QString customerScope;        // the operator's customer scope condition (empty: none)
};
LookupStep HeaderLookup(const LookupInput& in);

// The typed filter the record picker of a plain chooser field gets: by
// display column and search code for the customer choosers, by display
// column or exact number for employees and stores, by display column for
// retail documents; empty for every other chooser or an empty text.
QString TypedPickerFilter(const QString& xzname, const QString& displayColumn, const QString& typed);
// The search-code condition of a typed text: its ASCII letters in upper and
// in lower case, "(spelling like '%UP%' or spelling like '%low%')".
QString SpellingLike(const QString& typed);
// The store chooser is named 分店仓库选择 in the shop's layouts.
bool IsStoreChooser(const QString& xzname);
// The customer and supplier choosers, the one of both kinds (往来客商选择)
// among them.
bool IsCustomerChooserName(const QString& xzname);

// ---- payment fields

// The change: received - total, never below 0 ("0" then), as a number text.
// total: the 合计金额 label's text (empty: 0), replaced by cjmoney when that
// field is shown and filled (a text that is not a number: 0); received
// likewise.
QString ProposedChange(const QString& totalLabel, bool dealShown, const QString& deal, const QString& received);
// The balance still owed: total - paid (0 when below), where paid is 0,
// replaced by skmoney when shown and then by sfmoney when shown. False when
// a shown cjmoney is not a number.
bool ProposedBalance(const QString& totalLabel, bool dealShown, const QString& deal, bool receivedShown,
    const QString& received, bool paidShown, const QString& paid, QString* balance);

// ---- pole display commands

QByteArray DisplayClear();               // 0C
QByteArray DisplayTotalMode();           // 1B 73 32
QByteArray DisplayChangeMode();          // 1B 73 34
QByteArray DisplayNumber(const QString& text); // 1B 51 41 text 0D
QByteArray DisplayPaid();                // 02 4D

} // namespace DocHeader
