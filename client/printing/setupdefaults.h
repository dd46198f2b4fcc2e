#pragma once
// What a print prints with where its stored setup says nothing: a layout
// without a paper, without margins, or a list without a big title (one made
// by a print path, or stored by an earlier first print from an empty window)
// prints on the printer's default paper, with margins of 10 mm and with the
// title of what it prints. The print window shows these values when it
// loads such a layout, and the builder takes them for rows that lack them.

#include "shell/metadata.h"

#include <QList>
#include <QString>

namespace SetupDefaults {

// The margin on every side of a setup that gives none (mm).
inline constexpr int kMargin = 10;

// The printer's default paper as the print windows name it: one of the
// named papers when it has that size (within a millimetre, either way up),
// otherwise "自定义" with its size; length and width in whole mm, portrait.
struct PaperChoice {
    QString pagesize;
    int length = 0;
    int width = 0;
};
PaperChoice PrinterDefaultPaper();

// A "打印纸" row that names no paper: missing, a blank pagesize, or a
// custom paper without both sides.
bool LacksPaper(const PrintsetRow* paper);
// A "页边距" row that gives no margins: missing, or all four 0.
bool LacksMargins(const PrintsetRow* margins);
// A list (a layout with columns) whose "大标题" is missing or blank. Other
// layouts (envelopes, a single record) keep printing without a big title.
bool LacksTitle(const QList<PrintsetRow>& rows);

// The big title of a list that has none: the title its caller gives, else
// the layout's name without its closing "打印".
QString DefaultTitle(const QString& printName, const QString& callerTitle);

} // namespace SetupDefaults
