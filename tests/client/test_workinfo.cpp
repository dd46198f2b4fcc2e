// The function navigator against a real server: every row of the report,
// list and opening pages runs its menu item, document rows answer their
// kind or open their document window after the right and sales scope.
#include "loginfixture.h"
#include "shell/Uworkinfo.h"
#include "shell/navigation.h"
#include "shell/workinfo_lists.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using namespace Qt::Literals::StringLiterals;

// Stand-ins for every window and command of the client, recording what
// opened with which fields; the navigator's stand-in answers a kind.
class AllWindows {
public:
    // Every known target except the page switch, popup, close and help targets gets a recorder.
    // Each target's old opener is saved first, so the destructor can put it back. The navigator's
    // own target also writes 零售单 into ChosenDocKind, so a caller that asks the navigator for a
    // kind receives one.
    AllWindows()
    {
        for (const QString& target : KnownNavTargets()) {
            if (target == kPageSwitchTarget || target == kPopupTarget || target == kCloseTarget || target == kHelpTarget)
                continue;
            // The old opener is looked up before the recorder is registered; registering first
            // would make FindWindowOpener return the recorder and lose the real opener.
            m_previous.append({ target, FindWindowOpener(target) });
            // The recorder captures this, so the AllWindows object must outlive every call through
            // it; its destructor re-registers the saved openers before it goes.
            RegisterWindowOpener(target, [this, target](WindowFields& fields) {
                opened.append({ target, fields });
                if (target == u"TFworkinfo"_s)
                    fields.set(u"ChosenDocKind"_s, u"零售单"_s);
            });
        }
    }
    ~AllWindows()
    {
        for (const auto& [target, opener] : m_previous)
            RegisterWindowOpener(target, opener);
    }
    // Each run of a recorder in call order: the target and the fields as the opener received them.
    // Tests clear it before each row so last() belongs to that row.
    QList<QPair<QString, WindowFields>> opened;

private:
    // The openers replaced at construction, restored in the destructor.
    QList<QPair<QString, WindowOpener>> m_previous;
};

class Workinfo : public LoginFixture {
protected:
    // The navigator is parented to the main window but owned by the returned pointer. Its mode is
    // set before it is shown, and events are processed after it is made active so the test starts
    // from a shown, focused window.
    std::unique_ptr<TFworkinfo> Open(const QString& mode)
    {
        auto navigator = std::make_unique<TFworkinfo>(m_main.get());
        navigator->NavMode = mode;
        navigator->show();
        QApplication::setActiveWindow(navigator.get());
        QCoreApplication::processEvents();
        return navigator;
    }
    // Selects a row of a tab and gives its grid the focus.
    static QTableWidget* Select(TFworkinfo& navigator, const QString& page, int tab, int row)
    {
        // The tab is switched first so the grid that takes the cursor and focus is the visible
        // one.
        navigator.Tabs(page)->setCurrentIndex(tab);
        QTableWidget* grid = navigator.Grid(page, tab);
        grid->setCurrentCell(row, 0);
        // The grid needs the focus because the report page chooses only from the focused grid, as
        // the later focus test shows.
        grid->setFocus();
        QCoreApplication::processEvents();
        return grid;
    }
};

// Checks how many tabs and rows each of the four pages holds in the table the navigator is built
// from.
TEST_F(Workinfo, TheListsAreThoseOfTheFourPages)
{
    const struct {
        const char* page;
        int tabs;
        int rows;
    } pages[] = { { "wcheck", 5, 40 }, { "read", 9, 82 }, { "wbaseinfo", 1, 19 }, { "qcinfo", 1, 8 } };
    for (const auto& p : pages) {
        const QList<WorkinfoTab> tabs = WorkinfoPageTabs(QString::fromLatin1(p.page));
        int rows = 0;
        for (const WorkinfoTab& tab : tabs)
            rows += int(tab.rows.size());
        EXPECT_EQ(tabs.size(), p.tabs) << p.page;
        EXPECT_EQ(rows, p.rows) << p.page;
    }
    // The hints keep their run of blanks.
    EXPECT_EQ(WorkinfoTabs().first().rows.first(), u"零售单                                 【Alt+A】"_s);
    // value() yields an empty row instead of asserting if the table is shorter than expected.
    EXPECT_EQ(WorkinfoPageTabs(u"read"_s).value(1).rows.value(9), u"销售流水帐    【Alt+Q】"_s);
}

