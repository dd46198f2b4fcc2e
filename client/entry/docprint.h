#pragma once
// What a document print prepares without the window: the amount in Chinese
// capitals, the layout rows of the document type's print layout and the
// staged lines (grouped by name stem and price, with power ranges, sorted).
// The document window gathers its controls into these inputs.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace DocPrint {

// ---- amounts in capitals
// "0" … "9" to 零 … 玖; anything else gives an empty text.
QString CapitalDigit(const QString& digit);
// The unit written after a non-zero digit at a place value of the integer
// part (1, 10, … 100000000); other values give an empty text.
QString CapitalUnit(qint64 place);
// The decimal text of an amount in capitals, cut (not rounded) to fen:
// "12.456" -> 壹拾贰元肆角伍分, "0" or not a number -> 零元整. A negative
// amount is led by "负"; from 10 亿 on, the count of 亿 is written by the
// same rule before "亿".
QString MoneyToCapital(const QString& amount);

// ---- lines
// A goods name cut at "：": the power part is the last piece, the stem all
// pieces but the last (one or two pieces: the first).
QString NameStem(const QString& name);
QString PowerPart(const QString& name);
// The power range of power parts ("-1.00/-0.50", …): "(-1.00至-2.00/-0.50至-0.50)",
// empty when no part is a sphere/cylinder pair.
QString PowerRangeText(const QStringList& powerParts);

// Columns of the grid that defines the staged table, by their captions
// (index in the grid; 0 when absent).
struct Roles {
    int name = 0, qty = 0, price = 0, amount = 0;
};
Roles FindRoles(const QStringList& captions, const QString& entry);

struct StageInput {
    QString entry;                // DocEntryName
    QStringList captions;         // row 0 of the defining grid, by column
    QList<QStringList> lines;     // grid rows (column 0 the line key)
    QList<QStringList> products;  // 拆装/生产单: rows of the second grid
    QList<bool> figures;          // by column of captions: it holds figures
    bool group = false, range = false, sort = false;
};
struct Staged {
    QStringList fields;          // AB1 … ABn
    QStringList figureFields;    // the fields of figures
    QList<QStringList> rows;     // printtemp
    bool lensTable = false;      // printtemp2 made
    QStringList lensFields;      // goodsname (when a name column), gd
    QList<QStringList> lensRows; // printtemp2
};
// The lines to print, in memory.
Staged StageLines(const StageInput& in);
// Writes them to printtemp (and printtemp2 when grouped).
void WriteStaged(QSqlDatabase db, const Staged& staged);

// ---- layout rows
struct HeaderField {
    QString caption;
    int ord = 0;
    QString site;           // "上", "下"
    bool hasControl = false;
    bool hasText = false;   // an edit box, memo or combo: its text is the content
    QString text;
    bool memo = false;      // a multi-line memo
    bool figure = false;    // its column is a number (an amount)
};
struct LayoutInput {
    QString entry;   // DocEntryName
    QString layout;  // pname
    QList<HeaderField> header;
    QList<QPair<QString, QString>> totals; // the total labels shown: name, text
    QString cjmoney, ldsj, runner, operatorName;
    QString cardSpend; // a retail sale: what stored-value cards paid of it
    QStringList captions; // row 0 of the defining grid, by column
    bool group = false;
    bool companyRead = true;
    QList<QPair<QString, QString>> company; // 本单位信息: name, f_value
};
// Brings the layout's items up to date with the document; gives the memo
// lines (the last multi-line header field's).
QStringList UpdateLayout(QSqlDatabase db, const LayoutInput& in);
// The items of that layout whose values are figures, by caption or
// idstring: the header fields of number columns and the totals.
QStringList FigureItems(const LayoutInput& in);

} // namespace DocPrint
