// A customer (or an introducer) named in the header of a document: his
// data carried into a retail header, his figures shown beside their labels,
// the receivable limit warning of a wholesale sale and the member discount
// the new lines of the document take.
#include "Uwcheck.h"

#include "doclines.h"
#include "formbinding.h"
#include "loadeddraft.h"
#include "pickers/choosesql.h"
#include "shell/Uerror.h"
#include "sqltext.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using FormBinding::EntryIn;

namespace {

// Text that ReadNumber rejects counts as 0.
double NumberOf(const QString& text)
{
    double v = 0;
    return DocLines::ReadNumber(text, &v) ? v : 0;
}

bool SaleWindow(const QString& entry) { return EntryIn(entry, { u"零售单录入", u"零售订单录入", u"批发单录入", u"销售订单录入" }); }
bool RetailWindow(const QString& entry) { return EntryIn(entry, { u"零售单录入", u"零售订单录入" }); }

} // namespace

// Compares the customer's receivable and limit with the header's deal and paid amounts. Unreadable
// customer figures count as 0.
void TFwcheck::ReceivableLimitWarning(const QHash<QString, QString>& customer)
{
    if (DocHeader::LimitExceeded(DocEntryName, NumberOf(customer.value(QStringLiteral("ysmoney"))), Qmcheck.Number(QStringLiteral("cjmoney")),
            Qmcheck.Number(QStringLiteral("sfmoney")), NumberOf(customer.value(QStringLiteral("ysuplimit")))))
        ShowMessage(DocHeader::kLimitWarning);
}

// The customer is copied into the header data and taken as the draft's baseline before the bound
// editors are refreshed.
void TFwcheck::CustomerHeaderCopy(const QHash<QString, QString>& customer, bool extended)
{
    DocHeader::CopyCustomerToHeader(customer, Qmcheck, extended);
    LoadedDraft::BaselineFromCustomer(*this, customer);
    RefreshBound();
}

// Pairs each label at index i with the widget at i + 1. The loop ends one widget early, so the
// last widget is never read as a caption.
void TFwcheck::LabelledFill(const QHash<QString, QString>& customer, DocHeader::LabelSet set)
{
    // Each field's editor is made right after its caption.
    for (int i = 0; i + 1 < m_runtime.size(); ++i) {
        const auto* label = qobject_cast<const QLabel*>(m_runtime.at(i));
        if (!label)
            continue;
        // An empty column means the caption does not belong to this label set.
        const QString column = DocHeader::LabelSetColumn(set, label->text());
        if (column.isEmpty())
            continue;
        const QString value = customer.value(column);
        QWidget* editor = m_runtime.at(i + 1);
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(value);
        else if (auto* c = qobject_cast<QComboBox*>(editor))
            c->setCurrentText(value);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(editor))
            m->setPlainText(value);
        else
            continue;
        // An editor bound to a header column takes the text as input.
        for (const Bound& b : m_bound)
            if (b.widget == editor)
                Qmcheck.SetText(b.field, value);
    }
}

// The 打折配置 group is reread on every call, so each discount uses the rows as they stand now.
void TFwcheck::LoadDiscountConfiguration()
{
    DiscountRows = ReadGroup(QStringLiteral("打折配置"));
}

// The super user gets no condition. Anyone else gets one built from the customer column of their
// userinfo row, and a missing row gives an empty scope.
QString TFwcheck::CustomerScope()
{
    const QString op = FormBinding::Op();
    if (op == QStringLiteral("超级用户"))
        return QString();
    ClientDataSet4->Close();
    ClientDataSet4->Open(QStringLiteral("select * from userinfo where name=") + SqlQuote(op));
    const QString scope = ClientDataSet4->IsEmpty() ? QString() : ClientDataSet4->Text(0, QStringLiteral("customer"));
    ClientDataSet4->Close();
    return CustomerScopeCondition(scope);
}

