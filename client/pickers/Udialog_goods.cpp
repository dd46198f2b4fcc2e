// The goods price and discount modes of the input dialog: the seven prices
// of a goods (修改商品价格), its default and member discounts (修改零售折扣),
// six price factors (修改商品折扣) and the batch edit of many goods
// (商品批量修改). The dialog only checks the typed numbers; the openers
// write them.
#include "shell/Udialog.h"
#include "dialogvalues.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QStringList Names(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("edit%1").arg(i));
    return names;
}

// ---- 修改商品价格, 修改零售折扣, 修改商品折扣: rows of numbers

struct NumberMode {
    const char* mode;
    const char* caption;
    const char* prompt;
    QList<ValueRow> rows;
    const char* fill;   // what an empty field becomes before the check
    bool focusFailing;  // the first field that is not a number gets the focus
    bool rates = false; // discount rates: 0 (none) or above 0 up to 1
};

const QList<NumberMode>& NumberModes()
{
    static const QList<NumberMode> modes {
        { "修改商品价格", "修改商品价格", "请输入商品价格",
          { { "零售价", "edit1", 150, 0 },
            { "批发价", "edit2", 150, 1 },
            { "售价3", "edit3", 150, 2 },
            { "售价4", "edit4", 150, 3 },
            { "调拨价", "edit5", 150, 4 },
            { "最近进价", "edit6", 138, 5 },
            { "建议零售价", "edit7", 138, 6 } },
          "0", false },
        { "修改零售折扣", "修改会员折扣", "请输入会员折扣",
          { { "默认折扣", "edit1", 150, 0 },
            { "一级会员折扣", "edit2", 150, 1 },
            { "二级会员折扣", "edit3", 150, 2 },
            { "三级会员折扣", "edit4", 150, 3 },
            { "四级会员折扣", "edit5", 150, 4 },
            { "五级会员折扣", "edit6", 150, 5 },
            { "六级会员折扣", "edit7", 150, 6 },
            { "七级会员折扣", "edit8", 150, 7 } },
          "0", true, true },
        // The transfer and purchase factors start as the wholesale and
        // price-3 factors: the opener passes the same "1" for all.
        { "修改商品折扣", "修改商品折扣", "请输入商品折扣率",
          { { "零售价折扣率", "edit1", 150, 0 },
            { "批发价折扣率", "edit2", 150, 1 },
            { "售价3折扣率", "edit3", 150, 2 },
            { "售价4折扣率", "edit4", 150, 3 },
            { "调拨价折扣率", "edit5", 150, 1 },
            { "进货价折扣率", "edit6", 150, 2 } },
          "1", false },
    };
    return modes;
}

const NumberMode& FindNumberMode(const QString& mode)
{
    for (const NumberMode& m : NumberModes())
        if (mode == QString::fromUtf8(m.mode))
            return m;
    return NumberModes().first();
}

void BuildNumbers(TFdialog& d)
{
    const NumberMode& m = FindNumberMode(d.DialogMode);
    d.setWindowTitle(QString::fromUtf8(m.caption));
    d.SetPrompt(QString::fromUtf8(m.prompt));
    BuildValueRows(d, m.rows);
    d.FinishLayout();
}

// Every empty field is filled first (visibly); then all must be numbers.
void AcceptNumbers(TFdialog& d)
{
    const NumberMode& m = FindNumberMode(d.DialogMode);
    const QStringList names = Names(int(m.rows.size()));
    FillEmpty(d, names, QString::fromUtf8(m.fill));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (!IsDecimalText(d.Text(name))) {
            d.Message(kNotNumber);
            if (m.focusFailing)
                d.Find<QLineEdit>(name)->setFocus();
            return;
        }
        // A rate is a share of the price: 85 typed for 85% would sell at 85
        // times the price.
        const double rate = d.Text(name).trimmed().toDouble();
        if (m.rates && (rate < 0 || rate > 1)) {
            d.Message(QStringLiteral("%1【%2】不是有效的折扣：折扣率须大于0且不超过1（八五折录入0.85），0表示不设此折扣。")
                          .arg(QString::fromUtf8(m.rows.at(i).label), d.Text(name).trimmed()));
            d.Find<QLineEdit>(name)->setFocus();
            return;
        }
    }
    d.Results = Texts(d, names);
    d.CloseWithResults();
}

