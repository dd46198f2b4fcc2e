// The deal amount under the lines: the proposal the window makes for it (the
// lines' total less the card spends of the document), the figure it keeps
// once the clerk or a card spend has set one, and the proposal it makes
// anew when the lines bring another total.
#include "Uwcheck.h"

#include "cardspendlimit.h"
#include "doclines.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const QString kDeal = QStringLiteral("cjmoney");

bool IsDeal(const QString& field) { return field.compare(kDeal, Qt::CaseInsensitive) == 0; }

// Two totals as the lines wrote them, compared by value: "86.5" and
// "86.50" are one total.
bool SameTotal(const QString& a, const QString& b)
{
    double x = 0, y = 0;
    const bool numberA = DocLines::ReadNumber(a, &x), numberB = DocLines::ReadNumber(b, &y);
    return numberA == numberB && (numberA ? x == y : a == b);
}

} // namespace

double TFwcheck::DocumentCardSpend() const
{
    double spent = m_storedCardSpend;
    for (const CardMove& move : PendingCardMoves) {
        double amount = 0;
        if (!move.topUp && DocLines::ReadNumber(move.amount, &amount))
            spent += amount;
    }
    return spent;
}

QString TFwcheck::ProposedDealAmount() const
{
    const QLabel* label = TotalLabel(QStringLiteral("hjmoney"));
    QString proposal = label ? label->text() : QString();
    if (const double spent = DocumentCardSpend(); spent != 0) {
        double total = 0;
        DocLines::ReadNumber(proposal, &total);
        proposal = DocLines::NumText(CardSpendLimit::After(total, spent));
    }
    return TwoDecimals == QStringLiteral("true") ? DocLines::TwoDecimalText(proposal) : proposal;
}

void TFwcheck::SettleDealAmount()
{
    m_dealWatched = false;
    // What the stored document's card spends took off its deal amount, as
    // the server recorded them; a set that records none answers nothing.
    m_storedCardSpend = 0;
    if (DocAction == QStringLiteral("修改") && DocId > 0) {
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select * from cardinout where id=0"));
        bool recorded = false;
        for (const Wire::Column& c : ClientDataSet4->Columns())
            recorded = recorded || c.name.compare(QStringLiteral("checkid"), Qt::CaseInsensitive) == 0;
        if (recorded) {
            ClientDataSet4->Open(QStringLiteral("select total(jsmoney) as spent from cardinout where checkid=") + QString::number(DocId));
            double spent = 0;
            if (!ClientDataSet4->IsEmpty() && DocLines::ReadNumber(ClientDataSet4->Text(0, QStringLiteral("spent")), &spent))
                m_storedCardSpend = spent;
        }
        ClientDataSet4->Close();
    }
    const QLabel* label = TotalLabel(QStringLiteral("hjmoney"));
    m_dealTotal = label ? label->text() : QString();
    // A stored or preset deal amount is the document's own; so is a stored
    // 0 that card spends left.
    double deal = 0;
    DealAmountKept = DocLines::ReadNumber(Qmcheck.Text(kDeal), &deal) && (deal != 0 || m_storedCardSpend != 0);
    for (const Bound& b : m_bound)
        if (auto* e = qobject_cast<QLineEdit*>(b.widget.data()); e && IsDeal(b.field))
            connect(e, &QLineEdit::textEdited, this, [this](const QString& text) { DealAmountTyped(text); });
    m_dealWatched = DocAction != QStringLiteral("查看");
}

void TFwcheck::DealAmountTyped(const QString& text) { DealAmountKept = !text.trimmed().isEmpty(); }

void TFwcheck::DealTotalChanged(const QString& total)
{
    if (!m_dealWatched)
        return;
    const bool moved = !SameTotal(total, m_dealTotal);
    m_dealTotal = total;
    // A field left empty is proposed when it is entered, or takes the total
    // at the save.
    if (!moved || Qmcheck.Text(kDeal).isEmpty())
        return;
    bool shown = false;
    for (const WritesetRow& r : Qgetset)
        shown = shown || IsDeal(r.efname);
    if (!shown)
        return;
    const QString proposal = ProposedDealAmount();
    Qmcheck.SetText(kDeal, proposal);
    for (const Bound& b : m_bound)
        if (auto* e = qobject_cast<QLineEdit*>(b.widget.data()); e && IsDeal(b.field))
            e->setText(proposal);
    DealAmountKept = false;
}
