#pragma once
// What the record editor decides without a widget: the save's checks and
// their texts, the duplicate and same-name conditions, the auto-number
// preview, the values a kind derives (full names, salary sums, opening
// loans), the batch ranges, the "addressed to me" rule of messages and the
// rows of the one-record print.
#include "entry/docsave.h"
#include "shell/Udata.h"
#include "shell/metadata.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace BaseInfo {

// The entry kind without its final "录入" (零售客户录入 -> 零售客户).
QString KindName(const QString& entryKind);

// The ten goods kinds (商品录入 … 服务项目录入).
bool IsGoodsKind(const QString& entryKind);
// 镜片, 隐形眼镜 and 老花镜: sphere and cylinder are checked on save.
bool IsLensKind(const QString& entryKind);
// The goods kinds whose full name is composed from attributes on entering it.
bool ComposesFullName(const QString& entryKind);
// The kinds the batch entry serves (镜片, 老花镜, 隐形眼镜, 镜架, 太阳镜).
bool HasBatchEntry(const QString& entryKind);
// The kinds whose 打印 is enabled.
bool PrintsRecord(const QString& entryKind);
// "期初借进商品录入" and "期初借出商品录入".
bool IsOpeningLoanKind(const QString& entryKind);

// The 自动编号配置 rows of a kind: its counter ("…自动编号当前号码") and
// prefix ("…自动编号前缀"); empty for a kind without numbering.
QString CounterRowName(const QString& entryKind);
QString PrefixRowName(const QString& entryKind);
// prefix + (counter + 1) left-padded with "0" to 6 digits, never cut.
QString AutoNumberPreview(const QString& prefix, qint64 counter);

// The buffer field the checks use for a row: the second of three names,
// else efname.
QString StoredField(const WritesetRow& row);

// ---- the save's checks; empty answer: passes, else the refusal text

// A required field left empty: "请输入" + caption.
QString RequiredRefusal(const WritesetRow& row, const DocSave::RecordBuffer& buffer);
// A date field ("日期选择"): birthdays also take "xx-xx".
QString DateRefusal(const WritesetRow& row, const DocSave::RecordBuffer& buffer);
// The prescription pairs of a retail customer (cylinder needs its axis,
// prism its base).
QString PrescriptionRefusal(const DocSave::RecordBuffer& buffer);
// Sphere and cylinder of a lens kind: no sign, "0.00" form, multiple of 0.25.
QString LensPowerRefusal(const QString& qgd, const QString& sgd);
// The category given to an empty class before the checks (empty: none).
QString DefaultClass(const QString& entryKind);
// The category rules of a kind, in their order (the customer, supplier and
// subject rules, then the goods rules).
QString CategoryRefusal(const QString& entryKind, const QString& cls);
// "此" + kind name + "已经录入。"
QString DuplicateMessage(const QString& entryKind);

// The duplicate conditions on the kind's table, every value quoted: the key
// condition (ifkey rows joined by " and ") and the unique condition (ifonly
// rows with a value, joined by " or "; the goods name of 商品, 隐形眼镜 and
// 其它商品 counts together with its batch and expiry).
struct DuplicateConditions {
    QString key;
    QString unique;
};
DuplicateConditions BuildDuplicateConditions(const QString& entryKind, const QList<WritesetRow>& rows,
                                             const DocSave::RecordBuffer& buffer);
// The same-name question of a new retail customer is the document
// window's too (entry/samenamecustomer.h).

// ---- derived values

// yfmoney, ykmoney and sfmoney of a salary row from its ABCYF/ABCYK fields.
void ApplySalarySums(DocSave::RecordBuffer& buffer);

// The opening-loan arithmetic of a save: the opening money from the
// quantity and the cost text, the running totals moved by the change.
// Empty answer: applied; else the refusal (*focusCost when the cost edit is
// the field to fix).
QString ApplyOpeningLoan(const QString& entryKind, DocSave::RecordBuffer& buffer, const QString& costText,
                         double qtyBefore, double moneyBefore, bool* focusCost);
// What the cost-price edit shows for a loaded row.
QString OpeningCostText(double qtyBefore, double moneyBefore);

