// The subject chooser of a voucher's lines offers only what the save takes:
// the subjects that only goods or the counterparts' balances move are in no
// node of its tree, and their typed numbers find nothing.
#include "documentfixture.h"
#include "modalsteps.h"
#include "pickers/Uchoose.h"
#include "pickers/treetext.h"
#include "subjectclass.h"

#include <QTreeWidget>

namespace {

class BookableSubjects : public DocumentFixture {
protected:
    // Every name the picker lists, the whole list and under every node.
    static QStringList Listed(TFchoose* p)
    {
        QStringList names;
        auto collect = [&] {
            for (int r = 1; r <= p->RowCount(); ++r)
                for (int c = 0; c < p->StringGrid1->columnCount(); ++c)
                    names << p->Cell(r, c);
        };
        collect();
        for (QTreeWidgetItem* node : TreeItemsInOrder(p->TreeView1)) {
            p->TreeView1->setCurrentItem(node);
            QCoreApplication::processEvents();
            collect();
        }
        return names;
    }
};

} // namespace

TEST_F(BookableSubjects, TheVoucherLinesChooserOffersNoSubjectTheSaveRefuses)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("会计凭证录入")));
    const int subject = Column(w, QStringLiteral("科目编号"));
    ASSERT_GE(subject, 0);
    QStringList listed;
    {
        ModalSteps steps;
        steps.On<TFchoose>([&](TFchoose* p) {
            listed = Listed(p);
            p->reject();
        });
        TypeCell(w.Grid(), 1, subject, QString());
        QCoreApplication::processEvents();
        EXPECT_TRUE(steps.done());
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("现金")));
    for (const QString& refused : GoodsValueSubjects() + CounterpartSubjects())
        EXPECT_FALSE(listed.contains(refused)) << refused.toStdString();

    // The number of 应收款 typed: not taken, and the picker it opens lists
    // nothing of it.
    const QString number = One(QStringLiteral("select number from subject where name='应收款'")).toString();
    ASSERT_FALSE(number.isEmpty());
    {
        ModalSteps steps;
        steps.On<TFchoose>([&](TFchoose* p) {
            listed = Listed(p);
            p->reject();
        });
        TypeCell(w.Grid(), 1, subject, number);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(listed.contains(QStringLiteral("应收款")));
    EXPECT_NE(w.Grid()->item(0, Column(w, QStringLiteral("科目全名"))) ? w.Grid()->item(0, Column(w, QStringLiteral("科目全名")))->text()
                                                                    : QString(),
        QStringLiteral("应收款"));
}
