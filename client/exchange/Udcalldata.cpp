/*
 * Builds the head office's export window and runs the export. The basic-information group has one
 * row per kind of data: a check box plus an All/New pair of radios. Customer records add a third,
 * period radio with date edits. A second group chooses which documents go. The constructor then
 * ties controls to remembered settings through KeepCheck and KeepRadios. Run fills an ExportSteps
 * (archive name, server method dcalldata, selection text, watermark steps) and hands it to Export.
 * The controls' object names are the keys that HeadOfficeChoicesText and HeadOfficeWatermarks look
 * up.
 */
#include "Udcalldata.h"

#include "shell/Uerror.h"
#include "shell/Umain.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// The settings group name handed to ExportWindow.
const QString kGroup = QStringLiteral("导出公司数据");
}

TFdcalldata::TFdcalldata(QWidget* parent)
    : ExportWindow(parent, QStringLiteral("Fdcalldata"), QStringLiteral("导出总部的数据"), kGroup,
                   QStringLiteral("线路已经连通，现在您可以导出数据了。【数据文件应保存到总经理的电脑硬盘里。】"))
{
    GroupBox2 = new QGroupBox(QStringLiteral("请选中需要导出的基本信息"), this);
    auto* basics = new QGridLayout(GroupBox2);
    // One row of the basic group: the check box's object name, its caption, and its radios in
    // column order.
    struct Line {
        const char* box;
        const char* caption;
        QList<QPair<QString, QString>> radios;
    };
    const QList<Line> lines {
        { "CheckBox1", "往来客商", { { "RadioButton1", "全部客商" }, { "RadioButton2", "新增客商" } } },
        { "CheckBox2", "库存商品", { { "RadioButton3", "全部商品" }, { "RadioButton4", "新增商品" } } },
        { "CheckBox3", "内部职员", { { "RadioButton5", "全部职员" }, { "RadioButton6", "新增职员" } } },
        { "CheckBox4", "会计科目", { { "RadioButton7", "全部科目" }, { "RadioButton8", "新增科目" } } },
    };
    int row = 0;
    // Each row is its own radio group, its check box in column 0 and its radios from column 1 on.
    for (const Line& line : lines) {
        basics->addWidget(CheckBox(QLatin1String(line.box), QString::fromUtf8(line.caption)), row, 0);
        int column = 1;
        for (QRadioButton* button : RadioGroup(line.radios))
            basics->addWidget(button, row, column++);
        ++row;
    }
    // After the four rows row is 4, so records take row 4 and their period edits row 5 from column
    // 1.
    basics->addWidget(CheckBox(QStringLiteral("CheckBox6"), QStringLiteral("客户病历")), row, 0);
    const QList<QRadioButton*> records = RadioGroup(
        { { "RadioButton12", "全部病历" }, { "RadioButton13", "新增病历" }, { "RadioButton14", "一段时期内的病历" } });
    for (int i = 0; i < records.size(); ++i)
        basics->addWidget(records[i], row, 1 + i);
    // The period edits and pickers belong to the third radio, records[2].
    Period(records, records[2], Edit3, DateTimePicker3, Edit4, DateTimePicker4, basics, row + 1, 1);
    // Stretching column 4, past the last radio, keeps the radios packed to the left.
    basics->setColumnStretch(4, 1);
    Body()->addWidget(GroupBox2);

    GroupBox1 = new QGroupBox(QStringLiteral("请选择需要导出哪些业务单据"), this);
    auto* documents = new QGridLayout(GroupBox1);
    const QList<QRadioButton*> kinds = RadioGroup({ { "RadioButton9", "上次导出数据后新增加的业务单据" },
                                                    { "RadioButton10", "全部业务单据" },
                                                    { "RadioButton11", "一段时期内的业务单据" } });
    for (int i = 0; i < kinds.size(); ++i)
        documents->addWidget(kinds[i], i, 0);
    Period(kinds, kinds[2], Edit1, DateTimePicker1, Edit2, DateTimePicker2, documents, 3, 0);
    // New documents since the last export is the starting choice before any remembered setting is
    // applied.
    kinds[0]->setChecked(true);
    Body()->addWidget(GroupBox1);

    KeepCheck(QStringLiteral("是否导出往来客商"), QStringLiteral("CheckBox1"));
    KeepRadios(QStringLiteral("导出哪些客商"), { { "RadioButton1", "全部客商" }, { "RadioButton2", "新增客商" } });
    KeepRadios(QStringLiteral("导出哪些业务单据"),
               { { "RadioButton9", "新增单据" }, { "RadioButton10", "全部单据" }, { "RadioButton11", "一段时期内的单据" } });
    KeepCheck(QStringLiteral("是否导出库存商品"), QStringLiteral("CheckBox2"));
    KeepRadios(QStringLiteral("导出哪些商品"), { { "RadioButton3", "全部商品" }, { "RadioButton4", "新增商品" } });
    KeepCheck(QStringLiteral("是否导出内部职员"), QStringLiteral("CheckBox3"));
    KeepRadios(QStringLiteral("导出哪些职员"), { { "RadioButton5", "全部职员" }, { "RadioButton6", "新增职员" } });
    KeepCheck(QStringLiteral("是否导出会计科目"), QStringLiteral("CheckBox4"));
    KeepRadios(QStringLiteral("导出哪些科目"), { { "RadioButton7", "全部科目" }, { "RadioButton8", "新增科目" } });
    KeepCheck(QStringLiteral("是否导出客户病历"), QStringLiteral("CheckBox6"));
    KeepRadios(QStringLiteral("导出哪些客户病历"),
               { { "RadioButton12", "全部病历" }, { "RadioButton13", "新增病历" }, { "RadioButton14", "某段时期的病历" } });
    // The window is fixed at 596 by 460.
    FixSize(596, 460);
}

void TFdcalldata::FormShow()
{
    // The edits and pickers are listed in matching order, so Edit1 pairs with DateTimePicker1
    // through Edit4 with DateTimePicker4.
    ShowDatesAndSettings({ Edit1, Edit2, Edit3, Edit4 }, { DateTimePicker1, DateTimePicker2, DateTimePicker3, DateTimePicker4 });
    repaint();
}

QString TFdcalldata::ChoicesText() const
{
    // The date items are keyed edit1 to edit4 in lower case. They follow the switch items in the
    // text.
    return HeadOfficeChoicesText(State(), { { QStringLiteral("edit1"), Edit1->text() },
                                            { QStringLiteral("edit2"), Edit2->text() },
                                            { QStringLiteral("edit3"), Edit3->text() },
                                            { QStringLiteral("edit4"), Edit4->text() } });
}

void TFdcalldata::Run()
{
    // Nothing is packed when RefuseUnaudited returns true.
    if (RefuseUnaudited())
        return;
    ExportSteps steps;
    steps.archiveName = HeadOfficeArchiveName(Fmain->BusinessDate);
    steps.method = QStringLiteral("dcalldata");
    steps.choicesText = ChoicesText();
    steps.packCaption = QStringLiteral("数据导出");
    steps.watermarks = HeadOfficeWatermarks(State());
    // Unlike the branch export, this one asks for the exchange folder to be cleared after packing.
    steps.clearAfterPack = true;
    Export(steps);
}
