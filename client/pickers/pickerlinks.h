#pragma once
#include "shell/prompts.h"

#include <QString>
#include <QStringList>
#include <functional>

// What the pickers take from the rest of the client: the operator, the
// rights check and the windows of other areas, reached through the window
// registry so that a picker never pretends to open a window that is not
// there.

// The logged-in operator (empty before login).
QString PickerOperatorName();

// The operator's right of that name; message: show the refusal box.
bool PickerCheckRight(const QString& right, bool message = true);

// AskYesNo is the shell's (shell/prompts.h).

// The record editor (TFwbaseinfo) of an entry kind; false when the client
// has none.
bool RecordEditorAvailable();
struct RecordEditorResult {
    bool saved = false;
    QString recordId;
};
RecordEditorResult OpenRecordEditor(const QString& entryKind, const QString& action, const QString& recordId,
                                    const QString& pickMode);

// The document window (TFwcheck) read-only.
bool DocumentWindowAvailable();
void OpenDocumentWindow(const QString& docEntryName, const QString& docAction, const QString& docId);

// The detail report window (TFqdetail).
bool DetailWindowAvailable();
void OpenDetailWindow(const QString& detailName, const QString& priceMode, const QString& parentWhere);

// The input dialog in a query-condition mode: true when the user accepted,
// with the conditions in *results. Tests replace the runner.
using QueryDialogRunner = std::function<bool(const QString& mode, QStringList* results)>;
QueryDialogRunner SetQueryDialogRunner(QueryDialogRunner runner);
bool QueryDialogAvailable();
bool RunQueryDialog(const QString& mode, QStringList* results);

// Registers the picker windows (TFchoose, TFcchoose) with the window
// registry: fields in ChooseMode, ExtraCondition, ChooseParam, PickStyle,
// GoodsId, StockStoreId, Caption / TreeKind; out Picked and after a pick
// ExtraCondition, PickedPrice, PickedIds (joined by "|") and every column
// of the first picked record as "ResultSet.<column>", or ChosenPath.
void RegisterPickerOpeners();
