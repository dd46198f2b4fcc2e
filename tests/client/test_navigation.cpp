// The rights check and the main window's navigation: the table itself, and
// controls run against a real server with stand-in windows.
#include "browser/Ucheckinfo.h"
#include "loginfixture.h"
#include "modalsteps.h"
#include "shell/navigation.h"
#include "shell/rights.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QSet>

namespace {

// This is the generic refusal text that CheckRight shows under the title 提示 when it refuses and a
// box is asked for.
const QString kRefusal = QStringLiteral("对不起，您没有此项操作的权限。");

// Reads the seeded rights catalogue. Blank and '#' lines are skipped, the first remaining line is
// taken as the header, and the second tab-separated field of each later line is a right name. A
// line without a tab adds an empty name, because value(1) is then empty.
QSet<QString> CatalogueRights()
{
    QSet<QString> names;
    QFile file(QStringLiteral(PQ_SOURCE_DIR "/data/seed/business/20-rightinfo.tsv"));
    // ASSERT cannot be used in a function that returns a value. An unreadable file is therefore
    // reported by EXPECT and gives an empty set, which the caller's size check then stops.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    bool header = true;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (header) {
            header = false;
            continue;
        }
        names.insert(QString::fromUtf8(line.split('\t').value(1)));
    }
    return names;
}

// Walks the whole navigation table. Control names must be unique, captions non-empty, and every
// right must exist in the catalogue. Each target must be a known window, or the entry must forward
// to a menu entry. Menu captions must be unique within the menus, and every key binding must name
// an existing control.
TEST(NavigationTable, EveryEntryNamesAKnownRightAndTarget)
{
    const QSet<QString> rights = CatalogueRights();
    // Requiring more than 200 names keeps a misread catalogue from letting the contains checks
    // pass on nothing.
    ASSERT_GT(rights.size(), 200);
    QSet<QString> controls, menuCaptions;
    QSet<QString> groups;
    for (const MenuGroup& g : MainMenuGroups())
        groups.insert(g.name);
    for (const NavEntry& e : NavigationTable()) {
        const std::string what = e.control.toStdString();
        EXPECT_FALSE(controls.contains(e.control)) << what << " twice";
        controls.insert(e.control);
        EXPECT_FALSE(e.caption.isEmpty()) << what;
        for (const QString& right : e.rights)
            EXPECT_TRUE(rights.contains(right)) << what << ": " << right.toStdString();
        // Rights may be empty only when the rule is None, or when it is InHandler with no rights.
        // Rule None therefore requires an empty list, InHandler allows either, and every other
        // rule needs at least one right.
        EXPECT_EQ(e.rights.isEmpty(), e.rule == NavRights::None || (e.rule == NavRights::InHandler && e.rights.isEmpty())) << what;
        if (e.forward.isEmpty()) {
            EXPECT_TRUE(KnownNavTargets().contains(e.target)) << what << ": " << e.target.toStdString();
        } else {
            // Forwarding goes one hop only: the entry forwarded to must be a menu item that
            // forwards nowhere itself.
            const NavEntry* item = FindNavEntry(e.forward);
            ASSERT_TRUE(item) << what;
            EXPECT_TRUE(item->place == NavPlace::Menu) << what << " forwards to a non-menu control";
            EXPECT_TRUE(item->forward.isEmpty()) << what;
        }
        if (e.place == NavPlace::Menu) {
            // The first '/'-separated part of where names the menu group; for example, "a/b" gives
            // "a".
            EXPECT_TRUE(groups.contains(e.where.section(QLatin1Char('/'), 0, 0))) << what;
            // The function navigator finds menu items by caption.
            EXPECT_FALSE(menuCaptions.contains(e.caption)) << what << " caption twice";
            menuCaptions.insert(e.caption);
        }
        // The fields every window kind needs.
        static const QHash<QString, QString> needed {
            { QStringLiteral("TFwcheck"), QStringLiteral("DocEntryName") }, { QStringLiteral("TFbaseinfo"), QStringLiteral("ListKind") },
            { QStringLiteral("TFbegininfo"), QStringLiteral("OpeningMode") }, { QStringLiteral("TFcheckinfo"), QStringLiteral("BrowseMode") },
            { QStringLiteral("TFquery"), QStringLiteral("ReportName") },      { QStringLiteral("TFworkinfo"), QStringLiteral("NavMode") },
        };
        if (needed.contains(e.target)) {
            // The map names the one field each window kind cannot open without. value() on a
            // missing field gives an empty string, which fails the check.
            EXPECT_FALSE(e.fields.value(needed.value(e.target)).isEmpty()) << what;
        }
    }
    for (const NavKey& key : NavigationKeys())
        EXPECT_TRUE(FindNavEntry(key.control)) << key.control.toStdString();
}

