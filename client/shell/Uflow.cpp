/*
 * Builds two flow pages, a standard one and an easy one, on the shared FlowPage base. Each
 * constructor adds titled groups, then picture buttons, then uses Connect to join the buttons in
 * the order the work flows. A button's click either opens a window with preset fields or runs a
 * main-window menu item by its caption. Each button's availability argument is computed once, at
 * construction, from HasWindowOpener or from the main window's menu.
 */
#include "Uflow.h"

#include "Umain.h"
#include "openers.h"

#include <QMenu>

#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Hands the caption to Fmain. With no main window this does nothing, so a click is silently
// ignored.
void RunMainMenuItem(const QString& caption)
{
    if (Fmain)
        Fmain->RunMenuCaption(caption);
}

// False whenever Fmain is null.
bool MainMenuItemAvailable(const QString& caption) { return Fmain && Fmain->MenuCaptionAvailable(caption); }

const QString kNavigator = u"TFworkinfo"_s;

// Captures mode by value. Each click opens TFworkinfo with NavMode set, e.g. Navigator("期初建帐")
// opens it with NavMode = 期初建帐.
std::function<void()> Navigator(const QString& mode)
{
    return [mode] {
        WindowFields fields { { u"NavMode"_s, mode } };
        OpenWindow(kNavigator, fields);
    };
}

} // namespace

TFflow::TFflow(QWidget* parent)
    : FlowPage(u"标准流程"_s, u"操作流程"_s, kFlowTutorialKey, QSize(676, 367), parent)
{
    setObjectName(u"Fflow"_s);
    // Checked once. The four navigator buttons share this flag.
    const bool navigator = HasWindowOpener(kNavigator);
    AddGroup(u"第一步  建立基础资料"_s, QRect(12, 56, 224, 150));
    AddGroup(u"第二步  日常业务"_s, QRect(252, 56, 224, 150));
    AddGroup(u"第三步  查询与备份"_s, QRect(492, 56, 168, 258));
    QToolButton* base = AddButton(u"基本信息"_s, u"baseinfo"_s, QPoint(28, 100), Navigator(u"基本信息录入"_s), navigator);
    QToolButton* opening = AddButton(u"期初建帐"_s, u"opening"_s, QPoint(140, 100), Navigator(u"期初建帐"_s), navigator);
    QToolButton* entry = AddButton(u"业务录入"_s, u"entry"_s, QPoint(268, 100), Navigator(u"业务录入"_s), navigator);
    QToolButton* drafts = AddButton(u"业务草稿"_s, u"drafts"_s, QPoint(380, 100),
                                    [] {
                                        WindowFields fields { { u"BrowseMode"_s, u"业务草稿"_s } };
                                        OpenWindow(u"TFcheckinfo"_s, fields);
                                    },
                                    HasWindowOpener(u"TFcheckinfo"_s));
    QToolButton* query = AddButton(u"业务查询"_s, u"query"_s, QPoint(536, 100), Navigator(u"业务查询"_s), navigator);
    QToolButton* backup = AddButton(u"数据备份"_s, u"backup"_s, QPoint(536, 224), [] { RunMainMenuItem(u"数据备份"_s); },
                                    MainMenuItemAvailable(u"数据备份"_s));
    // Gives no availability argument, so the default applies.
    AddButton(u"关闭"_s, u"close"_s, QPoint(612, 2), [this] { close(); });
    // Chains the six steps in order: base, opening, entry, drafts, query, backup.
    Connect(base, opening);
    Connect(opening, entry);
    Connect(entry, drafts);
    Connect(drafts, query);
    Connect(query, backup);
}

