#include "cards/cardmarks.h"

#include "cards/cardlinks.h"
#include "cards/cardundo.h"
#include "session/serverlog.h"
#include "numtext.h"
#include "schema.h"
#include "session/sessionconnections.h"
#include "storage/writercore.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <atomic>

namespace {

const QString kSaveRefused = QStringLiteral("此单在储值卡上的消费或充值已在连接结束时退回，此单没有保存，请关闭此单后重新录入。");
const QString kMoveRefused = QStringLiteral("此单在储值卡上的消费或充值已在连接结束时退回，此单不能再用储值卡，请关闭此单后重新录入。");
const QString kOthersMove = QStringLiteral("此单的储值卡标记属于另一个连接上的单据，此次储值卡消费或充值没有进行。");
const QString kOthersSave = QStringLiteral("此单的储值卡标记属于另一个连接上的单据，此单没有保存。");

// How long one turn at the write gate gives marks back.
constexpr qint64 kTurnMs = 40;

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

// Who holds each mark in use, by the file it is used on: the session whose
// window moved a card under it first, for as long as that session lives. A
// mark its session could not give back as it ended stays held, by nobody,
// until the next end or start gives it back.
QMutex g_ownersLock;
QHash<QString, QHash<qint64, quint64>> g_owners;
std::atomic<quint64> g_nextOwner { 0 };
constexpr quint64 kNobody = 0;

// Whether another session holds the mark on the file of s. With take, a
// mark nobody holds becomes the session's.
bool OthersMark(Session& s, qint64 mark, bool take)
{
    if (mark >= 0)
        return false;
    if (s.CardOwner == 0)
        s.CardOwner = ++g_nextOwner;
    const QString file = GateKeyOf(s.db);
    QMutexLocker hold(&g_ownersLock);
    QHash<qint64, quint64>& owners = g_owners[file];
    const auto it = owners.constFind(mark);
    if (it != owners.cend())
        return it.value() != s.CardOwner;
    if (take) {
        owners.insert(mark, s.CardOwner);
        s.OwnCardMarks.insert(mark, file);
    }
    return false;
}

// The end of a session: its marks are held no more, but for those in
// stillOpen (given back by nobody yet), which nobody holds from now on.
void ReleaseMarks(Session& s, const QSet<qint64>& stillOpen)
{
    QMutexLocker hold(&g_ownersLock);
    for (auto it = s.OwnCardMarks.cbegin(); it != s.OwnCardMarks.cend(); ++it) {
        QHash<qint64, quint64>& owners = g_owners[it.value()];
        if (stillOpen.contains(it.key()))
            owners.insert(it.key(), kNobody);
        else
            owners.remove(it.key());
        if (owners.isEmpty())
            g_owners.remove(it.value());
    }
    s.OwnCardMarks.clear();
}

// The marks given back from the left-over ones are held by nobody no more.
void ForgetHeldByNobody(const QString& file, const QSet<qint64>& marks)
{
    QMutexLocker hold(&g_ownersLock);
    auto owners = g_owners.find(file);
    if (owners == g_owners.end())
        return;
    for (const qint64 mark : marks)
        if (owners->value(mark, 1) == kNobody)
            owners->remove(mark);
    if (owners->isEmpty())
        g_owners.erase(owners);
}

QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// One mark, inside the caller's transaction; throws on a database failure.
// A top-up its card has spent since is not taken back: the money came in
// and went out again. A row of no amount says so on the card, and closes
// the mark, so that no later end or start takes it back after the clerk has
// put the card right by hand.
void GiveBack(QSqlDatabase& db, qint64 mark, const QString& why, const QString& date, const QString& user)
{
    RunSql(db, QStringLiteral("savepoint cardmark"));
    CardUndo undo { mark, why, date, user, QString() };
    undo.markBack = true;
    const CardUndoResult undone = UndoCardMoves(db, undo);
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
        row.Set(QStringLiteral("markback"), 1);
        row.Insert();
    }
    RunSql(db, QStringLiteral("release cardmark"));
}