// ---- 商品批量修改

int RightOf(const QWidget* w) { return w->x() + w->width(); }

// A further labelled field on the current row, its label at left.
QLineEdit* Beside(TFdialog& d, const QString& label, const QString& name, int width, int left)
{
    QLabel* l = d.AddLabel(label, left, d.RowTop);
    QLineEdit* edit = d.AddEdit(name, RightOf(l) + 3, d.RowTop - 4, width);
    d.EnterNext(edit);
    return edit;
}

QLineEdit* First(TFdialog& d, const QString& label, const QString& name, int width)
{
    QLineEdit* edit = d.AddEdit(name, 0, 0, width);
    const int top = d.RowTop;
    d.PlaceRow(label, edit, 15);
    d.RowTop = top;
    d.EnterNext(edit);
    return edit;
}

QToolButton* Picker(TFdialog& d, QLineEdit* edit, int tag)
{
    edit->setProperty("Tag", tag);
    return d.AddPickerButton(edit, tag);
}

void NextRow(TFdialog& d, QWidget* field) { d.RowTop = field->y() + field->height() + 15; }

void BuildBatchGoods(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("商品批量修改"));
    d.SetPrompt(QStringLiteral("请输入需要修改的内容"));
    QLineEdit* e = First(d, QStringLiteral("品名"), QStringLiteral("edit1"), 200);
    Beside(d, QStringLiteral("折射率"), QStringLiteral("edit2"), 80, RightOf(e) + 50);
    NextRow(d, e);
    e = First(d, QStringLiteral("膜层情况"), QStringLiteral("edit3"), 176);
    Beside(d, QStringLiteral("计量单位"), QStringLiteral("edit4"), 80, RightOf(e) + 50);
    NextRow(d, e);
    e = First(d, QStringLiteral("供货商"), QStringLiteral("edit5"), 170);
    QToolButton* supplier = Picker(d, e, 1);
    Beside(d, QStringLiteral("每消费100所对应的积分"), QStringLiteral("edit6"), 50, RightOf(supplier) + 37);
    NextRow(d, e);
    e = First(d, QStringLiteral("提成比率(0.00)"), QStringLiteral("edit7"), 50);
    QLineEdit* amount = Beside(d, QStringLiteral("提成金额"), QStringLiteral("edit8"), 50, RightOf(e) + 40);
    Beside(d, QStringLiteral("是否参与打折"), QStringLiteral("edit9"), 50, RightOf(amount) + 40);
    NextRow(d, e);
    QLineEdit* category = d.AddEdit(QStringLiteral("edit10"), 0, 0, 400);
    d.PlaceRow(QStringLiteral("类别"), category, 15);
    category->setReadOnly(true); // set through its picker only
    d.EnterAccepts(category);
    QToolButton* classes = Picker(d, category, 3);
    d.FinishLayout(RightOf(classes) + 10, classes->y() + classes->height() + 15);
}

void AcceptBatchGoods(TFdialog& d)
{
    static const QList<std::pair<const char*, const char*>> checks {
        { "edit7", "提成比例请输入数字。" },
        { "edit8", "提成金额请输入数字。" },
        { "edit6", "积分比例请输入数字。" },
    };
    for (const auto& [name, message] : checks) {
        const QString text = d.Text(QString::fromUtf8(name));
        if (!text.isEmpty() && !IsDecimalText(text)) {
            d.Message(QString::fromUtf8(message));
            return;
        }
    }
    d.Results = Texts(d, Names(10));
    d.Accepted = true;
    d.CloseWithResults();
}

} // namespace

void RegisterGoodsDialogModes()
{
    QStringList numbers;
    for (const NumberMode& m : NumberModes())
        numbers.append(QString::fromUtf8(m.mode));
    RegisterDialogModeBlock({ numbers, BuildNumbers, AcceptNumbers, {} });
    RegisterDialogModeBlock({ { QStringLiteral("商品批量修改") }, BuildBatchGoods, AcceptBatchGoods, {} });
}
