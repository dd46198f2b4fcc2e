// The field layout window: the list and working rows of a form or report
// part, ticking and unticking, the refusals and the save, and the restored
// user-defined fields.
#include "clientfixture.h"
#include "localrows.h"
#include "shell/Uset.h"
#include "shell/fieldlayout.h"
#include "shell/openers.h"
#include "shell/rowgrid.h"
#include "registry/registry.h"

#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

// Form name that every test opens; it matches the wname of the rows SetUp inserts.
const QString kForm = QStringLiteral("测试单录入");

// Before each test, writeset holds the form's table names (ftest for the header, fline for the
// lines) and four header field rows.
class FieldLayoutWindow : public ClientFixture {
protected:
    // Besides the three captioned fields, a fourth row with an empty caption is in use. 乙 alone
    // has ifcanw 'true', which the later tests rely on when they rename it.
    void SetUp() override
    {
        // Stops this SetUp when the base fixture's SetUp has already failed, so no rows are
        // inserted into a half-built module.
        ASSERT_NO_FATAL_FAILURE(ClientFixture::SetUp());
        // Three header fields, the first in use; 丙 is required.
        ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
            "insert into writeset (wname, setname, ord, etname) values ('测试单录入', '主表名', 0, 'ftest'), ('测试单录入', '细表名', 0, 'fline');"
            "insert into writeset (wname, setname, ord, cfname, efname, idstring, ifw, width, lft, tp, height, def, beg, require, ifcanw) values "
            "('测试单录入', '主表字段', 1, '甲', 'a', 'a', 'true', 80, 1, 2, 3, '当前日期', 'true', 'false', ''),"
            "('测试单录入', '主表字段', 2, '乙', 'b', 'b', 'false', 90, 0, 0, 0, '', 'false', 'false', 'true'),"
            "('测试单录入', '主表字段', 3, '丙', 'c', 'c', 'false', 100, 0, 0, 0, '', 'false', 'true', ''),"
            "('测试单录入', '主表字段', 4, '', 'hidden', 'hidden', 'true', 0, 0, 0, 0, '', 'false', 'false', '')")));
    }
    // Every helper below queries through this module connection, so the test sees the same settemp
    // and writeset rows the window writes.
    QSqlDatabase Db() { return m_module->Dbsetdata; }
    // Runs a script statement by statement. A failure stops only this helper, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE to stop the test. Scripts must not hold ';' inside quoted text,
    // because the split would cut it there.
    void Exec(const QString& script)
    {
        // SkipEmptyParts drops the empty piece that a trailing ';' would leave.
        for (const QString& sql : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QSqlQuery q(Db());
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
        }
    }
    // Each row comes back as its columns joined by '|'; an empty value leaves nothing between the
    // bars, as in "b|2|false|乙|90|0|0|0||false".
    QStringList Rows(const QString& sql) { return LocalRows(Db(), sql); }
    // settemp is the window's working list of ticked fields. Ordering by ord makes renumbering
    // after a tick or untick visible.
    QStringList WorkRows() { return Rows(QStringLiteral("select ord, cfname, idstring from settemp order by ord")); }
    // Ordered by idstring rather than ord, so the list stays comparable while saving changes the
    // ords.
    QStringList Header()
    {
        return Rows(QStringLiteral("select idstring, ord, ifw, cfname, width, lft, tp, height, def, beg from writeset "
                                   "where wname='测试单录入' and setname='主表字段' order by idstring"));
    }
    // The kind and part are set before show(), which is when the window loads. The 录入 kind takes a
    // table part; any other kind takes a query part.
    void Open(TFset& w, const QString& kind = QStringLiteral("录入"), const QString& name = kForm, const QString& part = QStringLiteral("主表"))
    {
        w.SetKind = kind;
        w.SetName = name;
        if (kind == QStringLiteral("录入"))
            w.SetTablePart = part;
        else
            w.SetQueryPart = part;
        w.show();
    }
    // Exact caption match; null when the list offers no such caption.
    QListWidgetItem* Item(TFset& w, const QString& caption)
    {
        const auto found = w.CheckListBox1->findItems(caption, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// Only the ticked 甲 is copied into settemp, with its size, default and cursor start; the stored
// 'true' appears there as 是.
TEST_F(FieldLayoutWindow, OpeningListsTheCaptionsAndTakesTheFieldsInUse)
{
    TFset w;
    Open(w);
    ASSERT_EQ(w.CheckListBox1->count(), 3); // the row without a caption is not offered
    EXPECT_EQ(w.CheckListBox1->item(0)->text(), QStringLiteral("甲"));
    EXPECT_EQ(w.CheckListBox1->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(w.CheckListBox1->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Rows(QStringLiteral("select ord, cfname, idstring, width, lft, tp, height, def, beg from settemp")),
              QStringList({ QStringLiteral("1|甲|a|80|1|2|3|当前日期|是") }));
    EXPECT_EQ(w.DBGrid1->rowCount(), 1);
    EXPECT_EQ(w.DBGrid1->columnCount(), 8);
    EXPECT_EQ(w.DBGrid1->horizontalHeaderItem(7)->text(), QStringLiteral("光标起始"));
}

// Unticking closes the gap in ord, and ticking again appends at the end. For example, with 甲, 乙, 丙
// at 1, 2, 3, unticking 甲 gives 乙 1 and 丙 2, and re-ticking 甲 gives it 3.
TEST_F(FieldLayoutWindow, UntickingTheFirstOfThreeRenumbersTheOthers)
{
    TFset w;
    Open(w);
    w.BitBtn3->click(); // 全选: 乙 and 丙 after 甲
    EXPECT_EQ(WorkRows(), QStringList({ QStringLiteral("1|甲|a"), QStringLiteral("2|乙|b"), QStringLiteral("3|丙|c") }));
    Item(w, QStringLiteral("甲"))->setCheckState(Qt::Unchecked);
    EXPECT_EQ(WorkRows(), QStringList({ QStringLiteral("1|乙|b"), QStringLiteral("2|丙|c") }));
    EXPECT_EQ(w.DBGrid1->rowCount(), 2);
    Item(w, QStringLiteral("甲"))->setCheckState(Qt::Checked);
    EXPECT_EQ(WorkRows().last(), QStringLiteral("3|甲|a"));
    w.BitBtn4->click(); // 全清
    EXPECT_TRUE(WorkRows().isEmpty());
}

// 乙 is ticked but the required 丙 is not. Saving is refused: the window stays open, SetChanged
// stays false and writeset is untouched.
TEST_F(FieldLayoutWindow, ARequiredFieldLeftOutIsRefusedAndNothingChanges)
{
    const QStringList before = Header();
    TFset w;
    Open(w);
    Item(w, QStringLiteral("乙"))->setCheckState(Qt::Checked);
    w.BitBtn1->click();
    ASSERT_FALSE(m_captured->shown.isEmpty());
    EXPECT_EQ(m_captured->shown.last(), (Shown { QStringLiteral("丙为必选项目，请选中。"), QStringLiteral("提示") }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.SetChanged);
    EXPECT_EQ(Header(), before);
}

// The width of 55 written with the duplicate caption is also absent after the refusal, so the
// whole save is rolled back. The later save with a unique caption writes both caption and width.
TEST_F(FieldLayoutWindow, ACaptionAnotherRowHasIsRefusedAndRolledBack)
{
    const QStringList before = Header();
    TFset w;
    Open(w);
    w.BitBtn3->click();
    // 乙 may be renamed; the user gives it the caption of 甲.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("update settemp set cfname='甲', width=55 where idstring='b'")));
    w.BitBtn1->click();
    EXPECT_EQ(m_captured->shown.last().text, QStringLiteral("项目名称不能相同，请修改。"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Header(), before);
    // A caption of its own is taken.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("update settemp set cfname='乙二' where idstring='b'")));
    w.BitBtn1->click();
    EXPECT_TRUE(w.SetChanged);
    EXPECT_EQ(Rows(QStringLiteral("select cfname, width from writeset where idstring='b'")), QStringList({ QStringLiteral("乙二|55") }));
}

// The ticks give 丙 ord 1 and 甲 ord 2. The unticked 乙 and the unlisted hidden row keep their old
// ords and flags. 甲's rename to 改名 is not saved, and 是 and 否 are stored as true and false.
TEST_F(FieldLayoutWindow, SavingWritesOrderSizesDefaultAndCursorStart)
{
    TFset w;
    Open(w);
    Item(w, QStringLiteral("丙"))->setCheckState(Qt::Checked);
    Item(w, QStringLiteral("甲"))->setCheckState(Qt::Unchecked);
    Item(w, QStringLiteral("甲"))->setCheckState(Qt::Checked);
    // 丙 first, then 甲, whose caption may not be renamed.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "update settemp set width=120, lft=5, tp=6, height=7, def='操作员', beg='是' where idstring='c';"
        "update settemp set cfname='改名', beg='否' where idstring='a'")));
    w.BitBtn1->click();
    EXPECT_TRUE(w.SetChanged);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Header(), QStringList({ QStringLiteral("a|2|true|甲|80|1|2|3|当前日期|false"),
                                      QStringLiteral("b|2|false|乙|90|0|0|0||false"),
                                      QStringLiteral("c|1|true|丙|120|5|6|7|操作员|true"),
                                      QStringLiteral("hidden|4|true||0|0|0|0||false") }));
    EXPECT_TRUE(WorkRows().isEmpty()); // settemp emptied on closing
}

// A report part works on readset rows and shows six grid columns. The sequence checks three
// things: saving an empty selection is refused for the required 编号; ticking order sets ord (名称 1,
// 编号 2); and only the width is saved, since the lft of 9 comes back as 0. The 查询条件 row is left as
// it was.
TEST_F(FieldLayoutWindow, AReportPartSavesItsUsedRowsAndWidths)
{
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "insert into readset (rname, setname, ord, cfname, efname, idstring, ifr, width, require) values "
        "('测试报表', '查询结果', 1, '编号', 'number', 'number', 'true', 60, 'true'),"
        "('测试报表', '查询结果', 2, '名称', 'name', 'name', 'false', 90, ''),"
        "('测试报表', '查询条件', 1, '名称', 'name', 'name', 'true', 90, '')")));
    TFset w;
    Open(w, QStringLiteral("查询"), QStringLiteral("测试报表"), QStringLiteral("查询结果"));
    EXPECT_EQ(w.DBGrid1->columnCount(), 6);
    w.BitBtn4->click();
    w.BitBtn1->click();
    EXPECT_EQ(m_captured->shown.last().text, QStringLiteral("编号为必选项目，请选中。"));
    Item(w, QStringLiteral("名称"))->setCheckState(Qt::Checked);
    Item(w, QStringLiteral("编号"))->setCheckState(Qt::Checked);
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("update settemp set width=200, lft=9 where idstring='name'")));
    w.BitBtn1->click();
    EXPECT_TRUE(w.SetChanged);
    EXPECT_EQ(Rows(QStringLiteral("select setname, idstring, ord, ifr, width, lft from readset where rname='测试报表' order by setname, ord")),
              QStringList({ QStringLiteral("查询条件|name|1|true|90|0"), QStringLiteral("查询结果|name|1|true|200|0"),
                            QStringLiteral("查询结果|number|2|true|60|0") }));
}

