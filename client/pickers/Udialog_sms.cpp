// The SMS modes of the input dialog: the SMS account (短信用户注册), its
// password (短信用户密码修改), one SMS to numbers (发送短信) and the text of a
// group SMS with the name mark "<xm>" (短信群发内容), shown as "<姓名>".
#include "shell/Udialog.h"

#include "shell/openers.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/smsnamemark.h"
#include "textfuncs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Prefix of the count label; SmsLengthChange appends the number that SmsCharCount gives for the
// memo's text.
const QString kCountText = QStringLiteral("当前短信的字数是：");
// Appended to the window title of 发送短信 (unless the main window's title holds the marker checked in
// BuildSend) and of 短信群发内容.
const QString kPartTip = QStringLiteral("【提示：每条短信最多能发送62个字，如果超过将分成多条发送。】");

// QList::value gives an empty string for an index past the end, so a mode opened with fewer inputs
// than it reads simply starts with empty fields.
QString Item(const TFdialog& d, int i) { return d.Inputs.value(i); }

// A refused OK: the box, the focus to the field; the window stays open.
bool Refused(TFdialog& d, const QString& field, const QString& text)
{
    // Only emptiness is checked. Callers chain these calls, so the first empty field in their
    // order gets the box and the focus, and the OK stops there.
    if (!d.Text(field).isEmpty())
        return false;
    d.Message(text);
    d.Control(field)->setFocus();
    return true;
}

