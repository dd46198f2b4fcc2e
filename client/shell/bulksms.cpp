/*
 * Sends one text to the numbers of many grid rows or of one record, and counts what happened.
 * SendBulkSms walks a row range, skips rows with an empty or repeated phone cell, and hands each
 * remaining row's numbers to SendSmsToNumbers. SendSmsToNumbers sends every part to every number
 * and logs each message that went out. The per-row counts are summed with AddMessages, and the
 * text functions turn the totals into the message shown after a run, with SmsLogNote naming
 * numbers whose log entry failed.
 */
#include "bulksms.h"
#include "Usms.h"

#include "encodings.h"
#include "textfuncs.h"

namespace {

const QString kWay = QStringLiteral("手动发送");
constexpr int kKeepAliveRows = 700;

// Any error of the ping is swallowed; catch(...) also covers exceptions that are not
// std::exception.
void KeepAlive()
{
    try {
        ::data->Call(QStringLiteral("Isactive"));
    } catch (...) {
        // A lost link shows at the next send; the run goes on.
    }
}

} // namespace

BulkSmsCounts SendSmsToNumbers(const QString& text, const QStringList& numbers, const SmsAccount& account, const QString& recordId)
{
    BulkSmsCounts counts;
    const QString signature = CurrentSmsSignature();
    // Parts form the outer loop: with parts p1, p2 and numbers a, b the order is p1→a, p1→b, p2→a,
    // p2→b.
    for (const QString& part : SmsParts(text))
        for (const QString& number : numbers) {
            // A message counts as sent only when the reply contains kSmsSent; any other reply
            // counts as failed and is not logged.
            if (SendSms(number, part, account.orgId, account.user, account.password).contains(kSmsSent)) {
                ++counts.sent;
                // The logged text carries the signature, which is read once before the loops.
                QStringList items { number, kWay, part + signature };
                if (!recordId.isEmpty())
                    items << recordId;
                bool logged = false;
                try {
                    logged = LogSms(items);
                } catch (const std::exception&) {
                    // Sent all the same: counted below, the run goes on.
                }
                // A false result and a thrown std::exception both count as unlogged; the number is
                // listed once however many of its parts failed to log.
                if (!logged) {
                    ++counts.unlogged;
                    if (!counts.unloggedNumbers.contains(number))
                        counts.unloggedNumbers << number;
                }
            } else {
                ++counts.failed;
            }
        }
    return counts;
}

BulkSmsCounts SendBulkSms(const BulkSmsRun& run)
{
    BulkSmsCounts counts;
    int processed = 0;
    for (int r = run.first; r <= run.last && r < run.rows.size(); ++r) {
        // processed counts every row reached, empty and duplicate ones too, so with first = 0 the
        // ping comes before rows 699, 1399 and so on.
        if (++processed % kKeepAliveRows == 0)
            run.keepAlive ? run.keepAlive() : KeepAlive();
        const SmsRecipientRow& row = run.rows[r];
        if (run.onRow)
            run.onRow(r);
        // An empty id ends the whole run; rows after it are not visited.
        if (row.id.isEmpty())
            break;
        if (row.phone.isEmpty()) {
            ++counts.empty;
            continue;
        }
        // The whole phone cell is compared from row 0, so a phone already seen above first is a
        // duplicate. The search stops at r at the latest because the row matches itself. Cells
        // "a,b" and "b,a" count as different.
        int firstSame = 0;
        while (run.rows[firstSame].phone != row.phone)
            ++firstSame;
        if (firstSame != r) {
            ++counts.duplicate;
            continue;
        }
        const QString text = ReplaceAll(run.text, QStringLiteral("<xm>"), row.name);
        const BulkSmsCounts sent = SendSmsToNumbers(text, SplitString(row.phone, QStringLiteral(",")), run.account,
                                                    run.logRecordId ? row.id : QString());
        // Only the message counts are added; empty and duplicate stay in this run's own counts.
        counts.AddMessages(sent);
    }
    return counts;
}

void BulkSmsCounts::AddMessages(const BulkSmsCounts& other)
{
    sent += other.sent;
    failed += other.failed;
    unlogged += other.unlogged;
    for (const QString& number : other.unloggedNumbers)
        if (!unloggedNumbers.contains(number))
            unloggedNumbers << number;
}

QString BulkSmsCountsText(const BulkSmsCounts& c)
{
    return QStringLiteral("发送成功的条数：") + QString::number(c.sent) + QStringLiteral("   \r发送失败的条数：") + QString::number(c.failed)
        + QStringLiteral("   \r因号码重复未发送的条数：") + QString::number(c.duplicate) + QStringLiteral("   \r因号码为空未发送的条数：")
        + QString::number(c.empty) + QStringLiteral("    ") + SmsLogNote(c);
}

QString SmsLogNote(const BulkSmsCounts& c)
{
    if (c.unlogged == 0)
        return QString();
    // With 25 unlogged numbers, the first 20 are joined by "、" and "等" follows them.
    constexpr int kNamed = 20;
    QString numbers = c.unloggedNumbers.mid(0, kNamed).join(QStringLiteral("、"));
    if (c.unloggedNumbers.size() > kNamed)
        numbers += QStringLiteral("等");
    return QStringLiteral("\r已发送但未能记入短信收发记录的条数：") + QString::number(c.unlogged) + QStringLiteral("   \r这些短信发往：") + numbers
        + QStringLiteral("。");
}

QString SmsOutcomeText(int sent, int failed)
{
    // sent = 0 with failed = 0 also reads as failure.
    if (sent > 0 && failed == 0)
        return QStringLiteral("短信发送成功。");
    if (sent == 0)
        return QStringLiteral("短信发送失败。");
    return QStringLiteral("发送成功的条数：") + QString::number(sent) + QStringLiteral("   \r发送失败的条数：") + QString::number(failed)
        + QStringLiteral("   ");
}

void RememberSmsText(const QString& text) { SaveSmsSetting(QStringLiteral("一般短信"), PipeText::Safe(text)); }
