/*
 * Builds a branch's export window and runs the export to head office. The window offers customers
 * and customer records with All/New/period choices, a document choice, and a read-only branch name
 * picked from stores. The chosen store's id is kept in the settings row 本分店标识. FormShow reads it
 * back into the name, and Run refuses to export without a name because the archive is named after
 * it. Around Export, Run reads the automatic numbering prefixes before and after. It reports any
 * prefix the export changed.
 */
#include "Ufdtozb.h"

#include "shell/Udata.h"
#include "shell/clientdataset.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
const QString kGroup = QStringLiteral("分店导出数据到总部");
// The settings row that holds the chosen store's id.
const QString kBranchRow = QStringLiteral("本分店标识");

// The automatic numbering prefixes (name, prefix), in their rows' order.
QList<QPair<QString, QString>> NumberPrefixes()
{
    // A fresh dataset on each call, so the before and after reads in Run see separate results.
    ClientDataSet rows(&::data->SocketConnection1, 4);
    rows.Open(QStringLiteral("select name,f_value from systemset where mkey='自动编号配置' and name like '%自动编号前缀' order by id"));
    QList<QPair<QString, QString>> out;
    for (int r = 0; r < rows.RecordCount(); ++r)
        out.append({ rows.Text(r, QStringLiteral("name")), rows.Text(r, QStringLiteral("f_value")) });
    return out;
}

// The prefixes the export changed, one line each; empty when none changed.
QStringList ChangedPrefixes(const QList<QPair<QString, QString>>& before, const QList<QPair<QString, QString>>& after)
{
    // Only names present both before and after are compared, so a prefix row the export added is
    // not reported. A prefix going from A to B gives "name：A → B".
    QHash<QString, QString> was;
    for (const auto& [name, prefix] : before)
        was.insert(name, prefix);
    QStringList lines;
    for (const auto& [name, prefix] : after)
        if (was.contains(name) && was.value(name) != prefix)
            lines << name + QStringLiteral("：") + was.value(name) + QStringLiteral(" → ") + prefix;
    return lines;
}
} // namespace

TFfdtozb::TFfdtozb(QWidget* parent)
    : ExportWindow(parent, QStringLiteral("Ffdtozb"), QStringLiteral("导出数据到总部"), kGroup,
                   QStringLiteral("线路已经连通，现在您可以导出数据了。【数据文件应保存到总部的电脑硬盘里。】"))
{
    GroupBox1 = new QGroupBox(QStringLiteral("请选择需要导出的基本信息"), this);
    auto* basics = new QGridLayout(GroupBox1);
    basics->addWidget(CheckBox(QStringLiteral("CheckBox1"), QStringLiteral("往来客商")), 0, 0);
    const QList<QRadioButton*> customers = RadioGroup({ { "RadioButton4", "全部客商" }, { "RadioButton5", "新增客商" } });
    basics->addWidget(customers[0], 0, 1);
    basics->addWidget(customers[1], 0, 2);
    basics->addWidget(CheckBox(QStringLiteral("CheckBox6"), QStringLiteral("客户病历")), 1, 0);
    const QList<QRadioButton*> records = RadioGroup(
        { { "RadioButton12", "全部病历" }, { "RadioButton13", "新增病历" }, { "RadioButton14", "一段时期内的病历" } });
    for (int i = 0; i < records.size(); ++i)
        basics->addWidget(records[i], 1, 1 + i);
    // Records' period edits are Edit4 and Edit5 on row 2, leaving Edit3 free for the branch name.
    Period(records, records[2], Edit4, DateTimePicker3, Edit5, DateTimePicker4, basics, 2, 1);
    basics->setColumnStretch(4, 1);
    Body()->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("请选择需要导出哪些业务单据"), this);
    auto* documents = new QGridLayout(GroupBox2);
    const QList<QRadioButton*> kinds = RadioGroup({ { "RadioButton1", "上次导出数据后新增加的业务单据" },
                                                    { "RadioButton2", "全部业务单据" },
                                                    { "RadioButton3", "一段时期内的业务单据" } });
    for (int i = 0; i < kinds.size(); ++i)
        documents->addWidget(kinds[i], i, 0);
    Period(kinds, kinds[2], Edit1, DateTimePicker1, Edit2, DateTimePicker2, documents, 3, 0);
    kinds[0]->setChecked(true);
    Body()->addWidget(GroupBox2);

    auto* branch = new QHBoxLayout;
    auto* Label5 = new QLabel(QStringLiteral("本分店的全名"), this);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // Read-only, so the name changes only through the store picker, which also stores the id.
    Edit3->setReadOnly(true);
    SpeedButton6 = new QPushButton(QStringLiteral("..."), this);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton6->setAutoDefault(false);
    SpeedButton6->setFixedWidth(28);
    branch->addWidget(Label5);
    branch->addWidget(Edit3, 1);
    branch->addWidget(SpeedButton6);
    Body()->addLayout(branch);
    // The click runs inside Guarded like the base window's own actions.
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton6Click(); }); });

    KeepCheck(QStringLiteral("是否导出往来客商"), QStringLiteral("CheckBox1"));
    KeepRadios(QStringLiteral("导出哪些客商"), { { "RadioButton4", "全部客商" }, { "RadioButton5", "新增客商" } });
    KeepCheck(QStringLiteral("是否导出客户病历"), QStringLiteral("CheckBox6"));
    KeepRadios(QStringLiteral("导出哪些客户病历"),
               { { "RadioButton12", "全部病历" }, { "RadioButton13", "新增病历" }, { "RadioButton14", "某段时期的病历" } });
    KeepRadios(QStringLiteral("导出哪些业务单据"),
               { { "RadioButton1", "新增单据" }, { "RadioButton2", "全部单据" }, { "RadioButton3", "一段时期内的单据" } });
    FixSize(610, 454);
}

