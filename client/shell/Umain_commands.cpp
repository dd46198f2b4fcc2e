// Commands of the main window that do one piece of maintenance or one quick
// business action through a server method or a direct statement: salary
// entry, customer clean-up, error correction, the purchase order for the
// goods whose stock went below zero, finding a customer by card, undoing the
// month-end, deleting attendance records and the stored-value card top-up
// and payment.
#include "Udata.h"
#include "Uerror.h"
#include "Uerrorcl.h"
#include "Ukhclear.h"
#include "Umain.h"
#include "Umain_commands.h"
#include "openers.h"
#include "paymonths.h"
#include "shell/Udialog.h"
#include "shell/prompts.h"
#include "sqltext.h"

#include <QAction>

namespace {

// Gives every message from these commands the same info caption.
void Say(const QString& text) { ShowMessage(text, kInfoCaption); }

// The top-up and the payment, one pattern.
void CardCommand(const QString& right, const QString& mode, const QString& op, const QString& done, const QString& after)
{
    if (!Fmain->CheckRight(right, true))
        return;
    const DialogOutcome outcome = AskDialog(mode, {}, Fmain);
    // Fewer than four results ends the command with no message. The four results are card, amount,
    // note and the balance quoted afterwards.
    if (!outcome.accepted || outcome.results.size() < 4)
        return;
    const QString card = outcome.results.at(0);
    const QString amount = outcome.results.at(1);
    const QString note = outcome.results.at(2);
    const QString balance = outcome.results.at(3);
    // cardinout receives op|card|amount|note as a single argument; the balance is never sent and
    // is used only in the message.
    const QString reply = ::data->Call(QStringLiteral("cardinout"), { op + QLatin1Char('|') + card + QLatin1Char('|') + amount + QLatin1Char('|') + note });
    // Only the exact reply "true" counts as success; any other reply is shown as the server's own
    // text.
    if (reply == QLatin1String("true"))
        Say(done + amount + after + balance + QStringLiteral("】。"));
    else
        Say(reply);
}

} // namespace

QString CustomerEntryKind(const QString& customerClass)
{
    // The class's root decides: "/零售客户/供货商员工" is a retail customer.
    const QString root = customerClass.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty).trimmed();
    if (root == QStringLiteral("批发客户"))
        return QStringLiteral("批发客户录入");
    if (root == QStringLiteral("供货商"))
        return QStringLiteral("供货商录入");
    // Any other root, an empty class included, opens the retail entry.
    return QStringLiteral("零售客户录入");
}

QStringList PreviousPayMonth(const QString& year, const QString& month)
{
    const int m = month.toInt();
    // January wraps to December of the year before, so 2012 and 1 give 2011 and 12; any other
    // month only drops by one, so 2012 and 3 give 2012 and 2.
    if (m == 1)
        return { QString::number(year.toInt() - 1), QStringLiteral("12") };
    return { year, QString::number(m - 1) };
}

