#pragma once
// Goods labels: the EAN-8/EAN-13 check digit, the renumbering pass that turns
// goods numbers into valid barcodes (one pass for the goods lists and the
// documents), and the items of the label layout "商品标签打印" filled with the
// current goods.

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

class ClientDataSet;

namespace GoodsLabels {

inline const QString kLayout = QStringLiteral("商品标签打印");
inline const QString kBarcodeSetting = QStringLiteral("条码位置大小");
inline const QString kAskBarcode =
    QStringLiteral("标签是否包含条码,如果包含条码，系统将会把不符合条码编码规范的商品编码转换为规范的编码？");
inline const QString kAskAgain = QStringLiteral("请再次确认是否让系统自动转换商品编号？");
inline const QString kLengthRefusal =
    QStringLiteral("商品编码只能输入7位或12位，最后一位由系统自动生成，请保证自己输入的前7位或前12位不重码。");
inline const QString kDigitRefusal = QStringLiteral("请使用数字进行编码。");

// The GS1 check digit of 7 (EAN-8) or 12 (EAN-13) digits; -1 for any other
// text.
int CheckDigit(const QString& digits);

// One row of the pass: the goods id (empty ends the pass) and its number.
struct PassRow {
    QString id, number;
};
struct PassHooks {
    // Whether another goods item already has the number.
    std::function<bool(const QString& id, const QString& number)> taken;
    // Stores an extended number at once (and shows it in row's cell).
    std::function<void(int row, const QString& id, const QString& number)> store;
};
struct PassResult {
    bool ok = true;
    int row = -1;    // the refused row
    QString message; // kLengthRefusal or kDigitRefusal
};
// Pads every number to 7 or 12 digits and appends its check digit; 8- and
// 13-digit numbers must carry theirs. Stops at the first refusal; rows
// before it stay converted.
PassResult Renumber(const QList<PassRow>& rows, const PassHooks& hooks);
// The hooks over the server: the look-up of a number held by another goods
// item and the UPDATE of goods.number, through the data set.
PassHooks ServerHooks(ClientDataSet& ds, std::function<void(int row, const QString& number)> shown);

// The items of the goods list's labels (22) and of a document's labels (7),
// caption and goods field, in their order.
const QList<QPair<QString, QString>>& ListFields();
const QList<QPair<QString, QString>>& DocumentFields();
// Brings the label layout's barcode setting and items up to date with the
// goods (its fields by lower-case name); a document adds its agent item.
void UpdateLabelItems(QSqlDatabase db, const QList<QPair<QString, QString>>& fields, const QHash<QString, QString>& goods,
                      const std::optional<QString>& agent = std::nullopt);

} // namespace GoodsLabels
