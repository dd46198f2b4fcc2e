#include "cardmarks.h"

#include "cardlinks.h"
#include "cardundo.h"
#include "numtext.h"
#include "schema.h"
#include "sessionconnections.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <atomic>

namespace {

// How the card journal names the giving back, "…，退回此单的储值卡消费：【25】。"
// (cardundo.h); CardMarkGivenBack knows a mark by these rows.
const QString kSessionEnded = QStringLiteral("连接结束时此单未保存");
const QString kServerStarted = QStringLiteral("服务器重启时此单未保存");

const QString kSaveRefused = QStringLiteral("此单在储值卡上的消费或充值已在连接结束时退回，此单没有保存，请关闭此单后重新录入。");
const QString kMoveRefused = QStringLiteral("此单在储值卡上的消费或充值已在连接结束时退回，此单不能再用储值卡，请关闭此单后重新录入。");

// Marks that could not be given back as their session ended, by the file
// they are in: the next session on that file to end tries them again.
QMutex g_leftLock;
QHash<QString, QSet<qint64>> g_left;
std::atomic<bool> g_anyLeft { false };

QSet<qint64> TakeLeftOver(const QString& file)
{
    if (!g_anyLeft.load())
        return {};
    QMutexLocker hold(&g_leftLock);
    QSet<qint64> marks = g_left.take(file);
    g_anyLeft = !g_left.isEmpty();
    return marks;
}

void KeepLeftOver(const QString& file, qint64 mark)
{
    QMutexLocker hold(&g_leftLock);
    g_left[file].insert(mark);
    g_anyLeft = true;
}

QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// One mark in a transaction of its own; throws on a database failure. A
// top-up its card has spent since is not taken back: the money came in and
// went out again. A row of no amount says so on the card, and closes the
// mark, so that no later end or start takes it back after the clerk has put
// the card right by hand.
void GiveBack(QSqlDatabase& db, qint64 mark, const QString& why, const QString& date, const QString& user)
{
    WriteTransaction tx(db);
    if (CardMarkGivenBack(db, mark))
        return;
    RunSql(db, QStringLiteral("savepoint cardmark"));
    const CardUndoResult undone = UndoCardMoves(db, { mark, why, date, user, QString() });
    if (!undone.refusal.isEmpty()) {
        RunSql(db, QStringLiteral("rollback to cardmark"));
        // The card whose balance is short of what the window put on it.
        qint64 card = 0;
        double topUp = 0;
        QSqlQuery short_ = RunSql(db,
            QStringLiteral("select m.cardid, total(m.zjmoney)-total(m.jsmoney), ifnull(c.ljmoney, 0) from cardinout m left join card c on c.id=m.cardid "
                           "where m.checkid=? group by m.cardid order by min(m.id)"),
            { mark });
        while (short_.next()) {
            const bool isShort = short_.value(2).toDouble() + 1e-9 < short_.value(1).toDouble();
            if (card == 0 || isShort) {
                card = short_.value(0).toLongLong();
                topUp = short_.value(1).toDouble();
            }
            if (isShort)
                break;
        }
        short_.finish();
        RecordRow row(db, QStringLiteral("cardinout"));
        row.Set(QStringLiteral("id"), NextId(db, QStringLiteral("cardinout")));
        row.Set(QStringLiteral("cardid"), card);
        row.Set(QStringLiteral("rq"), date);
        row.Set(QStringLiteral("runner"), user);
        row.Set(QStringLiteral("description"),
            why + QStringLiteral("，此单充值的【") + NumberText(topUp) + QStringLiteral("】已被消费，未能扣回。"));
        row.Set(QStringLiteral("checkid"), mark);
        row.Insert();
    }
    RunSql(db, QStringLiteral("release cardmark"));
    tx.Commit();
}

} // namespace

void UseCardMark(Session& s, qint64 mark)
{
    if (mark >= 0)
        return;
    if (CardMarkGivenBack(s.db, mark))
        throw CardMarkRefusal(kMoveRefused);
    s.CardMarks.insert(mark);
}

bool CardMarkGivenBack(QSqlDatabase& db, qint64 mark)
{
    if (mark >= 0 || !HasCardMoveLinks(db))
        return false;
    QSqlQuery q = RunSql(db,
        QStringLiteral("select 1 from cardinout where checkid=? and (substr(description, 1, length(?))=? or substr(description, 1, length(?))=?) limit 1"),
        { mark, kSessionEnded, kSessionEnded, kServerStarted, kServerStarted });
    return q.next();
}

void RefuseGivenBackMark(QSqlDatabase& db, qint64 mark)
{
    if (CardMarkGivenBack(db, mark))
        throw CardMarkRefusal(kSaveRefused);
}

void GiveBackSessionCardMoves(Session& s)
{
    if (s.CardMarks.isEmpty() && !g_anyLeft.load())
        return;
    if (!s.db.isOpen())
        return; // nothing was moved on a closed set; the start sweeps the rest
    const QString file = GateKeyOf(s.db);
    QSet<qint64> marks = std::exchange(s.CardMarks, {});
    marks.unite(TakeLeftOver(file));
    if (marks.isEmpty())
        return;
    QList<qint64> order(marks.cbegin(), marks.cend());
    std::sort(order.begin(), order.end(), std::greater<qint64>());
    const QString date = s.SessionDate.isEmpty() ? Today() : s.SessionDate;
    // A session ends from its module's destructor too: nothing leaves here.
    try {
        const WriterScope onWriter(s);
        for (const qint64 mark : order) {
            try {
                GiveBack(s.db, mark, kSessionEnded, date, s.SessionUser);
            } catch (const std::exception&) {
                KeepLeftOver(file, mark);
            }
        }
    } catch (...) {
        for (const qint64 mark : order)
            KeepLeftOver(file, mark);
    }
}

int GiveBackCardMovesOfEndedSessions(const QString& path)
{
    const QString name = QStringLiteral("cardmarks-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int given = 0;
    {
        QSqlDatabase db = OpenDatabaseFile(path, name);
        try {
            if (db.isOpen() && HasCardMoveLinks(db)) {
                // The marks whose moves still take from or put on a card;
                // those a save claimed, an Esc or an earlier end gave back
                // come to nothing.
                QList<qint64> marks;
                {
                    QSqlQuery q = RunSql(db,
                        QStringLiteral("select checkid from cardinout where checkid<0 group by checkid, cardid "
                                       "having abs(total(jsmoney)-total(zjmoney))>=5e-9 order by checkid desc"));
                    while (q.next())
                        if (marks.isEmpty() || marks.last() != q.value(0).toLongLong())
                            marks.append(q.value(0).toLongLong());
                }
                for (const qint64 mark : marks) {
                    try {
                        if (CardMarkGivenBack(db, mark))
                            continue; // a top-up spent since, noted as its session ended
                        QSqlQuery first = RunSql(db, QStringLiteral("select runner from cardinout where checkid=? order by id limit 1"), { mark });
                        const QString runner = first.next() ? first.value(0).toString() : QString();
                        first.finish();
                        GiveBack(db, mark, kServerStarted, Today(), runner);
                        ++given;
                    } catch (const std::exception&) {
                        // left to the next start
                    }
                }
            }
        } catch (const std::exception&) {
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return given;
}
