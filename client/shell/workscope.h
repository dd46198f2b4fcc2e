#pragma once
// The protocol around a long step of a window: the window disabled, the
// local databases closed around archive work, and the hint window shown,
// each undone when the scope ends, also when an error passes.
#include "Umyhint.h"

#include <QString>
#include <memory>

class QWidget;
class TBackupFile;

// The window is disabled while the step runs and enabled again whatever
// happens.
class DisabledScope {
public:
    explicit DisabledScope(QWidget* window);
    ~DisabledScope();
    DisabledScope(const DisabledScope&) = delete;
    DisabledScope& operator=(const DisabledScope&) = delete;

private:
    QWidget* m_window;
};

// The two local databases are closed while an archive is packed or
// unpacked, and opened again whatever happens (a failure shows its box).
class LocalClosedScope {
public:
    LocalClosedScope();
    ~LocalClosedScope();
    LocalClosedScope(const LocalClosedScope&) = delete;
    LocalClosedScope& operator=(const LocalClosedScope&) = delete;
};

// A hint window shown with a caption and a mode while it lives. With an
// archive, the archive's progress events move it until the scope ends.
class HintScope {
public:
    HintScope(QWidget* parent, const QString& caption, const QString& mode = kBackupHintMode, TBackupFile* archive = nullptr);
    ~HintScope();
    HintScope(const HintScope&) = delete;
    HintScope& operator=(const HintScope&) = delete;
    void Done(const QString& text) { m_hint->SetDone(text); }
    Tfmyhint* Hint() const { return m_hint.get(); }

private:
    TBackupFile* m_archive;
    std::unique_ptr<Tfmyhint> m_hint;
};
