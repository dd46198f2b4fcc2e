// Loading the configuration into the window and the text sent to xtpz.
#include "Usystemconfig.h"

#include "configcontrolmap.h"
#include "encodings.h"
#include "numtext.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

#include <stdexcept>

namespace {

// The eight mkey groups of systemset that FormShow loads in this order. Each group is one Open of
// ClientDataSet1, and only the group equal to DiscountGroup also fills the ladder.
const QStringList kGroups = { QStringLiteral("本单位信息"), QStringLiteral("自动编号配置"), QStringLiteral("启动配置"), QStringLiteral("单据打印配置"),
                              QStringLiteral("打折配置"), QStringLiteral("查询配置"), QStringLiteral("其它配置"), QStringLiteral("短信配置") };

// Trims the text and parses it as a whole number. Anything else throws runtime_error naming the
// text and the configuration name, so a stored " 12 " loads as 12 while "12.5" stops the load.
int WholeNumber(const QString& text, const QString& what)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("“%1”不是有效的整数值（%2）").arg(text, what).toStdString());
    return value;
}

bool IsNumber(const QString& text) { return FiniteNumber(text); }

// An absent cell reads as empty text, so a row never typed into looks the same as one cleared to
// spaces.
QString GridText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// The first ladder cell that keeps its row from being saved: a row with a
// threshold but no rate, a rate but no threshold, or a cell that is not a
// number. The message names the cell by its level (or row) and column;
// false when every row is whole or wholly empty.
bool LadderFault(const QTableWidget* grid, int* row, int* column, QString* message)
{
    // Rows are scanned top to bottom, and within a row the threshold comes before the rate, so the
    // first faulty cell in reading order is the one reported. For example, a row with threshold
    // "100" and an empty rate stops at column 1 with the 没有输入 message. Column 2 is never checked.
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString texts[2] = { GridText(grid, r, 0), GridText(grid, r, 1) };
        if (texts[0].isEmpty() && texts[1].isEmpty())
            continue;
        for (int c = 0; c < 2; ++c) {
            if (!texts[c].isEmpty() && IsNumber(texts[c]))
                continue;
            const QTableWidgetItem* level = grid->verticalHeaderItem(r);
            // The level label comes from the vertical header. Without one the row is named by its
            // 1-based number, so row index 4 becomes 第5行.
            const QString where = level && !level->text().isEmpty() ? level->text() : QStringLiteral("第%1行").arg(r + 1);
            const QString cell = QStringLiteral("“") + grid->horizontalHeaderItem(c)->text() + QStringLiteral("”");
            *row = r;
            *column = c;
            *message = texts[c].isEmpty() ? where + QStringLiteral("的") + cell + QStringLiteral("没有输入，请输入。")
                                          : where + QStringLiteral("的") + cell + QStringLiteral("输入不正确，请重新输入。");
            return true;
        }
    }
    return false;
}

// A memo's text as it travels: every line followed by CR LF.
QString MemoText(const QPlainTextEdit* memo)
{
    // Splits on LF and puts CR LF after each piece, so "a\nb" travels as "a\r\nb\r\n". An empty
    // memo travels as empty text rather than a lone CR LF.
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return QString();
    QString out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        out += line + QStringLiteral("\r\n");
    return out;
}

// A typed "|" would end the item early; it travels as the full-width one.
QString Item(const QString& key, const QString& value) { return key + QLatin1Char('=') + PipeText::Safe(value); }

} // namespace

// The page and focus are reset before loading. The counters are cleared so that ComposeText
// compares only against the values of this load.
void TFsystemconfig::FormShow()
{
    PageControl1->setCurrentIndex(0);
    if (QWidget* first = Control(QStringLiteral("Edit1")))
        first->setFocus();
    m_loadedCounters.clear();
    for (const QString& group : kGroups)
        LoadGroup(group);
}