// The memo shows line breaks as the platform does and the name mark by its
// name; its text is read back with CR LF (TFdialog::Text) and the mark as
// texts keep it (MemoText).
void SetMemoText(QPlainTextEdit* memo, const QString& text)
{
    // The copy is needed because replace works in place and text is a const reference. Turning CR
    // LF into LF first means a text stored with CR LF, as Text reads it back, comes back unchanged
    // after a round trip through the memo.
    memo->setPlainText(SmsTextShown(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
}

// The mark goes back from the form SmsTextShown gives it to the form texts keep. Both Results and
// InsertNameMark use this stored form.
QString MemoText(const TFdialog& d) { return SmsTextStored(d.Text(QStringLiteral("memo2"))); }

// The count is taken from the memo text as shown. The label is looked up by name, so the call does
// nothing before the label exists.
void SmsLengthChange(TFdialog& d)
{
    if (auto* count = d.Find<QLabel>(QStringLiteral("dxzs")))
        count->setText(kCountText + QString::number(SmsCharCount(d.Text(QStringLiteral("memo2")))));
}

// OpenWindow may replace the global Fdialog with a dialog of its own. Fdialog is saved and
// restored so it still names this dialog afterwards.
void PickSmsText(TFdialog& d)
{
    // The picker may open an input dialog of its own.
    TFdialog* saved = Fdialog;
    // The same map carries the picker's settings in and its answers out: after OpenWindow returns,
    // "Picked" and "ResultSet.content" are read from it.
    WindowFields fields { { QStringLiteral("ChooseMode"), QStringLiteral("短信选择") },
                          { QStringLiteral("Caption"), QStringLiteral("短信内容选择") } };
    OpenWindow(QStringLiteral("TFchoose"), fields);
    Fdialog = saved;
    // Anything but "true" leaves the memo as it was.
    if (fields.value(QStringLiteral("Picked")) == QLatin1String("true"))
        SetMemoText(d.Find<QPlainTextEdit>(QStringLiteral("memo2")), fields.value(QStringLiteral("ResultSet.content")));
}

// The mark goes at the end of the text, not at the cursor. The whole memo is rewritten from the
// stored form, so the new "<xm>" shows as the name.
void InsertNameMark(TFdialog& d)
{
    auto* memo = d.Find<QPlainTextEdit>(QStringLiteral("memo2"));
    SetMemoText(memo, MemoText(d) + QStringLiteral("<xm>"));
}

// The memo row with its count label under it; answers the label.
QLabel* BuildTextRow(TFdialog& d, const QString& text, int width)
{
    // The memo is 89 pixels high; the count label goes 10 pixels below its bottom, at x 10.
    QPlainTextEdit* memo = d.Row(QStringLiteral("短信内容"), d.AddMemo(QStringLiteral("memo2"), 0, 0, width, 89));
    SetMemoText(memo, text);
    QLabel* count = d.AddLabel(QString(), 10, memo->y() + memo->height() + 10, QStringLiteral("dxzs"));
    // The connection is made after SetMemoText, so the preset text does not fire it. The explicit
    // call that follows fills the label for that text.
    QObject::connect(memo, &QPlainTextEdit::textChanged, &d, [&d] { SmsLengthChange(d); });
    SmsLengthChange(d);
    // The label takes the memo's width so a long count is not cut off.
    count->resize(width, count->sizeHint().height());
    // Callers size the window from this label: its bottom plus 10.
    return count;
}

// The button sits 3 pixels right of after, on its top, 22 pixels high. Passing the previous side
// button as after chains them in a row beside Cancel.
QToolButton* AddSideButton(TFdialog& d, QWidget* after, const QString& caption, int width, std::function<void(TFdialog&)> click)
{
    QToolButton* button = d.AddButton(caption, after->x() + after->width() + 3, after->y(), width, 22);
    // click is captured by value because the parameter dies when this function returns. The dialog
    // is the connection's context, so the connection goes with it.
    QObject::connect(button, &QToolButton::clicked, &d, [&d, click] { Guarded([&d, click] { click(d); }); });
    return button;
}

// ---- 短信用户注册

void BuildRegister(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("短信用户注册"));
    d.SetPrompt(QStringLiteral("请输入机构标识，用户名和密码"));
    // Results keep the order organisation, user, password. Only the last two are required; the
    // organisation may stay empty.
    QLineEdit* org = d.Row(QStringLiteral("机构标识"), d.AddEdit(QStringLiteral("edit1"), 0, 0));
    org->setText(Item(d, 0));
    d.EnterNext(org);
    QLineEdit* user = d.Row(QStringLiteral("用户名称"), d.AddEdit(QStringLiteral("edit2"), 0, 0));
    user->setText(Item(d, 1));
    d.EnterNext(user);
    QLineEdit* password = d.Row(QStringLiteral("用户密码"), d.AddMaskEdit(QStringLiteral("MaskEdit1"), 0, 0));
    password->setText(Item(d, 2));
    d.EnterAccepts(password);
    d.FinishLayout();
}

void AcceptRegister(TFdialog& d)
{
    if (Refused(d, QStringLiteral("edit2"), QStringLiteral("请输入用户名称。")))
        return;
    // The password field is checked after the user name, so with both empty only the user name is
    // reported.
    if (Refused(d, QStringLiteral("MaskEdit1"), QStringLiteral("请输入用户密码。")))
        return;
    d.Results = { d.Text(QStringLiteral("edit1")), d.Text(QStringLiteral("edit2")), d.Text(QStringLiteral("MaskEdit1")) };
    d.CloseWithResults();
}

// ---- 短信用户密码修改

void BuildPassword(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("密码修改"));
    d.SetPrompt(QStringLiteral("请输入用户名，旧密码和新密码"));
    QLineEdit* user = d.Row(QStringLiteral("用户名"), d.AddEdit(QStringLiteral("edit1"), 0, 0));
    user->setText(Item(d, 0));
    d.EnterNext(user);
    d.EnterNext(d.Row(QStringLiteral("旧密码"), d.AddMaskEdit(QStringLiteral("MaskEdit1"), 0, 0), 15));
    d.EnterAccepts(d.Row(QStringLiteral("新密码"), d.AddMaskEdit(QStringLiteral("MaskEdit2"), 0, 0)));
    d.FinishLayout();
}

