// The print window over a layout that lacks its paper, its margins or, for
// a list, its big title: the controls show what the print will use, and the
// first preview or print stores it.
#include "printing/Uprintset.h"
#include "printing/setupdefaults.h"
#include "printing/stagedsection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace SetupDefaults;

void TFprintset::SupplyLackingSetup()
{
    const PrintsetRow* paper = PrintLayout::FindSetting(Qprintset, QStringLiteral("打印纸"));
    if (LacksPaper(paper)) {
        const PaperChoice choice = PrinterDefaultPaper();
        ShowPaperChoice(choice.pagesize, choice.length, choice.width, ComboBox1, SpinEdit[5], SpinEdit[6]);
        if (Way().isEmpty())
            ShowWay(QStringLiteral("纵向"));
    }
    if (LacksMargins(PrintLayout::FindSetting(Qprintset, QStringLiteral("页边距"))))
        for (int i = 1; i <= 4; ++i)
            SpinEdit[i]->setValue(kMargin);
    if (LacksTitle(Qprintset) && Edit1->text().trimmed().isEmpty())
        Edit1->setText(DefaultTitle(PrintName, PrintTitle));
}