// The full name of a goods item composed from its attributes by kind
// (frames with 规格 when it is filled); empty for kinds without one.
QString GoodsFullName(const QString& entryKind, const DocSave::RecordBuffer& buffer);
// The full name of a record the batch entry makes: frames by product name,
// model, colour, temple and bridge only (规格 is no field of the batch), so
// every record of one batch is named by the same rule; lenses as above.
QString BatchGoodsName(const QString& entryKind, const DocSave::RecordBuffer& buffer);
// Upper-cased pinyin initials, as spelling is stored.
QString SearchCode(const QString& name);

// A customer's or supplier's receivable (ysmoney) and payable (yfmoney):
// only posting moves them, so the record editor shows them read-only.
bool IsPostedBalance(const QString& table, const QString& field);
// What the editor says of such a field, by its caption ("应付款"): it follows
// the documents, and an opening balance goes in through 期初建帐.
QString PostedBalanceHint(const QString& caption);

// The condition a record chooser of the editor opens with when its field
// row holds none (a form made before the rows named it): a list of the data
// dictionary (listedTable "systemparam") its own list, named by the
// chooser's kind; a lens attribute list the values that are not empty.
// Empty for every other chooser.
QString ChooserConditionOf(const QString& xzname, const QString& listedTable);

// ---- collected values and typed links

// The fields that collect several values joined by "," (the suppliers and
// the places of origin of a goods item, the employees or receivers of a
// note): a pick is added to what they hold.
bool CollectsValues(const QString& field);
// A collected list with a picked value added at its end; a value the list
// names already is not added again.
QString CollectValue(const QString& list, const QString& value);
// The list with every value once, in the order of their first place.
QString DistinctValues(const QString& list);

// The customers a name typed into a customer field may mean: their name or
// their search code holds the typed text. The condition (as the picker gets
// it) and the statement, within the operator's scope condition when there
// is one.
QString TypedCustomerCondition(const QString& typed);
QString TypedCustomerSql(const QString& typed, const QString& scopeCondition);
// A linked field whose text names no record of its table (the text was
// typed and not resolved): what the save and the Enter key say.
QString UnresolvedLinkRefusal(const QString& caption, const QString& text);

// Columns that postings and card movements move while an editor is open:
// a modification sends them only when the user changed them.
QStringList PostingOwnedColumns(const QString& table);
// RecordText of the buffer without the named fields.
QString RecordTextWithout(const DocSave::RecordBuffer& buffer, const QSet<QString>& leftOut);

// ---- batch entry

// A power as the batch writes it: two decimals at least ("0.00", "1.50").
QString BatchPowerText(double value);
struct PowerPair {
    QString sphere, cylinder;
    bool operator==(const PowerPair&) const = default;
};
// The combinations of a "度数范围录入" result (six texts), sphere outer.
QList<PowerPair> DegreeRange(const QStringList& results);
// The end id of a model or colour range: the start when no end was given.
QString RangeEnd(const QString& start, const QString& end);
// The batch check of a template before the range dialog; empty: passes.
QString BatchTemplateRefusal(const QString& entryKind, const DocSave::RecordBuffer& buffer);

// ---- messages

// A message is the operator's when its receivers are empty or one of its
// comma-separated names is his (the data module's news poll asks the same).
using ::AddressedTo;

// ---- the one-record print

// One field of the editor as the print sees it.
struct PrintField {
    int ord = 0;
    QString cfname;
    QString content;
    bool memo = false;
    bool picture = false;
};
struct RecordPrintRows {
    QList<PrintsetRow> rows; // the section "上部" after the print's update
    QStringList memoLines;   // the lines of the last memo (the print memo)
    bool hasMemo = false;
};
// The layout name of a kind: kind name + "资料打印".
QString RecordPrintName(const QString& entryKind);
// Brings the section's rows in step with the fields: a field's row (by
// cfname) gets its content and type, a missing one is appended (width 60,
// printed), a "名+值" row of a field no longer there is dropped.
RecordPrintRows UpdateRecordPrintRows(const QString& layoutName, const QList<PrintsetRow>& section,
                                      const QList<PrintField>& fields);

} // namespace BaseInfo
