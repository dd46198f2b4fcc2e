#pragma once
// Sending one SMS text to the numbers of many rows (a list's or a report's
// grid) or of one record, with the counting and the outcome texts both
// senders share. The text goes out through SendSms (Usms.h), every message
// sent is logged in noteinout (a log that fails is counted and told), and
// the remembered general text is kept.
#include "Udata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One grid row: the record id (empty ends the rows), the phone cell (one or
// more numbers joined by ","), the receiver's name.
struct SmsRecipientRow {
    QString id, phone, name;
};

struct BulkSmsCounts {
    int sent = 0, failed = 0;     // messages, one per part and number
    int duplicate = 0, empty = 0; // rows
    int unlogged = 0;             // messages sent whose log entry failed
    QStringList unloggedNumbers;  // their numbers, each once
    // The messages of another send (sent, failed and unlogged) added.
    void AddMessages(const BulkSmsCounts& other);
    bool operator==(const BulkSmsCounts&) const = default;
};

struct BulkSmsRun {
    QList<SmsRecipientRow> rows; // every data row of the grid, the first at index 0
    int first = 0, last = 0;     // the range to send to, indexes into rows
    QString text;                // may hold "<xm>", replaced by each row's name
    SmsAccount account;
    bool logRecordId = true;     // false: the rows are not customers (employees)
    std::function<void(int index)> onRow; // the row becomes current
    std::function<void()> keepAlive;      // empty: Isactive on the server
};

// Sends to every row of the range: a row with an empty id ends the run; an
// empty phone counts as empty; a phone met in an earlier row of the grid
// (above the range too) counts as a duplicate; otherwise every part goes to
// every number, each message counted sent or failed and each sent one
// logged. Before every 700th row the server link is kept alive (Isactive,
// errors ignored).
BulkSmsCounts SendBulkSms(const BulkSmsRun& run);

// The box after a run: the four counts, each after its text, and the log
// note when some sent messages were not logged.
QString BulkSmsCountsText(const BulkSmsCounts& counts);

// Empty when every sent message was logged; otherwise a note of how many
// were sent but not logged, and to which numbers.
QString SmsLogNote(const BulkSmsCounts& counts);

// One SMS to the numbers of one record ("a,b"): every part to every number
// in this order, each message sent logged with the record id when given.
// Answers the messages sent and failed.
BulkSmsCounts SendSmsToNumbers(const QString& text, const QStringList& numbers, const SmsAccount& account, const QString& recordId);

// The outcome of sending one text: "短信发送成功。" when every message went
// out, "短信发送失败。" when none did, both counts when some failed.
QString SmsOutcomeText(int sent, int failed);

// Keeps the text as the general SMS text of the SMS account ("一般短信").
void RememberSmsText(const QString& text);
