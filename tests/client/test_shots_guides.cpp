// Pictures of the navigator's four pages, both flow pages, the about box
// and the backup progress window.
#include "loginfixture.h"
#include "Uabout.h"
#include "shell/Uflow.h"
#include "shell/Umyhint.h"
#include "shell/Uworkinfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace Qt::Literals::StringLiterals;

class GuideShots : public LoginFixture {
protected:
    // Lets pending layout and paint events run before grabbing, so the picture shows the laid-out
    // widget; a null or undrawn image fails the test before anything is written to the fixture's
    // folder.
    void Save(QWidget& widget, const QString& name)
    {
        QCoreApplication::processEvents();
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(Drawn(image)) << name.toStdString();
        SaveShot(image, name, m_dir.path());
    }
};

TEST_F(GuideShots, NavigatorFlowPagesAboutBoxAndProgress)
{
    As(u"超级用户"_s);
    m_main->RefreshNavigation();
    // Each entry pairs a navigator mode with the file its picture goes to and the tab index chosen
    // on that mode's current page; only the query mode uses a tab other than the first (index 4).
    const struct {
        const char* mode;
        const char* file;
        int tab;
    } faces[] = { { "业务录入", "navigator-wcheck.png", 0 }, { "业务查询", "navigator-read.png", 4 },
                  { "基本信息录入", "navigator-wbaseinfo.png", 0 }, { "期初建帐", "navigator-qcinfo.png", 0 } };
    for (const auto& f : faces) {
        // A fresh navigator is built on each pass, parented to the main window, and destroyed at
        // the end of the pass.
        TFworkinfo navigator(m_main.get());
        navigator.NavMode = QString::fromUtf8(f.mode);
        navigator.show();
        // The tab is chosen after show, on whichever page the mode made current, so the grab shows
        // that tab.
        navigator.Tabs(navigator.CurrentPage())->setCurrentIndex(f.tab);
        EXPECT_EQ(navigator.size(), QSize(658, 479));
        Save(navigator, QString::fromLatin1(f.file));
    }

    m_main->setWindowTitle(kMainCaption);
    // Both tutorial keys are written to the user-scope INI settings before either flow page is
    // built.
    QSettings(QSettings::IniFormat, QSettings::UserScope, u"Zeqa"_s).setValue(kFlowTutorialKey, u"https://help.zeqa.example/flow.mp4"_s);
    QSettings(QSettings::IniFormat, QSettings::UserScope, u"Zeqa"_s).setValue(kEasyFlowTutorialKey, u"https://help.zeqa.example/easy.mp4"_s);
    {
        TFflow page(m_main.get());
        page.show();
        EXPECT_EQ(page.size(), QSize(676, 367));
        Save(page, u"flow-standard.png"_s);
        page.CheckBox1->setChecked(false);
        page.close();
    }
    {
        TFeasyflow page(m_main.get());
        page.show();
        EXPECT_EQ(page.size(), QSize(706, 500));
        // Every button inside the page and clear of the others.
        const QList<QToolButton*> buttons = page.findChildren<QToolButton*>();
        // Starting j at i + 1 tests each pair of buttons once; five buttons give ten overlap
        // checks.
        for (int i = 0; i < buttons.size(); ++i) {
            // Button geometry is in the page's own coordinates, so the bounds rectangle starts at
            // the origin rather than at the page's position.
            EXPECT_TRUE(QRect(QPoint(0, 0), page.size()).contains(buttons[i]->geometry())) << buttons[i]->text().toStdString();
            for (int j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(buttons[i]->geometry().intersects(buttons[j]->geometry()))
                    << buttons[i]->text().toStdString() << " " << buttons[j]->text().toStdString();
        }
        Save(page, u"flow-simple.png"_s);
        page.CheckBox1->setChecked(true);
        page.close();
    }
    {
        TFabout about;
        about.show();
        Save(about, u"about.png"_s);
    }
    {
        Tfmyhint hint(m_main.get());
        hint.ShowHint(u"数据备份"_s);
        // Progress 42 must show both as the label text "42%" and as the bar's value.
        hint.SetProgress(u"deroziv.db"_s, 42);
        EXPECT_EQ(hint.Label2->text(), u"42%"_s);
        EXPECT_EQ(hint.ProgressBar1->value(), 42);
        Save(hint, u"backup-progress.png"_s);
    }
}

} // namespace
