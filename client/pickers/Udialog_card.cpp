// The stored-value card modes of the input dialog: topping up a card
// (储值卡充值), paying from it (储值卡消费) and finding a member by card or
// mobile number (刷卡). The two money modes show the card's balance when the
// card field is left and offer the card's statement.
#include "shell/Udialog.h"
#include "cardstatement.h"
#include "dialogvalues.h"
#include "shell/Udata.h"
#include "sqltext.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kCardField = QStringLiteral("edit1");
const QString kNoCard = QStringLiteral("此储值卡不存在，请先在储值卡信息里添加此卡的信息。");
const QString kEnterCard = QStringLiteral("请输入储值卡号。");
// A dynamic property on the dialog, used as a flag. While it is true, the focus-out filter does
// nothing, so the focus moves and message boxes made during a look-up or by OK cannot start a
// second look-up.
const char* kInLookup = "cardLookupRunning";

// Every other mode built by BuildMoneyMode is treated as spending, which here means only 储值卡消费.
bool IsTopUp(const TFdialog& d) { return d.DialogMode == QStringLiteral("储值卡充值"); }

QLabel* BalanceLabel(const TFdialog& d) { return d.Find<QLabel>(QStringLiteral("cardmoney")); }

// Leaving the card field: the card's balance, or the message why none.
void LookupCardBalance(TFdialog& d)
{
    QLineEdit* card = d.Find<QLineEdit>(kCardField);
    if (card->text().isEmpty()) {
        card->setFocus();
        d.Message(kEnterCard);
        return;
    }
    // The balance comes from the first row's ljmoney column; no row means the number is unknown.
    d.ClientDataSet1.Open(QStringLiteral("select * from card where number=") + SqlQuote(card->text()));
    if (d.ClientDataSet1.IsEmpty()) {
        card->setFocus();
        // Clearing the label matters: AcceptMoneyMode reads an empty balance text as "no card
        // found" and stops.
        BalanceLabel(d)->clear();
        d.Message(kNoCard);
        return;
    }
    BalanceLabel(d)->setText(d.ClientDataSet1.Text(0, QStringLiteral("ljmoney")));
}

// Runs the look-up when the card field loses the focus to another field of
// the open window (not to a box the window shows, nor at closing).
class CardFieldExit : public QObject {
public:
    CardFieldExit(TFdialog& d) : QObject(&d), m_dialog(d) { }
    // Always returns false, so the focus-out still reaches the field whether or not a look-up
    // runs.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut || !m_dialog.isVisible() || m_dialog.property(kInLookup).toBool())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // The flag is raised around the look-up because setFocus and the message box inside it
        // move the focus again and would re-enter this filter.
        m_dialog.setProperty(kInLookup, true);
        LookupCardBalance(m_dialog);
        m_dialog.setProperty(kInLookup, false);
        return false;
    }

private:
    TFdialog& m_dialog;
};

void BuildMoneyMode(TFdialog& d)
{
    const bool topUp = IsTopUp(d);
    d.setWindowTitle(d.DialogMode);
    d.SetPrompt(QStringLiteral("请刷卡"));
    QLineEdit* card = d.Row(QStringLiteral("储值卡号"), d.AddEdit(kCardField, 0, 0, 150));
    // The filter is parented to the dialog, so it is deleted with the dialog.
    card->installEventFilter(new CardFieldExit(d));
    d.EnterNext(card);
    d.FocusOnShow = card;
    QLabel* caption = d.AddLabel(QStringLiteral("储值卡余额："), card->x() + card->width() + 20, card->y() + 4);
    // The balance sits 3 px right of its caption and 3 px higher than it, which leaves room for
    // its larger 11-point font.
    QLabel* balance = d.AddLabel(QString(), caption->x() + caption->width() + 3, card->y() + 4 - 3, QStringLiteral("cardmoney"));
    QFont font = balance->font();
    font.setPointSize(11);
    balance->setFont(font);
    balance->resize(100, balance->sizeHint().height());
    // The amount row is placed 14 px under the taller balance label, not under the card field.
    d.RowTop = balance->y() + balance->height() + 14;

    QLineEdit* amount = d.AddEdit(QStringLiteral("edit2"), 0, 0, 150);
    d.PlaceRow(topUp ? QStringLiteral("充值金额") : QStringLiteral("消费金额"), amount, 15);
    d.EnterNext(amount);
    if (!topUp) {
        QLabel* pw = d.AddLabel(QStringLiteral("储值卡密码："), amount->x() + amount->width() + 20, amount->y() + 4);
        QLineEdit* mask = d.AddMaskEdit(QStringLiteral("MaskEdit1"), pw->x() + pw->width() + 3, amount->y(), 150);
        d.EnterNext(mask);
    }
    QLineEdit* note = d.AddEdit(QStringLiteral("edit3"), 0, 0, topUp ? 370 : 395);
    d.PlaceRow(QStringLiteral("操作说明"), note);
    d.EnterAccepts(note);
    d.FinishLayout(note->x() + note->width() + (topUp ? 10 : 20));
    // Placed 150 px right of Cancel on the same line. It is enabled only while
    // CardStatementAvailable() is true.
    QToolButton* detail = d.AddButton(QStringLiteral("储值卡明细(&X)"), d.CancelButton->x() + d.CancelButton->width() + 150, d.CancelButton->y(), 100);
    detail->setObjectName(QStringLiteral("cardDetail"));
    detail->setEnabled(CardStatementAvailable());
    // The dialog is the connection's context, so the by-reference capture of d never outlives it.
    QObject::connect(detail, &QToolButton::clicked, &d, [&d] { ShowCardDetail(d); });
}

