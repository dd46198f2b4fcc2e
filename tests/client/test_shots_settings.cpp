// Pictures of the metadata editor on its entry-form tab and of the field
// layout window for the retail sale's header, written to the test's folder
// and, when PQ_SHOTS names a folder, there too for a look by eye.
#include "clientfixture.h"
#include "shell/Uset.h"
#include "shell/Usystemset.h"
#include "shell/rowgrid.h"

#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

namespace {

using SettingsShots = ClientFixture;

TEST_F(SettingsShots, TheMetadataEditorAndTheFieldLayoutWindow)
{
    {
        TFsystemset w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.PageControl1->setCurrentIndex(int(MetaEdit::Tab::Forms));
        TFsystemset::Page& p = w.PageOf(MetaEdit::Tab::Forms);
        p.NameBox->setEditText(QStringLiteral("零售单录入"));
        p.SetBox->setEditText(QStringLiteral("主表字段"));
        w.OpenRows(MetaEdit::Tab::Forms);
        EXPECT_GT(p.Grid->rowCount(), 20);
        QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, QStringLiteral("systemset-录入设置.png"), m_dir.path());
    }
    {
        TFset w;
        w.SetKind = QStringLiteral("录入");
        w.SetName = QStringLiteral("零售单录入");
        w.SetTablePart = QStringLiteral("主表");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_GT(w.CheckListBox1->count(), 20);
        QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, QStringLiteral("set-零售单主表.png"), m_dir.path());
    }
}

} // namespace
