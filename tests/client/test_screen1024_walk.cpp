// Every window and dialog of the client as a clerk meets it on a 1024×768
// screen. The windows come from the code's own registries: every window the
// navigation opens, with the fields it opens it with; every other window the
// openers know; every mode of the input dialog; and the dialogs that only a
// button of another window opens. Each window, and each dialog that comes up
// on the way, is looked at as it appears: on every page or tab there is
// something to work with, the window lies wholly on the screen, and it keeps
// its size while its query runs three times. One test (one process) per kind
// of window, on the screen tests/CMakeLists.txt gives the Screen1024 suites.
#include "documentfixture.h"

#include "baseinfo/Uwbaseinfo.h"
#include "shell/Udialog.h"
#include "printing/rowsource.h"
#include "reports/actions/Uqdetail.h"
#include "reports/actions/detailgrid.h"
#include "shell/Uerror.h"
#include "shell/navigation.h"
#include "shell/openers.h"
#include "windowwalk.h"
#include "registry/registry.h"

#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <iostream>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

bool OnDeskScreen()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s && s->geometry().size() == QSize(1024, 768);
}

// The main window's own targets open no window of their own.
bool ShellTarget(const QString& t)
{
    return t.isEmpty() || t == kPageSwitchTarget || t == kPopupTarget || t == kCloseTarget || t == kHelpTarget;
}

bool IsCommand(const QString& target) { return target.endsWith(QLatin1String("Click")); }

// A test per kind of window: a window class, "commands" for the main
// window's commands, "others" for the windows only other windows open.
QString GroupOf(const QString& target) { return IsCommand(target) ? QStringLiteral("commands") : target; }

std::vector<std::string> WalkGroups()
{
    std::vector<std::string> groups;
    auto add = [&](const QString& g) {
        if (std::find(groups.begin(), groups.end(), g.toStdString()) == groups.end())
            groups.push_back(g.toStdString());
    };
    for (const NavEntry& e : NavigationTable()) {
        const NavEntry& r = ResolveNavEntry(e);
        if (r.forward.isEmpty() && !ShellTarget(r.target))
            add(GroupOf(r.target));
    }
    add(QStringLiteral("others"));
    return groups;
}

struct Item {
    QString target;
    WindowFields fields;
    QString label;
    // The clerk's steps in the first window before it closes: a dialog only
    // a button of the window opens.
    std::function<void(QWidget*)> then;
    // How the window opens when not by its opener's fields.
    std::function<void()> open;
};

// Rows for the chart window.
class ChartRows : public RowSource {
public:
    int Count() const override { return 3; }
    QString Value(int row, const QString& field) const override
    {
        return field == QLatin1String("yf") ? QStringLiteral("2024-0%1").arg(row + 1) : QString::number((row + 1) * 10);
    }
    QStringList Fields() const override { return { QStringLiteral("yf"), QStringLiteral("je") }; }
};

