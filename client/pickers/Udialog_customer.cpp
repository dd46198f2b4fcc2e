// The customer, account and rights-scope modes of the input dialog: credit
// limits (往来限额), a category for many customers (客商批量修改), opening
// balances of customers and accounts, and the data scope of a user
// (权限范围). The openers write the values.
#include "shell/Udialog.h"
#include "dialogvalues.h"

#include "encodings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Right and bottom edges, used to place the next widget and the window size relative to a widget
// already laid out.
int RightOf(const QWidget* w) { return w->x() + w->width(); }
int BottomOf(const QWidget* w) { return w->y() + w->height(); }

// ---- 往来限额

void BuildCreditLimits(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("设置往来限额"));
    d.SetPrompt(QStringLiteral("请输入往来限额(为零表示不设上限)"));
    // BuildValueRows returns the fields in row order, so edits[1] is 应付上限; the separator line goes
    // 25 px below it.
    const QList<QLineEdit*> edits = BuildValueRows(d, { { "应收上限", "edit1", 150, 0, 10 }, { "应付上限", "edit2", 150, 1, 10 } });
    const int lineTop = edits[1]->y() + 25;
    d.AddBevel(10, lineTop, 203);
    QCheckBox* all = d.AddCheckBox(QStringLiteral("checkbox1"), QStringLiteral("统一设置当前列表的应收应付上限"), 10, lineTop + 7 + 7, 210);
    d.FinishLayout(RightOf(all) + 10, BottomOf(all) + 5);
}

void AcceptCreditLimits(TFdialog& d)
{
    // Both fields are checked in order, and only the first empty one is reported.
    static const QList<std::pair<const char*, const char*>> required {
        { "edit1", "请输入应收上限。" },
        { "edit2", "请输入应付上限。" },
    };
    for (const auto& [name, message] : required)
        if (d.Text(QString::fromUtf8(name)).isEmpty()) {
            d.Message(QString::fromUtf8(message));
            return;
        }
    const QStringList limits = Texts(d, { QStringLiteral("edit1"), QStringLiteral("edit2") });
    // The numeric check runs only once both fields are filled, and gives one message for either
    // field.
    for (const QString& limit : limits)
        if (!IsDecimalText(limit)) {
            d.Message(kNotNumber);
            return;
        }
    d.Results = limits;
    // The results are the two limits, then the check box as BoolText; the opener decides from it
    // whether to apply the limits to its whole list.
    d.Results.append(BoolText(d.Find<QCheckBox>(QStringLiteral("checkbox1"))->isChecked()));
    d.CloseWithResults();
}

// ---- 客商批量修改

void BuildBatchCustomers(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("客商批量修改"));
    d.SetPrompt(QStringLiteral("请输入需要修改的内容"));
    QLineEdit* category = d.Row(QStringLiteral("类别"), d.AddEdit(QStringLiteral("edit1"), 0, 0, 370));
    category->setReadOnly(true); // set through its picker only
    // The tag matches the picker kind 4 passed to AddPickerButton below.
    category->setProperty("Tag", 4);
    d.EnterAccepts(category);
    QToolButton* picker = d.AddPickerButton(category, 4);
    d.FinishLayout(RightOf(picker) + 10, BottomOf(picker) + 15);
}

void AcceptBatchCustomers(TFdialog& d)
{
    const QString path = d.Text(QStringLiteral("edit1"));
    if (path.isEmpty()) {
        d.Message(QStringLiteral("请输入客商的类别。"));
        return;
    }
    d.Results = { path };
    d.Accepted = true;
    d.CloseWithResults();
}

// ---- 期初应收应付款

void BuildOpeningDebts(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("期初应收应付款"));
    d.SetPrompt(QStringLiteral("请输入期初应收款和应付款"));
    BuildValueRows(d, { { "期初应收款", "edit1", 150, 0 }, { "期初应付款", "edit2", 150, 1 } });
    d.FinishLayout();
}

void AcceptOpeningDebts(TFdialog& d)
{
    const QStringList names { QStringLiteral("edit1"), QStringLiteral("edit2") };
    // Empty fields become "0" visibly before any check, so the results never hold an empty text.
    // For example, 100 and an empty field give "100" and "0".
    FillEmpty(d, names, QStringLiteral("0"));
    const QStringList texts = Texts(d, names);
    if (!IsDecimalText(texts[0]) || !IsDecimalText(texts[1])) {
        d.Message(kNotNumber);
        return;
    }
    // At most one side may be non-zero: 100 and 0 is accepted, 100 and 50 is refused.
    if (texts[0].trimmed().toDouble() != 0 && texts[1].trimmed().toDouble() != 0) {
        d.Message(QStringLiteral("应收款和应付款不能同时为非零值。"));
        return;
    }
    d.Results = texts;
    d.CloseWithResults();
}

