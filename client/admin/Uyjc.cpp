/*
 * Closes the current month. FormShow shows the open month's start date, from the monthtable row
 * whose yf is 本月, with the business date as its end, and proposes a name from the business date's
 * first seven characters. SpeedButton1Click runs from the button or from Enter in the name box. It
 * checks the name, the open month and the dates, asks MonthCloseCheck's questions, refuses a name
 * already used, then calls yjc and shows its reply. ClientDataSet1 is reopened before each check,
 * so each check reads the rows current at that step.
 */
#include "Uyjc.h"

#include "monthclosecheck.h"

#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "sqltext.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kOpenMonthSql = QStringLiteral("select * from monthtable where yf='本月'");
// Empty text when there is no main window.
QString BusinessDate() { return Fmain ? Fmain->BusinessDate : QString(); }
} // namespace

TFyjc::TFyjc(QWidget* parent) : QDialog(parent), ClientDataSet1(&::data->SocketConnection1, 4)
{
    setObjectName(QStringLiteral("Fyjc"));
    setWindowTitle(QStringLiteral("月结存"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* notes = new QVBoxLayout(panel);
    for (const QString& line : { QStringLiteral("月结存是对本月做一个结算，以便以后可以方便快捷"), QStringLiteral("地查出每月的资产，销售收入，成本费用，利润等。"),
                                 MonthCloseCheck::Notice(), QStringLiteral("【月结存前请先进行数据备份。】") }) {
        auto* label = new QLabel(line, panel);
        label->setStyleSheet(QStringLiteral("color: blue"));
        notes->addWidget(label);
    }
    layout->addWidget(panel);
    auto* grid = new QGridLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label5 = new QLabel(this);
    Label7 = new QLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("请输入本月的名称："), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("本月开始日期："), this), 1, 0);
    grid->addWidget(Label5, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("本月结束日期："), this), 2, 0);
    grid->addWidget(Label7, 2, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("月结存(&Y)"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("退出(&C)"), this);
    SpeedButton1->setAutoDefault(false);
    SpeedButton2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Guarded([this] { SpeedButton1Click(); }); });
    // The height follows the content, and the width is at least 420.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

void TFyjc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

void TFyjc::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter in the name box closes the month; elsewhere nothing
    QDialog::keyPressEvent(event);
}

void TFyjc::FormShow()
{
    ClientDataSet1.Open(kOpenMonthSql);
    if (!ClientDataSet1.IsEmpty()) {
        Label5->setText(ClientDataSet1.Text(0, QStringLiteral("qsdate")));
        Label7->setText(BusinessDate());
    } else {
        Label5->clear();
        Label7->clear();
    }
    // Proposes the first seven characters of the business date as the month's name; the user can
    // change it.
    Edit1->setText(BusinessDate().left(7));
    Edit1->setFocus();
}

void TFyjc::SpeedButton1Click()
{
    const QString name = Edit1->text();
    if (name.isEmpty()) {
        ShowMessage(QStringLiteral("请输入本月名称。"));
        return;
    }
    ClientDataSet1.Open(kOpenMonthSql);
    if (ClientDataSet1.IsEmpty()) {
        ShowMessage(QStringLiteral("系统现在为期初建帐阶段，不能进行月结存。"));
        return;
    }
    // This compares text, so it orders dates only when both share one fixed-width form.
    if (ClientDataSet1.Text(0, QStringLiteral("qsdate")) > BusinessDate()) {
        ShowMessage(QStringLiteral("当前日期小于本月起始日期，不能进行月结存。"));
        return;
    }
    const QString left = MonthCloseCheck::LeftBehind(ClientDataSet1, ClientDataSet1.Text(0, QStringLiteral("qsdate")), BusinessDate());
    // An empty LeftBehind report skips this question; otherwise answering no stops the close.
    if (!left.isEmpty() && !AskYesNo(left, QStringLiteral("确认")))
        return;
    if (!AskYesNo(MonthCloseCheck::Confirmation(BusinessDate()), QStringLiteral("确认")))
        return;
    // A name that already has a monthtable row is refused. This check comes only after both
    // questions have been answered.
    ClientDataSet1.Open(QStringLiteral("select * from monthtable where yf=") + SqlQuote(name));
    if (!ClientDataSet1.IsEmpty()) {
        ShowMessage(QStringLiteral("不能使用和以前相同的月份名称进行结存。"));
        return;
    }
    const QString reply = ::data->Call(QStringLiteral("yjc"), { name });
    // Only the exact reply "false" is a failure. Any other reply is shown as the server's message,
    // and the dialog is accepted.
    if (reply == QLatin1String("false")) {
        ShowMessage(QStringLiteral("操作失败。"));
        return;
    }
    ShowMessage(reply);
    accept();
}