void TFsystemconfig::LoadGroup(const QString& group)
{
    // Controls are matched to rows by name without regard to case. A control whose name has no row
    // gets the per-type default chosen below.
    ClientDataSet1.Open(QStringLiteral("select * from systemset where mkey=") + SqlQuote(group));
    auto find = [&](const QString& name) { return ClientDataSet1.Locate(QStringLiteral("name"), name, Qt::CaseInsensitive); };
    for (const ConfigControl& c : ConfigControlMap()) {
        if (c.group != group)
            continue;
        const int row = find(c.name);
        const bool found = row >= 0;
        const QString value = found ? ClientDataSet1.Text(row, QStringLiteral("f_value")) : QString();
        QWidget* w = Control(c.key);
        // The pair is reset to the first button, and only the exact ConfigChoiceOff value selects
        // the second, so a missing row means the first.
        if (c.kind == ConfigKind::Choice) {
            RadioButton1->setChecked(true);
            if (value == ConfigChoiceOff)
                RadioButton2->setChecked(true);
            continue;
        }
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // A switch is on only when its row exists and reads exactly "true". SwitchWithParam
            // also carries the row's f_param into Edit19, which shows 0 when the row is absent.
            box->setChecked(found && value == QLatin1String("true"));
            if (c.kind == ConfigKind::SwitchWithParam)
                Find<QLineEdit>(QStringLiteral("Edit19"))->setText(found ? ClientDataSet1.Text(row, QStringLiteral("f_param")) : QStringLiteral("0"));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString key = c.key.toLower();
            // When the row is missing, Edit16, Edit17 and Edit18 show 0, Edit15 and Edit20 to
            // Edit22 keep what they held, and every other edit is emptied.
            const bool zero = key == QLatin1String("edit17") || key == QLatin1String("edit16") || key == QLatin1String("edit18");
            if (found)
                edit->setText(value);
            else if (zero)
                edit->setText(QStringLiteral("0"));
            else if (key != QLatin1String("edit20") && key != QLatin1String("edit21") && key != QLatin1String("edit22") && key != QLatin1String("edit15"))
                edit->clear();
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // A counter defaults to 1 when absent, and its loaded value is remembered under the
            // lower-case key; ComposeText leaves out a counter still equal to it. Other spins keep
            // their value when absent, except SpinEdit6 and SpinEdit9, which fall to 0.
            if (c.kind == ConfigKind::Counter) {
                spin->setValue(found ? WholeNumber(value, c.name) : 1);
                m_loadedCounters.insert(c.key.toLower(), spin->value());
            } else if (found) {
                spin->setValue(WholeNumber(value, c.name));
            } else if (c.key.toLower() == QLatin1String("spinedit6") || c.key.toLower() == QLatin1String("spinedit9")) {
                spin->setValue(0);
            }
        } else if (auto* time = qobject_cast<QTimeEdit*>(w)) {
            if (found) {
                // Times must be stored as hh:mm:ss: "08:30:00" loads, while "8:30" throws and ends
                // the load.
                const QTime t = QTime::fromString(value, QStringLiteral("hh:mm:ss"));
                if (!t.isValid())
                    throw std::runtime_error(QStringLiteral("“%1”不是有效的时间（%2）").arg(value, c.name).toStdString());
                time->setTime(t);
            }
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            if (found)
                memo->setPlainText(value);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (found)
                combo->setCurrentIndex(value.isEmpty() ? -1 : combo->findText(value));
        }
    }
    if (group != DiscountGroup)
        return;
    // The ladder: every other row of the group, in the order it came.
    StringGrid1->clearContents();
    // Rows named in DiscountFixedNames belong to the fixed controls above. The rest fill the grid
    // from the top, name in column 0 and f_value in column 1, and records beyond the grid's rows
    // are dropped.
    int gridRow = 0;
    for (int r = 0; r < ClientDataSet1.RecordCount() && gridRow < StringGrid1->rowCount(); ++r) {
        const QString name = ClientDataSet1.Text(r, QStringLiteral("name"));
        if (DiscountFixedNames().contains(name, Qt::CaseInsensitive))
            continue;
        StringGrid1->setItem(gridRow, 0, new QTableWidgetItem(name));
        StringGrid1->setItem(gridRow, 1, new QTableWidgetItem(ClientDataSet1.Text(r, QStringLiteral("f_value"))));
        ++gridRow;
    }
}

