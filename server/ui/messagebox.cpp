/*
 * Both helpers build a modal QMessageBox on the stack, give its standard buttons Chinese captions
 * and block in exec() until it is closed.
 */
#include "messagebox.h"

#include <QMessageBox>
#include <QPushButton>

void ShowMessage(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::Yes);
    // Only the Yes button answers true; closing the box any other way gives false.
    return box.exec() == QMessageBox::Yes;
}
