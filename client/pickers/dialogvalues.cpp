/*
 * Implements the input dialog's value checks and row builders. Typed numbers must match a regular
 * expression and then parse. Dates are checked either by their byte shape or by reading them as
 * calendar dates. Rows of labelled edits are created on a TFdialog and chained so that Enter moves
 * from one to the next. FillEmpty and Texts find their edits by name, so they only work after
 * BuildValueRows has created them.
 */
#include "dialogvalues.h"

#include "shell/Udialog.h"

#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

bool IsDecimalText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    // The pattern alone passes text such as 1e999; the ok flag and isfinite together turn down a
    // value that matches but gives no finite double.
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

bool IsWholeText(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    // The pattern passes digits of any length, so it is toInt's ok flag that turns down 2147483648
    // and beyond.
    if (!whole.match(text).hasMatch())
        return false;
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

int CodePageLength(const QString& text)
{
    int bytes = 0;
    // Counting is per UTF-16 unit, so a character outside the BMP, stored as a surrogate pair,
    // counts four.
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

bool IsDateShaped(const QString& text)
{
    // Each non-ASCII character takes two placeholder slots, so a Chinese character before the
    // first dash shifts that dash two places, and the positions 4 and 7 are those of the code
    // page.
    QList<ushort> bytes;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            bytes.append(c.unicode());
        } else {
            bytes.append(0x80);
            bytes.append(0x80);
        }
    }
    return bytes.size() == 10 && bytes[4] == '-' && bytes[7] == '-';
}

bool ReadTypedDate(const QString& text, QString* iso)
{
    // The back-reference \2 makes the second separator equal the first, so 2026-03/01 fails.
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // QDate rejects a day the month lacks, such as 2026-02-30, and a month such as 13.
    if (!date.isValid())
        return false;
    if (iso)
        *iso = date.toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

QString NotADateText(const QString& caption, const QString& typed)
{
    return QStringLiteral("%1【%2】不是有效的日期，请按2026-03-01的格式输入。").arg(caption, typed.trimmed());
}

QList<QLineEdit*> BuildValueRows(TFdialog& d, const QList<ValueRow>& rows)
{
    QList<QLineEdit*> edits;
    for (int i = 0; i < rows.size(); ++i) {
        const ValueRow& r = rows[i];
        // Each edit is made with its name and width and handed to Row with its label. It starts
        // from Inputs item r.input only when that is not -1.
        QLineEdit* edit = d.Row(QString::fromUtf8(r.label), d.AddEdit(QString::fromUtf8(r.name), 0, 0, r.width), r.gap);
        if (r.input >= 0)
            edit->setText(d.Input(r.input));
        // The last edit accepts on Enter and the others move on, so a one-row mode accepts
        // straight from its only field.
        if (i + 1 < rows.size())
            d.EnterNext(edit);
        else
            d.EnterAccepts(edit);
        edits.append(edit);
    }
    return edits;
}

void FillEmpty(TFdialog& d, const QStringList& names, const QString& fill)
{
    for (const QString& name : names)
        if (auto* edit = d.Find<QLineEdit>(name); edit && edit->text().isEmpty())
            edit->setText(fill);
}

QStringList Texts(const TFdialog& d, const QStringList& names)
{
    QStringList texts;
    for (const QString& name : names)
        texts.append(d.Text(name));
    return texts;
}
