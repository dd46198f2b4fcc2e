// The modes of the input dialog for the login and the working dates and
// account set: 用户登录, 修改密码, 设置密码, 用户密码, 日期录入, 当前日期,
// 选择帐套.
#include "shell/Udialog.h"
#include "dialogvalues.h"

#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/serverlogin.h"
#include "textfuncs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kTrue = QStringLiteral("true");
const QString kUnknownUser = QStringLiteral("此用户不存在，请重新输入用户名。");
const QString kWrongPassword = QStringLiteral("密码不正确，请重新输入。");
const QString kSuperUser = QStringLiteral("超级用户");
const QString kNotTheSame = QStringLiteral("两次输入的新密码不一致，请重新输入。");

QString BusinessDate() { return Fmain ? Fmain->BusinessDate : QString(); }

QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// ---- 设置密码: the super user's first password, asked twice; cancelled,
// it is asked again at the next login.

void AskFirstPassword(QWidget* parent)
{
    const DialogOutcome first = AskDialog(QStringLiteral("设置密码"), {}, parent);
    if (!first.accepted)
        return;
    const QString reply = ::data->Call(QStringLiteral("changepassword"), { QString(), first.results.value(0) });
    if (reply == kTrue)
        ShowMessage(QStringLiteral("密码设置成功。"), kInfoCaption);
    else
        ShowMessage(reply, kInfoCaption);
}

void BuildFirstPassword(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("设置密码"));
    d.SetPrompt(QStringLiteral("超级用户还没有密码，请设置密码"));
    d.EnterNext(d.Row(QStringLiteral("新密码"), d.AddMaskEdit(QStringLiteral("edit1"), 0, 0)));
    d.EnterAccepts(d.Row(QStringLiteral("确认新密码"), d.AddMaskEdit(QStringLiteral("edit2"), 0, 0)));
    d.FinishLayout();
}

// The new password typed twice alike, in the fields named first and
// second; else a message and the second field takes the focus.
bool TypedTwiceAlike(TFdialog& d, const QString& first, const QString& second)
{
    if (d.Text(first) == d.Text(second))
        return true;
    d.Message(kNotTheSame);
    auto* again = d.Find<QLineEdit>(second);
    again->clear();
    again->setFocus();
    return false;
}

void AcceptFirstPassword(TFdialog& d)
{
    if (d.Text(QStringLiteral("edit1")).isEmpty()) {
        d.Message(QStringLiteral("请输入新密码。"));
        d.Find<QLineEdit>(QStringLiteral("edit1"))->setFocus();
        return;
    }
    if (!TypedTwiceAlike(d, QStringLiteral("edit1"), QStringLiteral("edit2")))
        return;
    d.Results = QStringList { d.Text(QStringLiteral("edit1")) };
    d.Accepted = true;
    d.CloseWithResults();
}

// ---- 用户登录

void BuildLogin(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("用户登录"));
    d.SetPrompt(QStringLiteral("请输入用户名和密码"));
    // The set's users as the server lists them before anyone logs in.
    const QString listed = ::data->Call(QStringLiteral("loginusers"));
    const QStringList names = listed.isEmpty() ? QStringList() : listed.split(QLatin1Char('\n'));

    QComboBox* box = d.Row(QStringLiteral("用户全名"), d.AddCombo(QStringLiteral("combobox1"), 0, 0, 150));
    box->setEditable(names.size() > 22); // a pure list for a few users
    if (box->isEditable()) {
        // What is typed stays as typed until Enter searches: no completion
        // to a name that merely begins with it, no typed text added to the list.
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    box->setMaxVisibleItems(22);
    box->addItems(names);
    box->setCurrentIndex(names.isEmpty() ? -1 : 0);
    d.ComboEnterSearch(box);

    QLineEdit* password = d.Row(QStringLiteral("用户密码"), d.AddMaskEdit(QStringLiteral("MaskEdit1"), 0, 0, 150));
    d.EnterAccepts(password);
    d.FinishLayout();
}

