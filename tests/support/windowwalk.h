#pragma once
// The look the window walks take at a window as it comes up: on every page
// or tab there is something to work with, the window lies wholly on its
// screen, and it keeps its size while its query runs three times. A Walker
// looks so at every modal window that comes up while it lives, and closes
// it; what is wrong is collected, window by window.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <typeinfo>

namespace WindowWalk {

// What a clerk can work with: anything to type into, choose from, tick or
// pick a row of; the scroll bars of a scrolled area are not.
inline bool IsInput(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

inline bool IsButton(const QWidget* w) { return qobject_cast<const QAbstractButton*>(w) != nullptr; }

// root itself (a page that is one grid) or anything in it.
inline bool HasVisible(const QWidget* root, bool (*kind)(const QWidget*))
{
    if (root->isVisible() && kind(root))
        return true;
    for (const QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && kind(w))
            return true;
    return false;
}

// The window's class as the code names it (most windows have no meta
// object of their own).
inline QString ClassName(const QWidget* w)
{
    const char* mangled = typeid(*w).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

// Windows whose whole content is buttons: a message, the about boxes and
// the flow pages of pictures.
inline bool ButtonsOnly(const QWidget* w)
{
    if (qobject_cast<const QMessageBox*>(w))
        return true;
    const QString cls = ClassName(w);
    return cls == QLatin1String("TFabout") || cls == QLatin1String("TFflow") || cls == QLatin1String("TFeasyflow")
        || cls == QLatin1String("TFkhclear") || cls == QLatin1String("TFerrorcl");
}

inline QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

// The window's query (or refresh) button: a visible, enabled one.
inline QAbstractButton* QueryButton(QWidget* window)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && b->isVisible() && b->isEnabled()
            && (Plain(b->text()).startsWith(QStringLiteral("查询")) || Plain(b->text()).startsWith(QStringLiteral("刷新"))))
            return b;
    return nullptr;
}

class Walker : public QObject {
public:
    // rerun: the query of a window without a query button (the window's own
    // rerun after a sort, say); false when it has none.
    explicit Walker(std::function<bool(QWidget*)> rerun = {}) : m_rerun(std::move(rerun))
    {
        m_timer.setInterval(15);
        connect(&m_timer, &QTimer::timeout, this, &Walker::Poll);
        m_timer.start();
    }

    // What is walked now (the findings name it), and the clerk's steps in
    // its first window before that window closes.
    void Begin(const QString& label, std::function<void(QWidget*)> then = {})
    {
        m_label = label;
        m_then = std::move(then);
        m_windows = 0;
    }
    int Windows() const { return m_windows; }

    // Findings another branch mends, text pieces: reported, not failed.
    QStringList mendedElsewhere;

    QStringList seen;     // every window looked at: class and caption
    QStringList findings; // what is wrong
    QStringList known;    // findings of mendedElsewhere

    // Looks at the window and closes it.
    void Handle(QWidget* w)
    {
        m_handled.append(w);
        const bool first = m_windows++ == 0;
        QCoreApplication::processEvents();
        if (!w->isVisible())
            return;
        Look(w);
        if (first && m_then && w->isVisible())
            m_then(w);
        Close(w);
    }

    // Looks at the window, and leaves it open.
    void Look(QWidget* w)
    {
        const QString name = QStringLiteral("%1 「%2」").arg(ClassName(w), w->windowTitle());
        seen << name;
        Fits(w, name);
        Pages(w, name);
        Query(w, name);
    }

private:
    void Fail(const QString& name, const QString& what)
    {
        const QString finding = m_label + QStringLiteral(" → ") + name + QStringLiteral(": ") + what;
        for (const QString& k : mendedElsewhere)
            if (finding.contains(k)) {
                known << finding;
                return;
            }
        findings << finding;
    }

    void Poll()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || m_pending)
            return;
        for (const QPointer<QWidget>& h : m_handled)
            if (h == top)
                return;
        // A posted call: a dialog the window opens runs an event loop of
        // its own, in which this timer goes on polling.
        m_pending = true;
        QPointer<QWidget> p(top);
        QMetaObject::invokeMethod(
            this,
            [this, p] {
                m_pending = false;
                if (p)
                    Handle(p);
            },
            Qt::QueuedConnection);
    }

    void Fits(QWidget* w, const QString& name)
    {
        const QRect area = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        if (!area.contains(frame))
            Fail(name, QStringLiteral("off the screen: frame %1,%2 %3×%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow() && !w->rect().contains(child->geometry()))
                Fail(name, QStringLiteral("%1 %2 reaches past the window's edge").arg(ClassName(child), child->objectName()));
    }

    void Pages(QWidget* w, const QString& name)
    {
        bool tabs = false;
        for (QTabWidget* t : w->findChildren<QTabWidget*>()) {
            if (!t->isVisible() || t->window() != w)
                continue;
            tabs = true;
            const int keep = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i) || !t->isTabEnabled(i))
                    continue;
                const QRect tab = t->tabBar()->tabRect(i);
                if (t->tabBar()->rect().contains(tab.center()))
                    QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, tab.center());
                if (t->currentIndex() != i)
                    t->setCurrentIndex(i); // a tab scrolled out of the bar
                QCoreApplication::processEvents();
                if (!HasVisible(t->widget(i), IsInput))
                    Fail(name, QStringLiteral("page %1 has nothing to work with").arg(Plain(t->tabText(i))));
            }
            if (keep >= 0 && t->isTabVisible(keep))
                t->setCurrentIndex(keep);
            QCoreApplication::processEvents();
        }
        if (tabs)
            return;
        if (ButtonsOnly(w) ? !HasVisible(w, IsButton) : !HasVisible(w, IsInput))
            Fail(name, QStringLiteral("nothing to work with"));
    }

    void Query(QWidget* w, const QString& name)
    {
        auto run = [&] {
            if (QAbstractButton* query = QueryButton(w)) {
                QTest::mouseClick(query, Qt::LeftButton);
                return true;
            }
            return m_rerun && m_rerun(w);
        };
        const QSize before = w->size();
        for (int n = 1; n <= 3 && w->isVisible(); ++n) {
            if (!run())
                return;
            QCoreApplication::processEvents();
            if (w->isVisible() && w->size() != before) {
                Fail(name, QStringLiteral("%1×%2 after query %3, %4×%5 before")
                               .arg(w->width())
                               .arg(w->height())
                               .arg(n)
                               .arg(before.width())
                               .arg(before.height()));
                return;
            }
        }
        if (w->isVisible())
            Fits(w, name + QStringLiteral(" after its queries"));
    }

    static void Close(QWidget* w)
    {
        QPointer<QWidget> p(w);
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog)
            dialog->reject();
        else
            w->close();
        QCoreApplication::processEvents();
        // A window that asks first (and was answered Esc) goes all the same.
        if (p && p->isVisible()) {
            if (dialog)
                dialog->QDialog::done(QDialog::Rejected);
            else
                p->hide();
        }
    }

    std::function<bool(QWidget*)> m_rerun;
    QTimer m_timer;
    bool m_pending = false;
    QString m_label;
    std::function<void(QWidget*)> m_then;
    int m_windows = 0;
    QList<QPointer<QWidget>> m_handled;
};

} // namespace WindowWalk