// What giving the moves under the mark back does, card by card, for the log
// and the server's window: the spends put back on a card, the top-ups taken
// off it.
QStringList GivenBackText(QSqlDatabase& db, qint64 mark, const QString& runner)
{
    QStringList lines;
    QSqlQuery q = RunSql(db,
        QStringLiteral("select ifnull(c.number, m.cardid), total(m.jsmoney)-total(m.zjmoney) from cardinout m left join card c on c.id=m.cardid "
                       "where m.checkid=? group by m.cardid order by min(m.id)"),
        { mark });
    while (q.next()) {
        const double spent = q.value(1).toDouble();
        if (std::abs(spent) < 5e-9)
            continue;
        lines << QStringLiteral("服务器重启：%1未保存的单据用过的储值卡【%2】，%3【%4】。")
                     .arg(runner.isEmpty() ? QString() : QStringLiteral("操作员【%1】").arg(runner), q.value(0).toString(),
                         spent > 0 ? QStringLiteral("已退回其消费") : QStringLiteral("已扣回其充值"), NumberText(std::abs(spent)));
    }
    return lines;
}

// The marks from the front of marks, in one write transaction and one turn
// at the write gate, for as long as a turn lasts (one mark at least), so
// that a counter's save that asks meanwhile waits for one short turn. user
// empty: the one who made the mark's first move. A mark that fails goes to
// failed and the others commit; when the commit fails, every mark of the
// turn does. Answers how many marks the turn took from the list; *given
// counts those it gave back.
qsizetype GiveBackTurn(QSqlDatabase& db, const QList<qint64>& marks, qsizetype from, const QString& why, const QString& date,
    const QString& user, int* given, QList<qint64>* failed, QStringList* said = nullptr)
{
    qsizetype i = from;
    int done = 0;
    QList<qint64> failedNow;
    QStringList saidNow;
    try {
        WriteTransaction tx(db);
        AddCardMoveLinks(db);
        QElapsedTimer turn;
        turn.start();
        do {
            const qint64 mark = marks.at(i++);
            RunSql(db, QStringLiteral("savepoint cardturn"));
            try {
                // The first to commit decides: a save that claimed the mark
                // left nothing under it, an earlier give-back marked it.
                if (!CardMarkGivenBack(db, mark)) {
                    QString runner = user;
                    if (runner.isEmpty()) {
                        QSqlQuery first = RunSql(db, QStringLiteral("select runner from cardinout where checkid=? order by id limit 1"), { mark });
                        runner = first.next() ? first.value(0).toString() : QString();
                    }
                    if (said)
                        saidNow += GivenBackText(db, mark, runner);
                    GiveBack(db, mark, why, date, runner);
                    ++done;
                }
                RunSql(db, QStringLiteral("release cardturn"));
            } catch (const std::exception&) {
                RunSql(db, QStringLiteral("rollback to cardturn"));
                RunSql(db, QStringLiteral("release cardturn"));
                failedNow << mark;
            }
        } while (i < marks.size() && turn.elapsed() < kTurnMs);
        tx.Commit();
    } catch (const std::exception&) {
        *failed += marks.mid(from, i - from);
        return qMax<qsizetype>(i - from, 1);
    }
    *given += done;
    *failed += failedNow;
    if (said)
        *said += saidNow;
    return i - from;
}

// The marks of the session whose moves still take from or put on a card:
// those a save claimed, or whose window took back what it moved, are no
// longer the session's to give back.
void ForgetSettledMarks(Session& s)
{
    QStringList marks;
    for (const qint64 mark : std::as_const(s.CardMarks))
        marks << QString::number(mark);
    QSet<qint64> open;
    QSqlQuery q = RunSql(s.db,
        QStringLiteral("select distinct checkid from (select checkid from cardinout where checkid in (%1) group by checkid, cardid "
                       "having abs(total(jsmoney)-total(zjmoney))>=5e-9)")
            .arg(marks.join(QLatin1Char(','))));
    while (q.next())
        open.insert(q.value(0).toLongLong());
    s.CardMarks = open;
}

} // namespace

QString TooManyCardMarksText()
{
    return QStringLiteral("此客户端未保存的单据中已有 %1 张用过储值卡，请先保存或关闭这些单据，再用储值卡。").arg(kMaxSessionCardMarks);
}

void UseCardMark(Session& s, qint64 mark)
{
    if (mark >= 0)
        return;
    if (CardMarkGivenBack(s.db, mark))
        throw CardMarkRefusal(kMoveRefused);
    if (OthersMark(s, mark, true))
        throw CardMarkRefusal(kOthersMove);
    if (s.CardMarks.contains(mark))
        return;
    if (s.CardMarks.size() >= kMaxSessionCardMarks)
        ForgetSettledMarks(s);
    if (s.CardMarks.size() >= kMaxSessionCardMarks)
        throw CardMarkRefusal(TooManyCardMarksText());
    s.CardMarks.insert(mark);
}

void RefuseMarkOfOthers(Session& s, qint64 mark)
{
    RefuseGivenBackMark(s.db, mark);
    if (OthersMark(s, mark, false))
        throw CardMarkRefusal(kOthersSave);
}

