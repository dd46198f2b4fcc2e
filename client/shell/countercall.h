#pragma once
// A counter's write through the data module's link (a document's save or
// audit, a card move): it waits for its answer at most CounterReplyWaitMs,
// past which the link counts as broken (LinkError, replywait.h).
#include <QString>
#include <QStringList>

QString CounterCall(const QString& method, const QStringList& args = {});
// The wait in force: ReplyWait::kCounterReplyWaitMs unless tests shorten
// it.
int& CounterReplyWaitMs();
