// After a head-office package a branch holds goods numbered by head office's
// automatic numbering while its own counter has not moved: the record editor
// proposes the next number no goods item holds, and the item is saved under
// it.
#include "baseinfo/Uwbaseinfo.h"
#include "exchange/Udralldata.h"
#include "exchange/Udcalldata.h"
#include "exchangewindowfixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace exchangewindows;
using namespace Qt::Literals::StringLiterals;

class BranchGoodsNumber : public ExchangeWindowFixture {};

TEST_F(BranchGoodsNumber, EditorProposesANumberNoImportedItemHolds)
{
    // Head office numbered its goods from the shipped counter.
    for (int g = 1; g <= 3; ++g)
        Exec(m_head, u"update goods set number=? where id=?"_s, { QString::number(g).rightJustified(6, u'0'), g });
    At(m_head);
    savePath = QDir(m_archives).filePath(u"总部导出的数据.bck"_s);
    {
        TFdcalldata w;
        w.show();
        for (const char* control : { "CheckBox2", "RadioButton3" })
            w.findChild<QAbstractButton*>(QLatin1String(control))->setChecked(true);
        w.SpeedButton4->click();
        w.reject();
    }
    At(m_branch);
    openPath = savePath;
    {
        TFdralldata w;
        w.show();
        w.SpeedButton4->click();
    }
    ASSERT_EQ(One(m_branch, u"select group_concat(number) from (select number from goods order by id)"_s), u"000001,000002,000003"_s);

    TFwbaseinfo w;
    w.EntryKind = u"镜架录入"_s;
    w.EntryAction = u"添加"_s;
    Fwbaseinfo = &w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit* number = nullptr;
    for (const WritesetRow& r : w.Qgetset)
        if (r.cfname == u"商品编号"_s)
            number = qobject_cast<QLineEdit*>(w.ControlOfOrd(r.ord));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), u"000004"_s);
    // Whatever else a frame needs, filled as a clerk would.
    for (const WritesetRow& r : w.Qgetset) {
        const QStringList names = r.efname.split(QLatin1Char(','));
        const QString stored = names.size() == 3 ? names.at(1) : r.efname;
        if (r.require != u"true"_s || !w.Qbaseinfo.Text(stored).isEmpty())
            continue;
        w.SetFieldText(stored, r.xzname == u"日期选择"_s ? kDate : u"分店镜架"_s);
    }
    w.SetFieldText(u"class"_s, u"/镜架"_s);
    const qsizetype shown = Boxes().size();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(w.RecordSaved);
    EXPECT_EQ(Boxes().mid(shown), QList<::Shown> {});
    EXPECT_EQ(One(m_branch, u"select number from goods where id=?"_s, { w.RecordId }), u"000004"_s);
    Fwbaseinfo = nullptr;
}

} // namespace
