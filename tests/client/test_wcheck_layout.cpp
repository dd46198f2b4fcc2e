// The document window's layout menu: the field layout window opened for the
// header, and the window rebuilt and centred after a change.
#include "documentfixture.h"
#include "shell/Uset.h"
#include "shell/openers.h"
#include "registry/registry.h"

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

using DocumentLayoutMenu = DocumentFixture;

QStringList HeaderRowsInUse(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("select cfname from writeset where wname='零售单录入' and setname='主表字段' and ifw='true' order by ord"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The shown labels of the window's work area that carry the caption.
int Labels(TFwcheck& w, const QString& caption)
{
    int n = 0;
    for (QLabel* l : w.ScrollBox1->widget()->findChildren<QLabel*>())
        if (!l->isHidden() && l->text().startsWith(caption))
            ++n;
    return n;
}

TEST_F(DocumentLayoutMenu, AHeaderFieldDroppedInTheLayoutWindowLeavesTheRebuiltWindow)
{
    RegisterAllWindowOpeners();
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    ASSERT_NE(w.N1, nullptr);
    EXPECT_EQ(w.N1->text(), QStringLiteral("单据主表设置"));
    EXPECT_EQ(w.N2->text(), QStringLiteral("单据细表设置"));
    ASSERT_EQ(Labels(w, QStringLiteral("地址")), 1);
    const QStringList before = HeaderRowsInUse(m_module->Dbsetdata);
    ASSERT_TRUE(before.contains(QStringLiteral("地址")));
    w.move(0, 0);

    // Cancelled: nothing changes and the window is not rebuilt.
    const QLabel* kept = w.ScrollBox1->widget()->findChildren<QLabel*>().value(0);
    QTimer::singleShot(0, [] {
        auto* set = dynamic_cast<TFset*>(QApplication::activeModalWidget());
        ASSERT_NE(set, nullptr);
        set->BitBtn2->click();
    });
    w.N1Click();
    EXPECT_EQ(w.ScrollBox1->widget()->findChildren<QLabel*>().value(0), kept);
    EXPECT_EQ(w.pos(), QPoint(0, 0));

    // 地址 unticked and saved: the header is built again without it.
    QString kind, name, part;
    QTimer::singleShot(0, [&] {
        auto* set = dynamic_cast<TFset*>(QApplication::activeModalWidget());
        ASSERT_NE(set, nullptr);
        kind = set->SetKind;
        name = set->SetName;
        part = set->SetTablePart;
        const auto items = set->CheckListBox1->findItems(QStringLiteral("地址"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first()->checkState(), Qt::Checked);
        items.first()->setCheckState(Qt::Unchecked);
        set->BitBtn1->click();
    });
    w.N1Click();
    EXPECT_EQ(kind, QStringLiteral("录入"));
    EXPECT_EQ(name, QStringLiteral("零售单录入"));
    EXPECT_EQ(part, QStringLiteral("主表"));
    QStringList expected = before;
    expected.removeAll(QStringLiteral("地址"));
    EXPECT_EQ(HeaderRowsInUse(m_module->Dbsetdata), expected);
    EXPECT_EQ(Labels(w, QStringLiteral("地址")), 0);
    EXPECT_EQ(Labels(w, QStringLiteral("手机")), 1);
    const QRect screen = w.screen()->geometry();
    EXPECT_EQ(w.pos(), QPoint((screen.width() - w.width()) / 2, (screen.height() - w.height()) / 2));
}

} // namespace

// Ordinary documents show black texts on the palette their windows share (a
// palette of each window's own would make the style keep a new set of
// drawings per window); a reversed document's texts show red.
TEST_F(DocumentLayoutMenu, OrdinaryDocumentsShareOnePaletteAndAReversedOneShowsRed)
{
    OneFrameShop();
    TFwcheck first, second;
    ASSERT_TRUE(ShowNew(first, QStringLiteral("零售单录入")));
    ASSERT_TRUE(ShowNew(second, QStringLiteral("零售单录入")));
    QWidget* a = first.ScrollBox1->widget();
    QWidget* b = second.ScrollBox1->widget();
    EXPECT_FALSE(a->testAttribute(Qt::WA_SetPalette));
    EXPECT_EQ(a->palette().cacheKey(), b->palette().cacheKey());
    EXPECT_EQ(a->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(a->palette().color(QPalette::Text), QColor(Qt::black));
    first.close();
    second.close();

    Exec(QStringLiteral("insert into maincheck (id, djtype, number, rq, chstoreid, ifcheck, ifrollback) "
                        "values (7, '零售单', '000007', '2024-03-01', 1, 'true', 'true')"));
    TFwcheck reversed;
    reversed.DocEntryName = QStringLiteral("零售单录入");
    reversed.DocAction = QStringLiteral("查看");
    reversed.DocId = 7;
    reversed.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(reversed.ScrollBox1->widget()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(reversed.ScrollBox1->widget()->palette().color(QPalette::Text), QColor(Qt::red));
}
