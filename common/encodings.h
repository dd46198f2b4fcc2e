#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The texts records and lists travel in between client and server.

// BoolText: "true" / "false".
inline QString BoolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
inline bool IsTrueText(const QString& text) { return text == QLatin1String("true"); }

// RecordText: items "field=^=value" joined by "|^|", in the table's column
// order. Field names never hold the separators. There is no escaping: a "^"
// typed beside "|", "=" or "&" is stored as the full-width "＾", so that no
// value holds a separator or makes one with the separator after it, and
// "|", "=" and "&" themselves stay as typed.
namespace RecordText {
inline const QString ItemSep = QStringLiteral("|^|");
inline const QString NameSep = QStringLiteral("=^=");
using Items = QList<QPair<QString, QString>>;
QString Safe(const QString& value);
// Items joined, every value made Safe.
QString Join(const Items& items);
Items Parse(const QString& text);
// The value of a field, or def when the text has no item of that name.
QString Value(const Items& items, const QString& field, const QString& def = QString());
bool Has(const Items& items, const QString& field);
}

// DetailRowsText: RecordText rows joined by "&^&".
namespace DetailRowsText {
inline const QString RowSep = QStringLiteral("&^&");
QString Join(const QList<RecordText::Items>& rows);
QList<RecordText::Items> Parse(const QString& text);
}

// PipeText: positional items joined by "|", split with SplitString. There is
// no escaping; a "|" typed inside an item is stored as the full-width "｜"
// so that the positions stay in place.
namespace PipeText {
QString Safe(const QString& item);
QString Join(const QStringList& items);
QStringList Parse(const QString& text);
// The item at a position, empty when the text is shorter.
QString At(const QStringList& items, int index);
}

// ControlValueText: items "name=value" joined by "|", looked up by name
// without regard to case. The value is everything after the first "=".
namespace ControlValueText {
using Items = QList<QPair<QString, QString>>;
QString Join(const Items& items);
Items Parse(const QString& text);
QString Value(const Items& items, const QString& name, const QString& def = QString());
bool Has(const Items& items, const QString& name);
}
