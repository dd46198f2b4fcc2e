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
    PowerMin,  // a power kept as text, compared as a number: column>=number
    PowerMax,  // column<=number
    DateMin,   // column>='yyyy-MM-dd', the date typed in either spelling
    DateMax,   // column<='yyyy-MM-dd'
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
// Why a field's text cannot bound its condition (a number bound that is no
// number, a date bound that is no date); empty when it can. label names the
// field in the refusal.
QString QueryFieldRefusal(QueryForm form, const QString& label, const QString& text);
// The refusal of the first field of a mode whose text cannot bound its
// condition, and that field's name; empty when every field can.
QString QueryModeRefusal(const QString& mode, const QHash<QString, QString>& texts, QString* field = nullptr);
// The Results of a mode for the given field texts (by field name; missing
// names count as empty), in the mode's order.
QStringList QueryConditions(const QString& mode, const QHash<QString, QString>& texts);

// Registers these modes with the input dialog (Udialog_query.cpp).
void RegisterQueryDialogModes();
