// The stock-count and stock-limit modes of the input dialog: a counted
// quantity, a goods number for stocktaking or the opening-stock scan, the
// opening quantity and price of a goods, and stock limits (for one store
// of many goods in 设置单个仓库上下限).
#include "shell/Udialog.h"
#include "dialogvalues.h"
#include "jpmatrix.h"

#include "sqltext.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

// Shows message when the field of name is empty; true when it is.
bool Empty(TFdialog& d, const char* name, const char* message)
{
    if (!d.Text(QString::fromUtf8(name)).isEmpty())
        return false;
    d.Message(QString::fromUtf8(message));
    return true;
}

// Shows "请输入数字。" when a field of names is not a number; true when one is not.
bool NotNumbers(TFdialog& d, const QStringList& names, bool skipEmpty = false)
{
    for (const QString& name : names) {
        const QString text = d.Text(name);
        if (skipEmpty && text.isEmpty())
            continue;
        if (!IsDecimalText(text)) {
            d.Message(kNotNumber);
            return true;
        }
    }
    return false;
}

// Shows a refusal when the lower limit in lowerName stands above the upper
// one in upperName; true when it does. Such limits would raise the alarm
// with a negative quantity to fill up.
bool LowerAboveUpper(TFdialog& d, const char* upperName, const char* lowerName)
{
    const double upper = d.Text(QString::fromLatin1(upperName)).trimmed().toDouble();
    const double lower = d.Text(QString::fromLatin1(lowerName)).trimmed().toDouble();
    if (lower <= upper)
        return false;
    d.Message(QStringLiteral("库存下限不能大于库存上限。"));
    d.Control(QString::fromLatin1(lowerName))->setFocus();
    return true;
}

// ---- 盘点数量

void BuildCount(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("实际数量"));
    d.SetPrompt(QStringLiteral("请输入实际数量"));
    BuildValueRows(d, { { "实际数量", "edit1", 120, 0 } });
    d.FinishLayout();
}

void AcceptCount(TFdialog& d)
{
    if (Empty(d, "edit1", "请输入盘点数量") || NotNumbers(d, { QStringLiteral("edit1") }))
        return;
    if (d.Text(QStringLiteral("edit1")).trimmed().toDouble() < 0) {
        d.Message(Jp::kNegativeCountText);
        d.Find<QLineEdit>(QStringLiteral("edit1"))->setFocus();
        return;
    }
    d.Results = { d.Text(QStringLiteral("edit1")) };
    d.CloseWithResults();
}

// ---- 条码盘点 and 期初条码扫描

void BuildGoodsNumber(TFdialog& d)
{
    d.setWindowTitle(d.DialogMode == QStringLiteral("期初条码扫描") ? QStringLiteral("条码扫描") : QStringLiteral("条码盘点"));
    d.SetPrompt(QStringLiteral("请输入商品编号"));
    BuildValueRows(d, { { "商品编号", "edit1", 150 } });
    d.FinishLayout();
}

void AcceptCountNumber(TFdialog& d)
{
    if (Empty(d, "edit1", "请输入商品编号"))
        return;
    d.Results = { d.Text(QStringLiteral("edit1")) };
    d.CloseWithResults();
}

// The typed number becomes a condition as a quoted literal, so a quote in
// it stays part of the number.
void AcceptOpeningScan(TFdialog& d)
{
    if (Empty(d, "edit1", "请输入商品编号。"))
        return;
    d.Results = { QStringLiteral("goods.number=") + SqlQuote(d.Text(QStringLiteral("edit1"))) };
    d.Accepted = true;
    d.CloseWithResults();
}

// ---- 期初库存商品

bool UnitPriceKind(const TFdialog& d) { return d.Input(2) == QStringLiteral("false"); }

void BuildOpeningStock(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("期初库存商品"));
    d.SetPrompt(QStringLiteral("请输入期初数量和单价"));
    const bool unitPrice = UnitPriceKind(d);
    BuildValueRows(d, { { "期初数量", "edit1", 150, 0 }, { unitPrice ? "期初单价" : "期初金额", "edit2", 150, unitPrice ? 1 : -1 } });
    d.FinishLayout();
}