void AcceptLogin(TFdialog& d)
{
    auto* box = d.Find<QComboBox>(QStringLiteral("combobox1"));
    auto* password = d.Find<QLineEdit>(QStringLiteral("MaskEdit1"));
    const QString name = box->currentText();
    // The server checks the password and, when it is right, works for this
    // user from now on.
    const QString reply = LogInToServer(*::data, name, password->text());
    if (reply == kTrue) {
        // A set whose super user has no password yet asks him for one.
        if (name == kSuperUser && password->text().isEmpty())
            AskFirstPassword(&d);
        d.Results = QStringList { name };
        d.CloseWithResults();
        return;
    }
    if (reply == kUnknownUser) {
        d.Message(kUnknownUser);
        box->setFocus();
        return;
    }
    if (reply != kWrongPassword) {
        // Refused for another reason (too many failures meanwhile): said as
        // the server says it, and not counted as a wrong password.
        d.Message(reply);
        password->clear();
        password->setFocus();
        return;
    }
    ++d.FailedLogins;
    if (d.FailedLogins < 3) {
        // The refused password is not left to be sent again: the field is typed anew.
        d.Message(kWrongPassword);
        password->clear();
        password->setFocus();
        return;
    }
    // The third wrong password ends the program, without a word.
    EndProgram();
    d.reject();
}

// ---- 修改密码

void BuildOwnPassword(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("修改密码"));
    d.SetPrompt(QStringLiteral("请输入旧密码和新密码"));
    // The new password is asked twice: no one can read it back, and a slip
    // would lock the operator out.
    d.EnterNext(d.Row(QStringLiteral("旧密码"), d.AddMaskEdit(QStringLiteral("edit1"), 0, 0)));
    d.EnterNext(d.Row(QStringLiteral("新密码"), d.AddMaskEdit(QStringLiteral("edit2"), 0, 0)));
    d.EnterAccepts(d.Row(QStringLiteral("确认新密码"), d.AddMaskEdit(QStringLiteral("edit3"), 0, 0)));
    d.FinishLayout();
}

void AcceptOwnPassword(TFdialog& d)
{
    if (!TypedTwiceAlike(d, QStringLiteral("edit2"), QStringLiteral("edit3")))
        return;
    // The server compares the old password and keeps the new one: no one reads
    // a password back. Refused, the window stays with what was typed, the old
    // password to be typed again.
    const QString reply = ::data->Call(QStringLiteral("changepassword"), { d.Text(QStringLiteral("edit1")), d.Text(QStringLiteral("edit2")) });
    if (reply != kTrue) {
        d.Message(reply);
        auto* old = d.Find<QLineEdit>(QStringLiteral("edit1"));
        old->clear();
        old->setFocus();
        return;
    }
    d.Results = QStringList { d.Text(QStringLiteral("edit1")), d.Text(QStringLiteral("edit2")) };
    d.Accepted = true;
    d.CloseWithResults();
}

// ---- 用户密码

void BuildUserPassword(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("用户密码"));
    d.SetPrompt(QStringLiteral("请输入用户密码"));
    QLineEdit* name = d.Row(QStringLiteral("用户全名"), d.AddEdit(QStringLiteral("edit1"), 0, 0), 15);
    name->setText(d.Input(0));
    name->setEnabled(name->text() != QStringLiteral("超级用户")); // the super user keeps its name
    d.EnterNext(name);
    QLineEdit* password = d.Row(QStringLiteral("用户密码(不能使用中文)"), d.AddMaskEdit(QStringLiteral("edit2"), 0, 0));
    password->setText(d.Input(1));
    d.EnterNext(password);
    // Asked twice: no one can read it back, and a slip would lock the user out.
    QLineEdit* again = d.Row(QStringLiteral("确认密码"), d.AddMaskEdit(QStringLiteral("edit3"), 0, 0));
    again->setText(d.Input(1));
    d.EnterAccepts(again);
    d.FinishLayout();
}

void AcceptUserPassword(TFdialog& d)
{
    auto* name = d.Find<QLineEdit>(QStringLiteral("edit1"));
    if (name->text().isEmpty()) {
        d.Message(QStringLiteral("请输入用户名称。"));
        name->setFocus();
        return;
    }
    if (!TypedTwiceAlike(d, QStringLiteral("edit2"), QStringLiteral("edit3")))
        return;
    d.Results = QStringList { name->text(), d.Text(QStringLiteral("edit2")) };
    d.CloseWithResults();
}

// ---- 日期录入

const QString kDateGroup = QStringLiteral("日期录入");
const QString kAutoSave = QStringLiteral("是否自动保存");
const QString kStartDate = QStringLiteral("起始日期");
const QString kEndDate = QStringLiteral("终止日期");

