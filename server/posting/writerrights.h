#pragma once
// The rights of the windows that write drafts and base lists, held by the
// server whoever calls: a draft of a kind needs the right to enter that
// kind of document, a base record the right of its list, a business
// template the template right. A call refused fails with
// "对不起，您没有此项操作的权限（" + the right + "）。" and writes nothing.
#include "queries/clientwrites.h"
#include "session/methods.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace WriterRights {

// The right to enter documents of type djtype (clientwrites.h).
using ClientWrites::EntryRightOf;

// The windows whose records writeBaseinfo writes, each with the right its
// list opens with (empty where only the action's own right counts).
const QHash<QString, QString>& BaseLists();

// The opening windows (writebegininfo), each with its right.
const QHash<QString, QString>& OpeningWindows();

// What a call answers for a window its writer does not know.
QString UnknownWindowText(const QString& wname);

// The rights writeBaseinfo needs for a record of list wname and action
// dotype (添加, 修改, 删除). A window not in BaseLists() throws MethodError:
// the users' window (only the user calls write users), an opening window
// (only the opening writer, with its checks), or one that does not exist.
QStringList BaseListRights(const QString& wname, const QString& dotype);

// The rights writecheckinfo needs for its arguments, decided by what it
// writes: the stored document's kind for a deletion; for a save, the kind
// the header carries (the window's kind or its template), which must be
// the window's, and for a change the stored document's kind too. An
// unknown window, or a kind that is not the window's, throws MethodError.
QStringList DocumentWriterRights(Session& s, const QStringList& args);

// fn run only when the session's user holds every right rights gives for
// the call's arguments.
MethodFn Needing(std::function<QStringList(Session&, const QStringList&)> rights, MethodFn fn);

// The drafts made from a report, an order, a template or a document, each
// with the right to enter what it makes.
MethodFn ForDraftMaker(const QString& method, MethodFn fn);

} // namespace WriterRights
