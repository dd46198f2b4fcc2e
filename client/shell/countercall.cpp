/*
 * Sends a counter's call over the data module's link, waiting at most CounterReplyWaitMs for its
 * answer.
 */
#include "countercall.h"

#include "Udata.h"
#include "replywait.h"

int& CounterReplyWaitMs()
{
    static int wait = ReplyWait::kCounterReplyWaitMs;
    return wait;
}

QString CounterCall(const QString& method, const QStringList& args)
{
    return ReplyWait::CallWithin(::data->SocketConnection1, method, args, CounterReplyWaitMs());
}
