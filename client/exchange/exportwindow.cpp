/*
 * Adds to the exchange frame the controls an export keeps. Each check box and radio button is
 * registered by name in m_controls, so On, State and the kept rows reach them by name. FormShow
 * fills the window once, on first show; ShowDatesAndSettings loads the group's rows into the
 * controls, and SaveSettings writes them back when done closes the window. Export runs after the
 * subclass's own checks: folder row, save dialog, outtemp cleared, the server's package, the pack,
 * and then the watermarks.
 */
#include "exportwindow.h"

#include "encodings.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/Umyhint.h"
#include "shell/prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Without a main window the business date is empty text.
QString BusinessDate() { return Fmain ? Fmain->BusinessDate : QString(); }
} // namespace

ExportWindow::ExportWindow(QWidget* parent, const QString& formName, const QString& caption, const QString& group,
                           const QString& connectedStatus)
    : ExchangeWindow(parent, formName, caption, QStringLiteral("导出数据(&O)"),
                     QStringLiteral("注意：如果您是使用电话线进行数据导出，请先使用拨号连接接通线路。"), connectedStatus)
    , m_settings(group)
{
}

void ExportWindow::showEvent(QShowEvent* event)
{
    ExchangeWindow::showEvent(event);
    // m_shown limits FormShow to the first show; hiding and showing the window again does not
    // refill it.
    if (!m_shown) {
        m_shown = true;
        Guarded([this] { FormShow(); });
    }
}

bool ExportWindow::On(const QString& name) const
{
    const QAbstractButton* control = m_controls.value(name);
    // An unknown name counts as off, so a ControlState asked about a control the window lacks
    // answers false.
    return control && control->isChecked();
}

ControlState ExportWindow::State() const
{
    // The function captures this, so it can only be called while the window lives.
    return [this](const QString& name) { return On(name); };
}

QCheckBox* ExportWindow::CheckBox(const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    m_controls.insert(name, box);
    return box;
}

QList<QRadioButton*> ExportWindow::RadioGroup(const QList<QPair<QString, QString>>& namesAndCaptions)
{
    // A QButtonGroup is exclusive by default, so one button of the group is selected at a time.
    auto* group = new QButtonGroup(this);
    QList<QRadioButton*> buttons;
    for (const auto& [name, caption] : namesAndCaptions) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(name);
        group->addButton(button);
        // A name used twice replaces the earlier entry in m_controls.
        m_controls.insert(name, button);
        buttons.append(button);
    }
    return buttons;
}

void ExportWindow::Period(const QList<QRadioButton*>& group, QRadioButton* period, QLineEdit*& from, QDateEdit*& fromPicker,
                          QLineEdit*& to, QDateEdit*& toPicker, QGridLayout* grid, int row, int column)
{
    from = new QLineEdit(this);
    to = new QLineEdit(this);
    fromPicker = new QDateEdit(this);
    toPicker = new QDateEdit(this);
    for (QLineEdit* edit : { from, to }) {
        edit->setReadOnly(true);
        edit->setEnabled(false);
        edit->setFixedWidth(90);
    }
    for (QDateEdit* picker : { fromPicker, toPicker }) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(kDateFormat);
        picker->setEnabled(false);
        picker->setFixedWidth(24); // the drop-down button beside its edit
    }
    // Plain copies of the out-parameters, so the lambdas capture the widgets and not the
    // references.
    QLineEdit* fromEdit = from;
    QLineEdit* toEdit = to;
    // A picked date is written into the read-only edit as text, e.g. 5 March 2024 becomes
    // "2024-03-05".
    connect(fromPicker, &QDateEdit::dateChanged, this, [fromEdit](const QDate& d) { fromEdit->setText(d.toString(kDateFormat)); });
    connect(toPicker, &QDateEdit::dateChanged, this, [toEdit](const QDate& d) { toEdit->setText(d.toString(kDateFormat)); });
    const QList<QWidget*> controls { from, to, fromPicker, toPicker };
    // Every button of the group re-checks the period button on toggle, so selecting any other
    // button disables all four period controls.
    for (QRadioButton* button : group)
        connect(button, &QRadioButton::toggled, this, [period, controls] {
            for (QWidget* w : controls)
                w->setEnabled(period->isChecked());
        });
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("从"), this));
    line->addWidget(from);
    line->addWidget(fromPicker);
    line->addWidget(new QLabel(QStringLiteral("至"), this));
    line->addWidget(to);
    line->addWidget(toPicker);
    line->addStretch();
    // A span of -1 stretches the line to the grid's last column.
    grid->addLayout(line, row, column, 1, -1);
}

void ExportWindow::KeepCheck(const QString& row, const QString& checkBox) { m_kept.append({ row, checkBox, {} }); }