bool TFsystemconfig::ComposeText(QString* text)
{
    // The four point boxes are checked in this order. The first one that fails shows its own
    // message, and nothing is composed.
    const QList<QPair<const char*, const char*>> numbers = {
        { "Edit17", "客户每购买一次商品所能获得的积分输入不正确，请重新输入。" },
        { "Edit16", "积分变为零的条件输入不正确，请重新输入。" },
        { "Edit18", "介绍人能获得所介绍客户积分的比率输入不正确，请重新输入。" },
        { "Edit19", "零售或批发时按成交金额的一定比例给客户积分的积分比例输入不正确，请重新输入。" },
    };
    for (const auto& [box, message] : numbers)
        if (!IsNumber(Find<QLineEdit>(QLatin1String(box))->text())) {
            ShowMessage(QString::fromUtf8(message));
            return false;
        }
    int faultRow = 0, faultColumn = 0;
    QString fault;
    if (LadderFault(StringGrid1, &faultRow, &faultColumn, &fault)) {
        ShowMessage(fault);
        // setCurrentWidget needs the page itself, which is taken as the grid's parent widget.
        PageControl1->setCurrentWidget(StringGrid1->parentWidget());
        StringGrid1->setCurrentCell(faultRow, faultColumn);
        StringGrid1->setFocus();
        return false;
    }
    QStringList items;
    // Items are joined with "|" in this fixed order. The edit keys are lower-case here, while the
    // keys of the other controls keep their capitals.
    for (int n : { 1, 2, 3, 4, 5, 6, 12, 13, 14, 7, 8, 9, 10, 11, 17, 16, 15, 18, 19, 20, 21, 22 })
        items << Item(QStringLiteral("edit%1").arg(n), Find<QLineEdit>(QStringLiteral("Edit%1").arg(n))->text());
    items << Item(QStringLiteral("ComboBox1"), Find<QComboBox>(QStringLiteral("ComboBox1"))->currentText());
    for (int n = 1; n <= 9; ++n) {
        const QString key = QStringLiteral("SpinEdit%1").arg(n);
        const int value = Find<QSpinBox>(key)->value();
        // A current number goes only when the user changed it, so numbers
        // other clients issued meanwhile are never issued again.
        if (n <= 5 && m_loadedCounters.contains(key.toLower()) && m_loadedCounters.value(key.toLower()) == value)
            continue;
        // SpinEdit6 to SpinEdit9 are always sent, and so is a counter that was never loaded.
        items << Item(key, QString::number(value));
    }
    for (int n = 1; n <= 4; ++n)
        items << Item(QStringLiteral("DateTimePicker%1").arg(n), Find<QTimeEdit>(QStringLiteral("DateTimePicker%1").arg(n))->time().toString(QStringLiteral("hh:mm:ss")));
    for (int n = 1; n <= 6; ++n)
        items << Item(QStringLiteral("Memo%1").arg(n), MemoText(Find<QPlainTextEdit>(QStringLiteral("Memo%1").arg(n))));
    for (int n : { 1, 2, 3, 4, 5, 10, 17, 18, 12, 6, 7, 8, 9, 13, 14, 15, 16, 11, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 45, 31,
                   32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62 })
        items << Item(QStringLiteral("CheckBox%1").arg(n), BoolText(Find<QCheckBox>(QStringLiteral("CheckBox%1").arg(n))->isChecked()));
    // Only RadioButton1's state is sent for the choice.
    items << Item(QStringLiteral("RadioButton1"), BoolText(RadioButton1->isChecked()));
    // The ladder rows that hold two numbers (the others are wholly empty),
    // numbered without gaps.
    int level = 0;
    // LadderFault has already passed, so a row skipped here is wholly empty. Levels count only the
    // kept rows: data in rows 1 and 4 becomes levels 1 and 2.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QString threshold = GridText(StringGrid1, r, 0);
        const QString rate = GridText(StringGrid1, r, 1);
        if (!IsNumber(threshold) || !IsNumber(rate))
            continue;
        ++level;
        items << Item(LadderThresholdKey(level), threshold) << Item(LadderRateKey(level), rate);
    }
    *text = items.join(QLatin1Char('|'));
    return true;
}

void TFsystemconfig::SpeedButton1Click()
{
    QString text;
    if (!ComposeText(&text))
        return;
    // Only the exact reply "false" is a failure, and the window then stays open. Any other reply
    // counts as success.
    if (::data->Call(QStringLiteral("xtpz"), { text }) == QLatin1String("false")) {
        ShowMessage(QStringLiteral("操作失败。"));
        return;
    }
    // After a save, the main window's SMS signature and long-SMS flag take the saved values
    // without a reload.
    if (Fmain) {
        Fmain->SmsSignature = Find<QLineEdit>(QStringLiteral("Edit15"))->text();
        Fmain->LongSmsEnabled = BoolText(Find<QCheckBox>(QStringLiteral("CheckBox62"))->isChecked());
    }
    accept();
}

void TFsystemconfig::ChooseSmsText(const QString& memo)
{
    WindowFields fields { { QStringLiteral("ChooseMode"), QStringLiteral("短信选择") }, { QStringLiteral("Caption"), QStringLiteral("短信内容选择") } };
    // OpenWindow fills the fields in place. Only Picked "true" replaces the memo's text, so
    // cancelling leaves it unchanged.
    OpenWindow(QStringLiteral("TFchoose"), fields);
    if (fields.value(QStringLiteral("Picked")) == QLatin1String("true"))
        Find<QPlainTextEdit>(memo)->setPlainText(fields.value(QStringLiteral("ResultSet.content")));
}
