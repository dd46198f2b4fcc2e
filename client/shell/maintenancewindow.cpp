/*
 * A dialog that explains a maintenance task, then lets the user run it. Run asks each question,
 * calls the server method and reports the outcome. The run button calls Run through Guarded, so an
 * exception thrown by the call is handled there.
 */
#include "maintenancewindow.h"
#include "Udata.h"
#include "Uerror.h"
#include "shell/prompts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MaintenanceWindow::MaintenanceWindow(const Texts& texts, QWidget* parent) : QDialog(parent), m_texts(texts)
{
    setWindowTitle(texts.caption);
    auto* outer = new QVBoxLayout(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // The panel takes focus when the window is shown, and both buttons have autoDefault off, so
    // pressing Enter does not start the task.
    Panel1->setFocusPolicy(Qt::StrongFocus);
    auto* lines = new QVBoxLayout(Panel1);
    lines->setContentsMargins(20, 16, 20, 16);
    lines->setSpacing(8);
    for (const QString& line : texts.lines)
        lines->addWidget(new QLabel(line, Panel1));
    outer->addWidget(Panel1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    RunButton = new QPushButton(texts.runCaption, this);
    CloseButton = new QPushButton(QStringLiteral("退出(&C)"), this);
    RunButton->setAutoDefault(false);
    CloseButton->setAutoDefault(false);
    buttons->addWidget(RunButton);
    buttons->addWidget(CloseButton);
    outer->addLayout(buttons);
    connect(RunButton, &QPushButton::clicked, this, [this] { Guarded([this] { Run(); }); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void MaintenanceWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Panel1->setFocus();
}

void MaintenanceWindow::Run()
{
    // The first "No" answer stops before any server call.
    for (const QString& question : m_texts.questions)
        if (!AskYesNo(question))
            return;
    QString reply;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    // Restore re-enables the window and restores the cursor on every exit, including an exception
    // thrown by Call.
    struct Restore {
        MaintenanceWindow* w;
        ~Restore()
        {
            w->setEnabled(true);
            QGuiApplication::restoreOverrideCursor();
        }
    } restore { this };
    reply = ::data->Call(m_texts.method);
    // Example: with replyTellsDone set, a reply such as "已清理 5 条" is shown and the window closes,
    // while "false" or an empty reply just returns. Without replyTellsDone, only "true" closes the
    // window, and it shows done.
    const bool told = m_texts.replyTellsDone && !reply.isEmpty() && reply != QLatin1String("false");
    if (reply != QLatin1String("true") && !told)
        return;
    ShowMessage(told && reply != QLatin1String("true") ? reply : m_texts.done, kInfoCaption);
    accept();
}
