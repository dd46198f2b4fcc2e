#pragma once
// Print layouts: the rows of the local table printset under one pname.
// A layout holds one-row settings ("大标题", "打印纸", "页边距", flags,
// spacings, fonts) and the item sections "表格", "上部", "下部", "表尾"
// (label layouts: "标签内容设置" and the label settings). Every length is a
// whole number of millimetres.
//
// This is the one module through which print paths and the print windows
// read and write those rows; all SQL text passes values through SqlQuote.

#include "shell/metadata.h"

#include <QFont>
#include <QList>
#include <QSqlDatabase>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace PrintLayout {

// ---- names of sections and settings
inline const QString kTable = QStringLiteral("表格");
inline const QString kUpper = QStringLiteral("上部");
inline const QString kLower = QStringLiteral("下部");
inline const QString kFooter = QStringLiteral("表尾");
inline const QString kLabelItems = QStringLiteral("标签内容设置");

inline const QString kDefaultFace = QStringLiteral("宋体");
inline constexpr int kDefaultSize = 9;

// Kinds of items.
inline const QString kNameValue = QStringLiteral("名+值");
inline const QString kNameMemo = QStringLiteral("名+多行");
inline const QString kNameValueRule = QStringLiteral("名+值+线");
inline const QString kName = QStringLiteral("名");
inline const QString kDataValue = QStringLiteral("数据值");
inline const QString kNameRule = QStringLiteral("名+线");
inline const QString kNameBox = QStringLiteral("名+框");
inline const QString kNameLines = QStringLiteral("名+行");
inline const QString kPrintDate = QStringLiteral("打印日期");
inline const QString kPrintTime = QStringLiteral("打印时间");
inline const QString kPageNo = QStringLiteral("页号");

// The paper choices of the print windows, in the order of their combo box.
const QStringList& PaperNames();
inline const QString kCustomPaper = QStringLiteral("自定义");
inline const QString kPrinterPaper = QStringLiteral("打印机当前所设定的纸张大小");
// Length and width (mm, portrait) the windows show for a named paper;
// false for "自定义", the printer's paper and unknown names.
bool StandardPaper(const QString& name, int* length, int* width);

// ---- font style words: "fsbold", "fsitalic", "fsunderline", "fsstrikeout"
// of the styles that are on, in this order, with nothing between them.
QString FontStyleWords(const QFont& font);
void ApplyFontStyleWords(QFont* font, const QString& words);
// A font of a layout: the face mapped to an installed family, the size in
// points.
QFont LayoutFont(const QString& face, int points, const QString& styleWords = QString());

// ---- reading
// Every row of the layout, ordered by setname and then ord.
QList<PrintsetRow> Read(QSqlDatabase db, const QString& pname);
// The first row whose setname matches without regard to letter case.
const PrintsetRow* FindSetting(const QList<PrintsetRow>& rows, const QString& setname);
// A flag is on when its row exists with efname "true".
bool FlagOn(const QList<PrintsetRow>& rows, const QString& setname);

// ---- one-row settings, each written inside the caller's transaction.
// The row of setname (any case) updated with the column values, or
// appended with pname and setname when missing. Columns are printset's.
void UpsertSetting(QSqlDatabase db, const QString& pname, const QString& setname, const QVariantMap& values);
// Deletes the row of setname (any case) when it is there.
void DeleteSetting(QSqlDatabase db, const QString& pname, const QString& setname);
// A flag row exists while the flag is on (efname "true", plus extra values).
void WriteFlag(QSqlDatabase db, const QString& pname, const QString& setname, bool on, const QVariantMap& extra = {});
// A spacing row exists only while its value is at least 1 mm.
void WriteSpacing(QSqlDatabase db, const QString& pname, const QString& setname, const QString& column, int value);
// A font row exists only while the font is not 宋体 9 points.
void WriteFont(QSqlDatabase db, const QString& pname, const QString& setname, const QString& face, int points);

// ---- section items of a print path
// One item a print path supplies for a section.
struct PrintItem {
    QString cfname;           // caption; the key the item is located by
    QString idstring;         // identity; empty: the caption
    QString content;          // value of "名+值", "名+值+线", "数据值"
    QString ptype;            // kind; empty for columns
    QString efname;           // columns: the staged field ("AB1", "AB2", ...)
    int ord = 0;              // place when appended
    int width = -1;           // width when appended; < 0: none given
    bool keepContent = false; // an existing item keeps its content
    bool onlyWhenMissing = false; // an existing item is left as it is
    bool byField = false;     // located by efname instead; a found item also
                              // takes the caption and ord given here
    bool appendPrinted = true;       // ifp of an appended item
    std::optional<bool> printed;     // when given: the ifp of the item, found or appended
};
// What becomes of the section's items the path no longer supplies
// (DeleteButNames: deleted, except the plain names of kind "名").
enum class Vanished { Keep, SwitchOff, Delete, DeleteButNames };

