/*
 * Keeps one process-wide table of automation methods by lower-cased name, so lookups ignore case;
 * a mutex guards registration and lookup.
 */
#include "session/methods.h"

#include "session/sessionconnections.h"

#include <QHash>
#include <QMutex>

namespace {
QMutex g_lock;
QHash<QString, MethodFn>& Table()
{
    static QHash<QString, MethodFn> table;
    return table;
}
}

void RegisterMethod(const QString& name, MethodFn fn)
{
    QMutexLocker hold(&g_lock);
    // A name registered twice keeps the later function.
    Table().insert(name.toLower(), std::move(fn));
}

void RegisterWritingMethod(const QString& name, MethodFn fn)
{
    RegisterMethod(name, [fn = std::move(fn)](Session& s, const QStringList& args) {
        // The scope lives for the whole call and is released when the method returns or throws.
        WriterScope onWriter(s);
        return fn(s, args);
    });
}

const MethodFn* FindMethod(const QString& name)
{
    QMutexLocker hold(&g_lock);
    auto it = Table().constFind(name.toLower());
    return it == Table().constEnd() ? nullptr : &it.value();
}

void RegisterAllMethods()
{
    static QMutex once;
    static bool done = false;
    QMutexLocker hold(&once);
    if (done)
        return;
    RegisterSessionMethods();
    RegisterLoginMethods();
    RegisterWriterMethods();
    RegisterPostingMethods();
    RegisterGenerationMethods();
    RegisterMaintenanceMethods();
    // Set only after every Register* call returns, so a throw leaves the next call to run them all
    // again.
    done = true;
}