void ExportWindow::KeepRadios(const QString& row, const QList<QPair<QString, QString>>& buttonsAndKeywords)
{
    m_kept.append({ row, QString(), buttonsAndKeywords });
}

void ExportWindow::ShowDatesAndSettings(const QList<QLineEdit*>& edits, const QList<QDateEdit*>& pickers)
{
    const QString date = BusinessDate();
    for (QDateEdit* picker : pickers) {
        // Signals are blocked so setDate does not write the edits; they get the business date text
        // directly below.
        const QSignalBlocker quiet(picker);
        picker->setDate(QDate::fromString(date, kDateFormat));
    }
    for (QLineEdit* edit : edits)
        edit->setText(date);
    m_settings.Read();
    for (const Kept& kept : m_kept) {
        // A row missing from the group leaves its control as built.
        if (!m_settings.Has(kept.row))
            continue;
        const QString value = m_settings.Value(kept.row);
        if (!kept.checkBox.isEmpty()) {
            // Only "true" ticks the box; no kept value ever unticks it.
            if (value == QLatin1String("true"))
                m_controls.value(kept.checkBox)->setChecked(true);
            continue;
        }
        for (const auto& [button, keyword] : kept.radios)
            if (keyword == value)
                m_controls.value(button)->setChecked(true);
    }
}

void ExportWindow::SaveSettings()
{
    m_settings.Read();
    bool all = true;
    for (const Kept& kept : m_kept) {
        QString value;
        if (!kept.checkBox.isEmpty()) {
            value = BoolText(On(kept.checkBox));
        } else {
            // The keyword of the selected button is used; with no selection the value stays empty.
            for (const auto& [button, keyword] : kept.radios)
                if (On(button))
                    value = keyword;
            // No button selected: a row already there stays as it is.
            if (value.isEmpty() && m_settings.Has(kept.row))
                continue;
        }
        // Every row is written even after a refusal, and a single message follows at the end.
        all = m_settings.Write(kept.row, value) && all;
    }
    if (!all)
        ShowMessage(kExchangeFailedText);
}

void ExportWindow::done(int result)
{
    // Closing saves the choices once, whichever way the window closes.
    if (!m_saved) {
        m_saved = true;
        // m_saved makes sure the choices are saved only once, even if done runs more than once.
        Guarded([this] { SaveSettings(); });
    }
    ExchangeWindow::done(result);
}

void ExportWindow::Export(const ExportSteps& steps)
{
    m_settings.Read();
    // A missing export-folder row is created empty first; if that write is refused, the export
    // stops.
    if (!m_settings.Has(kExportFolderRow) && !m_settings.Write(kExportFolderRow, QString())) {
        ShowMessage(kExchangeFailedText);
        return;
    }
    const QString startFolder = m_settings.Value(kExportFolderRow);
    // The proposal goes beside the last archive: with start folder "D:/bak", name "X" and "X.bck"
    // already there, the proposal is "D:/bak/X-2". An empty start folder proposes the bare name.
    const QString archive =
        ChooseBackupPath(startFolder.isEmpty() ? steps.archiveName : QDir(startFolder).filePath(FreeArchiveName(startFolder, steps.archiveName)));
    if (archive.isEmpty())
        return;
    // repaint redraws the window after the dialog closes, before the slow steps start.
    repaint();
    const QString outtemp = ExchangeFolderPath(QStringLiteral("outtemp"));
    // The folder row is written first; if it is refused, outtemp is neither checked nor cleared.
    if (!m_settings.Write(kExportFolderRow, FolderOfFile(archive)) || outtemp.isEmpty() || !ClearExchangeFolder(outtemp)) {
        ShowMessage(kExchangeFailedText);
        return;
    }
    // The watermarks go to the counters as they stand before the package is
    // made: rows added meanwhile by other clients are sent next time.
    const QHash<QString, QString> counters = ExchangeSettings::Counters();
    const QString reply = CallWaiting(QStringLiteral("准备数据"), kPrepareHintMode, steps.method, { steps.choicesText });
    // Only the exact reply "false" stops the export; any other reply goes on to the pack.
    if (reply == QLatin1String("false")) {
        ShowMessage(kExchangeFailedText);
        return;
    }
    bool marked = true;
    // marked is captured by reference and set inside afterPack, while the hint shows.
    const bool packed = PackFolder(outtemp, archive, steps.packCaption, [&] {
        for (const WatermarkStep& step : steps.watermarks)
            if (counters.contains(step.counter))
                marked = m_settings.Write(step.watermark, counters.value(step.counter)) && marked;
        if (steps.clearAfterPack)
            ClearExchangeFolder(outtemp);
        return QStringLiteral("导出完成。");
    });
    if (!packed)
        return;
    // A refused watermark write turns the closing message into the failure text, although the
    // archive was made.
    ShowMessage(marked ? QStringLiteral("数据导出完成。") : kExchangeFailedText);
}
