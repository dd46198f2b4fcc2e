#pragma once
// The print of a detail: its layout in printset brought in step with the
// window (conditions in the header, totals in the footer, the visible
// columns in the table, operator, date and page in the tail) and the
// shown rows staged in printtemp.
#include "printing/printlayout.h"
#include "shell/metadata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace Detail {

// The caption of the row-number column, on screen and in print.
inline const QString kRowNumberCaption = QStringLiteral("行号");

struct PrintInput {
    QString detailName;
    QList<ReadsetRow> conditions; // shown conditions (wobject "edit", caption), by ord
    QStringList captions;         // the visible columns in screen order
    QList<bool> figures;          // by caption: the column holds figures
    QList<QStringList> lines;     // per numbered row, its visible cells in screen order
    bool totalsShown = false;
    QStringList panels;           // the status bar's texts
    QString operatorName;
};

// The condition's value as the strip and the header show it: an empty
// content is "全部", "期初" for "起始日期" and "今天" for "终止日期".
QString ConditionText(const ReadsetRow& condition);

// The six columns that name a goods item or a trader; a print shows them
// even where the user hid them.
bool Identifying(const QString& caption);

// Name-and-value items of a section whose caption is not kept are not
// printed; items of other kinds stay as the user set them.
void SwitchOffNameValues(QSqlDatabase db, const QString& pname, const QString& setname, const QStringList& kept);

// The header ("上部") of a print: one name-and-value item per condition
// (appended at the condition's ord, 50 wide) with the value valueOf gives;
// items of conditions no longer there are switched off.
void WriteConditionHeader(QSqlDatabase db, const QString& pname, const QList<ReadsetRow>& conditions,
                          const std::function<QString(const ReadsetRow&)>& valueOf);

// The totals of a status bar as footer items: each panel "名：值" gives the
// name without leading blanks (its printed label keeps them) and the value,
// placed in panel order; names (when given) collects the names.
QList<PrintLayout::PrintItem> TotalItems(const QStringList& panels, QStringList* names);
// The items of TotalItems, by idstring: their values are figures.
QStringList TotalItemIds(const QStringList& panels);

// Longest text of a staged print field.
inline constexpr int kPrintFieldSize = 70;

// Updates the layout's four sections and stages the lines in printtemp.
// Throws LocalDbError.
void PreparePrint(QSqlDatabase db, const PrintInput& in);

// The name of the print layout: the name less two characters + "打印";
// the receipt details whole + "打印".
QString PrintName(const QString& detailName);

} // namespace Detail
