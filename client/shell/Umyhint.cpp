/*
 * A small stay-on-top dialog, with a title bar but no close button, that shows one of two faces
 * kept in a stack. One face has a percentage, a bar and a file label; the other has a message and
 * a busy bar. HintMode, set before ShowHint, picks the face. SetProgress and SetDone then update
 * the progress face and repaint at once, since the caller's work keeps the event loop from
 * drawing. The user cannot close it by button, close event or Esc.
 */
#include "Umyhint.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

Tfmyhint::Tfmyhint(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmyhint"));
    // Backup mode stays in force until the opener sets HintMode.
    HintMode = kBackupHintMode;
    setFixedSize(360, 120);
    Notebook1 = new QStackedWidget(this);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(Notebook1);

    backuphint = new QWidget(Notebook1);
    backuphint->setObjectName(QStringLiteral("backuphint"));
    Label1 = new QLabel(QStringLiteral("已完成："), backuphint);
    Label2 = new QLabel(QStringLiteral("0%"), backuphint);
    Label3 = new QLabel(backuphint);
    ProgressBar1 = new QProgressBar(backuphint);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    auto* grid = new QGridLayout(backuphint);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(ProgressBar1, 1, 0, 1, 2);
    grid->addWidget(Label3, 2, 0, 1, 2);
    Notebook1->addWidget(backuphint);

    ybhint = new QWidget(Notebook1);
    ybhint->setObjectName(QStringLiteral("ybhint"));
    Label4 = new QLabel(ybhint);
    Label4->setWordWrap(true);
    // The busy bar stands where the waiting face had its animation clip;
    // it runs only once the face is shown.
    Animate1 = new QProgressBar(ybhint);
    Animate1->setTextVisible(false);
    // A range of 0 to 1 shows a still bar; ShowHint sets 0 to 0, which QProgressBar draws as a
    // busy indicator.
    Animate1->setRange(0, 1);
    auto* waiting = new QVBoxLayout(ybhint);
    waiting->addStretch();
    waiting->addWidget(Label4);
    waiting->addWidget(Animate1);
    waiting->addStretch();
    Notebook1->addWidget(ybhint);
    Notebook1->setCurrentWidget(backuphint);
}

void Tfmyhint::ShowHint(const QString& caption)
{
    setWindowTitle(caption);
    // Prepare and verify modes show the waiting face; any other value keeps whichever face was
    // shown last.
    if (HintMode == kBackupHintMode) {
        Notebook1->setCurrentWidget(backuphint);
        // Cleared so that no text from an earlier run shows before the first SetProgress.
        Label2->clear();
        Label3->clear();
    } else if (HintMode == kPrepareHintMode || HintMode == kVerifyHintMode) {
        Notebook1->setCurrentWidget(ybhint);
        Label4->setText(HintMode == kPrepareHintMode ? QStringLiteral("系统正在准备将要导出的数据，请稍候...")
                                                     : QStringLiteral("系统正在验证数据，请稍候..."));
        Animate1->setRange(0, 0); // running
    }
    show();
    // Laid out and drawn now: the work that follows keeps the loop busy.
    QCoreApplication::sendPostedEvents(this);
    repaint();
}

void Tfmyhint::SetProgress(const QString& fileName, int percent)
{
    // The label shows percent as given; QProgressBar leaves its value unchanged for numbers
    // outside 0 to 100.
    Label2->setText(QString::number(percent) + QStringLiteral("%"));
    Label3->setText(fileName);
    ProgressBar1->setValue(percent);
    repaint();
}

void Tfmyhint::SetDone(const QString& text)
{
    Label3->setText(text);
    repaint();
}

// Ignoring the event refuses close() as well as the title bar, so the dialog can only be hidden.
void Tfmyhint::closeEvent(QCloseEvent* event)
{
    // Only the opener ends it.
    event->ignore();
}

void Tfmyhint::keyPressEvent(QKeyEvent* event)
{
    // QDialog would treat Esc as reject(), hiding the dialog without a close event.
    if (event->key() == Qt::Key_Escape)
        return; // no way to close it from the keyboard either
    QDialog::keyPressEvent(event);
}
