// "打印(&P)" of the lens matrix picker: the layout of the mode brought up to
// date, the matrix (or the selected block) staged in printtemp, and the
// print window opened on them through the window registry.
#include "Ujpchoose.h"

#include "jpprint.h"
#include "pickerlinks.h"
#include "shell/Udata.h"
#include "shell/openers.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace {
const QString kPrintWindow = QStringLiteral("TFprintset");
} // namespace

// The print button does nothing when no opener is registered for the print window, so whether
// printing is offered follows the window registry alone.
bool TFjpchoose::PrintAvailable() { return HasWindowOpener(kPrintWindow); }

void TFjpchoose::PrintButtonClick()
{
    if (!PrintAvailable())
        return;
    // Ending the open edit first puts the typed text into Matrix before the plan is built from it;
    // the focus then leaves the grid for the button panel.
    EndCellEdit();
    ButtonPanel->setFocus();

    Jp::PrintInput in;
    in.mode = JpMode;
    in.withHeader = !HeaderValues.isEmpty();
    // Each header, attribute and money field goes into the print input under its short key; every
    // pointer in this list is dereferenced, so each control must already exist.
    const QList<QPair<const char*, QLineEdit*>> fields = {
        { "rq", EditRq },     { "djbh", EditDjbh }, { "ksqm", EditKsqm }, { "lxdh", EditLxdh },         { "jsr", EditJsr },
        { "fdck", EditFdck }, { "sm", EditSm },     { "pm", EditPm },     { "mcqk", EditMcqk },         { "zsl", EditZsl },
        { "xjg", EditXjg },   { "hsl", EditHsl },   { "hd", EditHd },     { "class", EditClass },       { "account", EditAccount },
        { "paid", EditPaid }, { "cjje", Edit14 },
    };
    for (const auto& [key, edit] : fields)
        in.fields.insert(QString::fromLatin1(key), edit->text());
    in.fields.insert(QStringLiteral("hjsl"), QuantityTotal->text());
    in.fields.insert(QStringLiteral("hjje"), AmountTotal->text());
    in.operatorName = PickerOperatorName();

    ClientDataSet company(&::data->SocketConnection1, 3);
    company.Open(QStringLiteral("select * from systemset where mkey='本单位信息'"));
    for (int r = 0; r < company.RecordCount(); ++r)
        in.company.append({ company.Text(r, QStringLiteral("name")), company.Text(r, QStringLiteral("f_value")) });
    company.Close();

    const Jp::Block b = SelectedBlock();
    in.selection = b;
    // One cell counts when the block is empty (bottom above top) or covers a single cell, e.g.
    // top=bottom=3 and left=right=5.
    in.singleCell = b.bottom < b.top || (b.top == b.bottom && b.left == b.right);

    const Jp::PrintPlan plan = Jp::PlanPrint(Matrix, in);
    QSqlDatabase db = ::data->Dbsetdata;
    // The staging object is made before the plan is written and stays alive until the print window
    // has been opened and this handler returns.
    PrintLayout::StagedTable staged(db);
    Jp::WritePrintPlan(db, plan);
    WindowFields print { { QStringLiteral("PrintName"), plan.pname }, { QStringLiteral("PrintTable"), PrintLayout::kPrintTemp } };
    OpenWindow(kPrintWindow, print);
}
