// The about box as the client shows it from its help menu.
#include "loginfixture.h"
#include "Uabout.h"
#include "addressopener.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

using namespace Qt::Literals::StringLiterals;

// Sends only a left-button release at (2, 2), with no press before it and no button held after it;
// sendEvent delivers it at once, so the label has handled it by the time this returns.
void Release(QWidget* widget)
{
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &click);
}

// The label's WindowText colour is what the test reads as the ink of an address line.
QColor Ink(QLabel* label) { return label->palette().color(QPalette::WindowText); }

TEST(AboutBox, AddressesTurnBlueUnderTheMouseAndOpenThroughTheDesktop)
{
    QList<QUrl> opened;
    // The recording opener stands in for the desktop while the box is open and is put back before
    // the count is asserted, so a failed assertion cannot leave the recorder and its reference to
    // opened installed.
    const AddressOpener previous = SetAddressOpener([&](const QUrl& url) { opened.append(url); });
    TFabout about;
    about.show();
    EXPECT_EQ(about.windowTitle(), u"关于..."_s);
    EXPECT_EQ(about.size(), QSize(346, 258));
    EXPECT_EQ(about.GroupBox1->title(), u"关于"_s);
    EXPECT_EQ(about.Button1->text(), u"确认"_s);
    EXPECT_FALSE(about.findChild<QLabel*>(QString(), Qt::FindChildrenRecursively) == nullptr);
    bool product = false;
    for (QLabel* label : about.findChildren<QLabel*>())
        product = product || label->text() == u"Ovrin---Brivant"_s;
    EXPECT_TRUE(product);
    ASSERT_EQ(about.AddressLines().size(), 3);

    // An Enter on the third address turns only that line blue; a mouse move over the group box
    // then brings every line back to black.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(about.AddressLines()[2], &enter);
    EXPECT_EQ(Ink(about.AddressLines()[2]), QColor(Qt::blue));
    EXPECT_EQ(Ink(about.AddressLines()[0]), QColor(Qt::black));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), about.GroupBox1->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(about.GroupBox1, &move);
    for (QLabel* line : about.AddressLines())
        EXPECT_EQ(Ink(line), QColor(Qt::black));

    for (QLabel* line : about.AddressLines())
        Release(line);
    SetAddressOpener(previous);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].scheme(), u"mailto"_s);
    EXPECT_TRUE(opened[1].scheme().startsWith(u"http"_s));
    EXPECT_TRUE(opened[2].scheme().startsWith(u"http"_s));

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(about.Button1, &esc);
    EXPECT_FALSE(about.isVisible());
}

class About : public LoginFixture { };

TEST_F(About, TheHelpMenuAndTheContactButtonShowIt)
{
    As(u"超级用户"_s);
    int shown = 0;
    // Runs the help menu item N151 and then SpeedButton16; each time the modal handler closes the
    // box through its button, so shown counts one per control, and N151 must stay enabled on both
    // passes.
    for (const char* control : { "N151", "SpeedButton16" }) {
        EXPECT_TRUE(m_main->MenuItem(u"N151"_s)->isEnabled());
        WhenModal<TFabout>([&](TFabout* about) {
            ++shown;
            about->Button1->click();
        });
        m_main->RunControl(QString::fromLatin1(control));
    }
    EXPECT_EQ(shown, 2);
}

} // namespace
