// What the clerk types into a document against a real server: a number
// cell refuses what is not a number and keeps its value; a line whose goods
// or account text found no record is refused at the save, named and made
// current, and nothing is stored; so is a money field of the header that
// holds no number, and a transfer into the store it comes from.
#include "documentfixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

namespace {

class DocumentInput : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        // A look-up that finds nothing opens the picker; the clerk cancels it.
        m_picker = TFwcheck::SetRecordPicker([this](const TFwcheck::PickRequest& req) {
            m_picks << req.extraCondition;
            return TFwcheck::PickResult {};
        });
    }
    void TearDown() override
    {
        TFwcheck::SetRecordPicker(m_picker);
        DocumentFixture::TearDown();
    }

    TFwcheck::RecordPicker m_picker;
    QStringList m_picks;
};

} // namespace

TEST_F(DocumentInput, ANumberCellRefusesWhatIsNotANumberAndKeepsItsValue)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    QTableWidget* grid = w.Grid();
    ASSERT_TRUE(grid);
    TypeCell(grid, 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
    ASSERT_EQ(Cell(grid, 1, Column(w, QStringLiteral("数量"))), QStringLiteral("1"));

    struct Case {
        const char* column;
        const char* typed;
        const char* message; // empty: taken
        const char* cell;    // the cell afterwards
        const char* total;   // 合计金额 afterwards
    };
    const Case cases[] = {
        { "数量", "abc", "数量请输入数字。", "1", "150" },
        { "数量", "3", "", "3", "450" },
        { "数量", "三", "数量请输入数字。", "3", "450" },
        { "价格", "12元", "价格请输入数字。", "150", "450" },
        { "价格", "140", "", "140", "420" },
        { "折扣", "九折", "折扣请输入数字。", "1", "420" },
        { "折扣", "0.9", "", "0.9", "378" },
        { "金额", "1,000", "金额请输入数字。", "378", "378" },
        { "数量", "2", "", "2", "252" },
    };
    for (const Case& c : cases) {
        m_captured->shown.clear();
        const int col = Column(w, QString::fromUtf8(c.column));
        ASSERT_GT(col, 0) << c.column;
        TypeCell(grid, 1, col, QString::fromUtf8(c.typed));
        const QString what = QString::fromUtf8(c.column) + QStringLiteral(" ← ") + QString::fromUtf8(c.typed);
        if (*c.message) {
            EXPECT_EQ(ShownTexts(), QStringList { QString::fromUtf8(c.message) }) << what.toStdString();
            // The cursor stays on the refused cell.
            EXPECT_EQ(grid->currentRow(), 0) << what.toStdString();
            EXPECT_EQ(grid->currentColumn(), col) << what.toStdString();
        } else {
            EXPECT_TRUE(ShownTexts().isEmpty()) << what.toStdString() << " " << ShownTexts().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(Cell(grid, 1, col), QString::fromUtf8(c.cell)) << what.toStdString();
        // The totals as the line stands once the cursor leaves it.
        grid->setCurrentCell(5, 2);
        EXPECT_EQ(w.TotalLabel(QStringLiteral("hjmoney"))->text(), QString::fromUtf8(c.total)) << what.toStdString();
    }

    // Saved as typed: two at 140 less a tenth.
    m_captured->shown.clear();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_GT(w.DocId, 0);
    const QString line = QStringLiteral(" from detailcheck where checkid=") + QString::number(w.DocId);
    EXPECT_EQ(One(QStringLiteral("select count(*)") + line).toInt(), 1);
    EXPECT_EQ(One(QStringLiteral("select number") + line).toDouble(), 2);
    EXPECT_EQ(One(QStringLiteral("select price") + line).toDouble(), 140);
    EXPECT_DOUBLE_EQ(One(QStringLiteral("select zk") + line).toDouble(), 0.9);
    EXPECT_DOUBLE_EQ(One(QStringLiteral("select je") + line).toDouble(), 252);
}

TEST_F(DocumentInput, ALineWhoseTextFoundNothingIsRefusedAtTheSaveAndMadeCurrent)
{
    struct Case {
        const char* entry;
        const char* column;  // where the clerk types
        int line;            // on which line (line 1 holds G001 in the goods kinds)
        const char* typed;
        const char* message; // the save's refusal
    };
    const Case cases[] = {
        { "零售单录入", "商品全名", 2, "无此商品", "第2行没有找到商品“无此商品”，请重新选择商品。" },
        { "零售单录入", "商品编号", 3, "X-9", "第3行没有找到商品“X-9”，请重新选择商品。" },
        { "现金费用单录入", "科目全名", 1, "招待费", "第1行没有找到科目“招待费”，请重新选择科目。" },
    };
    for (const Case& c : cases) {
        const QString what = QString::fromUtf8(c.entry) + QLatin1Char(' ') + QString::fromUtf8(c.typed);
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QString::fromUtf8(c.entry))) << what.toStdString();
        QTableWidget* grid = w.Grid();
        ASSERT_TRUE(grid) << what.toStdString();
        const int goodsCode = Column(w, QStringLiteral("商品编号"));
        if (goodsCode > 0)
            TypeCell(grid, 1, goodsCode, QStringLiteral("G001"));
        m_picks.clear();
        const int col = Column(w, QString::fromUtf8(c.column));
        ASSERT_GT(col, 0) << what.toStdString();
        TypeCell(grid, c.line, col, QString::fromUtf8(c.typed));
        // The look-up found nothing: the picker opened on the text and was
        // cancelled, and the text stays.
        EXPECT_EQ(m_picks.size(), 1) << what.toStdString();
        EXPECT_TRUE(m_picks.value(0).contains(QString::fromUtf8(c.typed))) << what.toStdString();
        EXPECT_EQ(Cell(grid, c.line, col), QString::fromUtf8(c.typed)) << what.toStdString();
        EXPECT_EQ(Cell(grid, c.line, 0), QString()) << what.toStdString();

        m_captured->shown.clear();
        grid->setCurrentCell(10, 2);
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(ShownTexts(), QStringList { QString::fromUtf8(c.message) }) << what.toStdString();
        EXPECT_EQ(grid->currentRow(), c.line - 1) << what.toStdString();
        EXPECT_EQ(grid->currentColumn(), col) << what.toStdString();
        EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 0) << what.toStdString();
        EXPECT_EQ(One(QStringLiteral("select count(*) from detailcheck")).toInt(), 0) << what.toStdString();
        EXPECT_TRUE(w.isVisible()) << what.toStdString();
        w.close();
    }
}