// These entries' rights and field values differ from what their captions suggest, so each one is
// checked against the literal text.
TEST(NavigationTable, NamesThatDifferFromTheCaption)
{
    struct Case {
        const char* control;
        const char* right;
        const char* field;
        const char* value;
    } cases[] = {
        { "N13", "职员录入权限", "ListKind", "员工录入" },
        { "N15", "会计科目录入权限", "ListKind", "科目录入" },
        { "N260", "储值卡充值权限", "ListKind", "储值卡录入" },
        { "OutlookBtn14", "销售单录入权限", "DocEntryName", "零售单录入" },
        { "OutlookBtn62", "销售单录入权限", "DocEntryName", "批发单录入" },
        { "N77", "经营情况表（损益表）查询权限", "ReportName", "经营情况查询" },
        { "N78", "资产负债表（平衡表）查询权限", "ReportName", "资产负债表(平衡表)查询" },
        { "N74", "商品进销存变动表查询权限", "ReportName", "进销存变动表" },
        { "N267", "商品进销存变动表查询权限", "ReportName", "品牌进销存变动表" },
        { "N92", "往来客商销售统计权限", "ReportName", "客户销售统计" },
    };
    for (const Case& c : cases) {
        const NavEntry* e = FindNavEntry(QString::fromUtf8(c.control));
        ASSERT_TRUE(e) << c.control;
        EXPECT_EQ(e->rights, QStringList { QString::fromUtf8(c.right) }) << c.control;
        EXPECT_EQ(e->fields.value(QString::fromUtf8(c.field)), QString::fromUtf8(c.value)) << c.control;
    }
    // Two buttons of the same document open the same window with the same right.
    for (const auto& [a, b] : { std::pair { "OutlookBtn19", "OutlookBtn29" }, std::pair { "OutlookBtn12", "OutlookBtn30" } }) {
        EXPECT_EQ(FindNavEntry(QString::fromLatin1(a))->rights, FindNavEntry(QString::fromLatin1(b))->rights);
        EXPECT_EQ(FindNavEntry(QString::fromLatin1(a))->fields, FindNavEntry(QString::fromLatin1(b))->fields);
    }
}

// The fixture gives a logged-in main window in m_main, with the message boxes it shows collected
// in m_captured->shown as text and title.
class Rights : public LoginFixture { };

TEST_F(Rights, CheckRightAnswersAndShowsTheRefusalOnlyWhereItShould)
{
    // message is the flag passed to CheckRight, held is the expected answer, and box says whether
    // the refusal box should appear. A refusal shows the box only when message is true and the
    // stored value is exactly "false" or the row is missing. 查看成本及毛利权限 never shows it.
    struct Case {
        const char* user;
        const char* right;
        bool message;
        bool held;
        bool box;
    } cases[] = {
        { "超级用户", "只能查询当天的商品销售", true, true, false },
        { "超级用户", "没有这项权限", true, true, false },
        { "张三", "库存查询权限", true, true, false },
        { "张三", "进货查询权限", true, false, true },     // ifhave "false"
        { "张三", "进货查询权限", false, false, false },   // silent
        { "张三", "报损查询权限", true, false, true },     // no row
        { "张三", "报损查询权限", false, false, false },
        { "张三", "应收查询权限", true, false, false },    // neither "true" nor "false"
        { "张三", "查看成本及毛利权限", true, false, false }, // never a box, held "false"
        { "李四", "查看成本及毛利权限", true, false, false }, // nor without a row
        { "李四", "销售单录入权限", true, true, false },
        { "O'Neil", "库存查询权限", true, false, true },   // a quote in the name is a name
    };
    for (const Case& c : cases) {
        m_captured->shown.clear();
        m_main->OperatorName = QString::fromUtf8(c.user);
        const std::string what = std::string(c.user) + " " + c.right;
        EXPECT_EQ(m_main->CheckRight(QString::fromUtf8(c.right), c.message), c.held) << what;
        // Cases without a box expect an empty list, so any stray message fails the case.
        const QList<Shown> expected = c.box ? QList<Shown> { { kRefusal, QStringLiteral("提示") } } : QList<Shown> {};
        EXPECT_EQ(m_captured->shown, expected) << what;
    }
}