void BuildDateRange(TFdialog& d)
{
    d.setWindowTitle(kDialogCaption); // this mode sets no caption
    d.SetPrompt(QStringLiteral("请输入日期"));
    QLineEdit* from = d.AddEdit(QStringLiteral("edit1"), 10, 30, 73);
    d.EnterAccepts(from);
    TDropDate* fromPicker = d.AddDatePicker(QStringLiteral("DateTimePicker2"), from);
    QLabel* to = d.AddLabel(QStringLiteral("至"), fromPicker->x() + fromPicker->width() + 10, 34);
    QLineEdit* until = d.AddEdit(QStringLiteral("edit2"), to->x() + to->width() + 10, 30, 73);
    d.EnterAccepts(until);
    TDropDate* untilPicker = d.AddDatePicker(QStringLiteral("DateTimePicker3"), until);
    const int rowRight = untilPicker->x() + untilPicker->width();
    const int bevelTop = qMax(untilPicker->y() + untilPicker->height(), until->y() + until->height()) + 7;
    d.AddBevel(10, bevelTop, rowRight - 10);
    QCheckBox* save = d.AddCheckBox(QStringLiteral("checkbox1"), QStringLiteral("保存本次输入的日期"), 10, bevelTop + 7 + 7, 137);

    // Start values: the remembered start date, else the business date.
    d.ClientDataSet1.Open(QStringLiteral("select * from systemset where mkey='日期录入'"));
    const int startRow = d.ClientDataSet1.Locate(QStringLiteral("name"), kStartDate);
    const QString remembered = startRow >= 0 ? d.ClientDataSet1.Text(startRow, QStringLiteral("f_value")) : QString();
    from->setText(remembered.isEmpty() ? BusinessDate() : remembered);
    until->setText(BusinessDate());
    const int autoRow = d.ClientDataSet1.Locate(QStringLiteral("name"), kAutoSave);
    save->setChecked(autoRow >= 0 && d.ClientDataSet1.Text(autoRow, QStringLiteral("f_value")) == kTrue);
    d.ClientDataSet1.Close();
    if (d.Inputs.size() == 2) {
        if (!d.Inputs[0].isEmpty())
            from->setText(d.Inputs[0]);
        if (!d.Inputs[1].isEmpty())
            until->setText(d.Inputs[1]);
    }
    d.FinishLayout(rowRight + 10, save->y() + save->height() + 5, 25);
}

// Both dates are read as dates and handed on as the records keep them
// (yyyy-MM-dd), so that a period compares as dates wherever it is used; a
// text that is no date, or a period that ends before it begins, is refused.
void AcceptDateRange(TFdialog& d)
{
    QStringList dates;
    for (const auto& [name, caption] : { std::pair { QStringLiteral("edit1"), kStartDate }, std::pair { QStringLiteral("edit2"), kEndDate } }) {
        QString iso;
        if (!ReadTypedDate(d.Text(name), &iso)) {
            d.Message(NotADateText(caption, d.Text(name)));
            if (auto* edit = d.Find<QLineEdit>(name))
                edit->setFocus();
            return;
        }
        d.Find<QLineEdit>(name)->setText(iso);
        dates << iso;
    }
    if (dates.at(0) > dates.at(1)) {
        d.Message(QStringLiteral("起始日期【%1】晚于终止日期【%2】，请重新输入。").arg(dates.at(0), dates.at(1)));
        d.Find<QLineEdit>(QStringLiteral("edit1"))->setFocus();
        return;
    }
    d.Results = dates;
    d.CloseWithResults();
}

// At every closing: remember the dates, or stop remembering them. The
// server writes each setting, taking the id of a new row itself, so two
// clients closing at once cannot hand out the same id; the first refused
// write ends the saving.
void CloseDateRange(TFdialog& d)
{
    if (!::data)
        return;
    ClientDataSet& ds = d.ClientDataSet1;
    ds.Open(QStringLiteral("select * from systemset where mkey='日期录入'"));
    const bool remembered = ds.Locate(QStringLiteral("name"), kAutoSave) >= 0;
    ds.Close();
    QList<QPair<QString, QString>> settings;
    auto* save = d.Find<QCheckBox>(QStringLiteral("checkbox1"));
    if (save && save->isChecked())
        settings = { { kAutoSave, kTrue }, { kStartDate, d.Text(QStringLiteral("edit1")) }, { kEndDate, d.Text(QStringLiteral("edit2")) } };
    else if (remembered)
        settings = { { kAutoSave, QStringLiteral("false") } };
    for (const auto& [name, value] : settings) {
        const QString reply = ::data->Call(QStringLiteral("writeinfo"),
                                           { QStringLiteral("系统配置信息录入"), QString(), kDateGroup + QLatin1Char('|') + name + QLatin1Char('|') + value });
        if (reply != kTrue)
            break;
    }
}