void TFmain::N141Click()
{
    if (!CheckRight(QStringLiteral("工资管理权限"), true))
        return;
    // BusinessDate is yyyy-MM-dd, so the year is its first four characters and the month the two
    // after the dash; toInt drops a leading zero, turning 03 into 3.
    const QString year = BusinessDate.left(4);
    const QString month = QString::number(BusinessDate.mid(5, 2).toInt());
    const DialogOutcome outcome = AskDialog(QStringLiteral("工资录入"), { year, month }, this);
    // Without both a year and a month nothing is copied and no window opens.
    if (outcome.results.size() < 2)
        return;
    // "03" and "3" are one month, kept as "3".
    const QString payYear = PayNumberText(outcome.results.at(0));
    const QString payMonth = PayNumberText(outcome.results.at(1));
    if (AskYesNo(QStringLiteral("是否复制上个月的工资？"))) {
        // Copying replaces the month's rows of the operator's departments:
        // ask before wages already entered are lost.
        const QStringList previous = PreviousPayMonth(payYear, payMonth);
        // Rows are counted only within the operator's scope; if the previous month has none there,
        // there is nothing to copy.
        if (PayRowsInScope(previous.at(0), previous.at(1), OperatorName) == 0) {
            Say(QStringLiteral("上个月没有录入工资，没有可复制的工资。"));
        } else if (PayRowsInScope(payYear, payMonth, OperatorName) == 0
                   || AskYesNo(QStringLiteral("此月份已经录入了工资，复制上个月的工资将替换此月份已录入的工资，是否继续复制？"))) {
            // copygz receives the previous year and month, then the target year and month, joined
            // by pipes, for example 2011|12|2012|1.
            const QString reply = ::data->Call(QStringLiteral("copygz"), { previous.join(QLatin1Char('|')) + QLatin1Char('|') + payYear + QLatin1Char('|') + payMonth });
            // Only an exact "false" stops here; any other reply goes on to open the entry window.
            if (reply == QLatin1String("false")) {
                Say(QStringLiteral("操作失败。"));
                return;
            }
        }
    }
    // The entry window opens for the month the dialog returned, whether or not a copy was asked
    // for.
    WindowFields fields { { QStringLiteral("ListKind"), QStringLiteral("工资录入") },
                          { QStringLiteral("PayYear"), payYear },
                          { QStringLiteral("PayMonth"), payMonth } };
    OpenWindow(QStringLiteral("TFbaseinfo"), fields);
}

void TFmain::N171Click()
{
    const QAction* item = MenuItem(QStringLiteral("N171"));
    // The right's name follows the menu caption, so the caption 客户清理 needs 客户清理权限; when there is
    // no item the default caption is used.
    const QString caption = item ? item->text() : QStringLiteral("客户清理");
    if (!CheckRight(caption + QStringLiteral("权限"), true))
        return;
    WindowFields fields;
    OpenWindow(QStringLiteral("TFkhclear"), fields);
}

void TFmain::N243Click()
{
    // The check is on the name, not through CheckRight, so no granted right opens this for another
    // user.
    if (OperatorName != QStringLiteral("超级用户")) {
        Say(QStringLiteral("只有超级用户才有此项操作的权限。"));
        return;
    }
    WindowFields fields;
    OpenWindow(QStringLiteral("TFerrorcl"), fields);
}

void TFmain::N197Click()
{
    if (!CheckRight(QStringLiteral("进货订货权限"), true))
        return;
    const QString reply = ::data->Call(QStringLiteral("makejhdd_main"));
    // Any reply other than "false" is taken as the order's id; a reply that is not a number turns
    // into 0.
    if (reply == QLatin1String("false")) {
        Say(QStringLiteral("对不起，没有负库存的商品。"));
        return;
    }
    WindowFields fields { { QStringLiteral("DocEntryName"), QStringLiteral("进货订单录入") },
                          { QStringLiteral("DocAction"), QStringLiteral("修改") },
                          { QStringLiteral("DocId"), QString::number(reply.toLongLong()) } };
    OpenWindow(QStringLiteral("TFwcheck"), fields);
}

