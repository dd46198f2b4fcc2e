#pragma once
#include <QSet>
#include "browser/stringgrid.h"
#include "shell/metadata.h"
#include "wire.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class StringBlock;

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

// Marks the grid's columns of figures by the answer's column types, in the
// order of the select list (a computed row is a figure of its own); a
// matrix's cells are figures, its headings not.
void MarkFigureColumns(StringMatrix& m, const QList<ReadsetRow>& results, const QList<Wire::Column>& columns, const QString& report);

// The select list of the result rows: the efnames of the rows that are not
// computed, joined by ",".
QString SelectList(const QList<ReadsetRow>& results);

// Empties rows 1 and down; the matrices keep their row headings.
void ClearRows(StringMatrix& m, const QString& report);

// Whether the fill decides the rules of a report once per column (the
// default) or for each cell as it reads them (kept to compare the two).
void SetColumnPlans(bool on);
// Whether a large batch of an ordinary report is written by several
// threads at once (the default) or record by record (kept to compare the
// two).
void SetParallelFill(bool on);

// Writes records into the grid from FillRow on, batch after batch as they
// arrive; FillRow carries across fills of one run (by-class blocks).
class Filler {
public:
    Filler(StringMatrix& m, const QList<ReadsetRow>& results, const Context& ctx, const QString& className, int* fillRow);
    ~Filler();
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;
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
    // where the plans fill a report's rows; false (nothing done) where
    // AddRecord must take the records one by one.
    bool AddInParallel(const QList<QVariantList>& records, int total);
    // Whether the plans skip the record (an empty name); sameDocument: the
    // record goes on the document of the row above.
    bool Skipped(const QVariantList& rec, bool sameDocument) const;
    // The document types the reports' own rules tell apart.
    enum class Doc { Other, Receipt, Payout, SalesReturn, PurchaseReturn };
    // What a report's own rule makes of a column before the general rules.
    enum class Own {
        None,
        PriceSpread, // 商品价格查询 进销差价
        Commission,  // 职员提成查询 提成
        Points,      // 积分变化查询 积分变化
        Payment,     // 配镜记录查询 收付金额
        DaysUsed,    // 回访客户查询 使用天数
        Attendance,  // 迟到早退查询, the counts of the caption
        Transfer,    // 调拨流水帐查询
        StoreName,   // 调拨流水帐查询 发货仓库, 收货仓库
        BatchOut,    // 商品批号跟踪查询 出库数量
        BatchIn,     // 商品批号跟踪查询 入库数量
        ReturnNegated, // 销售成本查询 成交金额, 实收金额
        Ledger,      // 销售流水帐查询, 进货流水帐查询
    };
    // The captions the day books tell apart.
    enum class Role { Other, Paid, Receivable, Account, Amount, Deal, Payable };
    // The rules of a column decided once: the report's own rule first,
    // then what the general rules show and whether the cell reads a field.
    struct Rule {
        enum Kind { Field, Class, Mask, Ratio, Margin, Overdue, Blank } kind = Field;
        bool consumes = true;
        bool skipName = false;  // the record is skipped when the field is empty
        int num = -1, den = -1; // the fields of a ratio (xsml/xsje for the margin)
        Own own = Own::None;
        bool ownConsumes = true;
        bool documentColumn = false; // empty on the further lines of a document
        Role role = Role::Other;
        int fields[4] = { -1, -1, -1, -1 }; // the fields the own rule reads by name
        const QHash<QString, QString>* counts = nullptr; // the attendance counts
    };
    void PlanRules();
    // A record by the plans; false when it is skipped (its row emptied).
    bool PlannedRow(const QVariantList& rec, int row, bool sameDocument, StringBlock& texts);
    // The cell of a report's own rule; false when the general rules decide.
    bool OwnCell(const Rule& r, const QVariantList& rec, int field, bool sameDocument, Doc doc, StringBlock& texts, QString* cell) const;
    // Whether the own rule of a column is sure to decide the cell, so that
    // the general rules (and their skipping) are not reached.
    static bool AlwaysOwn(const Rule& r, bool sameDocument);
    Doc DocOf(const QVariantList& rec) const;
    // Whether the record goes on the document of the row above.
    bool SameDocument(const QVariantList& rec, int row) const;
    void Matrix(const QVariantList& rec);
    // The lenses of a lens matrix that have no cell of their own (powers
    // outside it or off its step, or a cell another lens holds): their
    // powers as the clerk reads them and their figure, listed in rows below
    // the matrix by Finish.
    QList<QPair<QString, QString>> m_outsideLenses;
    QSet<int> m_lensTaken; // the cells written, row * 100 + column
    // The answer's value of a floating field kept beside the cell it was
    // written into, for the totals.
    void KeepExact(int col, int row, const QVariantList& rec, int field);
    // By the field's type; with texts, the texts of numbers are kept there.
    QString FieldText(const QVariantList& rec, int field, StringBlock* texts = nullptr) const;
    QString RawText(const QVariantList& rec, int field) const;   // NULL as ""
    long double Num(const QVariantList& rec, const QString& name) const;
    QString Named(const QVariantList& rec, const QString& name) const;
    int IndexOf(const char* name) const; // the first field of that name (any case), -1 when none

    StringMatrix& m_m;
    QList<ReadsetRow> m_results;
    QList<ReadsetRow> m_visible;
    Context m_ctx;
    QString m_class;
    int* m_fillRow;
    int m_keys = 0;
    QList<Wire::Column> m_columns;
    bool m_blankNullFigures = false; // an empty figure shows no 0
    bool m_matrix = false;           // one of the matrices
    bool m_byClass = false;          // a by-class run ("按类查询")
    bool m_customByClass = false;    // of the custom tab ("自定义按类")
    bool m_decided = false;
    bool m_write = true;
    int m_seen = 0;
    int m_written = 0;
    bool m_planned = false;
    bool m_usePlans = false;     // the records are filled by the plans
    bool m_sameDocument = false; // a rule asks whether a line goes on the document above
    bool m_fixedFields = true;   // every column reads a field or none, whatever the record
    bool m_readsDoc = false;     // a rule reads the document type
    bool m_salesBook = false;    // 销售流水帐查询
    int m_docField = -1;         // djtype
    long double m_target = 0, m_rate = 0; // of the commission
    QList<Rule> m_rules;        // one per shown column
    std::unique_ptr<StringBlock> m_texts; // the texts of numbers written one record at a time
};

} // namespace ResultGrid