// ---- 期初客户消费金额

void BuildOpeningSpending(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("期初客户消费金额消费积分"));
    d.SetPrompt(QStringLiteral("请输入期初客户消费金额及消费积分"));
    BuildValueRows(d, { { "期初消费金额", "edit1", 150, 0 }, { "期初消费积分", "edit2", 150, 1 } });
    d.FinishLayout();
}

void AcceptOpeningSpending(TFdialog& d)
{
    // One field after the other: a failing amount leaves the points as typed.
    const QStringList names { QStringLiteral("edit1"), QStringLiteral("edit2") };
    for (const QString& name : names) {
        FillEmpty(d, { name }, QStringLiteral("0"));
        if (!IsDecimalText(d.Text(name))) {
            d.Message(kNotNumber);
            return;
        }
    }
    // Both fields have been filled or checked by here, so each result is a number, with "0" for a
    // field left empty.
    d.Results = Texts(d, names);
    d.CloseWithResults();
}

// ---- 其它科目期初

void BuildOpeningAccount(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("科目期初"));
    d.SetPrompt(QStringLiteral("请输入期初金额"));
    BuildValueRows(d, { { "期初金额", "edit1", 150, 0 } });
    d.FinishLayout();
}

void AcceptOpeningAccount(TFdialog& d)
{
    // Unlike the other opening modes, an empty amount is refused, not filled with 0.
    const QString amount = d.Text(QStringLiteral("edit1"));
    if (amount.isEmpty()) {
        d.Message(QStringLiteral("请输入期初金额"));
        return;
    }
    if (!IsDecimalText(amount)) {
        d.Message(kNotNumber);
        return;
    }
    d.Results = { amount };
    d.CloseWithResults();
}

// ---- 权限范围

void BuildScope(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("权限范围"));
    d.SetPrompt(QStringLiteral("请选择用户的权限范围"));
    struct ScopeRow {
        const char* label;
        const char* name;
        // The tag selects the picker kind. input is the index into the opener's values that gives
        // the field its starting text.
        int tag;
        int input;
    };
    // The inputs 0, 2 and 3 leave index 1 for the sales combo, matching the order of the results
    // in AcceptScope.
    static const QList<ScopeRow> rows {
        { "分店权限范围", "edit1", 7, 0 },
        { "客商权限范围", "edit2", 4, 2 },
        { "帐户权限范围", "edit3", 17, 3 },
    };
    for (const ScopeRow& r : rows) {
        QLineEdit* edit = d.Row(QString::fromUtf8(r.label), d.AddEdit(QString::fromUtf8(r.name), 0, 0, 300), 15);
        edit->setText(d.Input(r.input));
        edit->setProperty("Tag", r.tag);
        d.EnterAccepts(edit);
        d.AddPickerButton(edit, r.tag);
    }
    QComboBox* kind = d.Row(QStringLiteral("销售权限范围"), d.AddCombo(QStringLiteral("ComboBox1"), 0, 0, 90));
    kind->addItems({ QString(), QStringLiteral("零售"), QStringLiteral("批发") });
    // findText gives -1 for a value not in the list, which leaves nothing selected. An empty input
    // selects the blank first item.
    kind->setCurrentIndex(kind->findText(d.Input(1), Qt::MatchExactly));
    d.EnterAccepts(kind);
    d.FinishLayout(427);
}

void AcceptScope(TFdialog& d)
{
    // The results follow the input order 0 to 3 (branch, sales kind, customer, account), so the
    // opener reads each value back at the index it wrote it.
    d.Results = { d.Text(QStringLiteral("edit1")), d.Text(QStringLiteral("ComboBox1")), d.Text(QStringLiteral("edit2")),
                  d.Text(QStringLiteral("edit3")) };
    d.CloseWithResults();
}

} // namespace

void RegisterCustomerDialogModes()
{
    // Each mode has its own build and accept pair, chosen by the dialog's mode name.
    RegisterDialogModeBlock({ { QStringLiteral("往来限额") }, BuildCreditLimits, AcceptCreditLimits, {} });
    RegisterDialogModeBlock({ { QStringLiteral("客商批量修改") }, BuildBatchCustomers, AcceptBatchCustomers, {} });
    RegisterDialogModeBlock({ { QStringLiteral("期初应收应付款") }, BuildOpeningDebts, AcceptOpeningDebts, {} });
    RegisterDialogModeBlock({ { QStringLiteral("期初客户消费金额") }, BuildOpeningSpending, AcceptOpeningSpending, {} });
    RegisterDialogModeBlock({ { QStringLiteral("其它科目期初") }, BuildOpeningAccount, AcceptOpeningAccount, {} });
    RegisterDialogModeBlock({ { QStringLiteral("权限范围") }, BuildScope, AcceptScope, {} });
}