void TFmain::SpeedButton14Click()
{
    if (!CheckRight(QStringLiteral("零售客户录入权限"), true))
        return;
    const DialogOutcome outcome = AskDialog(QStringLiteral("刷卡"), {}, this);
    if (!outcome.accepted)
        return;
    // Each dialog result is a finished condition, joined first with where and then with and, so
    // results a and b give where a and b; with no results every customer is selected.
    QStringList sql { QStringLiteral("select * from customer ") };
    for (int i = 0; i < outcome.results.size(); ++i)
        sql.append((i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + outcome.results.at(i));
    ::data->ClientDataSet1.Open(sql.join(QLatin1Char('\n')));
    if (::data->ClientDataSet1.IsEmpty()) {
        Say(QStringLiteral("对不起，此客户不存在。"));
        return;
    }
    // When several customers match, only the first row is used.
    WindowFields fields { { QStringLiteral("EntryKind"), CustomerEntryKind(::data->ClientDataSet1.Text(0, QStringLiteral("class"))) },
                          { QStringLiteral("EntryAction"), QStringLiteral("修改") },
                          { QStringLiteral("RecordId"), ::data->ClientDataSet1.Text(0, QStringLiteral("id")) } };
    ::data->ClientDataSet1.Close();
    OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
}

void TFmain::N234Click()
{
    if (!CheckRight(QStringLiteral("月结存权限"), true))
        return;
    if (!AskYesNo(QStringLiteral("反月结将取消上次所做的月结存，建议反月结前先做个数据备份，是否真的进行反月结？")))
        return;
    const QString reply = ::data->Call(QStringLiteral("fyj"));
    // The reply from fyj is shown as it stands unless it is exactly "false".
    Say(reply == QLatin1String("false") ? QStringLiteral("操作失败。") : reply);
}

void TFmain::N236Click()
{
    if (!CheckRight(QStringLiteral("迟到早退查询权限"), true))
        return;
    if (!AskYesNo(QStringLiteral("是否真的删除某段时间内的考勤记录？")))
        return;
    const DialogOutcome outcome = AskDialog(QStringLiteral("日期录入"), {}, this);
    // The first result is the start date and the second the end date; the delete includes both
    // ends.
    if (outcome.results.size() < 2)
        return;
    repaint();
    ::data->ClientDataSet2.CommandText = QStringLiteral("delete from timebook where rq>=") + SqlQuote(outcome.results.at(0))
                                         + QStringLiteral(" and rq<=") + SqlQuote(outcome.results.at(1));
    ::data->ClientDataSet2.Execute();
    Say(QStringLiteral("考勤记录已删除。"));
}

void TFmain::N261Click()
{
    // The top-up and the payment differ only in the right, the dialog mode, the op word sent to
    // cardinout and the text around the amount and the balance.
    CardCommand(QStringLiteral("储值卡充值权限"), QStringLiteral("储值卡充值"), QStringLiteral("充值"), QStringLiteral("此储值卡已充值：【"),
                QStringLiteral("】，充值后此卡的余额为：【"));
}

void TFmain::N262Click()
{
    CardCommand(QStringLiteral("储值卡消费权限"), QStringLiteral("储值卡消费"), QStringLiteral("消费"), QStringLiteral("此储值卡已消费：【"),
                QStringLiteral("】，消费后此卡的余额为：【"));
}

void RegisterCommandOpeners()
{
    struct Command {
        const char* target;
        void (TFmain::*handler)();
    };
    // Each target name becomes an opener that calls its member on Fmain, so Fmain must already be
    // set when any of these runs.
    static const Command commands[] = {
        { "N141Click", &TFmain::N141Click },   { "N171Click", &TFmain::N171Click },
        { "N243Click", &TFmain::N243Click },   { "N197Click", &TFmain::N197Click },
        { "SpeedButton14Click", &TFmain::SpeedButton14Click }, { "N234Click", &TFmain::N234Click },
        { "N236Click", &TFmain::N236Click },   { "N261Click", &TFmain::N261Click },
        { "N262Click", &TFmain::N262Click },
    };
    for (const Command& c : commands) {
        // The member pointer is copied out so the lambda captures the pointer itself, not the loop
        // entry.
        const auto handler = c.handler;
        RegisterWindowOpener(QLatin1String(c.target), [handler](WindowFields&) { (Fmain->*handler)(); });
    }
    // Both maintenance windows run modally with the main window as their parent and are destroyed
    // when exec returns.
    RegisterWindowOpener(QStringLiteral("TFkhclear"), [](WindowFields&) {
        TFkhclear window(Fmain);
        window.exec();
    });
    RegisterWindowOpener(QStringLiteral("TFerrorcl"), [](WindowFields&) {
        TFerrorcl window(Fmain);
        window.exec();
    });
}
