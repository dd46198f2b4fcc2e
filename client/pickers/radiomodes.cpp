/*
 * Lays out and evaluates input-dialog modes described by RadioMode rows. BuildRadioMode places the
 * key group's buttons in the dialog's group box and sizes the box by the chosen RadioGroupHeight,
 * then optionally adds a separator with a check box and a direction group to its right.
 * AcceptRadioMode reads the same buttons back by name. RegisterRadioModes captures each row by
 * value in both callbacks, so build and accept see the same data.
 */
#include "radiomodes.h"

#include "shell/Udialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The buttons of group one under the other: the first at top 30, each next
// one 20 lower. Returns the last one.
QRadioButton* PlaceChoices(TFdialog& d, const RadioGroup& group, int groupWidth, QWidget* parent)
{
    QRadioButton* last = nullptr;
    int top = 30;
    for (const RadioChoice& c : group.choices) {
        // A zero width fills the group less 20, which leaves the 10 left margin on each side.
        last = d.AddRadio(U(c.name), U(c.caption), 10, top, c.width > 0 ? c.width : groupWidth - 20, parent);
        last->setChecked(c.preset);
        top += 20;
    }
    return last;
}

QString CheckedValue(const TFdialog& d, const RadioGroup& group)
{
    for (const RadioChoice& c : group.choices)
        if (auto* r = d.Find<QRadioButton>(U(c.name)); r && r->isChecked())
            return U(c.value ? c.value : c.caption);
    return {};
}

} // namespace

void BuildRadioMode(TFdialog& d, const RadioMode& mode)
{
    // A null caption falls back to the dialog's mode text.
    d.setWindowTitle(mode.caption ? U(mode.caption) : d.DialogMode);
    d.SetPrompt(U(mode.key.prompt));
    // The key group needs at least one choice, because last is dereferenced right away.
    QRadioButton* last = PlaceChoices(d, mode.key, mode.width, d.GroupBox1);
    // With three choices the last top is 70, so the default height is 95.
    int height = last->y() + 25;
    switch (mode.height) {
    case RadioGroupHeight::LastTop25:
        break;
    case RadioGroupHeight::LastTop35:
        height = last->y() + 35;
        break;
    case RadioGroupHeight::LastBottom10:
        height = last->y() + last->height() + 10;
        break;
    case RadioGroupHeight::CheckBottom5:
        break;
    }
    if (mode.filter) {
        // The separator sits 5 below the last button and the check box 12 below the separator.
        const int bevelTop = last->y() + last->height() + 5;
        d.AddBevel(1, bevelTop, mode.width - 2);
        QCheckBox* box = d.AddCheckBox(QStringLiteral("checkbox1"), U(mode.filter), 10, bevelTop + 7 + 5, mode.width - 20);
        box->setChecked(false);
        // CheckBottom5 changes the height only when there is a filter; without one the height
        // stays at the last top + 25.
        if (mode.height == RadioGroupHeight::CheckBottom5)
            height = box->y() + box->height() + 5;
    }
    int outerExtra = 25;
    if (mode.direction.prompt) {
        // The direction group starts 20 to the right of the key group, which begins at 10.
        QGroupBox* group = d.AddGroup(U(mode.direction.prompt), QRect(10 + mode.width + 20, 10, mode.width, height));
        PlaceChoices(d, mode.direction, mode.width, group);
        outerExtra = mode.width + 57; // twice the key group's width + 57 in all
    }
    d.FinishLayout(mode.width, height, outerExtra, false, U(mode.ok));
}

void AcceptRadioMode(TFdialog& d, const RadioMode& mode)
{
    // Results hold the key value, then the direction value when there is a direction group, then
    // the filter flag. A group with no checked button gives an empty string.
    QStringList results { CheckedValue(d, mode.key) };
    if (mode.direction.prompt)
        results.append(CheckedValue(d, mode.direction));
    if (mode.filter) {
        auto* box = d.Find<QCheckBox>(QStringLiteral("checkbox1"));
        // A ticked box gives "false"; an unticked or missing box gives "true".
        results.append(box && box->isChecked() ? QStringLiteral("false") : QStringLiteral("true"));
    }
    d.Results = results;
    d.CloseWithResults();
}

void RegisterRadioModes(const QList<RadioMode>& modes)
{
    for (const RadioMode& mode : modes)
        RegisterDialogModeBlock({ mode.modes, [mode](TFdialog& d) { BuildRadioMode(d, mode); },
                                  [mode](TFdialog& d) { AcceptRadioMode(d, mode); }, {} });
}
