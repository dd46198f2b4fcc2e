/*
 * Registers the document, account and customer report actions by calling each group's registration
 * in turn.
 */
#include "reports/actions/documentaccountactions.h"

void RegisterDocumentAccountActions()
{
    RegisterHistoryActions();
    RegisterDraftActions();
    RegisterStatementActions();
    RegisterTermActions();
    RegisterSmsActions();
    RegisterRecordListActions();
    RegisterRecordActions();
    RegisterEnvelopeActions();
}