// ---- 当前日期

void BuildCurrentDate(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("当前日期"));
    d.SetPrompt(QStringLiteral("请输入当前日期"));
    QLabel* label = d.AddLabel(QStringLiteral("当前日期"), 10, 27);
    QLineEdit* date = d.AddEdit(QStringLiteral("edit1"), label->x() + label->width() + 3, 23, 90);
    date->setReadOnly(true);
    date->setText(Today());
    d.EnterAccepts(date);
    TDropDate* picker = d.AddDatePicker(QStringLiteral("DateTimePicker2"), date);
    d.ClientDataSet1.Open(
        QStringLiteral("select * from systemset where mkey='其它配置' and name='当前日期及零售单的日期不可以修改'"));
    const bool fixed = !d.ClientDataSet1.IsEmpty() && d.ClientDataSet1.Text(0, QStringLiteral("f_value")) == kTrue;
    d.ClientDataSet1.Close();
    picker->setEnabled(!fixed);
    d.FinishLayout(picker->x() + picker->width() + 10, picker->y() + picker->height() + 10, 25, true);
}

void AcceptCurrentDate(TFdialog& d)
{
    d.Results = QStringList { d.Text(QStringLiteral("edit1")) };
    d.CloseWithResults();
}

// ---- 选择帐套

void BuildAccountSet(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("选择帐套"));
    d.SetPrompt(QStringLiteral("请选择需要进入的帐套"));
    const QString preselect = d.Input(0);
    const bool firstNextTime = d.Input(1) == kTrue;
    QComboBox* box = d.Row(QStringLiteral("帐套名称"), d.AddCombo(QStringLiteral("combobox1"), 0, 0, 270), 15);
    d.EnterAccepts(box);
    // The option is a setting of the set the operator works in; before the
    // first login (the set chosen at start) no set's settings can be read,
    // and the list is offered.
    bool typed = false;
    if (Fmain && !Fmain->OperatorName.isEmpty()) {
        d.qjm.Open(QStringLiteral("select * from systemset where mkey='其它配置' and name='更换帐套时需手动输入帐套名称'"));
        typed = !d.qjm.IsEmpty() && d.qjm.Text(0, QStringLiteral("f_value")) == kTrue;
        d.qjm.Close();
    }
    if (typed) {
        box->setEditable(true);
        box->setEditText(QString());
    } else {
        const QStringList sets = SplitString(::data->Call(QStringLiteral("getzt")), QStringLiteral("|"));
        box->addItems(sets);
        const int index = sets.indexOf(preselect);
        box->setCurrentIndex(sets.isEmpty() ? -1 : qMax(0, index));
    }
    d.AddBevel(10, d.RowTop, box->x() + box->width() - 10);
    QCheckBox* next = d.AddCheckBox(QStringLiteral("checkbox1"), QStringLiteral("下次登录时先选择帐套"), 10, d.RowTop + 7 + 7, 137);
    next->setChecked(firstNextTime);
    d.FinishLayout();
}

void AcceptAccountSet(TFdialog& d)
{
    auto* next = d.Find<QCheckBox>(QStringLiteral("checkbox1"));
    d.Results = QStringList { d.Text(QStringLiteral("combobox1")), next->isChecked() ? kTrue : QStringLiteral("false") };
    d.CloseWithResults();
}

} // namespace

void RegisterLoginDialogModes()
{
    RegisterDialogModeBlock({ { QStringLiteral("修改密码") }, BuildOwnPassword, AcceptOwnPassword, {} });
    RegisterDialogModeBlock({ { QStringLiteral("设置密码") }, BuildFirstPassword, AcceptFirstPassword, {} });
    RegisterDialogModeBlock({ { QStringLiteral("用户登录") }, BuildLogin, AcceptLogin, {} });
    RegisterDialogModeBlock({ { QStringLiteral("选择帐套") }, BuildAccountSet, AcceptAccountSet, {} });
    RegisterDialogModeBlock({ { QStringLiteral("用户密码") }, BuildUserPassword, AcceptUserPassword, {} });
    RegisterDialogModeBlock({ { QStringLiteral("日期录入") }, BuildDateRange, AcceptDateRange, CloseDateRange });
    RegisterDialogModeBlock({ { QStringLiteral("当前日期") }, BuildCurrentDate, AcceptCurrentDate, {} });
}