bool CardMarkGivenBack(QSqlDatabase& db, qint64 mark)
{
    if (mark >= 0 || !HasCardMoveLinks(db) || !HasCardMarkBacks(db))
        return false;
    QSqlQuery q = RunSql(db, QStringLiteral("select 1 from cardinout where checkid=? and markback=1 limit 1"), { mark });
    return q.next();
}

void RefuseGivenBackMark(QSqlDatabase& db, qint64 mark)
{
    if (CardMarkGivenBack(db, mark))
        throw CardMarkRefusal(kSaveRefused);
}

void GiveBackSessionCardMoves(Session& s)
{
    if (s.CardMarks.isEmpty() && !g_anyLeft.load()) {
        ReleaseMarks(s, {});
        return;
    }
    if (!s.db.isOpen()) {
        // nothing was moved on a closed set; the start sweeps the rest
        ReleaseMarks(s, s.CardMarks);
        return;
    }
    const QString file = GateKeyOf(s.db);
    QSet<qint64> marks = std::exchange(s.CardMarks, {});
    const QSet<qint64> leftOver = TakeLeftOver(file);
    marks.unite(leftOver);
    if (marks.isEmpty()) {
        ReleaseMarks(s, {});
        return;
    }
    QList<qint64> order(marks.cbegin(), marks.cend());
    std::sort(order.begin(), order.end(), std::greater<qint64>());
    const QString date = s.SessionDate.isEmpty() ? Today() : s.SessionDate;
    // A session ends from its module's destructor too: nothing leaves here.
    // The marks go back in short turns at the write gate: the counters that
    // ask meanwhile wait for one turn, not for all of them.
    int given = 0;
    QList<qint64> failed;
    for (qsizetype i = 0; i < order.size();) {
        try {
            const WriterScope onWriter(s);
            i += GiveBackTurn(s.db, order, i, kMarkBackSessionEnded, date, s.SessionUser, &given, &failed);
        } catch (...) {
            failed += order.mid(i);
            break;
        }
    }
    for (const qint64 mark : std::as_const(failed))
        KeepLeftOver(file, mark);
    const QSet<qint64> stillOpen(failed.cbegin(), failed.cend());
    ReleaseMarks(s, stillOpen);
    ForgetHeldByNobody(file, leftOver - stillOpen);
}

int GiveBackCardMovesOfEndedSessions(const QString& path, const std::function<bool()>& goOn, bool* left, QStringList* said)
{
    if (left)
        *left = false;
    const QString name = QStringLiteral("cardmarks-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int given = 0;
    {
        QSqlDatabase db = OpenDatabaseFile(path, name);
        try {
            if (db.isOpen() && HasCardMoveLinks(db)) {
                AddMissingCardMoveLinks(db);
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
                // In short turns at the write gate, after the counters
                // that wait; a mark that fails is left to the next start.
                QList<qint64> failed;
                for (qsizetype i = 0; i < marks.size();) {
                    if (goOn && !goOn()) {
                        if (left)
                            *left = true;
                        break;
                    }
                    i += GiveBackTurn(db, marks, i, kMarkBackServerStarted, Today(), QString(), &given, &failed, said);
                }
            }
        } catch (const std::exception&) {
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return given;
}

CardMarksAfterStart::CardMarksAfterStart(const QStringList& paths, int beforeMs)
{
    // Before the listener, for a few seconds at most: a few marks (a killed
    // server's few open windows) are back before any session opens.
    QDeadlineTimer before(beforeMs);
    QStringList rest;
    for (const QString& path : paths) {
        bool left = false;
        GiveBackCardMovesOfEndedSessions(path, [&] { return !before.hasExpired(); }, &left, &m_said);
        if (left)
            rest << path;
    }
    if (rest.isEmpty())
        return;
    // The rest while the counters work, in short turns at the write gate.
    m_handedOn = true;
    m_thread = std::thread([this, rest] {
        WriterCore::OnEveryCore();
        for (const QString& path : rest) {
            // Said in the log as they go back: the start's notices are out by now.
            QStringList said;
            GiveBackCardMovesOfEndedSessions(path, [this] { return !m_stop.load(); }, nullptr, &said);
            for (const QString& line : said)
                ServerLog::Write(line);
        }
        m_done = true;
    });
}

CardMarksAfterStart::~CardMarksAfterStart()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool CardMarksAfterStart::Busy() const { return m_thread.joinable() && !m_done.load(); }
