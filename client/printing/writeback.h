#pragma once
// The pieces of the write-back that the print window, its export and the
// label window share; each runs inside the caller's transaction.

#include "printing/Uprintset.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

class QSpinBox;

// The choice of items of the sections (key, staged table): every row of the
// layout with an idstring in one of them gets ifp "true" and the staged
// ord, width, lft, tp, height (and caption when copyCaption), or ifp
// "false" when it is not staged. widthAtLeastOne: a width under 1 is
// stored as 25 (the print window's items; a label's 0 means automatic).
void WriteSectionChoices(QSqlDatabase db, const QString& pname, const QList<QPair<QString, QString>>& sections, bool copyCaption,
                         bool widthAtLeastOne);

// A title row: an existing one takes the text, the dialog's face and size
// (and style words when withStyle); a missing one is made with the text and
// newFace, newSize, which the dialog takes too.
void WriteTitle(QSqlDatabase db, const QString& pname, const QString& setname, const QString& text, LayoutFontChoice& font,
                const QString& newFace, int newSize, bool withStyle);

// What a missing "打印纸" (portrait) and "页边距" row are made with.
struct NewPageRows {
    QString pagesize;
    int length = 0, width = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    // The print window's: the printer's default paper, margins of 10 mm.
    static NewPageRows PrintDefaults();
};

// "打印纸" and "页边距": an existing row takes the window's values; a
// missing one is made as created says, and the window is set to match.
void WritePaperAndMargins(QSqlDatabase db, const QString& pname, const QList<PrintsetRow>& rows, PrintWindowBase& window,
                          QSpinBox* length, QSpinBox* width, QSpinBox* top, QSpinBox* bottom, QSpinBox* left, QSpinBox* right,
                          const NewPageRows& created);
