// What the record picker does when its list cannot be read: a chooser whose
// definition is missing from the local metadata opens no window, and a
// statement the server refuses is told in the system's words, never in the
// database's own English.
#include "Uchoose.h"

#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/conditions.h"
#include "shell/metadata.h"
#include "wire.h"

bool TFchoose::DefinitionFound() const
{
    if (ChooseMode == QStringLiteral("价格选择"))
        return true;
    if (!::data)
        return false;
    QSqlDatabase meta = ::data->Dbsetdata;
    return !FormMetadata::ReadsetTable(meta, ChooseMode).isEmpty()
        && !FormMetadata::Readset(meta, ChooseMode, QStringLiteral("查询结果")).isEmpty();
}

int TFchoose::exec()
{
    if (!DefinitionFound()) {
        // The chooser is not among the shop's configured ones: the local
        // configuration lacks it.
        ShowMessage(kLocalTablesBrokenText);
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TFchoose::Run(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (...) {
        Say(std::current_exception());
    }
}

void TFchoose::Say(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServerError&) {
        // A lock or a row gone has its own box; any other refusal comes
        // from the list's statement: the condition it was given, or else
        // the chooser's definition.
        if (!HandlerHasOwnBox(error)) {
            ShowMessage(m_outsideCondition ? kConditionErrorText : kLocalTablesBrokenText);
            return;
        }
    } catch (...) {
    }
    HandleApplicationException(error);
}