// Catalogue fields ABC1 and abc2 of ftest are added to the form unused, with ord 100 for a 手填
// field and 1000 for a 选择 field. The 选择 field also gets a dictionary entry form 产地录入 and a choice
// report 产地选择. ABC3 already exists as abc3 in another case and is not added twice. plain is not
// restored. ABC9 belongs to fline.
TEST_F(FieldLayoutWindow, MissingUserFieldsOfTheCatalogueAreRestoredWithTheirDictionaryRows)
{
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "insert into databaseset (etname, cfname, efname, ftype, fsize, wkind) values "
        "('ftest', '颜色', 'ABC1', '字符型', 20, '手填'), ('ftest', '产地', 'abc2', '字符型', 20, '选择'),"
        "('ftest', '已有', 'ABC3', '字符型', 20, '手填'), ('ftest', '普通', 'plain', '字符型', 20, '手填'),"
        "('fline', '行内', 'ABC9', '字符型', 20, '手填');"
        "insert into writeset (wname, setname, ord, cfname, efname, idstring, ifw) values ('测试单录入', '主表字段', 5, '已有', 'abc3', 'abc3', 'true')")));
    // The second opening expects the same rows as the first, so restoring adds no duplicates.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        TFset w;
        Open(w);
        EXPECT_EQ(Rows(QStringLiteral("select efname, idstring, cfname, ord, ifw, wkind, etname, xzname, xzparam, width, wobject, site from writeset "
                                      "where wname='测试单录入' and efname in ('ABC1', 'abc2', 'ABC9') order by efname")),
                  QStringList({ QStringLiteral("ABC1|ABC1|颜色|100|false|手填||||120|dbedit|上"),
                                QStringLiteral("abc2|abc2|产地|1000|false|选择|pvalue|产地选择|mkey='数据字典' and pname='产地'|120|dbedit|上") }));
        EXPECT_EQ(Rows(QStringLiteral("select setname, etname, efname, idstring, cfname, ifw, ord, width from writeset where wname='产地录入' order by setname")),
                  QStringList({ QStringLiteral("主表名|systemparam|||||0|0"),
                                QStringLiteral("主表字段||pvalue|pvalue|产地|true|1|300") }));
        EXPECT_EQ(Rows(QStringLiteral("select setname, etname, ord, efname, cfname, width from readset where rname='产地选择' order by setname, ord")),
                  QStringList({ QStringLiteral("查询结果||0|id||0"), QStringLiteral("查询结果||1|pvalue|产地|300"),
                                QStringLiteral("查询表名|systemparam|0|||0") }));
        // Restored unused: offered in the list, not ticked.
        ASSERT_NE(Item(w, QStringLiteral("颜色")), nullptr);
        EXPECT_EQ(Item(w, QStringLiteral("颜色"))->checkState(), Qt::Unchecked);
        w.reject();
    }
    // The line part restores the fields of its own table.
    TFset lines;
    Open(lines, QStringLiteral("录入"), kForm, QStringLiteral("细表"));
    // The line part puts ABC9 under 细表字段 with the same ord 100 an unused 手填 field gets in the
    // header.
    EXPECT_EQ(Rows(QStringLiteral("select setname, ord from writeset where efname='ABC9'")), QStringList({ QStringLiteral("细表字段|100") }));
}

