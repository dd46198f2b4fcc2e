#pragma once
// The document window's record buffers and the texts a save sends, without
// a widget: the header buffer, the lines as DetailRowsText, the header as
// RecordText, the automatic description and the field checks.
#include "doclines.h"
#include "shell/metadata.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace DocSave {

// One record of a business table held as texts, in the table's column order
// (the catalogue order). Field names match without regard to case.
class RecordBuffer {
public:
    void Reset(const QList<DatabasesetRow>& fields);
    bool Active() const { return !m_names.isEmpty(); }
    const QStringList& Names() const { return m_names; }
    bool Has(const QString& field) const;
    QString Text(const QString& field) const;
    void SetText(const QString& field, const QString& text);
    // The field's value read as a number (empty or not a number: 0).
    double Number(const QString& field) const;
    qint64 Int(const QString& field) const;
    bool IsFloat(const QString& field) const;
    bool IsInteger(const QString& field) const;
    void Clear();

private:
    QStringList m_names;
    QHash<QString, int> m_index; // lower-case name -> position
    QStringList m_types;
    QStringList m_values;
};

// Empty number fields become 0 (a field named zk becomes 1 when zkAsOne);
// numbers are written in the general notation. False when a number field
// holds a text that is not a number (*badField names it).
bool NormaliseNumbers(RecordBuffer& record, bool zkAsOne, QString* badField);

// "name=^=value" items of every field in the buffer's order, joined by "|^|".
QString RecordTextOf(const RecordBuffer& record);

// A refusal of a line: its text, the grid row and column to make current.
struct LineRefusal {
    QString text;
    int row = 0;
    int col = 0;
    bool rollbackOnly = false; // the products' checks: no re-show test
};

struct LinesInput {
    QString entryName;
    QList<WritesetRow> detailRows; // visible, by ord
    DocLines::ColumnRoles roles;
    QList<DatabasesetRow> lineFields; // catalogue of the line table
    bool checkLowestDiscount = false; // retail, wholesale, their orders
    QMap<QString, QString> orderLineBalances; // goods id -> delivered so far, over all its lines
    QString sptype;                           // "原材料", "成品" or empty
    bool productGrid = false;                 // the products of a dismantling document
};

struct LinesResult {
    QStringList rows;       // one RecordText per line
    QStringList lineSubjects; // subjectid texts of the lines
    bool ok = true;
    bool conversionError = false; // a number field held a text
    LineRefusal refusal;
};

// The lines of one grid, rows 1 to the last, skipping empty rows. A row
// whose chosen cell (goods, account) holds a text that found no record, so
// the row has no key, is refused: it is named and made current, never
// dropped silently.
LinesResult ComposeLines(const DocLines::CellGrid& grid, const LinesInput& in);

// The refusal of a text typed into a detail cell: a typed column stored in
// a number field of the line table takes a number or nothing. Empty answer:
// the text is taken.
QString NumberCellRefusal(const WritesetRow& row, const QList<DatabasesetRow>& lineFields, const QString& text);

// The refusal of a header field's text: a field stored in a number column
// of the header takes a number or nothing ("实收金额请输入数字。"). Empty
// answer: the text is taken.
QString HeaderNumberRefusal(const WritesetRow& row, const RecordBuffer& header);

// What a stored line shows in a typed column: the four amounts of a return
// kind negated back to the positive values the user typed.
QString ShownStoredValue(const QString& entryName, const QString& field, const QString& stored);

// ---- the automatic description

struct DescriptionParts {
    QString C, A, S1, S2, K, R, G, N, M;
};
// Empty for a kind without an automatic description.
QString BuildDocumentDescription(const QString& entryName, const DescriptionParts& parts);

// ---- field checks

// The 73 powers of the prescription boxes: -0.00 down to -10.00, then
// +0.25 up to +8.00.
QStringList PowerList();

// The date test of a header field: an empty text passes; birthdays (khsr,
// nlsr, birthday) also pass with 10 characters or "xx-xx"; other dates need
// "xxxx-xx-xx". Empty answer: passes; else the refusal text.
QString DateFieldRefusal(const QString& field, const QString& text);

// The condition " name='a' or name='b'" over the names of a "|" list.
QString NameCondition(const QStringList& names);

} // namespace DocSave