// After a pick the clerk types the quantity next; a picked sale line of a
// new account set's shop goes into its one store.
TEST_F(DocumentInput, APickedLineLeavesTheCursorOnItsQuantity)
{
    TFwcheck::SetRecordPicker([this](const TFwcheck::PickRequest&) {
        TFwcheck::PickResult r;
        r.picked = true;
        r.rows.append({ { QStringLiteral("id"), QStringLiteral("1") }, { QStringLiteral("number"), QStringLiteral("G001") },
                        { QStringLiteral("name"), QStringLiteral("镜架A") }, { QStringLiteral("unit"), QStringLiteral("副") },
                        { QStringLiteral("lsprice"), QStringLiteral("150") } });
        return r;
    });
    for (const char* entry : { "零售单录入", "进货单录入", "批发单录入" }) {
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QString::fromUtf8(entry)));
        QTableWidget* grid = w.Grid();
        TypeCell(grid, 1, Column(w, QStringLiteral("商品全名")), QStringLiteral("镜"));
        EXPECT_EQ(Cell(grid, 1, 0), QStringLiteral("1")) << entry;
        EXPECT_EQ(grid->currentRow(), 0) << entry;
        EXPECT_EQ(grid->currentColumn(), Column(w, QStringLiteral("数量"))) << entry;
        w.close();
    }
}

// Enter in a header field goes on to the next field; the date pickers are
// reached by the mouse only, and 性别 takes only its list.
TEST_F(DocumentInput, HeaderEnterWalksPastTheDatePickerAndTheSexTakesItsList)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    QWidget* birthday = nullptr;
    QComboBox* sex = nullptr;
    QWidget* category = nullptr;
    for (const WritesetRow& r : w.Qgetset) {
        if (r.efname == QStringLiteral("khsr"))
            birthday = w.ControlOfOrd(r.ord);
        if (r.efname == QStringLiteral("khxb"))
            sex = qobject_cast<QComboBox*>(w.ControlOfOrd(r.ord));
        if (r.efname == QStringLiteral("khlb"))
            category = w.ControlOfOrd(r.ord);
    }
    ASSERT_TRUE(birthday && sex && category);
    for (QDateEdit* picker : w.findChildren<QDateEdit*>())
        EXPECT_EQ(picker->focusPolicy(), Qt::NoFocus);

    birthday->setFocus();
    QTest::keyClick(birthday, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), category); // not the picker beside it
    sex->setFocus();
    QTest::keyClick(sex, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), birthday);

    // A power box the clerk may type into walks on the same way.
    QComboBox* sphere = nullptr;
    for (const WritesetRow& r : w.Qgetset)
        if (r.cfname == QStringLiteral("球镜(右)"))
            sphere = qobject_cast<QComboBox*>(w.ControlOfOrd(r.ord));
    ASSERT_TRUE(sphere && sphere->isEditable());
    sphere->setFocus();
    QTest::keyClicks(sphere->lineEdit(), QStringLiteral("-1.25"));
    QTest::keyClick(sphere->lineEdit(), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), sphere->lineEdit());
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("abc75")), QStringLiteral("-1.25"));

    EXPECT_FALSE(sex->isEditable());
    QStringList items;
    for (int i = 0; i < sex->count(); ++i)
        items << sex->itemText(i);
    EXPECT_EQ(items, (QStringList { QString(), QStringLiteral("男"), QStringLiteral("女") }));
    sex->setCurrentIndex(2);
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("khxb")), QStringLiteral("女"));
    w.SetHeaderText(QStringLiteral("khxb"), QStringLiteral("男"));
    EXPECT_EQ(sex->currentText(), QStringLiteral("男"));
}