void TFfdtozb::FormShow()
{
    // Edit4 and Edit5 pair with DateTimePicker3 and DateTimePicker4.
    ShowDatesAndSettings({ Edit1, Edit2, Edit4, Edit5 }, { DateTimePicker1, DateTimePicker2, DateTimePicker3, DateTimePicker4 });
    // Cleared first, so a missing setting or a store no longer on file leaves the name empty and
    // Run refuses.
    Edit3->clear();
    if (m_settings.Has(kBranchRow)) {
        ClientDataSet store(&::data->SocketConnection1, 4);
        store.Open(QStringLiteral("select * from store where id=") + SqlQuote(m_settings.Value(kBranchRow)));
        if (!store.IsEmpty())
            Edit3->setText(store.Text(0, QStringLiteral("name")));
    }
}

void TFfdtozb::SpeedButton6Click()
{
    // An empty id means the picker closed without a choice, and nothing changes.
    const WindowFields pick = PickRecord(QStringLiteral("分店仓库选择"));
    const QString id = pick.value(QStringLiteral("ResultSet.id"));
    if (id.isEmpty())
        return;
    // The id is written before the name is shown, so a failed write keeps the old name on screen.
    if (!m_settings.Write(kBranchRow, id)) {
        // An empty refusal text falls back to the general exchange failure text.
        ShowMessage(m_settings.Refusal().isEmpty() ? kExchangeFailedText : m_settings.Refusal());
        return;
    }
    Edit3->setText(pick.value(QStringLiteral("ResultSet.name")));
}

QString TFfdtozb::ChoicesText() const
{
    // Keys edit1, edit2, edit4 and edit5 name the edits they carry.
    return BranchChoicesText(State(), { { QStringLiteral("edit1"), Edit1->text() },
                                        { QStringLiteral("edit2"), Edit2->text() },
                                        { QStringLiteral("edit4"), Edit4->text() },
                                        { QStringLiteral("edit5"), Edit5->text() } });
}

void TFfdtozb::Run()
{
    if (RefuseUnaudited())
        return;
    // Checked after the unaudited check and before anything is packed.
    if (Edit3->text().isEmpty()) {
        ShowMessage(QStringLiteral("请先选择本分店的全名，以便总部导入数据时加以区分。"));
        return;
    }
    ExportSteps steps;
    steps.archiveName = BranchArchiveName(Edit3->text(), Fmain->BusinessDate);
    steps.method = QStringLiteral("fdtozb");
    steps.choicesText = ChoicesText();
    steps.packCaption = QStringLiteral("数据备份");
    steps.watermarks = BranchWatermarks(State());
    // A branch's first export gives its customers' numbers prefixes of its
    // own, so that they never meet head office's: the clerk is told.
    const QList<QPair<QString, QString>> before = NumberPrefixes();
    Export(steps);
    const QStringList changed = ChangedPrefixes(before, NumberPrefixes());
    if (!changed.isEmpty())
        ShowMessage(QStringLiteral("本分店的往来客商编号已改用本店自己的前缀，以免与总部和其它分店的客商编号相同，此后新增的客商按新前缀编号：\n")
            + changed.join(QLatin1Char('\n')));
}
