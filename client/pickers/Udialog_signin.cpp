// The staff sign-in mode of the input dialog (职员签到): the shop's
// attendance terminal. It shows the server's clock, takes a shift event and
// a sign-in card, records the sign-in through zyqd and stays open for the
// next employee. It never fills Results.
#include "shell/Udialog.h"

#include "encodings.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/clockday.h"

#include <QComboBox>
#include <QLabel>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>

namespace {

const QString kClock = QStringLiteral("dqtime");

// The server's time into the clock label. The clock pauses while a report
// of a failed request is open, so reports never pile up.
void ClockTick(TFdialog& d)
{
    if (!::data)
        return;
    QPointer<TFdialog> dialog(&d);
    d.Timer1.stop();
    Guarded([&d] {
        const QString now = ::data->Call(QStringLiteral("getnowtime"));
        if (auto* clock = d.Find<QLabel>(kClock))
            clock->setText(now);
    });
    if (dialog && dialog->isVisible())
        dialog->Timer1.start();
}

void BuildSignIn(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("职员签到"));
    d.SetPrompt(QStringLiteral("请输入班时名称和签到卡号"));
    QLabel* caption = d.AddLabel(QStringLiteral("当前时间："), 10, 30);
    QLabel* clock = d.AddLabel(QString(), caption->x() + caption->width() + 3, 30, kClock);
    clock->setMinimumWidth(60);
    clock->resize(qMax(60, caption->width()), caption->height());
    const int bevelTop = clock->y() + clock->height() + 1;
    d.AddBevel(7, bevelTop, 207);
    d.RowTop = bevelTop + 7 + 15;

    QComboBox* shift = d.Row(QStringLiteral("班时名称"), d.AddCombo(QStringLiteral("combobox1"), 0, 0, 150));
    shift->addItems({ QStringLiteral("早班上班"), QStringLiteral("早班下班"), QStringLiteral("中班上班"), QStringLiteral("中班下班"),
                      QStringLiteral("晚班上班"), QStringLiteral("晚班下班") });
    shift->setCurrentIndex(0);
    d.EnterNext(shift);
    QLineEdit* card = d.Row(QStringLiteral("签到卡号"), d.AddMaskEdit(QStringLiteral("MaskEdit1"), 0, 0, 150));
    d.EnterAccepts(card);
    d.FinishLayout(-1, -1, 27, false, QStringLiteral("签到(&Q)"), QStringLiteral("退出(&C)"));

    // The clock: once now, then every second while the window is open.
    TFdialog* dialog = &d;
    QObject::connect(&d.Timer1, &QTimer::timeout, &d, [dialog] { ClockTick(*dialog); });
    ClockTick(d);
    d.Timer1.start();
}

void AcceptSignIn(TFdialog& d)
{
    const QString shift = d.Text(QStringLiteral("combobox1"));
    const QString card = d.Text(QStringLiteral("MaskEdit1"));
    if (shift.isEmpty()) {
        d.Message(QStringLiteral("请选择班时。"));
        return;
    }
    if (card.isEmpty()) {
        d.Message(QStringLiteral("请输入签到卡号。"));
        return;
    }
    // The date and the time of the swipe from one reading of the server's
    // clock: a terminal whose own clock or business date is a day off
    // never files 23:59 of one day under the next. A server that answers
    // the time only leaves the business date with the time shown.
    QString date = BusinessDateOn(WorkClockNow().date());
    QString time = d.Text(kClock);
    const QString now = ::data->Call(QStringLiteral("getnowdatetime"));
    const QDateTime stamp = QDateTime::fromString(now.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (stamp.isValid()) {
        date = stamp.date().toString(QStringLiteral("yyyy-MM-dd"));
        time = stamp.time().toString(QStringLiteral("hh:mm:ss"));
        if (auto* clock = d.Find<QLabel>(kClock))
            clock->setText(time);
    }
    const QString reply = ::data->Call(QStringLiteral("zyqd"), { PipeText::Join({ date, time, card, shift }) });
    d.Message(reply == QStringLiteral("false") ? QStringLiteral("操作失败。") : reply);
    // The window stays open, its fields as they are, for the next employee:
    // the card number is selected so that the next swipe replaces it.
    if (auto* field = d.Find<QLineEdit>(QStringLiteral("MaskEdit1"))) {
        d.activateWindow();
        field->setFocus();
        field->selectAll();
    }
}

void CloseSignIn(TFdialog& d) { d.Timer1.stop(); }

} // namespace

void RegisterSignInDialogModes()
{
    RegisterDialogModeBlock({ { QStringLiteral("职员签到") }, BuildSignIn, AcceptSignIn, CloseSignIn });
}
