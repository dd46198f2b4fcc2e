#pragma once
#include <QSqlDatabase>
#include <QString>

// What one server grants its client connections, so that a flood of
// connections or of bytes makes it refuse work instead of dying: how many
// sessions at once and from one address, how large one request may be and
// how much decoding it may build, how many bytes of unfinished requests all
// sessions may hold together, how long a request may take to arrive, and
// how long a statement a client sends may run (clientbounds.h says what
// else bounds such a statement).
struct SessionLimits {
    int maxSessions = 300;                            // a shop has tens of counters
    int maxPerAddress = 64;                           // far above a shop's counters behind one router
    qsizetype maxRequestBytes = 16 * 1024 * 1024;     // far above anything a counter sends
    // Items and nesting of one request: a counter's requests hold tens of
    // items nested five deep; 64 Ki items decode into a few MB.
    qsizetype maxRequestItems = 64 * 1024;
    int maxRequestDepth = 16;
    qsizetype pendingBudgetBytes = 64 * 1024 * 1024;  // unfinished requests of all sessions
    int frameTimeoutMs = 60000;                       // to complete a request once begun
    int firstRequestTimeoutMs = 10000;                // for a new connection to complete its first request
    // A client's statement: far above the longest report of a large shop.
    int statementTimeoutMs = 60000;
    // A client's statement that changes rows holds the account set's write
    // gate, and a counter's save that asks meanwhile waits for it (not for
    // the clients' changes queued behind it): far above the largest change
    // a window sends (a stocktaking table, points cleared over all
    // customers), and short enough that a counter barely notices.
    int writeTimeoutMs = 5000;
};

// The limits in force for new sessions and new bytes (process-wide).
SessionLimits CurrentSessionLimits();
void SetSessionLimits(const SessionLimits& limits);

// The limits of the local settings table (group "连接限制": "最多会话数",
// "每个地址最多连接数", "请求上限(MB)", "语句时限(秒)", "写语句时限(秒)"); a
// missing or unusable row keeps its default. The time of a statement that
// writes never goes beyond that of any statement.
SessionLimits ReadSessionLimits(QSqlDatabase db);

// The shared budget of bytes held for unfinished requests. Reserve answers
// false (and reserves nothing) when the bytes would go beyond the budget.
bool ReservePendingBytes(qsizetype bytes);
void ReleasePendingBytes(qsizetype bytes);
qsizetype PendingBytes();

// Raises the soft limit of open files to the hard limit; the limit now in
// force (0 when it cannot be read).
qint64 RaiseOpenFileLimit();
// The files this process may still open: its open-file limit less the
// files open now.
qint64 FilesLeft();
// Whether count more files could be opened right now, tried by duplicating
// descriptor (an open socket) and closing the copies at once.
bool DescriptorsAvailable(int descriptor, int count);

// At most the first max characters of a text the client sent, for quoting
// it in an error.
QString ShortQuote(const QString& text, int max = 40);
