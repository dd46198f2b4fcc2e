// The flow pages against a real server: the start-up flag they show and
// write, their buttons and the tutorial link.
#include "loginfixture.h"
#include "addressopener.h"
#include "shell/Uflow.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QSettings>
#include <QToolButton>

namespace {

using namespace Qt::Literals::StringLiterals;

// Helpers that read the systemset table through One. Flag and FlagId select the f_value and the id
// of the 启动显示 row with the given name. Counter reads the 标识/systemset row, whose value the tests
// compare with the id given to a newly made flag row.
class FlowPages : public LoginFixture {
protected:
    QString Flag(const QString& name) { return One(u"select f_value from systemset where mkey='启动显示' and name='"_s + name + u"'"_s); }
    QString FlagId(const QString& name) { return One(u"select id from systemset where mkey='启动显示' and name='"_s + name + u"'"_s); }
    QString Counter() { return One(u"select f_value from systemset where mkey='标识' and name='systemset'"_s); }
    void SetTutorial(const QString& key, const QString& address)
    {
        // The QSettings object is a temporary, so it is destroyed at the end of this statement,
        // and QSettings writes pending changes out on destruction. The value is therefore on disk
        // before the page built next reads it.
        QSettings(QSettings::IniFormat, QSettings::UserScope, u"Zeqa"_s).setValue(key, address);
    }
};

// For each page, its flag row is deleted and the page is opened and closed. The test expects the
// box to show unticked, 'false' to be written, and the row to be made with the next id. If the
// counter stood at 57, the new row has id 58 and the counter reads 58.
TEST_F(FlowPages, AMissingFlagRowIsMadeWithTheServersNextId)
{
    As(u"超级用户"_s);
    // The literals are UTF-8 bytes, hence fromUtf8. The same text also labels each failure through
    // the streamed flag.
    for (const char* flag : { "简易流程", "操作流程" }) {
        const QString name = QString::fromUtf8(flag);
        OnSet(u"delete from systemset where mkey='启动显示' and name='"_s + name + u"'"_s);
        const qint64 before = Counter().toLongLong();
        // Holding either page through a FlowPage pointer lets both page types go through the same
        // checks.
        std::unique_ptr<FlowPage> page;
        if (name == u"简易流程"_s)
            page = std::make_unique<TFeasyflow>(m_main.get());
        else
            page = std::make_unique<TFflow>(m_main.get());
        page->show();
        EXPECT_FALSE(page->CheckBox1->isChecked()) << flag;
        // The expectations below are read only after close, because closing is where the page
        // writes the row.
        page->close();
        EXPECT_EQ(Flag(name), u"false"_s) << flag;
        EXPECT_EQ(Counter().toLongLong(), before + 1) << flag;
        EXPECT_EQ(FlagId(name).toLongLong(), before + 1) << flag;
    }
}

// Each case gives the stored text, whether the box should show ticked, the tick the test then
// sets, and the text expected back. Only lowercase "true" ticks: "True", "TRUE" and the empty text
// all show unticked. The written value follows the box and not the stored text.
TEST_F(FlowPages, OnlyExactlyTrueIsTickedAndTheBoxIsWrittenBack)
{
    As(u"超级用户"_s);
    const struct {
        const char* stored;
        bool ticked;
        bool tick;
        const char* written;
    } cases[] = {
        { "true", true, false, "false" },
        { "True", false, false, "false" },
        { "TRUE", false, true, "true" },
        { "false", false, true, "true" },
        { "", false, false, "false" },
    };
    // A new page is built for every case so the flag is read again on show, after the update
    // above.
    for (const auto& c : cases) {
        OnSet(u"update systemset set f_value='%1' where mkey='启动显示' and name='操作流程'"_s.arg(QString::fromUtf8(c.stored)));
        const QString id = FlagId(u"操作流程"_s);
        TFflow page(m_main.get());
        page.show();
        EXPECT_EQ(page.CheckBox1->isChecked(), c.ticked) << c.stored;
        page.CheckBox1->setChecked(c.tick);
        // Clicking 关闭 must both hide the page and write the box's state.
        page.Button(u"关闭"_s)->click();
        EXPECT_FALSE(page.isVisible());
        EXPECT_EQ(Flag(u"操作流程"_s), QString::fromUtf8(c.written)) << c.stored;
        EXPECT_EQ(FlagId(u"操作流程"_s), id); // the same row
    }
    // Esc closes and writes too.
    TFeasyflow simple(m_main.get());
    simple.show();
    simple.CheckBox1->setChecked(true);
    // sendEvent delivers the key press synchronously, so the page is already closed and the row
    // written when the checks run.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&simple, &esc);
    EXPECT_FALSE(simple.isVisible());
    EXPECT_EQ(Flag(u"简易流程"_s), u"true"_s);
}

// The link label shows only when the main window's title carries the bracketed product name (a
// prefix before it is allowed) and the address for the page's key is non-empty. A plain title or
// an empty address hides it.
TEST_F(FlowPages, TheTutorialLinkNeedsTheProductNameAndAnAddress)
{
    As(u"超级用户"_s);
    const struct {
        const char* caption;
        const char* address;
        bool shown;
    } cases[] = {
        { "《Brivant》眼镜行业V6.2-20120828", "https://help.zeqa.example/flow.mp4", true },
        { "【某店】《Brivant》眼镜行业V6.2-20120828", "https://help.zeqa.example/flow.mp4", true },
        { "眼镜店管理", "https://help.zeqa.example/flow.mp4", false },
        { "《Brivant》眼镜行业V6.2-20120828", "", false },
    };
    for (const auto& c : cases) {
        // The title is set before the page is built, because the page reads it when shown.
        m_main->setWindowTitle(QString::fromUtf8(c.caption));
        SetTutorial(kFlowTutorialKey, QString::fromUtf8(c.address));
        TFflow page(m_main.get());
        page.show();
        EXPECT_EQ(page.Label1->isVisible(), c.shown) << c.caption << " " << c.address;
        page.close();
    }
    // A click opens the page's own address.
    QList<QUrl> opened;
    const AddressOpener previous = SetAddressOpener([&](const QUrl& url) { opened.append(url); });
    m_main->setWindowTitle(u"《Brivant》眼镜行业"_s);
    // Only the easy-flow key gets the easy address here, so a page reading the other page's key
    // would not match the expected URL.
    SetTutorial(kEasyFlowTutorialKey, u"https://help.zeqa.example/easy.mp4"_s);
    TFeasyflow simple(m_main.get());
    simple.show();
    ASSERT_TRUE(simple.Label1->isVisible());
    // The event is a left-button release at (2,2) in label coordinates with its global position
    // mapped, so the label reacts to the release.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), simple.Label1->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(simple.Label1, &press);
    SetAddressOpener(previous);
    EXPECT_EQ(opened, (QList<QUrl> { QUrl(u"https://help.zeqa.example/easy.mp4"_s) }));
    simple.close();
}

// Each target window is replaced by a ScopedOpener that records the fields of every open.
// RefreshNavigation runs after they are registered so button availability is worked out against
// them.
TEST_F(FlowPages, ButtonsRunTheirFunctionsAndWaitForMissingWindows)
{
    As(u"超级用户"_s);
    ScopedOpener navigator(u"TFworkinfo"_s);
    ScopedOpener drafts(u"TFcheckinfo"_s);
    ScopedOpener documents(u"TFwcheck"_s);
    ScopedOpener reports(u"TFquery"_s);
    ScopedOpener backup(u"N134Click"_s);
    m_main->RefreshNavigation();
    {
        TFflow page(m_main.get());
        page.show();
        // The six buttons are clicked in order. The first four are expected to open TFworkinfo
        // with a NavMode, 业务草稿 to open TFcheckinfo once, and 数据备份 to run N134Click once.
        for (const char* caption : { "基本信息", "期初建帐", "业务录入", "业务查询", "业务草稿", "数据备份" }) {
            QToolButton* button = page.Button(QString::fromUtf8(caption));
            ASSERT_TRUE(button) << caption;
            EXPECT_TRUE(button->isEnabled()) << caption;
            button->click();
        }
        QStringList modes;
        for (const WindowFields& f : navigator.opened)
            modes.append(f.value(u"NavMode"_s));
        // The modes follow the click order. The first button's mode is the longer 基本信息录入, not its
        // caption.
        EXPECT_EQ(modes, (QStringList { u"基本信息录入"_s, u"期初建帐"_s, u"业务录入"_s, u"业务查询"_s }));
        ASSERT_EQ(drafts.opened.size(), 1);
        EXPECT_EQ(drafts.opened[0].value(u"BrowseMode"_s), u"业务草稿"_s);
        EXPECT_EQ(backup.opened.size(), 1);
        page.close();
    }
    {
        TFeasyflow page(m_main.get());
        page.show();
        for (const char* caption : { "零售单", "批发单", "进货单" })
            page.Button(QString::fromUtf8(caption))->click();
        QStringList names;
        for (const WindowFields& f : documents.opened)
            names.append(f.value(u"DocEntryName"_s));
        EXPECT_EQ(names, (QStringList { u"零售单录入"_s, u"批发单录入"_s, u"进货单录入"_s }));
        // Each of the seven report buttons must be enabled and open TFquery once, for seven
        // recorded opens.
        for (const char* caption : { "回访提醒", "销售流水", "销售排行", "应收应付", "镜片库存", "商品库存", "库存盘点" }) {
            EXPECT_TRUE(page.Button(QString::fromUtf8(caption))->isEnabled()) << caption;
            page.Button(QString::fromUtf8(caption))->click();
        }
        EXPECT_EQ(reports.opened.size(), 7);
        page.close();
    }
    // The retail-only clerk is refused the wholesale button as everywhere.
    As(u"李四"_s);
    // The earlier document opens are cleared so only the refused click below is counted.
    documents.opened.clear();
    {
        TFeasyflow page(m_main.get());
        page.show();
        page.Button(u"批发单"_s)->click();
        EXPECT_TRUE(documents.opened.isEmpty());
        // The refusal is the only box captured, and no document window is recorded.
        EXPECT_EQ(m_captured->shown, (QList<Shown> { { u"对不起，您没有批发的权限。"_s, u"提示"_s } }));
        page.close();
    }
    // Without the report window its buttons wait.
    RegisterWindowOpener(u"TFquery"_s, {});
    m_main->RefreshNavigation();
    TFeasyflow page(m_main.get());
    page.show();
    EXPECT_FALSE(page.Button(u"销售流水"_s)->isEnabled());
    EXPECT_FALSE(page.Button(u"生日提醒"_s)->isEnabled());
    // 零售客户 is not tied to the report window. Its enabled state must equal whatever navigation
    // entry N8 reports, rather than a fixed value.
    EXPECT_TRUE(page.Button(u"零售客户"_s)->isEnabled() == NavEntryAvailable(*FindNavEntry(u"N8"_s)));
    page.close();
}

} // namespace