TEST_F(Rights, SalesScopeTellsRetailAndWholesaleApart)
{
    // ScopedOpener records, in opened, the fields of each TFwcheck window opened through it.
    ScopedOpener doc(QStringLiteral("TFwcheck"));
    struct Case {
        const char* user;
        const char* control;
        const char* box; // nullptr: opens
    } cases[] = {
        { "张三", "OutlookBtn14", "对不起，您没有零售的权限。" },
        { "张三", "OutlookBtn62", nullptr },
        { "李四", "OutlookBtn62", "对不起，您没有批发的权限。" },
        { "李四", "OutlookBtn14", nullptr },
        { "超级用户", "OutlookBtn14", nullptr },
        { "超级用户", "N109", nullptr },
    };
    // OutlookBtn14 and OutlookBtn62 both need 销售单录入权限, yet 张三 is refused retail and 李四 wholesale.
    // A kind check after the right therefore decides. A refusal shows its own box and opens
    // nothing; otherwise the document opens with DocAction 添加.
    for (const Case& c : cases) {
        m_captured->shown.clear();
        doc.opened.clear();
        m_main->OperatorName = QString::fromUtf8(c.user);
        m_main->RunControl(QString::fromLatin1(c.control));
        const std::string what = std::string(c.user) + " " + c.control;
        if (c.box) {
            EXPECT_EQ(m_captured->shown, (QList<Shown> { { QString::fromUtf8(c.box), QStringLiteral("提示") } })) << what;
            EXPECT_TRUE(doc.opened.isEmpty()) << what;
        } else {
            EXPECT_TRUE(m_captured->shown.isEmpty()) << what;
            ASSERT_EQ(doc.opened.size(), 1) << what;
            EXPECT_EQ(doc.opened[0].value(QStringLiteral("DocAction")), QStringLiteral("添加")) << what;
        }
    }
}

TEST_F(Rights, ReportsWithSilentAndDoubleRights)
{
    ScopedOpener report(QStringLiteral("TFquery"));
    m_main->OperatorName = QStringLiteral("张三");

    // Only the payable right: 应收应付 opens, with its preset condition.
    m_main->RunControl(QStringLiteral("SpeedButton6"));
    ASSERT_EQ(report.opened.size(), 1);
    EXPECT_EQ(report.opened[0].value(QStringLiteral("ReportName")), QStringLiteral("应收应付查询"));
    EXPECT_EQ(report.opened[0].value(QStringLiteral("Memo1")), QStringLiteral("(应收款 [不等于] 0 [或者] 应付款 [不等于] 0)"));
    EXPECT_TRUE(m_captured->shown.isEmpty());

    // 应收对帐 silently refused: the item's own box, once.
    m_main->RunControl(QStringLiteral("TransparentButton10"));
    EXPECT_EQ(report.opened.size(), 1);
    EXPECT_EQ(m_captured->shown, (QList<Shown> { { kRefusal, QStringLiteral("提示") } }));

    // 调拨流水帐查询 needs both: the refusal of the second, nothing opened.
    m_captured->shown.clear();
    // The report needs two rights; 张三 fails the second, so one box appears and no new window
    // opens.
    m_main->RunControl(QStringLiteral("N249"));
    EXPECT_EQ(report.opened.size(), 1);
    EXPECT_EQ(m_captured->shown.size(), 1);

    // 成本异常报警 without its right: nothing happens, nothing is said.
    m_captured->shown.clear();
    m_main->RunControl(QStringLiteral("N215"));
    EXPECT_EQ(report.opened.size(), 1);
    EXPECT_TRUE(m_captured->shown.isEmpty());

    // The page button, the strip button, the menu item and Alt+W: one report.
    for (const char* control : { "OutlookBtn9", "OutlookBtn16", "TransparentButton13", "N72" })
        m_main->RunControl(QString::fromLatin1(control));
    // Alt+W is handled and returns true; adding Ctrl makes it a different key, which is not
    // handled.
    EXPECT_TRUE(m_main->FormKeyDown(Qt::Key_W, Qt::AltModifier));
    EXPECT_FALSE(m_main->FormKeyDown(Qt::Key_W, Qt::AltModifier | Qt::ControlModifier));
    // One earlier window plus four controls plus Alt+W makes six. The loop starts at 1 to skip
    // 应收应付.
    ASSERT_EQ(report.opened.size(), 6);
    for (qsizetype i = 1; i < report.opened.size(); ++i)
        EXPECT_EQ(report.opened[i].value(QStringLiteral("ReportName")), QStringLiteral("库存查询"));
}