// The window is opened through the registered opener by its name. Its out fields report whether
// the save ran, as the strings "true" or "false" under both SetChanged and SettingsSaved. settemp
// is emptied whether the window is saved or cancelled.
TEST_F(FieldLayoutWindow, TheOpenerAnswersTheOutFlagUnderBothNames)
{
    RegisterAllWindowOpeners();
    for (bool save : { false, true }) {
        SCOPED_TRACE(save);
        // Queued before OpenWindow, so it runs inside the modal dialog's event loop. It selects
        // every field, then saves or cancels.
        QTimer::singleShot(0, [save] {
            auto* w = dynamic_cast<TFset*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->SetName, kForm);
            EXPECT_EQ(w->SetTablePart, QStringLiteral("主表"));
            w->BitBtn3->click();
            (save ? w->BitBtn1 : w->BitBtn2)->click();
        });
        WindowFields fields { { QStringLiteral("SetKind"), QStringLiteral("录入") }, { QStringLiteral("SetName"), kForm },
                              { QStringLiteral("SetTablePart"), QStringLiteral("主表") } };
        ASSERT_TRUE(OpenWindow(QStringLiteral("TFset"), fields));
        const QString expected = save ? QStringLiteral("true") : QStringLiteral("false");
        EXPECT_EQ(fields.value(QStringLiteral("SetChanged")), expected);
        EXPECT_EQ(fields.value(QStringLiteral("SettingsSaved")), expected);
        EXPECT_TRUE(WorkRows().isEmpty());
    }
}

} // namespace
