#pragma once
#include <QString>

// The actions of the document, account and customer reports, registered in
// the report window's handler registry under their names.
void RegisterDocumentAccountActions();

void RegisterHistoryActions();   // 经营历程查询; 加工查询, 配送查询, 取镜查询
void RegisterDraftActions();     // 业务草稿查询
void RegisterStatementActions(); // 往来对帐 of 应收应付查询, 应收对帐, 应付对帐
void RegisterTermActions();      // terms, limits, due dates, settled marks, points
void RegisterRecordListActions(); // SMS log, messages, notes, affairs, hidden customers
void RegisterRecordActions();    // the row's record in the editor, the subject filter
void RegisterEnvelopeActions();  // 打印信封 of 往来客商查询, 回访客户查询
void RegisterSmsActions();        // 短信群发 of the customer, affair and document reports

// The SMS kind whose default text a report's bulk send uses and keeps
// ("" for the reports without one).
QString SmsKindOf(const QString& reportName, const QString& reportParam);
// Isactive on the server; a failure is ignored.
void KeepSmsLinkAlive();

// The record editor's entry kind for a row: by report, else by the row's
// "类别" cells, else (customerClass given, a null text while unread) by
// the customer's class with retail customers as the fallback; "" when the
// class has still to be read.
QString RecordEntryKind(const QString& reportName, const QStringList& classCells, const QString& customerClass);
// "修改" for the customer lists and the review preset, "查看" otherwise.
QString RecordEntryAction(const QString& reportName, const QString& reportParam);