// The usual footer of a print: "操作员" with the operator's name (ord 1,
// width 50), and "打印日期" (ord 2, width 70) and "页号" (ord 3, width 30)
// appended only when missing.
QList<PrintItem> StandardFooter(const QString& operatorName);

// Brings a section of a layout up to date, in one transaction: each item
// is located by cfname (or efname) within the section; an existing one gets
// its content, kind, field and idstring (its ifp, place and size stay as
// the user chose them unless the item says otherwise), a missing one is
// appended with ord, cfname, idstring, content, ifp, ptype, efname and its
// width. Items of the section
// that are not supplied are kept, switched off (ifp "false") or deleted.
void UpdatePrintSection(QSqlDatabase db, const QString& pname, const QString& setname, const QList<PrintItem>& items,
                        Vanished vanished = Vanished::SwitchOff);

// One item of a layout located by some of its columns and then changed in
// place, or appended when the layout has none. Used where a print path
// finds its items outside one section (a document's header fields move
// between "上部" and "下部", its totals are known by idstring).
struct ItemUpsert {
    // The keys: every one given (not null) must match, text compared
    // without regard to case; the first row of the layout in table order.
    QVariant cfname, idstring, setname, ptype, efname;
    QVariantMap update; // columns written into an existing row
    QVariantMap append; // columns of an appended row (pname added)
};
// Applies one upsert, posted at once; the rowid of the row written.
qint64 UpsertItem(QSqlDatabase db, const QString& pname, const ItemUpsert& item);
// The rows of a layout with their rowids, in table order.
QList<QPair<qint64, PrintsetRow>> ItemRows(QSqlDatabase db, const QString& pname, const QString& setname = QString());
// Deletes rows, or writes the columns into them, by rowid.
void DeleteItems(QSqlDatabase db, const QList<qint64>& rowids);
void UpdateItems(QSqlDatabase db, const QList<qint64>& rowids, const QVariantMap& values);

// ---- staged tables (local.db): printtemp, printtemp1, printtemp2,
// listtemp, uptemp, downtemp, tailtemp
inline const QString kPrintTemp = QStringLiteral("printtemp");
inline const QString kPageTemp = QStringLiteral("printtemp1");
inline const QString kLensTemp = QStringLiteral("printtemp2");

// Drops the table when it is there and makes it with text fields of these
// names, in this order. The fields named in figures (any case) hold figures
// (amounts, quantities, prices): they keep their texts as staged, and the
// spreadsheet export writes them as numbers; the others are written as text.
void CreateTextTable(QSqlDatabase db, const QString& table, const QStringList& fields, const QStringList& figures = {});
// The figure fields of a staged table, in lower case.
QSet<QString> FigureFields(QSqlDatabase db, const QString& table);
void DropTable(QSqlDatabase db, const QString& table);
// Drops the staged table when it goes out of scope, however the print ends.
class StagedTable {
public:
    explicit StagedTable(QSqlDatabase db, const QString& table = kPrintTemp) : m_db(db), m_table(table) { }
    ~StagedTable();
    StagedTable(const StagedTable&) = delete;
    StagedTable& operator=(const StagedTable&) = delete;

private:
    QSqlDatabase m_db;
    QString m_table;
};
bool TableExists(QSqlDatabase db, const QString& table);

// Stages the lines to print in a table of text fields AB1 ... ABn (n = the
// longest line + 1): AB1 the line number 1, 2, ..., AB2 ... the line's
// texts, each cut to fieldSize characters. The table is made afresh.
// With LineLabels::Given the line's first text goes into AB1 instead of a
// number (n = the longest line). fieldCount: at least that many fields.
// figures: by the position of a line's text, whether it is a figure.
enum class LineLabels { Numbered, Given };
void StagePrintLines(QSqlDatabase db, const QList<QStringList>& lines, int fieldSize = 50,
                     const QString& table = kPrintTemp, LineLabels labels = LineLabels::Numbered, int fieldCount = 0,
                     const QList<bool>& figures = {});
// Stages rows as they are: a table of the text fields made afresh, each row
// filling the fields in order (missing values empty, each cut to fieldSize
// characters), in one transaction.
void StageRows(QSqlDatabase db, const QString& table, const QStringList& fields, const QList<QStringList>& rows,
               int fieldSize = 200, const QStringList& figures = {});

} // namespace PrintLayout
