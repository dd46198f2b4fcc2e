#pragma once
// Drives the input dialogs a piece of code opens: each dialog runs the next
// step of the script (built and shown, not modal); a dialog without a step
// is cancelled. The modes seen are recorded.
#include "shell/Udialog.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <functional>

class DialogScript {
public:
    using Step = std::function<void(TFdialog&)>;

    DialogScript()
    {
        m_previous = SetDialogRunner([this](TFdialog& dialog) {
            modes.append(dialog.DialogMode);
            dialog.show(); // builds the mode
            QCoreApplication::processEvents();
            if (!m_steps.isEmpty())
                m_steps.takeFirst()(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
    }
    ~DialogScript() { SetDialogRunner(m_previous); }

    DialogScript& Then(Step step)
    {
        m_steps.append(std::move(step));
        return *this;
    }

    // Typical steps.
    static Step Login(const QString& user, const QString& password)
    {
        return [user, password](TFdialog& d) {
            auto* box = d.Find<QComboBox>(QStringLiteral("combobox1"));
            box->setCurrentIndex(box->findText(user));
            d.Find<QLineEdit>(QStringLiteral("MaskEdit1"))->setText(password);
            d.AcceptDialog();
        };
    }
    static Step Ok()
    {
        return [](TFdialog& d) { d.AcceptDialog(); };
    }
    static Step Cancel()
    {
        return [](TFdialog& d) { d.CancelDialog(); };
    }

    QStringList modes;

private:
    QList<Step> m_steps;
    DialogRunner m_previous;
};
