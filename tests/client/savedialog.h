#pragma once
// Answers the save dialog of a spreadsheet export as a clerk does: the real
// dialog, the file name typed and Enter pressed, or Esc for an empty path.
#include "clientfixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

// suggested: where the dialog offered to save, when given.
inline void WhenSaveDialog(const QString& path, QString* suggested = nullptr)
{
    WhenModal<QFileDialog>([path, suggested](QFileDialog* dialog) {
        if (suggested)
            *suggested = dialog->selectedFiles().value(0);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (path.isEmpty() || !name) {
            EXPECT_TRUE(name) << "the dialog has its name field";
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        name->setFocus();
        // Typed as a whole: QTest types only ASCII key by key.
        name->selectAll();
        name->insert(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}