TEST_F(Workinfo, EveryRowOfTheReportListAndOpeningPagesRunsItsMenuItem)
{
    // Signed in as the super user so that missing rights do not stop any row.
    As(u"超级用户"_s);
    // The recorders are installed before RefreshNavigation, so the availability the main window
    // works out reflects them.
    AllWindows windows;
    m_main->RefreshNavigation();
    // Up to 200 date or parameter dialogs raised by report rows are all answered OK, so the loop
    // never blocks on a modal box.
    DialogScript dates;
    for (int i = 0; i < 200; ++i)
        dates.Then(DialogScript::Ok());
    const struct {
        const char* mode;
        const char* page;
    } faces[] = { { "业务查询", "read" }, { "基本信息录入", "wbaseinfo" }, { "期初建帐", "qcinfo" } };
    // Counts the rows that actually opened something; the test requires at least 100.
    int ran = 0;
    for (const auto& face : faces) {
        auto navigator = Open(QString::fromUtf8(face.mode));
        const QString page = QString::fromLatin1(face.page);
        EXPECT_EQ(navigator->CurrentPage(), page);
        EXPECT_EQ(navigator->windowTitle(), QString::fromUtf8(face.mode));
        const QList<WorkinfoTab> tabs = WorkinfoPageTabs(page);
        for (int t = 0; t < tabs.size(); ++t) {
            for (int r = 0; r < tabs[t].rows.size(); ++r) {
                const QString row = tabs[t].rows[r];
                const std::string what = row.toStdString();
                // The item of exactly that caption (the four finance rows
                // under the captions of their items).
                QAction* item = m_main->MenuItemByCaption(WorkinfoMenuCaption(row));
                ASSERT_TRUE(item) << what << " finds no menu item";
                const NavEntry* entry = FindNavEntry(item->objectName());
                ASSERT_TRUE(entry) << what;
                // The entry a menu item resolves to gives the target and fields the row must open
                // with.
                const NavEntry& runs = ResolveNavEntry(*entry);
                windows.opened.clear();
                Select(*navigator, page, t, r);
                navigator->Choose();
                // Running a row in these modes leaves the navigator open.
                EXPECT_TRUE(navigator->isVisible()) << what; // it stays open
                // Rows whose entry is unavailable must open nothing and are not counted.
                if (!NavEntryAvailable(*entry)) {
                    EXPECT_TRUE(windows.opened.isEmpty()) << what;
                    continue;
                }
                ASSERT_FALSE(windows.opened.isEmpty()) << what << " ran nothing";
                EXPECT_EQ(windows.opened.last().first, runs.target) << what;
                // Only the resolved entry's fields are compared, each by name; any extra fields
                // the opener received are not checked.
                for (const auto& [name, value] : runs.fields.items())
                    EXPECT_EQ(windows.opened.last().second.value(name), value) << what << " " << name.toStdString();
                ++ran;
            }
        }
    }
    EXPECT_GE(ran, 100);
}

