/*
 * Helpers shared by the windows that lay out a record's fields. Op and BizDate read the main
 * window on every call and fall back when it is absent, and ValueText turns a server value into
 * buffer text. Triple and IsTriple split a chooser row's efname, PlaceCaption steps a flowing
 * layout cursor, and SetUpFieldCombo fills a combo box from a field row. ShowBuffer pushes a
 * RecordBuffer's texts into bound controls, and ControlText reads one control's text back; the
 * functions keep no state between calls.
 */
#include "formbinding.h"

#include "doclines.h"
#include "shell/Umain.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace FormBinding {

QString Op() { return Fmain ? Fmain->OperatorName : QString(); }

QString BizDate()
{
    // An empty business date counts as unset, so the answer falls back to today in the same
    // yyyy-MM-dd form the date fields use.
    if (Fmain && !Fmain->BusinessDate.isEmpty())
        return Fmain->BusinessDate;
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString ValueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Doubles and floats go through DocLines::NumText so a number reads as the buffer would hold
    // it; every other type uses QVariant's own text.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return DocLines::NumText(v.toDouble());
    return v.toString();
}

bool EntryIn(const QString& entry, std::initializer_list<const char16_t*> entries)
{
    for (const char16_t* e : entries)
        if (entry == QString::fromUtf16(e))
            return true;
    return false;
}

QStringList Triple(const QString& efname)
{
    QStringList parts = efname.split(QLatin1Char(','));
    // Trimming lets "name, customerid, id" give the same three names as the form without spaces.
    for (QString& p : parts)
        p = p.trimmed();
    return parts;
}

bool IsTriple(const WritesetRow& row)
{
    return row.wkind == QStringLiteral("选择") && row.wobject == QStringLiteral("edit") && Triple(row.efname).size() >= 3;
}

int PlaceCaption(int captionWidth, int controlWidth, int margin, int lft, int tp, int areaWidth, int& top, int& left)
{
    if (areaWidth < controlWidth + left + captionWidth + margin) {
        top += 30;
        left = 7;
    }
    int captionLeft = left;
    // A fixed lft replaces the cursor's left only for the caption; left itself is not changed.
    // With lft 100 and left 200 the caption also drops 30.
    if (lft != 0) {
        captionLeft = lft;
        if (captionLeft < left - 35)
            top += 30;
    }
    // A fixed tp wins over any line step computed above.
    top = tp != 0 ? tp : top;
    return captionLeft;
}

void SetUpFieldCombo(QComboBox* c, bool power, const QString& slist, const QString& stored,
                     const std::function<void(const QString&)>& changed)
{
    if (power || slist.isEmpty()) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert); // Enter walks on, the list stays
        if (power)
            c->addItems(DocSave::PowerList());
        // The stored text is set before the connection, so filling the box never reports it
        // through changed.
        c->setEditText(stored);
        QObject::connect(c, &QComboBox::editTextChanged, c, changed);
        return;
    }
    c->setEditable(false);
    // The items are split on the full-width comma "，", not the ASCII one.
    QStringList items = slist.split(QStringLiteral("，"));
    // An empty item is put first so a listed field can still be cleared.
    if (!items.contains(QString()))
        items.prepend(QString());
    // Appending an unlisted stored value makes indexOf find it. An empty stored value is already
    // covered by the empty item.
    if (!items.contains(stored))
        items.append(stored);
    c->addItems(items);
    c->setCurrentIndex(int(items.indexOf(stored)));
    QObject::connect(c, &QComboBox::currentTextChanged, c, changed);
}

void ShowBuffer(const QList<BoundControl>& bound, const DocSave::RecordBuffer& buffer)
{
    for (const BoundControl& b : bound) {
        // A QPointer whose widget was destroyed reads as null, so such entries are skipped.
        if (!b.widget)
            continue;
        const QString text = buffer.Text(b.field);
        if (auto* e = qobject_cast<QLineEdit*>(b.widget.data())) {
            // Only a differing text is written, so a field whose value did not change leaves its
            // control untouched.
            if (e->text() != text)
                e->setText(text);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(b.widget.data())) {
            if (m->toPlainText() != text)
                m->setPlainText(text);
        } else if (auto* c = qobject_cast<QComboBox*>(b.widget.data())) {
            if (c->currentText() == text)
                continue;
            if (c->isEditable()) {
                c->setEditText(text);
            } else {
                // A value from elsewhere (a chosen customer) outside the list
                // is shown as it is.
                if (c->findText(text) < 0)
                    c->addItem(text);
                c->setCurrentIndex(c->findText(text));
            }
        }
    }
}

QString ControlText(const QWidget* control)
{
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return c->currentText();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(control))
        return m->toPlainText();
    // Only a QDateEdit answers in yyyy-MM-dd; any other widget type gives empty text.
    if (auto* d = qobject_cast<const QDateEdit*>(control))
        return d->date().toString(QStringLiteral("yyyy-MM-dd"));
    return QString();
}

} // namespace FormBinding