TEST_F(Rights, DateRangeFirstAndDisabledEntries)
{
    m_main->OperatorName = QStringLiteral("超级用户");
    m_main->BusinessDate = QStringLiteral("2012-08-28");
    ScopedOpener browser(QStringLiteral("TFcheckinfo"));
    m_main->RefreshNavigation();
    {
        // A DialogScript with no steps cancels the date dialog. modes shows it opened once in 日期录入
        // mode, and the cancel leaves the browser unopened.
        DialogScript cancel;
        m_main->RunControl(QStringLiteral("SpeedButton9")); // forwards to 全部单据查询
        EXPECT_EQ(cancel.modes, QStringList { QStringLiteral("日期录入") });
        EXPECT_TRUE(browser.opened.isEmpty());
    }
    {
        // Only the start date is typed; EndDate comes out as BusinessDate, 2012-08-28.
        DialogScript script;
        script.Then([](TFdialog& d) {
            d.Find<QLineEdit>(QStringLiteral("edit1"))->setText(QStringLiteral("2012-08-01"));
            d.AcceptDialog();
        });
        m_main->RunControl(QStringLiteral("N37"));
        ASSERT_EQ(browser.opened.size(), 1);
        EXPECT_EQ(browser.opened[0], (WindowFields { { QStringLiteral("BrowseMode"), QStringLiteral("经营历程") },
                                                     { QStringLiteral("StartDate"), QStringLiteral("2012-08-01") },
                                                     { QStringLiteral("EndDate"), QStringLiteral("2012-08-28") } }));
    }
    // Clears the systemset rows kept under 日期录入 so other tests start without them.
    OnSet(QStringLiteral("delete from systemset where mkey='日期录入'"));

    // An entry whose window has no opener stands disabled, and its button;
    // an opener enables both.
    EXPECT_TRUE(m_main->MenuItem(QStringLiteral("N36"))->isEnabled());
    EXPECT_TRUE(m_main->Button(QStringLiteral("SpeedButton2"))->isEnabled());
    {
        // An entry that asks for a document kind first needs the navigator too.
        ScopedOpener navigator(QStringLiteral("TFworkinfo"));
        // An empty opener inside the scope disables N131, which asks for a document kind first.
        // Once the scope ends, the navigator opener is back and N131 is enabled again.
        RegisterWindowOpener(QStringLiteral("TFworkinfo"), {});
        m_main->RefreshNavigation();
        EXPECT_FALSE(m_main->MenuItem(QStringLiteral("N131"))->isEnabled());
    }
    m_main->RefreshNavigation();
    EXPECT_TRUE(m_main->MenuItem(QStringLiteral("N131"))->isEnabled());
    // TFabout may already have an opener, so the disabled-then-enabled check only runs when it has
    // none.
    const bool hadAbout = HasWindowOpener(QStringLiteral("TFabout"));
    if (!hadAbout) {
        EXPECT_FALSE(m_main->MenuItem(QStringLiteral("N151"))->isEnabled());
        EXPECT_FALSE(m_main->Button(QStringLiteral("SpeedButton16"))->isEnabled());
        ScopedOpener about(QStringLiteral("TFabout"));
        m_main->RefreshNavigation();
        EXPECT_TRUE(m_main->MenuItem(QStringLiteral("N151"))->isEnabled());
        EXPECT_TRUE(m_main->Button(QStringLiteral("SpeedButton16"))->isEnabled());
    }
    // The login commands are there from the start; 系统设置 stays hidden.
    EXPECT_TRUE(m_main->MenuItem(QStringLiteral("N153"))->isEnabled());
    EXPECT_FALSE(m_main->MenuItem(QStringLiteral("N6"))->isVisible());
    // The caption the navigator searches includes the shortcut text as shown in the menu.
    EXPECT_EQ(m_main->MenuItemByCaption(QStringLiteral("库存查询   【Alt+W】")), m_main->MenuItem(QStringLiteral("N72")));
}

