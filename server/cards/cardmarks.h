#pragma once
// The card moves of document windows that ended unsaved with their session.
//
// A window keeps what it spends from or puts on a stored-value card under a
// mark of its own (cardlinks.h) until the save of its document claims them.
// A window lives no longer than the client connection it was opened on: when
// the session ends (the client hangs up, dies or stays silent past the idle
// time, its set is switched or closed, or the server stops) what is still
// under the session's marks goes back to the cards, each card with a card
// journal row that says why. A server that was killed does the same at its
// next start for every mark left in its sets: for a few seconds before it
// listens, and what is left then while the counters work.
//
// The marks go back in short turns at the write gate, each turn a write
// transaction in which every mark goes back whole or not at all, so a
// counter's save waits for one short turn, not for a session's every mark;
// and the save of a document and the giving back of its window's moves never
// both happen: the first to commit decides, and a mark once given back is
// refused to a later save or move (CardMarkRefusal). A session holds at most
// kMaxSessionCardMarks marks whose moves no save claimed: a move under one
// more is refused in words.
#include "records/Urecord.h"
#include "session/methods.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

// The marks a session may hold open: far more document windows than a
// clerk keeps open at once.
constexpr int kMaxSessionCardMarks = 64;
// What a move under a mark beyond them answers.
QString TooManyCardMarksText();

// A save or a card move under a mark whose moves were given back: its window
// is gone. The text is the reply.
class CardMarkRefusal : public RecordError {
public:
    using RecordError::RecordError;
};

// The card method of a window: refuses (CardMarkRefusal) a mark whose moves
// were given back, a mark another session moved cards under, or one more
// than the session may hold, and keeps the mark as the session's. Inside
// the move's transaction.
void UseCardMark(Session& s, qint64 mark);

// The save that claims a mark's moves: refuses (CardMarkRefusal) a mark
// whose moves were given back, or one another session moved cards under.
// Inside the save's transaction, before the moves are claimed.
void RefuseMarkOfOthers(Session& s, qint64 mark);

// Whether the moves under the mark were given back as their session ended
// or at a start: a row of the card journal under the mark says so in its
// column markback (cardlinks.h).
bool CardMarkGivenBack(QSqlDatabase& db, qint64 mark);

// The save that claims a mark's moves for its document: refuses
// (CardMarkRefusal) a mark whose moves were given back. Inside the save's
// transaction.
void RefuseGivenBackMark(QSqlDatabase& db, qint64 mark);

// The end of a session, before its connections close: the moves under its
// marks that no save claimed go back, on the session's writing connection.
// A mark that cannot be given back now (the file busy or failing) is tried
// again as the next session on the same file ends, and at the next start. A
// top-up under a mark that its card has spent since stays as it is.
void GiveBackSessionCardMoves(Session& s);

// The start of the server: every mark in the set's file at path that no
// save claimed, in short turns at the write gate, for as long as goOn (when
// given) answers true before each turn. Answers the marks
// given back, and in *left whether some were left; a file that does not
// open, or whose card journal names no documents, has none.
// With said, a line per card whose money went back (for the log and the
// server's window) is added to it.
int GiveBackCardMovesOfEndedSessions(const QString& path, const std::function<bool()>& goOn = {}, bool* left = nullptr,
    QStringList* said = nullptr);

// What the start gives back, of the sets' files at paths: for a few seconds
// as it is made (before the listener), the rest on a thread of its own that
// its end stops.
class CardMarksAfterStart {
public:
    // How long the start gives marks back before it listens.
    static constexpr int kBeforeListeningMs = 2000;
    explicit CardMarksAfterStart(const QStringList& paths, int beforeMs = kBeforeListeningMs);
    ~CardMarksAfterStart();
    CardMarksAfterStart(const CardMarksAfterStart&) = delete;
    CardMarksAfterStart& operator=(const CardMarksAfterStart&) = delete;
    // Whether marks are still being given back after the listener started.
    bool Busy() const;
    // Whether marks were left when the start went on to listen, and handed
    // to the thread.
    bool HandedOn() const { return m_handedOn; }
    // What was given back before the listener, a line per card (those given
    // back on the thread go to the log as they go).
    QStringList Said() const { return m_said; }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_done { false };
    bool m_handedOn = false;
    QStringList m_said;
    std::thread m_thread;
};
