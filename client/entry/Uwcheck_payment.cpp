// The payment fields under the lines: the deal amount, the change and the
// balance proposed on entering them, the pole display driven on leaving
// them, and the cash drawer opened with the change of a supermarket sale.
#include "Uwcheck.h"

#include "doclines.h"
#include "formbinding.h"
#include "shell/devices.h"

#include <QLabel>
#include <QLineEdit>

using FormBinding::EntryIn;

namespace {

const char* const kTag = "tag";

} // namespace

void TFwcheck::CashDrawerKick() { Devices::KickCashDrawer(); }

namespace {

// The header column an editor of the lower part is bound to, lower case.
QString BoundField(const QList<WritesetRow>& rows, const QWidget* editor)
{
    if (!editor || !editor->property(kTag).isValid())
        return QString();
    const int ord = editor->property(kTag).toInt();
    for (const WritesetRow& r : rows)
        if (r.ord == ord)
            return r.efname.toLower();
    return QString();
}

bool Shown(const QList<WritesetRow>& rows, const QString& field)
{
    for (const WritesetRow& r : rows)
        if (r.efname.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void TFwcheck::PaymentEditEnter(QWidget* widget)
{
    auto* editor = qobject_cast<QLineEdit*>(widget);
    // A field a refusal of the save names keeps what the clerk typed.
    if (!editor || DocAction == QStringLiteral("查看") || m_keepTyped)
        return;
    const QString field = BoundField(Qgetset, editor);
    const bool twoDecimals = TwoDecimals == QStringLiteral("true");
    const bool sale = EntryIn(DocEntryName, { u"零售单录入", u"批发单录入" });
    const QLabel* totalLabel = TotalLabel(QStringLiteral("hjmoney"));
    const QString total = totalLabel ? totalLabel->text() : QString();
    bool proposed = false;
    auto show = [&](const QString& text) {
        editor->setText(text);
        Qmcheck.SetText(field, text);
        proposed = true;
    };
    if (field == QStringLiteral("cjmoney")) {
        // A figure the clerk typed or a card spend lowered stays as it is.
        if (!DealAmountKept || editor->text().isEmpty())
            show(ProposedDealAmount());
    } else if (field == QStringLiteral("zbmoney")) {
        if (sale) {
            show(DocHeader::ProposedChange(total, Shown(Qgetset, QStringLiteral("cjmoney")), Qmcheck.Text(QStringLiteral("cjmoney")),
                Qmcheck.Text(QStringLiteral("skmoney"))));
            if (SupermarketMode) {
                // The change as proposed, then the drawer, each failing on
                // its own.
                CustomerDisplay(DocHeader::DisplayChangeMode());
                CustomerDisplay(DocHeader::DisplayNumber(editor->text()));
                CashDrawerKick();
            }
        }
        if (twoDecimals)
            show(DocLines::TwoDecimalText(editor->text()));
    } else if (field == QStringLiteral("yfye")) {
        if (sale) {
            QString balance;
            // A deal amount that is not a number proposes nothing.
            if (DocHeader::ProposedBalance(total, Shown(Qgetset, QStringLiteral("cjmoney")), Qmcheck.Text(QStringLiteral("cjmoney")),
                    Shown(Qgetset, QStringLiteral("skmoney")), Qmcheck.Text(QStringLiteral("skmoney")), Shown(Qgetset, QStringLiteral("sfmoney")),
                    Qmcheck.Text(QStringLiteral("sfmoney")), &balance))
                show(balance);
        }
        if (twoDecimals)
            show(DocLines::TwoDecimalText(editor->text()));
    }
    // A value proposed on entry is selected whole: what the clerk types
    // replaces it.
    if (proposed)
        editor->selectAll();
}

void TFwcheck::PaymentEditExit(QWidget* widget)
{
    auto* editor = qobject_cast<QLineEdit*>(widget);
    if (!editor || DocAction == QStringLiteral("查看"))
        return;
    const QString field = BoundField(Qgetset, editor);
    const bool money = field == QStringLiteral("cjmoney") || field == QStringLiteral("sfmoney") || field == QStringLiteral("skmoney")
        || field == QStringLiteral("zbmoney");
    if (money && TwoDecimals == QStringLiteral("true")) {
        if (editor->text().isEmpty())
            return;
        editor->setText(DocLines::TwoDecimalText(editor->text()));
        Qmcheck.SetText(field, editor->text());
    }
    if (!EntryIn(DocEntryName, { u"零售单录入", u"批发单录入" }))
        return;
    if (field == QStringLiteral("cjmoney")) {
        double v = 0;
        CustomerDisplay(DocHeader::DisplayTotalMode());
        CustomerDisplay(DocHeader::DisplayNumber(DocLines::ReadNumber(editor->text(), &v) ? editor->text() : QStringLiteral("0")));
    } else if (field == QStringLiteral("sfmoney") || field == QStringLiteral("skmoney")) {
        CustomerDisplay(DocHeader::DisplayPaid());
    }
}
