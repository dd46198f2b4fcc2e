// Enter in a header field: a typed code of a customer, employee, store or
// account is looked up at once; one hit fills the field and the walk goes
// on, anything else falls back to the field's chooser. Enter on the last
// hand-typed field stores the document as a draft.
#include "Uwcheck.h"

#include "formbinding.h"
#include "shell/Uerror.h"
#include "sqltext.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

const char* const kTag = "tag";

} // namespace

void TFwcheck::FocusMovesOn() { focusNextChild(); }

const WritesetRow* TFwcheck::HeaderRowOfOrd(int ord) const
{
    for (const WritesetRow& r : Qgetset)
        if (r.ord == ord)
            return &r;
    return nullptr;
}

bool TFwcheck::HeaderEditKeyDown(QWidget* field, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (!field || !m_work || !m_work->isAncestorOf(field))
        return false;
    // The field is the tagged control (an editable box's own editor is a
    // child of it); the grids keep their own Enter.
    QWidget* sender = field;
    for (QWidget* w = field; w && w != m_work; w = w->parentWidget()) {
        if (qobject_cast<QTableWidget*>(w))
            return false;
        if (w->property(kTag).isValid()) {
            sender = w;
            break;
        }
    }
    if (!qobject_cast<QLineEdit*>(sender) && !qobject_cast<QComboBox*>(sender) && !qobject_cast<QPlainTextEdit*>(sender))
        return false;

    const int ord = sender->property(kTag).isValid() ? sender->property(kTag).toInt() : -1;
    Guarded([&] { SettleHeaderField(sender, ord); });
    return true;
}

void TFwcheck::SettleHeaderField(QWidget* sender, int ord)
{
    const WritesetRow* row = HeaderRowOfOrd(ord);
    if (row && row->xzname == QStringLiteral("日期选择")) {
        // The date picker beside the field takes no focus: one step walks
        // past it.
        FocusMovesOn();
        return;
    }
    if (row) {
        DocHeader::LookupInput in;
        in.efname = row->efname;
        in.retail = FormBinding::EntryIn(DocEntryName, { u"零售单录入", u"零售订单录入" });
        in.typed = FormBinding::ControlText(sender);
        in.newCustomerNumber = NewCustomerNumber;
        // A customer is shown when the first customer name label's editor
        // holds a text.
        for (int i = 0; i + 1 < m_runtime.size(); ++i) {
            const auto* label = qobject_cast<const QLabel*>(m_runtime.at(i));
            if (label && (label->text() == QStringLiteral("客户全名") || label->text() == QStringLiteral("往来客商"))) {
                in.customerShown = !FormBinding::ControlText(m_runtime.at(i + 1)).isEmpty();
                break;
            }
        }
        using DocHeader::LookupPath;
        const bool customerRow = in.efname.contains(QStringLiteral("customerid")) || in.efname.contains(QStringLiteral("jsrid"))
            || in.efname == QStringLiteral("hykh") || in.efname == QStringLiteral("khsj");
        if (customerRow && !in.typed.isEmpty())
            in.customerScope = CustomerScope();
        const DocHeader::LookupStep step = DocHeader::HeaderLookup(in);
        bool chooser = true;
        if (step.row != 0) {
            if (step.sql.isEmpty()) {
                FocusMovesOn();
                chooser = false;
            } else {
                ClientDataSet5->Close();
                if (step.path == LookupPath::SearchCode) {
                    // A customer's or supplier's own number, typed whole,
                    // names him before any search code does.
                    QString number = QStringLiteral("number=") + SqlQuote(in.typed);
                    if (!in.customerScope.isEmpty())
                        number = QStringLiteral("(") + number + QStringLiteral(") and (") + in.customerScope + QStringLiteral(")");
                    ClientDataSet5->Open(QStringLiteral("select * from customer where ") + number);
                    if (ClientDataSet5->RecordCount() != 1) {
                        ClientDataSet5->Close();
                        ClientDataSet5->Open(step.sql);
                    }
                } else {
                    ClientDataSet5->Open(step.sql);
                }
                if (ClientDataSet5->RecordCount() == 1) {
                    const QHash<QString, QString> found = DocHeader::RowTexts(ClientDataSet5->Rows(), 0);
                    switch (step.path) {
                    case LookupPath::SearchCode:
                        CustomerLookupPath(CustomerPath::SearchCode, found, row, sender);
                        break;
                    case LookupPath::RetailNumber:
                        CustomerLookupPath(CustomerPath::RetailNumber, found, row, sender);
                        break;
                    case LookupPath::Card:
                    case LookupPath::Mobile:
                        CustomerLookupPath(CustomerPath::CardOrMobile, found, row, sender);
                        break;
                    case LookupPath::IntroducerCard:
                        CustomerLookupPath(CustomerPath::IntroducerCard, found, row, sender);
                        break;
                    default:
                        Qmcheck.SetText(step.keyColumn, found.value(QStringLiteral("id")));
                        if (auto* e = qobject_cast<QLineEdit*>(sender))
                            e->setText(found.value(QStringLiteral("name")));
                        RefreshBound();
                        break;
                    }
                    // The introducer's card goes on to its chooser, which
                    // walks on from a filled field.
                    if (step.path != LookupPath::IntroducerCard) {
                        FocusMovesOn();
                        chooser = false;
                    }
                } else if (!step.pickerOnMiss) {
                    FocusMovesOn();
                    chooser = false;
                }
            }
        }
        if (chooser)
            SelectHeaderField(ord, sender);
    }
    // The end of the walk: the next stop is the layout button.
    if (QApplication::focusWidget() == BitBtn1) {
        const WritesetRow* again = HeaderRowOfOrd(ord);
        if (again && again->wkind == QStringLiteral("选择"))
            sender->setFocus();
        else
            SaveDraftClick();
    }
}