void AcceptPassword(TFdialog& d)
{
    // Only the user name is required; either password may be empty.
    if (Refused(d, QStringLiteral("edit1"), QStringLiteral("请输入用户名称。")))
        return;
    d.Results = { d.Text(QStringLiteral("edit1")), d.Text(QStringLiteral("MaskEdit1")), d.Text(QStringLiteral("MaskEdit2")) };
    d.CloseWithResults();
}

// ---- 发送短信

void BuildSend(TFdialog& d)
{
    // When the main window's title holds this marker, the whole dialog title becomes the
    // 60-character warning; otherwise it is "发送短信" followed by kPartTip.
    const bool sixty = Fmain && Fmain->windowTitle().contains(QStringLiteral("Sorvane"));
    d.setWindowTitle(sixty ? QStringLiteral("【提示：每条短信（包含中英文、数字、标点及空格）最多发送60个字符，超出将发送失败。】")
                           : QStringLiteral("发送短信       ") + kPartTip);
    d.SetPrompt(QStringLiteral("请输入接收人手机号码及短信内容"));
    // The phone field is 470 wide, the same width as the memo below it.
    QLineEdit* phone = d.Row(QStringLiteral("接收人手机号码"), d.AddEdit(QStringLiteral("edit1"), 0, 0, 470), 15);
    phone->setText(Item(d, 0));
    d.EnterNext(phone);
    QLabel* count = BuildTextRow(d, Item(d, 1), 470);
    // The window is 600 wide and ends 10 pixels below the count label.
    d.FinishLayout(600, count->y() + count->height() + 10);
    // CancelButton is placed by FinishLayout, so side buttons can only be added after it.
    AddSideButton(d, d.CancelButton, QStringLiteral("选择短信(&X)"), 85, PickSmsText);
}

void AcceptSend(TFdialog& d)
{
    if (Refused(d, QStringLiteral("edit1"), QStringLiteral("请输入接收人的手机号码。")))
        return;
    if (Refused(d, QStringLiteral("memo2"), QStringLiteral("请输入短信内容。")))
        return;
    // Results hold the numbers as typed, then the text with the name mark in its stored form.
    d.Results = { d.Text(QStringLiteral("edit1")), MemoText(d) };
    d.CloseWithResults();
}

// ---- 短信群发内容

void BuildGroupText(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("短信内容    ◆") + kPartTip + QStringLiteral("◆"));
    d.SetPrompt(QStringLiteral("请输入短信内容"));
    QLabel* count = BuildTextRow(d, Item(d, 0), 370);
    d.FinishLayout(500, count->y() + count->height() + 10);
    // The name-mark button is chained after the pick button, so it sits to the right of it.
    QToolButton* pick = AddSideButton(d, d.CancelButton, QStringLiteral("选择短信(&X)"), 85, PickSmsText);
    AddSideButton(d, pick, QStringLiteral("插入姓名标记(&B)"), 105, InsertNameMark);
}

void AcceptGroupText(TFdialog& d)
{
    if (Refused(d, QStringLiteral("memo2"), QStringLiteral("请输入短信内容。")))
        return;
    // The only result is the text in its stored form, with any "<xm>" marks kept.
    d.Results = { MemoText(d) };
    d.CloseWithResults();
}

} // namespace

void RegisterSmsDialogModes()
{
    // These modes pass an empty close step: they start nothing that must be stopped when the
    // window closes.
    RegisterDialogModeBlock({ { QStringLiteral("短信用户注册") }, BuildRegister, AcceptRegister, {} });
    RegisterDialogModeBlock({ { QStringLiteral("短信用户密码修改") }, BuildPassword, AcceptPassword, {} });
    RegisterDialogModeBlock({ { QStringLiteral("发送短信") }, BuildSend, AcceptSend, {} });
    RegisterDialogModeBlock({ { QStringLiteral("短信群发内容") }, BuildGroupText, AcceptGroupText, {} });
}
