#pragma once
// Drives the modal windows a piece of code opens, as a clerk would, one
// step per window: each step names the kind of window it expects and works
// on it with keys and clicks. A window of another kind, or one that comes
// after the last step, fails the test and is closed, so nothing hangs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

class ModalSteps {
public:
    ModalSteps()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { Poll(); });
        m_timer.start();
    }

    // The next modal window is a W; work acts on it (and usually closes it).
    template <class W>
    ModalSteps& On(std::function<void(W*)> work)
    {
        m_steps.push_back([work](QWidget* top) {
            W* window = dynamic_cast<W*>(top);
            if (!window)
                return false;
            work(window);
            return true;
        });
        return *this;
    }

    bool done() const { return m_steps.empty(); }

private:
    void Poll()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (m_pending || !top || (m_last && m_last == top))
            return;
        // A step may open a modal window of its own: steps run as posted
        // calls, outside the timer's slot.
        m_pending = true;
        QMetaObject::invokeMethod(&m_context, [this] {
            m_pending = false;
            QWidget* top = QApplication::activeModalWidget();
            if (!top || (m_last && m_last == top))
                return;
            m_last = top;
            if (!m_steps.empty()) {
                auto step = std::move(m_steps.front());
                m_steps.pop_front();
                if (step(top))
                    return;
            }
            ADD_FAILURE() << "an unexpected window came up: " << top->metaObject()->className() << " \""
                          << top->windowTitle().toStdString() << '"';
            if (auto* dialog = qobject_cast<QDialog*>(top))
                dialog->reject();
            else
                top->close();
        }, Qt::QueuedConnection);
    }

    std::deque<std::function<bool(QWidget*)>> m_steps;
    QPointer<QWidget> m_last;
    bool m_pending = false;
    QObject m_context;
    QTimer m_timer;
};