TFeasyflow::TFeasyflow(QWidget* parent)
    : FlowPage(u"简易流程"_s, u"简易流程"_s, kEasyFlowTutorialKey, QSize(706, 500), parent)
{
    setObjectName(u"Feasyflow"_s);
    // The caption is converted to a QString once and captured by value, so the char pointer is not
    // kept past construction.
    auto item = [](const char* caption) {
        const QString text = QString::fromUtf8(caption);
        return [text] { RunMainMenuItem(text); };
    };
    // item and has receive the same full caption, shortcut suffix included, so the check and the
    // action name the same menu text.
    auto has = [](const char* caption) { return MainMenuItemAvailable(QString::fromUtf8(caption)); };
    // The document buttons take the path of the main window's buttons of
    // the same names: their right, then the operator's sales scope.
    auto document = [](const QString& right, NavScope scope, const QString& entryName) {
        return [=] {
            // Short-circuit order: with no Fmain nothing is checked. The sales scope is asked only
            // after the right passes. Any failure returns without opening.
            if (!Fmain || !Fmain->CheckRight(right, true) || !Fmain->SalesScopeAllows(scope))
                return;
            // Opens the document window in add mode for the named entry.
            WindowFields fields { { u"DocEntryName"_s, entryName }, { u"DocAction"_s, u"添加"_s } };
            OpenWindow(u"TFwcheck"_s, fields);
        };
    };
    const bool documents = HasWindowOpener(u"TFwcheck"_s);

    AddGroup(u"① 基础资料"_s, QRect(12, 40, 210, 170));
    AddGroup(u"② 进货与销售"_s, QRect(246, 40, 448, 170));
    AddGroup(u"③ 客户服务"_s, QRect(12, 222, 682, 116));
    AddGroup(u"④ 查询统计"_s, QRect(12, 350, 682, 112));

    QToolButton* customers = AddButton(u"零售客户"_s, u"customer"_s, QPoint(26, 86), item("零售客户信息   【Alt+D】"), has("零售客户信息   【Alt+D】"));
    QToolButton* goods = nullptr;
    // The lambda looks the button up by caption at click time instead of capturing goods. It
    // re-checks Fmain and PopupMenu1, which were only tested at construction.
    goods = AddButton(u"商品信息"_s, u"goods"_s, QPoint(128, 86),
                      [this] {
                          QToolButton* button = Button(u"商品信息"_s);
                          // Pops the menu at the button's centre, e.g. an 80×60 button maps local
                          // (40,30) to global.
                          if (Fmain && Fmain->PopupMenu1 && button)
                              Fmain->PopupMenu1->popup(button->mapToGlobal(QPoint(button->width() / 2, button->height() / 2)));
                      },
                      Fmain && Fmain->PopupMenu1);
    QToolButton* purchase = AddButton(u"进货单"_s, u"purchase"_s, QPoint(280, 86),
                                      document(u"进货单录入权限"_s, NavScope::None, u"进货单录入"_s), documents);
    // Retail and wholesale share one right and differ only in scope.
    QToolButton* retail = AddButton(u"零售单"_s, u"retail"_s, QPoint(452, 62),
                                    document(u"销售单录入权限"_s, NavScope::Retail, u"零售单录入"_s), documents);
    QToolButton* wholesale = AddButton(u"批发单"_s, u"wholesale"_s, QPoint(452, 134),
                                       document(u"销售单录入权限"_s, NavScope::Wholesale, u"批发单录入"_s), documents);
    QToolButton* accounts = AddButton(u"应收应付"_s, u"accounts"_s, QPoint(596, 98), item("应收应付"), has("应收应付"));
    Connect(customers, goods, false);
    Connect(goods, purchase);
    // Purchase fans out to both sales buttons, and both converge on accounts.
    Connect(purchase, retail);
    Connect(purchase, wholesale);
    Connect(retail, accounts);
    Connect(wholesale, accounts);

    QToolButton* callback = AddButton(u"回访提醒"_s, u"callback"_s, QPoint(120, 256), item("回访客户查询   【Alt+C】"), has("回访客户查询   【Alt+C】"));
    QToolButton* review = AddButton(u"复查提醒"_s, u"review"_s, QPoint(310, 256), item("需复查的客户   【Alt+X】"), has("需复查的客户   【Alt+X】"));
    QToolButton* birthday = AddButton(u"生日提醒"_s, u"birthday"_s, QPoint(500, 256), item("过生日的客户   【Alt+Z】"), has("过生日的客户   【Alt+Z】"));
    Connect(callback, review, false);
    Connect(review, birthday, false);

    const struct {
        const char* caption;
        const char* picture;
        const char* item;
    } queries[] = {
        { "销售流水", "salesflow", "销售流水帐    【Alt+Q】" }, { "销售排行", "ranking", "商品销售查询" },
        { "镜片库存", "lensstock", "镜片库存查询" },          { "商品库存", "stock", "库存查询   【Alt+W】" },
        { "库存盘点", "stocktake", "库存盘点" },
    };
    QToolButton* previous = nullptr;
    int x = 40;
    // Places five buttons in a row at y 380, 132 apart: x = 40, 172, 304, 436, 568. Each is
    // connected to the one before it.
    for (const auto& q : queries) {
        QToolButton* button = AddButton(QString::fromUtf8(q.caption), QString::fromLatin1(q.picture), QPoint(x, 380), item(q.item), has(q.item));
        if (previous)
            Connect(previous, button, false);
        previous = button;
        x += 132;
    }
    AddButton(u"关闭"_s, u"close"_s, QPoint(642, 0), [this] { close(); });
}
