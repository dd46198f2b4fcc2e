// Pictures of the four exchange windows and both faces of the hint window,
// each inside a clerk's 1024×768 screen with its controls clear of each
// other.
#include "exchangewindowfixture.h"

#include "exchange/Udcalldata.h"
#include "exchange/Udralldata.h"
#include "exchange/Ufdtozb.h"
#include "exchange/Ugetfddata.h"
#include "shell/Umyhint.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace exchangewindows;
using namespace Qt::Literals::StringLiterals;

// Adds a layout check and a screenshot save to the exchange window fixture.
class ExchangeShots : public ExchangeWindowFixture {
protected:
    // Fails unless the widget fits a 1024×768 screen, every visible button and line edit lies
    // inside it and no two overlap, and the grabbed image passes Drawn; the image is then saved
    // into the fixture's folder.
    void Save(QWidget& widget, const QString& name)
    {
        // Handles pending show and layout events first, so the sizes and positions read below are
        // the laid-out ones.
        QCoreApplication::processEvents();
        EXPECT_LE(widget.width(), 1024) << name.toStdString();
        EXPECT_LE(widget.height(), 768) << name.toStdString();
        // Buttons and boxes inside the window and clear of each other.
        QList<QWidget*> controls;
        for (QWidget* child : widget.findChildren<QWidget*>())
            if (child->isVisible() && (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child)))
                controls.append(child);
        for (int i = 0; i < controls.size(); ++i) {
            // Mapping to the window puts controls nested at any depth into one coordinate system.
            const QRect a(controls[i]->mapTo(&widget, QPoint(0, 0)), controls[i]->size());
            EXPECT_TRUE(widget.rect().contains(a)) << name.toStdString() << " " << controls[i]->objectName().toStdString();
            for (int j = i + 1; j < controls.size(); ++j) {
                // A control placed directly inside another overlaps it by construction, so such
                // pairs are skipped.
                if (controls[j]->parentWidget() == controls[i] || controls[i]->parentWidget() == controls[j])
                    continue;
                const QRect b(controls[j]->mapTo(&widget, QPoint(0, 0)), controls[j]->size());
                EXPECT_FALSE(a.intersects(b)) << name.toStdString() << " " << controls[i]->objectName().toStdString() << " "
                                              << controls[j]->objectName().toStdString();
            }
        }
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image)) << name.toStdString();
        SaveShot(image, name, m_dir.path());
    }
};

TEST_F(ExchangeShots, TheFourWindowsAndBothHintFaces)
{
    At(m_head);
    {
        TFdcalldata w;
        w.show();
        // A mix of boxes and buttons is checked so the picture shows several choices set.
        for (const char* name : { "CheckBox1", "RadioButton2", "CheckBox2", "RadioButton4", "CheckBox6", "RadioButton14" })
            w.findChild<QAbstractButton*>(QLatin1String(name))->setChecked(true);
        Save(w, u"exchange-head-export.png"_s);
        w.reject();
    }
    {
        TFgetfddata w;
        w.show();
        Save(w, u"exchange-head-import.png"_s);
    }
    At(m_branch);
    // Gives the branch store id 2; the export window then shows that store's name in Edit3.
    Exec(m_branch, u"insert into systemset (id, mkey, name, f_value) values (900, '分店导出数据到总部', '本分店标识', '2')"_s);
    {
        TFfdtozb w;
        w.show();
        EXPECT_EQ(w.Edit3->text(), u"东门分店"_s);
        Save(w, u"exchange-branch-export.png"_s);
        w.reject();
    }
    {
        TFdralldata w;
        w.show();
        Save(w, u"exchange-branch-import.png"_s);
    }
    {
        // Parented to the main window so the hint opens over it as a clerk would see it.
        Tfmyhint hint(m_main.get());
        hint.HintMode = kPrepareHintMode;
        hint.ShowHint(u"准备数据"_s);
        Save(hint, u"exchange-hint-waiting.png"_s);
    }
    {
        Tfmyhint hint(m_main.get());
        hint.HintMode = kBackupHintMode;
        hint.ShowHint(u"数据导入"_s);
        // Moves the bar to 40 so the progress face shows a percentage and a file name.
        hint.SetProgress(u"maincheck.db"_s, 40);
        Save(hint, u"exchange-hint-progress.png"_s);
    }
}

} // namespace
