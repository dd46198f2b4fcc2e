#pragma once
#include "browser/stringgrid.h"
#include "shell/metadata.h"
#include "wire.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The result grid of the report window: the header laid out from the
// report's result rows (hidden key columns, "行号", the captioned columns,
// or one of the two matrices) and the records written into it with the
// computed columns and the masked figures.
namespace ResultGrid {

inline const QString kNoResultText = QStringLiteral("请选择查询结果。");
inline const QString kMask = QStringLiteral("...");

struct Context {
    QString report;
    QString queryMode = QStringLiteral("常用一般查询");
    bool largeFont = false;
    bool canSeeCost = false;
    bool canSeeReceivables = false;
    bool canSeePayables = false;
    QString businessDate;
    QString commissionTarget, commissionRate;
    // Lens matrices: the caption of the ticked sign radio button ("+/+" …).
    QString radioSign;
    // Frame matrix: the models (rows) and colours (columns).
    QStringList frameModels, frameColors;
    // 调拨流水帐查询: store id -> store name.
    QHash<QString, QString> storeNames;
    // 迟到早退查询: caption -> (employee id -> count).
    QHash<QString, QHash<QString, QString>> attendance;
};

// Lays the grid out; answers the select list (the efnames of the rows
// that are not computed, joined by ","). *noCaption: no column has a
// caption (the caller says kNoResultText).
QString BuildGridHeader(StringMatrix& m, const QList<ReadsetRow>& results, const Context& ctx, bool* noCaption = nullptr);

// The select list of the result rows: the efnames of the rows that are not
// computed, joined by ",".
QString SelectList(const QList<ReadsetRow>& results);

// Empties rows 1 and down; the matrices keep their row headings.
void ClearRows(StringMatrix& m, const QString& report);

// Whether the fill decides the general rules of a report without rules of
// its own once per column (the default) or for each cell as it reads them
// (kept to compare the two).
void SetColumnPlans(bool on);
// Whether a large batch of such a report is written by several threads at
// once (the default) or record by record (kept to compare the two).
void SetParallelFill(bool on);

// Writes records into the grid from FillRow on, batch after batch as they
// arrive; FillRow carries across fills of one run (by-class blocks).
class Filler {
public:
    Filler(StringMatrix& m, const QList<ReadsetRow>& results, const Context& ctx, const QString& className, int* fillRow);
    // The columns of the records (before the first batch).
    void SetColumns(const QList<Wire::Column>& columns);
    // A batch of records; totalKnown: the number of records of the whole
    // result when known, else -1.
    void Add(const QList<QVariantList>& records, int totalKnown = -1);
    // The steps after the last record.
    void Finish();
    int Written() const { return m_written; }

private:
    void AddRecord(const QVariantList& rec, int index, int total);
    // The batch written by several threads at once, each its own rows,
    // where the general rules alone fill a report's rows; false (nothing
    // done) where AddRecord must take the records one by one.
    bool AddInParallel(const QList<QVariantList>& records, int total);
    // Whether the general rules skip the record (an empty name).
    bool Skipped(const QVariantList& rec) const;
    // The general rules of a report that has no rules of its own, decided
    // once per column: what the cell shows and whether it reads a field.
    struct Rule {
        enum Kind { Field, Class, Mask, Ratio, Margin, Overdue, Blank } kind = Field;
        bool consumes = true;
        bool skipName = false;  // the record is skipped when the field is empty
        int num = -1, den = -1; // the fields of a ratio (xsml/xsje for the margin)
    };
    void PlanRules();
    bool GeneralRow(const QVariantList& rec, int row);
    void Matrix(const QVariantList& rec);
    QString FieldText(const QVariantList& rec, int field) const; // by the field's type
    QString RawText(const QVariantList& rec, int field) const;   // NULL as ""
    long double Num(const QVariantList& rec, const QString& name) const;
    QString Named(const QVariantList& rec, const QString& name) const;

    StringMatrix& m_m;
    QList<ReadsetRow> m_visible;
    Context m_ctx;
    QString m_class;
    int* m_fillRow;
    int m_keys = 0;
    QList<Wire::Column> m_columns;
    bool m_blankNullFigures = false; // an empty figure shows no 0
    bool m_decided = false;
    bool m_write = true;
    int m_seen = 0;
    int m_written = 0;
    bool m_planned = false;
    bool m_generalOnly = false; // the report has no rules of its own
    QList<Rule> m_rules;        // one per shown column
};

} // namespace ResultGrid