void AcceptMoneyMode(TFdialog& d)
{
    const bool topUp = IsTopUp(d);
    QLineEdit* card = d.Find<QLineEdit>(kCardField);
    QLineEdit* amount = d.Find<QLineEdit>(QStringLiteral("edit2"));
    if (card->text().isEmpty()) {
        card->setFocus();
        d.Message(kEnterCard);
        return;
    }
    // Leaving the card field looks the card up; OK does it itself so the
    // balance is fresh however the field was left.
    const bool inCard = d.focusWidget() == card;
    // Moving the focus to the note fires the card field's focus-out. The raised flag makes the
    // filter skip it, so at most the one look-up below runs.
    d.setProperty(kInLookup, true);
    d.Find<QLineEdit>(QStringLiteral("edit3"))->setFocus();
    if (inCard)
        LookupCardBalance(d);
    d.setProperty(kInLookup, false);
    const QString balanceText = BalanceLabel(d)->text();
    // An empty balance means no card was found. The look-up has already said why, so OK just stays
    // open.
    if (balanceText.isEmpty())
        return;
    const QString word = topUp ? QStringLiteral("充值金额") : QStringLiteral("消费金额");
    auto refuse = [&](const QString& text) {
        amount->setFocus();
        d.Message(text);
    };
    if (amount->text().isEmpty())
        return refuse(QStringLiteral("请输入") + word + QStringLiteral("。"));
    if (!IsDecimalText(amount->text()))
        return refuse(word + QStringLiteral("请输入数字。"));
    const double value = amount->text().trimmed().toDouble();
    if (value <= 0)
        return refuse(word + QStringLiteral("请输入正数。"));
    const double balance = balanceText.toDouble();
    if (!topUp) {
        // The 1e-9 tolerance lets a spend of exactly the balance through. For example, a balance
        // of 50 and a spend of 50 passes, while a spend of 50.01 is refused.
        if (balance + 1e-9 < value)
            return refuse(QStringLiteral("此储值卡的余额不足，不能进行此次消费。"));
        QLineEdit* password = d.Find<QLineEdit>(QStringLiteral("MaskEdit1"));
        // The password is checked by a second read that matches both the number and mima. An empty
        // result is the only sign of a wrong password.
        d.ClientDataSet1.Open(QStringLiteral("select * from card where number=") + SqlQuote(card->text()) + QStringLiteral(" and mima=")
                              + SqlQuote(password->text()));
        if (d.ClientDataSet1.IsEmpty()) {
            password->setFocus();
            d.Message(QStringLiteral("储值卡的密码不正确，请重新输入。"));
            return;
        }
    }
    QString note = d.Text(QStringLiteral("edit3"));
    if (note.isEmpty())
        note = d.DialogMode + QStringLiteral("。");
    // The last item is the new balance. With a balance of 50 and an amount of 20, a top-up gives
    // 70 and spending gives 30.
    d.Results = { card->text(), amount->text(), note, CardMoneyText(topUp ? balance + value : balance - value) };
    d.Accepted = true;
    d.CloseWithResults();
}

void BuildSwipe(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("刷卡 【注：可输入会员卡号或手机号】"));
    d.SetPrompt(QStringLiteral("请刷卡"));
    QLineEdit* member = d.Row(QStringLiteral("会员卡号"), d.AddEdit(kCardField, 0, 0, 200));
    d.EnterAccepts(member);
    d.FinishLayout();
}

void AcceptSwipe(TFdialog& d)
{
    const QString text = d.Text(kCardField);
    if (text.isEmpty()) {
        d.Message(QStringLiteral("请输入会员卡号。"));
        return;
    }
    // Bracketed, so the opener can join it with others without widening it.
    d.Results = { QStringLiteral("(hykh=") + SqlQuote(text) + QStringLiteral(" or bp=") + SqlQuote(text) + QLatin1Char(')') };
    d.Accepted = true;
    d.CloseWithResults();
}

} // namespace

void RegisterCardDialogModes()
{
    // Both money modes share one build and one accept; IsTopUp tells them apart by the mode name.
    RegisterDialogModeBlock({ { QStringLiteral("储值卡充值"), QStringLiteral("储值卡消费") }, BuildMoneyMode, AcceptMoneyMode, {} });
    RegisterDialogModeBlock({ { QStringLiteral("刷卡") }, BuildSwipe, AcceptSwipe, {} });
}
