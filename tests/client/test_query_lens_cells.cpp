// Each lens in its own cell of the lens matrix: the lens stock report puts
// every lens whose powers the matrix holds in its cell with its own stock,
// and lists those it cannot hold (kept from before, or written past the
// windows) below it, counted in the total; the server's goods writer refuses
// new lenses with such powers, in words, whichever window sends them.
#include "reportfixture.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QRadioButton>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class LensCells : public ReportFixture {
protected:
    // A -/- lens of one set in the head store (stock written as a set kept
    // from before holds it).
    void Lens(int id, const char* qgd, const char* sgd, double stock)
    {
        Insert("goods", { { "id", id }, { "number", QStringLiteral("L%1").arg(id) }, { "name", S("树脂%1/%2").arg(QLatin1String(qgd), QLatin1String(sgd)) },
                          { "unit", S("片") }, { "class", S("/镜片") }, { "pm", S("树脂") }, { "zsl", QStringLiteral("1.56") }, { "jplx", QStringLiteral("-/-") },
                          { "qgd", QLatin1String(qgd) }, { "sgd", QLatin1String(sgd) }, { "jhprice", 10 }, { "lsprice", 30 } });
        Insert("storegoods", { { "id", id }, { "storeid", 1 }, { "goodsid", id }, { "kcnumber", stock }, { "kcmoney", stock * 10 } });
        Exec(QStringLiteral("update systemset set f_value='%1' where mkey='标识' and name in ('goods','storegoods')").arg(id));
    }
    // What the writer answers for a new lens of these powers.
    QString WriteLens(const char* qgd, const char* sgd)
    {
        const QString data = S("number=^=N%1|^|name=^=新片|^|class=^=/镜片|^|pm=^=树脂|^|jplx=^=-/-|^|qgd=^=%2|^|sgd=^=%3")
                                 .arg(++m_written)
                                 .arg(QLatin1String(qgd), QLatin1String(sgd));
        return m_module->Call(QStringLiteral("writeBaseinfo"), { S("镜片录入"), S("添加"), QString(), data, QStringLiteral("false") });
    }
    int m_written = 0;
};

TEST_F(LensCells, EachLensHasItsOwnCellAndTheRestAreListedBelow)
{
    Captured boxes;
    Lens(20, "1.00", "6.00", 7);
    Lens(21, "1.00", "8.00", 6);
    Lens(22, "30.00", "0.00", 4);
    Lens(23, "32.00", "0.00", 2);
    Lens(24, "0.00", "0.00", 5);
    Lens(25, "1.10", "0.00", 3);

    TFquery w;
    w.ReportName = S("镜片库存查询");
    w.show();
    for (QRadioButton* b : w.ScrollContents->findChildren<QRadioButton*>())
        if (b->text() == QStringLiteral("-/-"))
            b->setChecked(true);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    const StringMatrix& m = w.Grid();

    // Every lens the matrix holds: its cell shows its own stock, read by SQL.
    const struct {
        int goods, row, col;
    } cells[] = { { 20, 5, 25 }, { 22, 121, 1 }, { 24, 1, 1 } };
    for (const auto& c : cells) {
        const QString stock = QString::number(One(QStringLiteral("select kcnumber from storegoods where goodsid=%1").arg(c.goods)).toDouble());
        EXPECT_EQ(m.Cell(c.col, c.row), stock) << "goods " << c.goods;
        EXPECT_EQ(m.Cell(0, c.row), QStringLiteral("-") + QString::number((c.row - 1) * 0.25, 'f', 2));
        EXPECT_EQ(m.Cell(c.col, 0), QStringLiteral("-") + QString::number((c.col - 1) * 0.25, 'f', 2));
    }
    // Those it cannot hold, below it with their powers and stock.
    QStringList below;
    for (int r = 123; r < m.RowCount(); ++r)
        below << m.Cell(0, r) + QLatin1Char('=') + m.Cell(1, r);
    below.sort();
    EXPECT_EQ(below, (QStringList { S("-1.00/-8.00=6"), S("-1.10/-0.00=3"), S("-32.00/-0.00=2"), S("矩阵外镜片=") }));
    const QString all = QString::number(One(QStringLiteral("select total(kcnumber) from storegoods s join goods g on g.id=s.goodsid "
                                                           "where g.class like '/镜片%' and g.jplx='-/-'"))
                                            .toDouble());
    EXPECT_EQ(m.Cell(26, 122), all) << "the total counts every lens";
    bool panel = false;
    for (QLabel* l : w.StatusBar1->findChildren<QLabel*>(QStringLiteral("panel")))
        panel = panel || l->text().trimmed() == S("合计库存数量：") + all;
    EXPECT_TRUE(panel);

    // A second run shows the same, nothing left of the first below.
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(w.Grid().RowCount(), 127);
    w.close();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

TEST_F(LensCells, TheGoodsWriterRefusesPowersWithoutACell)
{
    const struct {
        const char *qgd, *sgd, *answer;
    } cases[] = {
        { "1.10", "0.00", "球镜度“1.10”不在镜片矩阵之内：应在0.00至30.00之间，且为0.25的倍数。" },
        { "32.00", "0.00", "球镜度“32.00”不在镜片矩阵之内：应在0.00至30.00之间，且为0.25的倍数。" },
        { "1.00", "8.00", "柱镜度“8.00”不在镜片矩阵之内：应在0.00至6.00之间，且为0.25的倍数。" },
        { "1.00", "0.10", "柱镜度“0.10”不在镜片矩阵之内：应在0.00至6.00之间，且为0.25的倍数。" },
        { "-1.00", "0.00", "球镜度“-1.00”不在镜片矩阵之内：应在0.00至30.00之间，且为0.25的倍数。" },
        { "abc", "0.00", "球镜度“abc”不是度数。" },
    };
    const QVariant before = One(QStringLiteral("select count(*) from goods"));
    for (const auto& c : cases)
        EXPECT_EQ(WriteLens(c.qgd, c.sgd), S(c.answer)) << c.qgd << "/" << c.sgd;
    EXPECT_EQ(One(QStringLiteral("select count(*) from goods")), before) << "nothing written";
    EXPECT_EQ(One(QStringLiteral("select count(*) from storegoods where goodsid not in (select id from goods)")).toInt(), 0);

    // The matrix's edges are taken.
    bool ok = false;
    WriteLens("30.00", "6.00").toLongLong(&ok);
    EXPECT_TRUE(ok);
    const QString id = WriteLens("0.00", "0.00");
    id.toLongLong(&ok);
    ASSERT_TRUE(ok) << id.toStdString();
    // Changing a lens's powers is checked as well.
    const QString moved = m_module->Call(QStringLiteral("writeBaseinfo"), { S("镜片录入"), S("修改"), id, S("qgd=^=30.25"), QStringLiteral("false") });
    EXPECT_EQ(moved, S("球镜度“30.25”不在镜片矩阵之内：应在0.00至30.00之间，且为0.25的倍数。"));
    EXPECT_EQ(One(QStringLiteral("select qgd from goods where id=%1").arg(id)).toString(), QStringLiteral("0.00"));
}

} // namespace
