#pragma once
// The lens matrix print without its window: the layout a mode prints on,
// the items of its sections "上部", "下部", "表格" and "表尾" as the matrix
// and the window's fields give them, the column flags of a selected block,
// and the matrix rows staged in printtemp (AB1 the sphere label, AB2 to
// AB26 the cylinder columns, AB27 the totals column).
//
// The layout rows are only brought up to date, never deleted: a layout the
// user changed keeps its own rows.
#include "jpmatrix.h"
#include "printing/printlayout.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Jp {

// The layout of a mode: "镜片进货订货打印", "镜片批发订货打印", else
// "镜片批量选择打印".
QString PrintNameOf(const QString& mode);

// What the window gives the print.
struct PrintInput {
    QString mode;
    bool withHeader = false; // the opener gave HeaderValues
    // The window's fields by key: rq, djbh, ksqm, lxdh, jsr, fdck, sm (the
    // header); pm, mcqk, zsl, xjg, hsl, hd, class (the product); account,
    // paid, cjje (the footer); hjsl, hjje (the running totals).
    QHash<QString, QString> fields;
    QString operatorName;
    // The shop's "本单位信息" settings that exist: name -> value.
    QList<QPair<QString, QString>> company;
    // The grid's selection; a single cell prints the whole matrix.
    Block selection;
    bool singleCell = true;
};

struct PrintPlan {
    QString pname;
    QList<PrintLayout::PrintItem> upper, lower, table, footer;
    // The staged lines, 27 texts each: the sphere label, 25 cylinder cells
    // (stock texts empty) and the totals cell.
    QList<QStringList> lines;
};

PrintPlan PlanPrint(const Matrix& m, const PrintInput& in);

// Writes the plan's sections into the layout and stages its lines in
// printtemp (made afresh with AB1 to AB27).
void WritePrintPlan(QSqlDatabase db, const PrintPlan& plan);

inline constexpr int kPrintFields = 27;

} // namespace Jp
