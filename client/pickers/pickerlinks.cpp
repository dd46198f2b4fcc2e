/*
 * Connects the pickers to the rest of the client. It reads the operator name from the main window,
 * checks rights, and opens the record editor, document window and detail window by registry name.
 * A single WindowFields object carries the inputs in, and the opener writes its results back into
 * it to be read after OpenWindow returns. The query-condition dialog runs through a replaceable
 * runner. RegisterPickerOpeners adds the two picker windows to the same registry.
 */
#include "pickerlinks.h"

#include "Ucchoose.h"
#include "Uchoose.h"
#include "shell/Udialog.h"
#include "queryconditions.h"
#include "shell/Udata.h"
#include "shell/rights.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/openers.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <utility>

namespace {

// Registry keys of the windows opened below; the availability checks and the openers use the same
// names.
const QString kRecordEditor = QStringLiteral("TFwbaseinfo");
const QString kDocumentWindow = QStringLiteral("TFwcheck");
const QString kDetailWindow = QStringLiteral("TFqdetail");

} // namespace

namespace {
QueryDialogRunner& QueryRunner()
{
    // Created on first use and empty until SetQueryDialogRunner sets it, so the real dialog is
    // used by default.
    static QueryDialogRunner runner;
    return runner;
}
} // namespace

QueryDialogRunner SetQueryDialogRunner(QueryDialogRunner runner)
{
    // Returns the previous runner so the caller can put it back; setting an empty runner restores
    // the dialog path.
    return std::exchange(QueryRunner(), std::move(runner));
}

namespace {
// The input dialog's query-condition modes, registered when the dialog does
// not know them yet.
bool EnsureQueryModes(const QString& mode)
{
    // The registration runs only when the mode is unknown, and the mode is then checked again:
    // false means registering did not bring it.
    if (!DialogModeAvailable(mode))
        RegisterQueryDialogModes();
    return DialogModeAvailable(mode);
}
} // namespace

bool QueryDialogAvailable()
{
    // A set runner counts as available without the dialog being asked; otherwise 商品查询 must be
    // known, or become known after registration.
    return bool(QueryRunner()) || EnsureQueryModes(QStringLiteral("商品查询"));
}

bool RunQueryDialog(const QString& mode, QStringList* results)
{
    // Cleared first, so every dialog path that returns false leaves it empty.
    results->clear();
    if (QueryRunner())
        return QueryRunner()(mode, results);
    if (!EnsureQueryModes(mode))
        return false;
    const DialogOutcome outcome = AskDialog(mode);
    if (!outcome.accepted)
        return false;
    *results = outcome.results;
    return true;
}

QString PickerOperatorName()
{
    // Before the main window exists the name is empty.
    return Fmain ? Fmain->OperatorName : QString();
}

bool PickerCheckRight(const QString& right, bool message)
{
    const QString op = PickerOperatorName();
    // The super user passes without any rights query.
    if (op == kSuperUser)
        return true;
    ClientDataSet rights(&::data->SocketConnection1, 2);
    return CheckRightOn(rights, op, right, message);
}

bool RecordEditorAvailable()
{
    return HasWindowOpener(kRecordEditor);
}

RecordEditorResult OpenRecordEditor(const QString& entryKind, const QString& action, const QString& recordId,
                                    const QString& pickMode)
{
    WindowFields fields { { QStringLiteral("EntryKind"), entryKind }, { QStringLiteral("EntryAction"), action } };
    // RecordId and PickMode are set only when given, so the editor sees them as absent rather than
    // empty.
    if (!recordId.isEmpty())
        fields.set(QStringLiteral("RecordId"), recordId);
    if (!pickMode.isEmpty())
        fields.set(QStringLiteral("PickMode"), pickMode);
    RecordEditorResult result;
    // When the window cannot be opened, the result stays unsaved with an empty id.
    if (!OpenWindow(kRecordEditor, fields))
        return result;
    // Only the exact text "true" counts as saved. RecordId is read back as the editor left it in
    // the fields.
    result.saved = fields.value(QStringLiteral("RecordSaved")) == QStringLiteral("true");
    result.recordId = fields.value(QStringLiteral("RecordId"));
    return result;
}

bool DocumentWindowAvailable()
{
    return HasWindowOpener(kDocumentWindow);
}

void OpenDocumentWindow(const QString& docEntryName, const QString& docAction, const QString& docId)
{
    WindowFields fields { { QStringLiteral("DocEntryName"), docEntryName }, { QStringLiteral("DocAction"), docAction },
                          { QStringLiteral("DocId"), docId } };
    // Nothing is read back after the document window closes.
    OpenWindow(kDocumentWindow, fields);
}

bool DetailWindowAvailable()
{
    return HasWindowOpener(kDetailWindow);
}

void OpenDetailWindow(const QString& detailName, const QString& priceMode, const QString& parentWhere)
{
    WindowFields fields { { QStringLiteral("DetailName"), detailName }, { QStringLiteral("DetailPriceMode"), priceMode },
                          { QStringLiteral("ParentWhere"), parentWhere } };
    OpenWindow(kDetailWindow, fields);
}

void RegisterPickerOpeners()
{
    RegisterWindowOpener(QStringLiteral("TFcchoose"), [](WindowFields& fields) {
        TFcchoose window(QApplication::activeWindow());
        window.TreeKind = fields.value(QStringLiteral("TreeKind"));
        window.exec();
        // Picked is always written; ChosenPath is written only after a pick.
        fields.set(QStringLiteral("Picked"), window.Picked ? QStringLiteral("true") : QStringLiteral("false"));
        if (window.Picked)
            fields.set(QStringLiteral("ChosenPath"), window.ChosenPath);
    });
    RegisterWindowOpener(QStringLiteral("TFchoose"), [](WindowFields& fields) {
        TFchoose window(QApplication::activeWindow());
        window.ChooseMode = fields.value(QStringLiteral("ChooseMode"));
        window.ExtraCondition = fields.value(QStringLiteral("ExtraCondition"));
        window.ChooseParam = fields.value(QStringLiteral("ChooseParam"));
        window.PickStyle = fields.value(QStringLiteral("PickStyle"));
        window.GoodsId = fields.value(QStringLiteral("GoodsId"));
        window.StockStoreId = fields.value(QStringLiteral("StockStoreId"));
        // The title is set only when Caption was given, so the window otherwise keeps its own.
        if (fields.contains(QStringLiteral("Caption")))
            window.setWindowTitle(fields.value(QStringLiteral("Caption")));
        window.exec();
        fields.set(QStringLiteral("Picked"), window.Picked ? QStringLiteral("true") : QStringLiteral("false"));
        // Without a pick, only Picked changes, and ExtraCondition keeps the value the caller
        // passed.
        if (!window.Picked)
            return;
        fields.set(QStringLiteral("ExtraCondition"), window.ExtraCondition);
        fields.set(QStringLiteral("PickedPrice"), window.PickedPrice);
        fields.set(QStringLiteral("PickedIds"), window.PickedIds.join(QLatin1Char('|')));
        // Only row 0 of the result set is copied, each column as text under a "ResultSet." name;
        // nothing is copied when there is no result set or it is empty.
        if (window.ResultSet && !window.ResultSet->IsEmpty())
            for (const Wire::Column& column : window.ResultSet->Columns())
                fields.set(QStringLiteral("ResultSet.") + column.name, window.ResultSet->Text(0, column.name));
    });
}