// A fresh account set: its one store 总店 is the store of the first sale.
TEST_F(DocumentInput, TheFirstSaleOfAShopWithOneStoreGoesIntoIt)
{
    TFwcheck w;
    ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
    EXPECT_EQ(w.Qmcheck.Text(QStringLiteral("chstoreid")), QStringLiteral("1"));
    TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShownTexts().isEmpty()) << ShownTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_GT(w.DocId, 0);
    EXPECT_EQ(One(QStringLiteral("select chstoreid from maincheck where id=") + QString::number(w.DocId)).toLongLong(), 1);

    // With a second store the clerk chooses: nothing is taken for her.
    Exec(QStringLiteral("insert into store (id, number, name) values (2, '02', '分店')"));
    Exec(QStringLiteral("delete from maincheck"));
    TFwcheck next;
    ASSERT_TRUE(ShowNew(next, QStringLiteral("零售单录入")));
    EXPECT_EQ(next.Qmcheck.Text(QStringLiteral("chstoreid")), QString());
}

// Letters in a money field of the header: the save says which field wants a
// number, the text and the focus stay in the field (no proposal replaces
// it), and nothing is stored.
TEST_F(DocumentInput, AMoneyFieldOfTheHeaderRefusesWhatIsNotANumberByName)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        { "sfmoney", "abc", "实收金额请输入数字。" },
        { "sfmoney", "1.2.3", "实收金额请输入数字。" },
        { "cjmoney", "七十", "成交金额请输入数字。" },
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        m_captured->shown.clear();
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, QStringLiteral("零售单录入")));
        TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
        auto* e = qobject_cast<QLineEdit*>(FieldControl(w, QString::fromUtf8(c.field)));
        ASSERT_TRUE(e);
        e->setFocus();
        e->selectAll();
        TypeText(e, typed);
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(ShownTexts(), QStringList { QString::fromUtf8(c.message) });
        EXPECT_EQ(e->text(), typed);
        EXPECT_EQ(QApplication::focusWidget(), e);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 0);
        w.close();
    }
}

// A transfer into the store it comes from (a shop of one store proposes it
// on both sides) is refused at the save and at the audit, with the focus
// on the receiving store; nothing is stored or moved.
TEST_F(DocumentInput, ATransferIntoTheStoreItComesFromIsRefused)
{
    // A question of the audit would be answered Yes.
    TFwcheck::SetQuestioner([](const QString&, bool) { return 1; });
    for (const char* entry : { "同价调拨单录入", "变价调拨单录入" }) {
        for (const bool audit : { false, true }) {
            SCOPED_TRACE(std::string(entry) + (audit ? " audited" : " saved"));
            m_captured->shown.clear();
            TFwcheck w;
            ASSERT_TRUE(ShowNew(w, QString::fromUtf8(entry)));
            ASSERT_EQ(w.Qmcheck.Text(QStringLiteral("chstoreid")), QStringLiteral("1"));
            ASSERT_EQ(w.Qmcheck.Text(QStringLiteral("jhstoreid")), QStringLiteral("1"));
            TypeCell(w.Grid(), 1, Column(w, QStringLiteral("商品编号")), QStringLiteral("G001"));
            QTest::mouseClick(audit ? w.SpeedButton4 : w.SpeedButton1, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(ShownTexts(), QStringList { QStringLiteral("收货仓库不能与发货仓库相同。") });
            EXPECT_EQ(QApplication::focusWidget(), FieldControl(w, QStringLiteral("name,jhstoreid,id")));
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(One(QStringLiteral("select count(*) from maincheck")).toInt(), 0);
            EXPECT_EQ(One(QStringLiteral("select kcnumber from storegoods where id=1")).toDouble(), 10);
            w.close();
        }
    }
}
