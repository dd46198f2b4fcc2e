/*
 * Scope guards: each constructor makes a change and its destructor undoes it, so the change is
 * reverted on a normal return and also while an exception unwinds. HintScope also routes an
 * archive's progress callback to its hint window and detaches it again before the window is
 * destroyed.
 */
#include "workscope.h"

#include "Udata.h"
#include "Uerror.h"
#include "backupfile.h"

#include <QWidget>

DisabledScope::DisabledScope(QWidget* window) : m_window(window) { m_window->setEnabled(false); }

DisabledScope::~DisabledScope() { m_window->setEnabled(true); }

LocalClosedScope::LocalClosedScope()
{
    ::data->Dbywdata.close();
    ::data->Dbsetdata.close();
}

LocalClosedScope::~LocalClosedScope()
{
    QString error;
    // A destructor cannot pass a failure to reopen the databases on by throwing, so the failure is
    // shown in a message box instead.
    if (!::data->OpenLocalDatabases(&error))
        ShowMessage(QStringLiteral("发生") + error + QStringLiteral("错误"), kInfoCaption);
}

HintScope::HintScope(QWidget* parent, const QString& caption, const QString& mode, TBackupFile* archive) : m_archive(archive)
{
    m_hint = std::make_unique<Tfmyhint>(parent);
    m_hint->HintMode = mode;
    m_hint->ShowHint(caption);
    if (m_archive) {
        Tfmyhint* hint = m_hint.get();
        m_archive->OnProgress = [hint](const QString& file, int percent) { hint->SetProgress(file, percent); };
    }
}

HintScope::~HintScope()
{
    // The callback is cleared before m_hint is destroyed, so the archive cannot call into a hint
    // window that no longer exists.
    if (m_archive)
        m_archive->OnProgress = nullptr;
}