class Screen1024Walk : public DocumentFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        if (!OnDeskScreen())
            GTEST_SKIP() << "runs on the 1024x768 offscreen screen";
        m_set = true;
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        RegisterAllWindowOpeners();
        Shop();
    }
    void TearDown() override
    {
        if (m_set)
            DocumentFixture::TearDown();
    }

    // A little of everything: goods of each kind in stock, a customer and a
    // user besides the super user.
    void Shop()
    {
        OneFrameShop();
        Exec(S("insert into goods (id, number, name, unit, class, pm, zsl, jplx, qgd, sgd, lsprice) "
               "values (2, 'G002', '镜片B', '片', '/镜片', '超薄', '1.56', '+/+', '1.00', '0.50', 80)"));
        Exec(S("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (2, 1, 2, 20, 400)"));
        Exec(S("insert into customer (id, number, name, class) values (1, 'C001', '零售客户', '/零售客户')"));
        Exec(S("update systemset set f_value='2' where mkey='标识' and name in ('goods','storegoods')"));
        Exec(S("update systemset set f_value='1' where mkey='标识' and name='customer'"));
        m_clerk = Insert("userinfo", { { "name", S("店员") } });
    }

    QStringList Local(const QString& sql) const
    {
        QStringList values;
        QSqlQuery q(m_module->Dbsetdata);
        if (q.exec(sql))
            while (q.next())
                values << q.value(0).toString();
        return values;
    }

    QList<Item> Items(const QString& group)
    {
        QList<Item> items;
        auto add = [&](const Item& item) {
            for (const Item& i : items)
                if (i.target == item.target && i.fields == item.fields)
                    return;
            items << item;
        };
        for (const NavEntry& e : NavigationTable()) {
            const NavEntry& r = ResolveNavEntry(e);
            if (!r.forward.isEmpty() || ShellTarget(r.target) || GroupOf(r.target) != group)
                continue;
            add({ r.target, r.fields, r.control + QLatin1Char(' ') + r.caption.trimmed(), {} });
        }
        if (group == QLatin1String("commands")) {
            for (const QString& target : RegisteredWindowTargets())
                if (IsCommand(target))
                    add({ target, {}, target, {} });
            // A menu command whose client side this system does not have
            // stands in the menu and does nothing.
            for (qsizetype i = items.size() - 1; i >= 0; --i)
                if (!HasWindowOpener(items[i].target)) {
                    std::cout << "  no window: " << items[i].label.toStdString() << std::endl;
                    items.removeAt(i);
                }
        } else if (group == QLatin1String("TFdialog")) {
            // Every mode, with the inputs its callers hand it (empty ones:
            // a mode that reads an input it was not given cannot build).
            for (const QString& mode : DialogModeNames())
                add({ group, { { QStringLiteral("DialogMode"), mode } }, mode, {},
                      [this, mode] { AskDialog(mode, QStringList(10, QString()), m_main.get()); } });
        } else if (group == QLatin1String("TFcchoose")) {
            for (const QString& kind : Local(S("select distinct xzname from readset where xzname like '%类别%' order by xzname")))
                add({ group, { { QStringLiteral("TreeKind"), kind } }, kind, {} });
        } else if (group == QLatin1String("TFwbaseinfo")) {
            // The record editor of every kind of base record, new.
            for (const NavEntry& e : NavigationTable())
                if (e.target == QLatin1String("TFbaseinfo"))
                    add({ group, { { QStringLiteral("EntryKind"), e.fields.value(QStringLiteral("ListKind")) }, { QStringLiteral("EntryAction"), S("添加") } },
                          e.fields.value(QStringLiteral("ListKind")), {} });
            // The batch entry of lenses and frames.
            for (Item& i : items) {
                const QString kind = i.fields.value(QStringLiteral("EntryKind"));
                if (kind != S("镜片录入") && kind != S("镜架录入"))
                    continue;
                i.then = [kind](QWidget* w) {
                    auto* editor = dynamic_cast<TFwbaseinfo*>(w);
                    if (!editor)
                        return;
                    editor->SetFieldText(QStringLiteral("pm"), S("超薄"));
                    editor->SetFieldText(QStringLiteral("jplx"), QStringLiteral("+/+"));
                    editor->SetFieldText(QStringLiteral("class"), kind == S("镜片录入") ? S("/镜片") : S("/镜架"));
                    QTest::mouseClick(editor->SpeedButton5, Qt::LeftButton); // 批量录入
                };
            }
        } else if (group == QLatin1String("TFuserinfo")) {
            // The rights of a user.
            const qint64 clerk = m_clerk;
            for (Item& i : items)
                i.then = [clerk](QWidget* w) {
                    auto* list = w->findChild<QTableWidget*>();
                    if (!list)
                        return;
                    for (int r = 0; r < list->rowCount(); ++r)
                        if (list->item(r, 0) && list->item(r, 0)->text() == QString::number(clerk)) {
                            list->setCurrentCell(r, 1);
                            break;
                        }
                    for (QPushButton* b : w->findChildren<QPushButton*>())
                        if (b->text() == S("权限(&Q)"))
                            QTest::mouseClick(b, Qt::LeftButton);
                };
        } else if (group == QLatin1String("others")) {
            QStringList walked;
            for (const std::string& g : WalkGroups())
                walked << QString::fromStdString(g);
            for (const QString& target : RegisteredWindowTargets()) {
                if (walked.contains(target) || IsCommand(target))
                    continue;
                const QList<Item> own = Others(target);
                if (own.isEmpty())
                    ADD_FAILURE() << "the walk does not know how to open " << target.toStdString();
                for (const Item& i : own)
                    add(i);
            }
        }
        return items;
    }

    // The windows that other windows open, with what those windows hand them.
    QList<Item> Others(const QString& target)
    {
        QList<Item> items;
        if (target == QLatin1String("TFqdetail")) {
            for (const QString& name : Detail::KnownDetailNames())
                items << Item { target, { { QStringLiteral("DetailName"), name }, { QStringLiteral("ParentWhere"), QStringLiteral("where 1=0") } }, name, {} };
        } else if (target == QLatin1String("TFchart")) {
            static ChartRows rows;
            items << Item { target,
                            { { QStringLiteral("ChartDataSet"), QString::number(reinterpret_cast<quintptr>(static_cast<const RowSource*>(&rows))) },
                              { QStringLiteral("ChartLabelField"), QStringLiteral("yf") },
                              { QStringLiteral("ChartSeriesCount"), QStringLiteral("1") },
                              { QStringLiteral("ChartTitles"), S("金额") },
                              { QStringLiteral("ChartValueFields"), QStringLiteral("je") } },
                            S("图表"), {} };
        } else if (target == QLatin1String("TFprintset")) {
            for (const QString& name : Local(S("select distinct pname from printset where pname not in "
                                               "(select pname from printset where setname='标签内容设置') order by pname")))
                items << Item { target, { { QStringLiteral("PrintName"), name } }, name, {} };
        } else if (target == QLatin1String("TFtmprintset")) {
            for (const QString& name : Local(S("select distinct pname from printset where setname='标签内容设置' order by pname")))
                items << Item { target, { { QStringLiteral("LabelPrintName"), name }, { QStringLiteral("LabelGoodsSet"), S("select * from goods") } }, name, {} };
        } else if (target == QLatin1String("TFchoose")) {
            for (const QString& mode : Local(S("select distinct rname from readset where rname like '%选择' order by rname")))
                items << Item { target, { { QStringLiteral("ChooseMode"), mode }, { QStringLiteral("Caption"), mode }, { QStringLiteral("StockStoreId"), QStringLiteral("1") } }, mode, {} };
        } else if (target == QLatin1String("TFset")) {
            items << Item { target, { { QStringLiteral("SetKind"), S("录入") }, { QStringLiteral("SetName"), S("零售单录入") }, { QStringLiteral("SetTablePart"), S("主表") } }, S("零售单录入"), {} }
                  << Item { target, { { QStringLiteral("SetKind"), S("查询") }, { QStringLiteral("SetName"), S("商品销售查询") }, { QStringLiteral("SetQueryPart"), S("查询结果") } }, S("商品销售查询"), {} };
        } else if (target == QLatin1String("TFkhclear") || target == QLatin1String("TFerrorcl")) {
            items << Item { target, {}, target, {} };
        }
        return items;
    }

    bool m_set = false;
    qint64 m_clerk = 0;
};

} // namespace

