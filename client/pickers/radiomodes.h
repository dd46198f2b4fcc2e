#pragma once
// Input-dialog modes that are a choice among radio buttons: one group that
// chooses a key and, in most of them, a second group beside it that chooses
// a direction. Each mode is a row of data; one builder lays it out and one
// evaluation returns the value of the checked button of each group.
#include <QList>
#include <QString>
#include <QStringList>

class TFdialog;

struct RadioChoice {
    const char* name;             // r1, r2 …
    const char* caption;
    const char* value = nullptr;  // what OK returns; the caption when null
    int width = 0;                // 0: the group's width less 20
    bool preset = false;          // checked when the dialog opens
};

struct RadioGroup {
    const char* prompt = nullptr; // null: no such group
    QList<RadioChoice> choices;
};

// How high the key group is.
enum class RadioGroupHeight {
    LastTop25,   // the last button's top + 25
    LastTop35,   // the last button's top + 35
    CheckBottom5, // the check box's bottom + 5
    LastBottom10, // the last button's bottom + 10
};

struct RadioMode {
    QStringList modes;
    const char* caption;          // null: the mode text
    RadioGroup key;
    int width = 170;              // of the key group (and of the direction group)
    RadioGroup direction;
    RadioGroupHeight height = RadioGroupHeight::LastTop25;
    const char* filter = nullptr; // a check box under a separator line; OK adds "false" when ticked
    const char* ok = "确定(&A)";
};

void BuildRadioMode(TFdialog& d, const RadioMode& mode);
void AcceptRadioMode(TFdialog& d, const RadioMode& mode);
// Registers every row of modes as a block of the input dialog.
void RegisterRadioModes(const QList<RadioMode>& modes);