void AcceptOpeningStock(TFdialog& d)
{
    if (Empty(d, "edit2",
              UnitPriceKind(d) ? "请输入期初单价，如果不需要管理库存金额可以输入\"0\"。"
                               : "请输入期初金额，如果不需要管理库存金额可以输入\"0\"。"))
        return;
    if (NotNumbers(d, { QStringLiteral("edit1"), QStringLiteral("edit2") }, true))
        return;
    d.Results = { d.Text(QStringLiteral("edit1")), d.Text(QStringLiteral("edit2")) };
    d.CloseWithResults();
}

// ---- 设置库存上下限

void BuildLimits(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("设置库存上下限"));
    d.SetPrompt(QStringLiteral("请输入库存上下限"));
    BuildValueRows(d, { { "库存上限", "edit1", 150, 0, 10 }, { "库存下限", "edit2", 150, 1, 10 } });
    d.FinishLayout();
}

void AcceptLimits(TFdialog& d)
{
    if (Empty(d, "edit1", "请输入库存上限") || Empty(d, "edit2", "请输入库存下限")
        || NotNumbers(d, { QStringLiteral("edit1"), QStringLiteral("edit2") }) || LowerAboveUpper(d, "edit1", "edit2"))
        return;
    d.Results = { d.Text(QStringLiteral("edit1")), d.Text(QStringLiteral("edit2")) };
    d.CloseWithResults();
}

// ---- 设置单个仓库上下限

void BuildStoreLimits(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("批量设置单个仓库上下限"));
    d.SetPrompt(QStringLiteral("请选择仓库及输入库存上下限"));
    QLineEdit* store = d.Row(QStringLiteral("分店仓库"), d.AddEdit(QStringLiteral("edit1"), 0, 0, 150), 15);
    store->setProperty("Tag", 7);
    d.EnterAccepts(store);
    d.AddPickerButton(store, 7);
    QLineEdit* upper = d.Row(QStringLiteral("库存上限"), d.AddEdit(QStringLiteral("edit2"), 0, 0, 120), 10);
    upper->setText(d.Input(0));
    d.EnterNext(upper);
    QLineEdit* lower = d.Row(QStringLiteral("库存下限"), d.AddEdit(QStringLiteral("edit3"), 0, 0, 120), 10);
    lower->setText(d.Input(1));
    d.EnterAccepts(lower);
    d.FinishLayout(lower->x() + lower->width() + 80);
}

void AcceptStoreLimits(TFdialog& d)
{
    if (Empty(d, "edit1", "请选择仓库") || Empty(d, "edit2", "请输入库存上限") || Empty(d, "edit3", "请输入库存下限")
        || NotNumbers(d, { QStringLiteral("edit2"), QStringLiteral("edit3") }) || LowerAboveUpper(d, "edit2", "edit3"))
        return;
    d.Results = { d.Text(QStringLiteral("edit1")), d.Text(QStringLiteral("edit2")), d.Text(QStringLiteral("edit3")) };
    d.CloseWithResults();
}

} // namespace

void RegisterStockDialogModes()
{
    RegisterDialogModeBlock({ { QStringLiteral("盘点数量") }, BuildCount, AcceptCount, {} });
    RegisterDialogModeBlock({ { QStringLiteral("条码盘点") }, BuildGoodsNumber, AcceptCountNumber, {} });
    RegisterDialogModeBlock({ { QStringLiteral("期初条码扫描") }, BuildGoodsNumber, AcceptOpeningScan, {} });
    RegisterDialogModeBlock({ { QStringLiteral("期初库存商品") }, BuildOpeningStock, AcceptOpeningStock, {} });
    RegisterDialogModeBlock({ { QStringLiteral("设置库存上下限") }, BuildLimits, AcceptLimits, {} });
    RegisterDialogModeBlock({ { QStringLiteral("设置单个仓库上下限") }, BuildStoreLimits, AcceptStoreLimits, {} });
}