TEST_P(Screen1024Walk, EachWindowHasInputsOnEveryPageFitsAndKeepsItsSize)
{
    const QString group = QString::fromStdString(GetParam());
    const QList<Item> items = Items(group);
    ASSERT_FALSE(items.isEmpty()) << group.toStdString();
    // The detail window has no query button: it reruns its query after a
    // sort or the column settings, through the error funnel as there (a
    // detail opened without its report has no rows of its own to read).
    WindowWalk::Walker walker([](QWidget* w) {
        auto* detail = dynamic_cast<TFqdetail*>(w);
        if (detail)
            Guarded([detail] { detail->RunDetailQuery(); });
        return detail != nullptr;
    });
    QStringList silent;
    for (const Item& item : items) {
        walker.Begin(item.label, item.then);
        m_captured->shown.clear();
        WindowFields fields = item.fields;
        if (item.open)
            item.open();
        else
            ASSERT_TRUE(OpenWindow(item.target, fields)) << item.target.toStdString();
        QCoreApplication::processEvents();
        // A window its opener left open, modeless.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != m_main.get())
                walker.Handle(w);
        if (walker.Windows() == 0 && !IsCommand(item.target)) {
            QStringList said;
            for (const Shown& s : m_captured->shown)
                said << s.text;
            silent << item.label + QStringLiteral(" (") + said.join(QStringLiteral("; ")) + QLatin1Char(')');
        }
    }
    std::cout << group.toStdString() << ": " << items.size() << " openings, " << walker.seen.size() << " windows looked at" << std::endl;
    for (const QString& w : walker.seen)
        std::cout << "  " << w.toStdString() << std::endl;
    for (const QString& k : walker.known)
        std::cout << "  mended elsewhere: " << k.toStdString() << std::endl;
    EXPECT_TRUE(silent.isEmpty()) << "opened no window:\n" << silent.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walker.findings.isEmpty()) << walker.findings.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screen1024, Screen1024Walk, ::testing::ValuesIn(WalkGroups()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
