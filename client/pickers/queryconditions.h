#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The query-condition modes of the input dialog: groups of labelled fields
// whose non-empty texts each give one complete SQL condition. The openers
// append the conditions to their own select (ChooseQuerySql and the like).
//
// Typed texts reach the SQL only as quoted literals: a text with a quote
// stays one literal, and a number bound holding something other than a
// number is compared as a literal instead of being pasted in.

enum class QueryEnter { Next, Accept, Pick };

enum class QueryForm {
    Contains, // column like '%text%'
    TextMin,  // column>='text'
    TextMax,  // column<='text'
    NumberMin, // column>=text
    NumberMax, // column<=text
    SpellingExact, // (spelling='TEXT' or spelling='text')
};

struct QueryField {
    QString name;  // edit1 ... edit19
    QString label; // the row's label; "至" for the second field of a range
    int row = 1;
    int width = 150;
    QueryEnter enter = QueryEnter::Next;
    int tag = 0; // picker button after the field (0: none)
    QString column;
    QueryForm form = QueryForm::Contains;
};

struct QueryMode {
    QString mode;
    QString caption;
    QString okCaption; // "确定(&A)" unless the mode says otherwise
    QString focus;     // the field focused at show
    QList<QueryField> fields; // in creation order
    QStringList conditionOrder; // field names in the order of Results
};

// The mode of that name; null when it is no query-condition mode.
const QueryMode* FindQueryMode(const QString& mode);
QStringList QueryModeNames();

// One condition of a field.
QString QueryCondition(QueryForm form, const QString& column, const QString& text);
// The Results of a mode for the given field texts (by field name; missing
// names count as empty), in the mode's order.
QStringList QueryConditions(const QString& mode, const QHash<QString, QString>& texts);

// Registers these modes with the input dialog (Udialog_query.cpp).
void RegisterQueryDialogModes();
