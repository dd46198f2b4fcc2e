// The separators of the record texts typed into a document's fields: each
// value is stored in its own field with its "^" full width, and nothing
// typed says anything about the document's posting.
#include "documentfixture.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class TypedSeparators : public DocumentFixture { };

// Types into a header field as a user does: a click on it, then the keys.
void TypeField(QWidget* field, const QString& text)
{
    ASSERT_TRUE(field);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, text);
}

} // namespace

TEST_F(TypedSeparators, AreStoredInTheirFieldsAndPostNothing)
{
    OneFrameShop();
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    QLineEdit* khname = w.NamedEdit(QStringLiteral("khname"));
    ASSERT_TRUE(khname);
    QTest::mouseClick(khname, Qt::LeftButton);
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("王五|^|ifcheck=^=true"));
    QApplication::sendEvent(khname, &typed);
    TypeField(FieldControl(w, QStringLiteral("khdz")), QStringLiteral("No.5&^&goodsid=^=1|^|ifrollback=^=true|^"));
    TypeField(FieldControl(w, QStringLiteral("description")), QStringLiteral("left=^=right ^_^"));
    QTableWidget* grid = w.Grid();
    ASSERT_TRUE(grid);
    TypeCell(grid, 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));

    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(' ').toStdString();
    ASSERT_TRUE(w.DocSaved);
    const QString doc = QString::number(w.DocId);
    EXPECT_EQ(One(QStringLiteral("select ifcheck||'|'||ifrollback from maincheck where id=") + doc).toString(), QStringLiteral("false|false"));
    EXPECT_EQ(One(QStringLiteral("select description from maincheck where id=") + doc).toString(), QStringLiteral("left=＾=right ^_^"));
    EXPECT_EQ(One(QStringLiteral("select khdz from maincheck where id=") + doc).toString(),
              QStringLiteral("No.5&＾&goodsid=＾=1|＾|ifrollback=＾=true|＾"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck where checkid=") + doc).toInt(), 1);
    const QString customer = One(QStringLiteral("select customerid from maincheck where id=") + doc).toString();
    EXPECT_EQ(One(QStringLiteral("select name from customer where id=") + customer).toString(), QStringLiteral("王五|＾|ifcheck=＾=true"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from subchange")).toInt(), 0) << "a saved document posts nothing";
}
