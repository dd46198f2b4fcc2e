/*
 * Keeps the named fields passed to and from windows as an ordered list searched linearly, and a
 * registry mapping target names to opener functions held in one function-local hash. OpenWindow
 * looks up a target and runs its opener on the caller's fields, which the opener may change in
 * place; PickRecord builds on it to drive the record picker and keep its answer only when a row
 * was really picked.
 */
#include "openers.h"

#include <QHash>

// An absent field and a field set to an empty text both give an empty string; contains tells them
// apart.
QString WindowFields::value(const QString& name) const
{
    for (const auto& [key, value] : m_items)
        if (key == name)
            return value;
    return {};
}

bool WindowFields::contains(const QString& name) const
{
    for (const auto& item : m_items)
        if (item.first == name)
            return true;
    return false;
}

void WindowFields::set(const QString& name, const QString& value)
{
    for (auto& item : m_items) {
        if (item.first == name) {
            item.second = value;
            return;
        }
    }
    m_items.append({ name, value });
}

namespace {

QHash<QString, WindowOpener>& Openers()
{
    static QHash<QString, WindowOpener> openers;
    return openers;
}

} // namespace

void RegisterWindowOpener(const QString& target, WindowOpener opener)
{
    if (opener)
        Openers().insert(target, std::move(opener));
    else
        Openers().remove(target);
}

bool HasWindowOpener(const QString& target) { return Openers().contains(target); }

WindowOpener FindWindowOpener(const QString& target) { return Openers().value(target); }

QStringList RegisteredWindowTargets()
{
    QStringList targets = Openers().keys();
    targets.sort();
    return targets;
}

bool OpenWindow(const QString& target, WindowFields& fields)
{
    // A copy: the opener may register or remove openers while it runs.
    const WindowOpener opener = Openers().value(target);
    if (!opener)
        return false;
    opener(fields);
    return true;
}

WindowFields PickRecord(const QString& chooseMode)
{
    WindowFields pick { { QStringLiteral("ChooseMode"), chooseMode }, { QStringLiteral("Caption"), chooseMode } };
    if (!OpenWindow(QStringLiteral("TFchoose"), pick) || pick.value(QStringLiteral("Picked")) != QLatin1String("true")
        || pick.value(QStringLiteral("ResultSet.id")).isEmpty())
        return {};
    return pick;
}
