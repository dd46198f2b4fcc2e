#include "Umyhint.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

Tfmyhint::Tfmyhint(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("fmyhint"));
    HintMode = kBackupHintMode;
    setFixedSize(360, 120);
    Label1 = new QLabel(QStringLiteral("正在处理，请稍候……"), this);
    Label2 = new QLabel(QStringLiteral("0%"), this);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label3, 1, 0, 1, 2);
    grid->addWidget(ProgressBar1, 2, 0, 1, 2);
}

void Tfmyhint::ShowHint(const QString& caption)
{
    setWindowTitle(caption);
    show();
    // Laid out and drawn now: the work that follows keeps the loop busy.
    QCoreApplication::sendPostedEvents(this);
    repaint();
}

void Tfmyhint::SetProgress(const QString& fileName, int percent)
{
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
