#pragma once
// A call that waits a bounded time for its answer, and what a broken link
// leaves known of the call it broke: whether its request went out. A
// counter's write (a document's save or audit, a card move) waits so long
// for its answer, a network that stops answering without closing the link
// counts as broken then, and the window tells the clerk what may have
// happened on the server.
#include <QString>
#include <QStringList>

class WireClient;

namespace ReplyWait {

// How long a counter's write waits for its answer: twelve times the write
// bound (5 s) for which a client's change may hold the write gate, and as
// long as the longest statement a client may run, so that a busy or slow
// server answers well within it; a stalled disk that holds a save for
// 30 s still answers it.
constexpr int kCounterReplyWaitMs = 60000;

// The call on link, waiting at most waitMs for any part of its answer: past
// it the link is closed and the call throws LinkError.
QString CallWithin(WireClient& link, const QString& method, const QStringList& args, int waitMs);

// Whether the request of the last call sent on this thread went out, whole
// or in part: after a LinkError, whether the server may have done the
// call's work.
bool RequestSent();

} // namespace ReplyWait