TEST_F(Workinfo, RowsWhoseWindowIsMissingAreGreyAndDoNothing)
{
    As(u"超级用户"_s);
    // The scoped recorder for TFquery is replaced at once by an empty opener, so the report window
    // is missing and its recorder must stay empty.
    ScopedOpener report(u"TFquery"_s);
    RegisterWindowOpener(u"TFquery"_s, {}); // no report window
    // Refreshed after the opener is removed so the navigator's rows see the report as unavailable.
    m_main->RefreshNavigation();
    auto navigator = Open(u"业务查询"_s);
    ASSERT_FALSE(TFworkinfo::RowAvailable(u"read"_s, u"业务查询"_s, u"进货查询"_s));
    QTableWidget* grid = Select(*navigator, u"read"_s, 0, 0);
    // A grey row uses the palette's disabled text colour.
    EXPECT_EQ(grid->item(0, 0)->foreground().color(), QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    navigator->Choose();
    EXPECT_TRUE(report.opened.isEmpty());
    // Choosing a grey row raises no message box either.
    EXPECT_TRUE(m_captured->shown.isEmpty());
}

TEST_F(Workinfo, ChoosingADocumentKindAnswersItAndCloses)
{
    const struct {
        int tab;
        int row;
        const char* kind;
    } cases[] = {
        { 0, 0, "零售单" },      // without its hint
        { 0, 1, "批发单" },
        { 0, 3, "进货单" },
        { 0, 4, "进货退货单" },
        { 0, 11, "获赠单" },
        { 1, 3, "提现/存现/转帐单" },
        { 2, 5, "借进转进货单" }, // stays itself
        { 4, 0, "会计凭证" },
    };
    As(u"张三"_s);
    for (const auto& c : cases) {
        auto navigator = Open(u"业务选择"_s);
        EXPECT_EQ(navigator->windowTitle(), u"业务选择"_s);
        Select(*navigator, u"wcheck"_s, c.tab, c.row);
        // The page's button is clicked, unlike the other tests, which call Choose.
        navigator->ChooseButton(u"wcheck"_s)->click();
        EXPECT_EQ(navigator->ChosenDocKind, QString::fromUtf8(c.kind));
        EXPECT_FALSE(navigator->isVisible()) << c.kind;
        // Choosing a kind closes the dialog as accepted.
        EXPECT_EQ(navigator->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(m_captured->shown.isEmpty()); // no right is asked
}

TEST_F(Workinfo, EscLeavesTheKindEmpty)
{
    auto navigator = Open(u"业务选择"_s);
    QTableWidget* grid = Select(*navigator, u"wcheck"_s, 0, 1);
    // The key is sent straight to the grid, so the grid's own key handling is under test.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &esc);
    EXPECT_FALSE(navigator->isVisible());
    EXPECT_TRUE(navigator->ChosenDocKind.isEmpty());

    // Enter in a grid chooses.
    auto again = Open(u"业务选择"_s);
    QTableWidget* grid2 = Select(*again, u"wcheck"_s, 0, 1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(grid2, &enter);
    EXPECT_EQ(again->ChosenDocKind, u"批发单"_s);
}

TEST_F(Workinfo, EnteringADocumentChecksItsRightAndTheSalesScope)
{
    ScopedOpener documents(u"TFwcheck"_s);
    const struct {
        const char* user;
        int tab;
        int row;
        // A null value means the row is refused and the box text gives the message expected
        // instead.
        const char* opens; // empty: refused
        const char* box;
    } cases[] = {
        { "超级用户", 0, 1, "批发单录入", nullptr },
        { "超级用户", 0, 0, "零售单录入", nullptr },
        { "超级用户", 0, 3, "进货单录入", nullptr },
        { "超级用户", 2, 5, "借进转进货单录入", nullptr },
        { "超级用户", 0, 11, "获赠单录入", nullptr },
        { "李四", 0, 1, nullptr, "对不起，您没有批发的权限。" }, // retail only
        { "李四", 0, 0, "零售单录入", nullptr },                // 销售单录入权限 is enough
        { "张三", 0, 0, nullptr, "对不起，您没有零售的权限。" },  // wholesale only
        { "张三", 0, 1, "批发单录入", nullptr },
        { "张三", 0, 11, nullptr, "对不起，您没有此项操作的权限。" }, // 获赠单录入权限
    };
    for (const auto& c : cases) {
        As(QString::fromUtf8(c.user));
        // Both records are cleared on each pass so every case sees only its own window and boxes.
        documents.opened.clear();
        m_captured->shown.clear();
        auto navigator = Open(u"业务录入"_s);
        Select(*navigator, u"wcheck"_s, c.tab, c.row);
        navigator->Choose();
        const std::string what = std::string(c.user) + " " + std::to_string(c.tab) + "/" + std::to_string(c.row);
        // In 业务录入 mode the navigator stays open whether the document opens or is refused.
        EXPECT_TRUE(navigator->isVisible()) << what;
        if (c.opens) {
            ASSERT_EQ(documents.opened.size(), 1) << what;
            // The document window receives exactly these two fields: the entry name and the 添加
            // action.
            EXPECT_EQ(documents.opened[0], (WindowFields { { u"DocEntryName"_s, QString::fromUtf8(c.opens) }, { u"DocAction"_s, u"添加"_s } }))
                << what;
            EXPECT_TRUE(m_captured->shown.isEmpty()) << what;
        } else {
            EXPECT_TRUE(documents.opened.isEmpty()) << what;
            // A refusal shows exactly one box, titled 提示.
            EXPECT_EQ(m_captured->shown, (QList<Shown> { { QString::fromUtf8(c.box), u"提示"_s } })) << what;
        }
    }
    // The right of each row, as the rows name it.
    EXPECT_EQ(WorkinfoEntryOf(u"批发单"_s).right, u"销售单录入权限"_s);
    // A row text that still carries its key hint resolves to the same entry.
    EXPECT_EQ(WorkinfoEntryOf(u"进货单                                 【Alt+V】"_s).right, u"进货单录入权限"_s);
    EXPECT_EQ(WorkinfoEntryOf(u"获赠单"_s).right, u"获赠单录入权限"_s);
    EXPECT_EQ(WorkinfoEntryOf(u"借进转进货单"_s).right, u"借进转进货单录入权限"_s);
}

TEST_F(Workinfo, OnTheReportPageOnlyTheFocusedGridIsChosenFrom)
{
    As(u"超级用户"_s);
    AllWindows windows;
    m_main->RefreshNavigation();
    auto navigator = Open(u"业务查询"_s);
    Select(*navigator, u"read"_s, 2, 0); // 库存查询
    // The focus on the tabs after a click there: nothing.
    navigator->Tabs(u"read"_s)->tabBar()->setFocus();
    QCoreApplication::processEvents();
    navigator->ChooseButton(u"read"_s)->click();
    EXPECT_TRUE(windows.opened.isEmpty());
    // Back in the grid: its row runs.
    navigator->Grid(u"read"_s, 2)->setFocus();
    QCoreApplication::processEvents();
    navigator->Choose();
    ASSERT_EQ(windows.opened.size(), 1);
    // The row runs the same report the 库存查询 menu item names.
    EXPECT_EQ(windows.opened[0].second.value(u"ReportName"_s), FindNavEntry(m_main->MenuItemByCaption(u"库存查询   【Alt+W】"_s)->objectName())->fields.value(u"ReportName"_s));
}

TEST_F(Workinfo, TheMainWindowOpensTheNavigatorForItsEntries)
{
    As(u"超级用户"_s);
    // "业务录入" of the menu and the first bar now run.
    const NavEntry* menu = FindNavEntry(u"N11"_s);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(NavEntryAvailable(*menu));
    ScopedOpener navigator(u"TFworkinfo"_s);
    // Running the control opens the navigator in 业务录入 mode.
    m_main->RunControl(u"N11"_s);
    ASSERT_EQ(navigator.opened.size(), 1);
    EXPECT_EQ(navigator.opened[0].value(u"NavMode"_s), u"业务录入"_s);
}

} // namespace
