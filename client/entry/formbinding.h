#pragma once
// What the document window and the record editor share of laying out a
// record's fields: the session's operator and date, a server value as a
// buffer text, the names of a field row, the place of a caption in the
// flowing layout, and the controls that show the buffer's fields.
#include "docsave.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>

class QComboBox;
class QWidget;

namespace FormBinding {

// The logged-in operator (empty without a main window) and the business
// date (today without one).
QString Op();
QString BizDate();

// A server value as a record buffer holds it (NULL empty, numbers in the
// general notation).
QString ValueText(const QVariant& v);

// Whether the entry kind is one of the listed.
bool EntryIn(const QString& entry, std::initializer_list<const char16_t*> entries);

// The names of a field row's efname ("name,customerid,id": display, stored
// and key field), trimmed.
QStringList Triple(const QString& efname);
// A plain chooser field whose efname is such a triple.
bool IsTriple(const WritesetRow& row);

// The caption's place in the flowing layout: a row that does not fit in
// what is left of the line (control width + caption width + margin) starts
// a new line 30 lower at left 7; a fixed left (lft) more than 35 left of the
// cursor also goes 30 lower; a fixed top (tp) is kept. Moves the cursor's
// top to the caption's top and answers the caption's left.
int PlaceCaption(int captionWidth, int controlWidth, int margin, int lft, int tp, int areaWidth, int& top, int& left);

// The combo box of a field row holding stored: the prescription powers
// (power) or a row without a list take any text; a row with a list (slist,
// items joined by "，") takes only its items or nothing, and a stored value
// outside the list is still shown, not lost. changed gets every new text.
void SetUpFieldCombo(QComboBox* combo, bool power, const QString& slist, const QString& stored,
                     const std::function<void(const QString&)>& changed);

// The text a field's control shows: an edit's or memo's text, a combo box's
// current text, a date as yyyy-MM-dd; empty for anything else.
QString ControlText(const QWidget* control);

// A control that shows one buffer field.
struct BoundControl {
    QPointer<QWidget> widget;
    QString field;
};
// Every bound edit, memo and combo box shows its field's text again.
void ShowBuffer(const QList<BoundControl>& bound, const DocSave::RecordBuffer& buffer);

} // namespace FormBinding