// A date range for the document browser that holds no date is refused with
// its message, and the date dialog comes back with what was typed; a date
// typed without its leading zeros is taken as the documents write theirs.
TEST_F(Rights, TheBrowsersDateRangeRefusesATextThatIsNoDate)
{
    m_main->OperatorName = QStringLiteral("超级用户");
    m_main->BusinessDate = QStringLiteral("2012-08-28");
    m_main->RefreshNavigation();
    // Ctrl+A selects the existing text so the typed keys replace it before OK is clicked.
    auto typeStart = [](TFdialog* d, const QString& text) {
        auto* start = d->Find<QLineEdit>(QStringLiteral("edit1"));
        QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(start, text);
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    };
    QString browsed;
    ModalSteps steps;
    // ModalSteps handles each modal window in turn: the date dialog first, then the browser opened
    // from it.
    steps.On<TFdialog>([&](TFdialog* d) {
             // An invalid month and day are refused; the dialog keeps the typed start and the
             // default end.
             typeStart(d, QStringLiteral("2026-13-45")); // refused: the dialog stays with what was typed
             EXPECT_EQ(d->Text(QStringLiteral("edit1")), QStringLiteral("2026-13-45"));
             EXPECT_EQ(d->Text(QStringLiteral("edit2")), QStringLiteral("2012-08-28"));
             typeStart(d, QStringLiteral("2012-8-1")); // a date, taken as the documents write theirs
         })
        .On<TFcheckinfo>([&](TFcheckinfo* w) {
            browsed = w->windowTitle() + QLatin1Char(' ') + w->StartDate + QLatin1Char(' ') + w->EndDate;
            // Escape closes the browser so the remaining steps can finish.
            QTest::keyClick(w, Qt::Key_Escape);
        });
    m_main->RunControl(QStringLiteral("N37"));
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(browsed, QStringLiteral("经营历程 2012-08-01 2012-08-28"));
    // Only the refused date produced a box, and its text quotes what was typed.
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_TRUE(m_captured->shown.at(0).text.contains(QStringLiteral("2026-13-45")));
    OnSet(QStringLiteral("delete from systemset where mkey='日期录入'"));
}

TEST_F(Rights, GroupPanelsSwitchPagesWithOneHighlight)
{
    // The first page, jhgl, starts with Panel5 highlighted. Clicking another group panel switches
    // the page and moves the single highlight to it.
    EXPECT_EQ(m_main->CurrentPage(), QStringLiteral("jhgl"));
    EXPECT_EQ(m_main->HighlightedGroup(), QStringLiteral("Panel5"));
    m_main->Button(QStringLiteral("Panel6"))->click();
    EXPECT_EQ(m_main->CurrentPage(), QStringLiteral("xsgl"));
    EXPECT_EQ(m_main->HighlightedGroup(), QStringLiteral("Panel6"));
    m_main->Button(QStringLiteral("Panel9"))->click();
    EXPECT_EQ(m_main->CurrentPage(), QStringLiteral("xtwh"));
}

} // namespace
