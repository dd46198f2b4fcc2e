// What a clerk types into a header field: it replaces the store the window
// proposed, however the field was entered, and a typed code finds its
// record at Enter without a picker.
#include "choosershop.h"
#include "documentfixture.h"
#include "modalsteps.h"
#include "shell/openers.h"
#include "registry/registry.h"

namespace {

class TypedCodes : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        choosershop::MakeShop([this](const QString& sql) { Exec(sql); });
        RegisterAllWindowOpeners();
    }
    static QLineEdit* Edit(TFwcheck& w, const QString& efname) { return qobject_cast<QLineEdit*>(FieldControl(w, efname)); }
};

} // namespace

// The sale proposes 总店, the store of the last document; the clerk types
// 02, the number of 城东分店, and Enter finds it.
TEST_F(TypedCodes, TypedTextReplacesTheProposedStore)
{
    enum class How { Click, TabThenClick, DoubleClick };
    const char* const names[] = { "click", "tab then click", "double click" };
    for (How how : { How::Click, How::TabThenClick, How::DoubleClick }) {
        SCOPED_TRACE(names[int(how)]);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        QLineEdit* store = Edit(w, QStringLiteral("name,chstoreid,id"));
        ASSERT_TRUE(store);
        ASSERT_EQ(store->text(), QStringLiteral("总店"));
        switch (how) {
        case How::Click:
            QTest::mouseClick(store, Qt::LeftButton, {}, store->rect().center());
            break;
        case How::TabThenClick:
            store->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QTest::mouseClick(store, Qt::LeftButton, {}, store->rect().center());
            break;
        case How::DoubleClick:
            QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, store->mapTo(&w, store->rect().center()));
            break;
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), store);
        ModalSteps none;
        QTest::keyClicks(store, QStringLiteral("02"));
        EXPECT_EQ(store->text(), QStringLiteral("02"));
        QTest::keyClick(store, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(store->text(), QStringLiteral("城东分店"));
        EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("chstoreid")), QStringLiteral("2"));
        w.DocSaved = true;
        w.close();
    }
}

// A supplier's number typed into 供货商 of a purchase names him at Enter.
TEST_F(TypedCodes, ATypedSupplierNumberFindsTheSupplier)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("进货单录入")));
    QLineEdit* supplier = Edit(w, QStringLiteral("name,customerid,id"));
    ASSERT_TRUE(supplier);
    QTest::mouseClick(supplier, Qt::LeftButton, {}, supplier->rect().center());
    QCoreApplication::processEvents();
    ModalSteps none;
    QTest::keyClicks(supplier, QStringLiteral("S001"));
    QTest::keyClick(supplier, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(supplier->text(), QStringLiteral("明光镜片厂"));
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("customerid")), QStringLiteral("4"));
    EXPECT_TRUE(none.done());
}