void TFwcheck::CustomerLookupPath(CustomerPath path, const QHash<QString, QString>& customer, const WritesetRow* field, QWidget* editor)
{
    const QString entry = DocEntryName;
    const bool retail = RetailWindow(entry);
    const bool customerChooser = field && DocHeader::IsCustomerChooserName(field->xzname);
    // Computes MemberDiscount and MemberLevel from the customer's jf and hyjb against
    // DiscountRows, so those rows must be loaded first. The TypedNumber path relies on its caller
    // to load them.
    auto discount = [&] {
        DocLines::ComputeMemberDiscount(NumberOf(customer.value(QStringLiteral("jf"))), customer.value(QStringLiteral("hyjb")), DiscountRows,
            &MemberDiscount, &MemberLevel);
    };
    // The first row named 可按介绍人打折, matched case-insensitively, decides. Without such a row an
    // introducer never sets the discount.
    auto introducerCounts = [this] {
        for (const auto& row : DiscountRows)
            if (row.first.compare(QStringLiteral("可按介绍人打折"), Qt::CaseInsensitive) == 0)
                return row.second == QStringLiteral("true");
        return false;
    };
    const QString id = customer.value(QStringLiteral("id"));
    switch (path) {
    case CustomerPath::PickedCustomer:
        ReceivableLimitWarning(customer);
        LoadDiscountConfiguration();
        discount();
        if (retail)
            CustomerHeaderCopy(customer, false);
        break;
    case CustomerPath::PickedIntroducer:
        LoadDiscountConfiguration();
        if (introducerCounts())
            discount();
        break;
    case CustomerPath::TypedNumber:
        ReceivableLimitWarning(customer);
        Qmcheck.SetText(QStringLiteral("customerid"), id);
        if (retail)
            CustomerHeaderCopy(customer, true);
        LabelledFill(customer, DocHeader::LabelSet::A);
        if (SaleWindow(entry) && customerChooser)
            discount();
        break;
    case CustomerPath::SearchCode:
        ReceivableLimitWarning(customer);
        Qmcheck.SetText(QStringLiteral("customerid"), id);
        // The key is already set, so an exception below keeps customerid but skips the name, the
        // labels and the discount.
        try {
            if (auto* e = qobject_cast<QLineEdit*>(editor))
                e->setText(customer.value(QStringLiteral("name")));
            if (entry == QStringLiteral("批发单录入"))
                LabelledFill(customer, DocHeader::LabelSet::C);
            LoadDiscountConfiguration();
            if (EntryIn(entry, { u"批发单录入", u"销售订单录入" }) && customerChooser)
                discount();
        } catch (const std::exception&) {
            // The key stays; the rest of the path is passed over.
        }
        break;
    case CustomerPath::RetailNumber:
    case CustomerPath::CardOrMobile:
        Qmcheck.SetText(QStringLiteral("customerid"), id);
        CustomerHeaderCopy(customer, false);
        LabelledFill(customer, DocHeader::LabelSet::B);
        LoadDiscountConfiguration();
        // A retail number gets a discount only through the customer chooser; a card or mobile
        // number always gets one.
        if (path == CustomerPath::CardOrMobile || customerChooser)
            discount();
        break;
    case CustomerPath::IntroducerCard:
        Qmcheck.SetText(QStringLiteral("jsrid"), id);
        LabelledFill(customer, DocHeader::LabelSet::D);
        LoadDiscountConfiguration();
        if (introducerCounts())
            discount();
        break;
    }
    RefreshBound();
}

QString TFwcheck::PrescriptionLensCondition() const
{
    auto t = [this](const char* f) { return Qmcheck.Text(QLatin1String(f)); };
    return DocHeader::PrescriptionLensCondition(t("ABC75"), t("ABC77"), t("rpjgd"), t("ABC74"), t("ABC76"), t("lpjgd"));
}

QString TFwcheck::WithPrescriptionLenses(const QString& condition) const
{
    // A condition containing itemindex= is dropped. For example, "itemindex=3" with lens condition
    // X gives X, while "a=1" gives "a=1 and X".
    const QString base = condition.contains(QStringLiteral("itemindex=")) ? QString() : condition;
    const QString lenses = PrescriptionLensCondition();
    if (lenses.isEmpty())
        return base;
    return base.isEmpty() ? lenses : base + QStringLiteral(" and ") + lenses;
}
