// The metadata editor: seeding an empty part from the catalogue, clearing,
// copying and pasting rows, the twin tables, and edits kept on closing.
#include "clientfixture.h"
#include "localrows.h"
#include "pickers/pickerlinks.h"
#include "shell/Usystemset.h"
#include "shell/rowgrid.h"
#include "shell/systemsetdata.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

using MetaEdit::Tab;

namespace {

// Fixture for the metadata editor tests: every question the code asks is recorded in m_questions
// and answered with m_answer, and the helpers below all run against the module's Dbsetdata
// connection.
class MetadataEditor : public ClientFixture {
protected:
    // The base SetUp runs under ASSERT_NO_FATAL_FAILURE so that a failed client setup stops here.
    // The previous presenter is kept so TearDown can put it back.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientFixture::SetUp());
        m_presenter = SetQuestionPresenter([this](const QString& text, const QString&) {
            m_questions << text;
            return m_answer;
        });
    }
    // Restores the saved presenter before the base teardown, so no later code reaches the
    // recording lambda that captures this fixture.
    void TearDown() override
    {
        SetQuestionPresenter(m_presenter);
        ClientFixture::TearDown();
    }
    QSqlDatabase Db() { return m_module->Dbsetdata; }
    // The ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test. The failure message carries both the SQL and the driver's error.
    void Exec(const QString& sql)
    {
        QSqlQuery q(Db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Reads the first column of the first row as an int. It gives -1 when the query fails or
    // returns no row, so a broken query never looks like a genuine count of 0.
    int Count(const QString& sql)
    {
        QSqlQuery q(Db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    // The expectations compare each row as its fields joined by '|', for example
    // "主表字段|1|日期|rq|80".
    QStringList Rows(const QString& sql) { return LocalRows(Db(), sql); }
    // Number of catalogue (databaseset) rows for the table, which is the number of rows a seeded
    // part should get. The name is spliced in unquoted, so it must not contain a quote.
    int CatalogueSize(const QString& table)
    {
        return Count(QStringLiteral("select count(*) from databaseset where etname='%1'").arg(table));
    }

    // The presenter that was active before SetUp, restored in TearDown.
    QuestionPresenter m_presenter;
    // The text of each question asked, in order; tests read the last one.
    QStringList m_questions;
    // The reply given to every question. No test here changes it, so each confirmation is
    // accepted.
    bool m_answer = true;
};

// One row of the seeding table: the tab, an optional SQL setup, the name and 设置名称 to seed, and
// which catalogue is expected to supply the rows.
struct SeedCase {
    const char* label;
    Tab tab;
    const char* setup; // SQL run first
    const char* name;
    const char* set;
    // Read as a C string; an empty string means the case expects 0 rows, both seeded and in total.
    const char* table; // whose catalogue seeds; empty: nothing seeded
};

TEST_F(MetadataEditor, AnEmptyPartIsSeededFromTheCatalogueByTheRulesOfItsTab)
{
    // Form cases expect 主表字段 to follow the form's 主表名 row and 细表字段 to follow its 细表名 row. Report
    // cases expect seeding only when there is exactly one 查询表名. Layout cases expect only the 表格
    // part of 商品打印 or 供货商打印 to be seeded, from goods or customer.
    const SeedCase cases[] = {
        { "form header through its 主表名", Tab::Forms, "insert into writeset (wname, setname, etname) values ('新单录入', '主表名', 'store')",
          "新单录入", "主表字段", "store" },
        { "form lines through its 细表名", Tab::Forms, "insert into writeset (wname, setname, etname) values ('新单录入', '细表名', 'employee')",
          "新单录入", "细表字段", "employee" },
        { "form without 细表名", Tab::Forms, "", "新单录入二", "细表字段", "" },
        { "other row kind of a form", Tab::Forms, "", "无表录入", "主表名", "" },
        { "report with one 查询表名", Tab::Reports, "insert into readset (rname, setname, etname) values ('新查询', '查询表名', 'goods')",
          "新查询", "查询结果", "goods" },
        { "report with two 查询表名", Tab::Reports,
          "insert into readset (rname, setname, etname) values ('双表查询', '查询表名', 'goods'), ('双表查询', '查询表名', 'store')",
          "双表查询", "查询条件", "" },
        { "goods print", Tab::Layouts, "", "商品打印", "表格", "goods" },
        { "customer print", Tab::Layouts, "", "供货商打印", "表格", "customer" },
        { "a print of no listed name", Tab::Layouts, "", "别的打印", "表格", "" },
        { "a print part other than 表格", Tab::Layouts, "", "商品打印", "上部", "" },
    };
    // The database is not reset between cases, so every case uses a name or set that no earlier
    // case touched.
    for (const SeedCase& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty setup string is detected by its first character and skipped.
        if (*c.setup)
            ASSERT_NO_FATAL_FAILURE(Exec(QString::fromUtf8(c.setup)));
        // The table and the WHERE clause come from the code under test, so the counts below select
        // exactly the part that SeedEmptyPart fills.
        const QString table = MetaEdit::TableOf(c.tab);
        const QString where = MetaEdit::Where(c.tab, QString::fromUtf8(c.name), QString::fromUtf8(c.set));
        // The assertion that the catalogue has more than 3 rows keeps the comparison meaningful: a
        // near-empty catalogue could pass it by chance.
        const int expected = *c.table ? CatalogueSize(QString::fromUtf8(c.table)) : 0;
        if (*c.table)
            ASSERT_GT(expected, 3);
        // The return value is the number of rows inserted, so it must equal the catalogue size.
        EXPECT_EQ(MetaEdit::SeedEmptyPart(Db(), c.tab, QString::fromUtf8(c.name), QString::fromUtf8(c.set)), expected);
        if (*c.table) {
            // One row per catalogue column in stored order, ord 1, 2, ...
            const QStringList seeded = Rows(QStringLiteral("select ord, efname, cfname from %1 where %2 order by rowid").arg(table, where));
            const QStringList catalogue = Rows(QStringLiteral("select efname, cfname from databaseset where etname='%1' order by rowid")
                                                   .arg(QString::fromUtf8(c.table)));
            // Checked before the indexed loop so that at(i) stays in range for both lists.
            ASSERT_EQ(seeded.size(), catalogue.size());
            // Row i should be ord i+1 followed by the catalogue's efname and cfname. For example,
            // the first row is "1|" plus the first catalogue row.
            for (int i = 0; i < seeded.size(); ++i)
                EXPECT_EQ(seeded.at(i), QString::number(i + 1) + QLatin1Char('|') + catalogue.at(i));
        }
        // Opening again seeds nothing.
        EXPECT_EQ(MetaEdit::SeedEmptyPart(Db(), c.tab, QString::fromUtf8(c.name), QString::fromUtf8(c.set)), 0);
        // The total is still `expected` after the second call, so that call added nothing. For
        // cases that expect no seeding, the part stays empty.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where %2").arg(table, where)), expected);
    }
}

// Walks OpenRows through its checks: a missing name, then a missing set name, then a successful
// open that seeds from the goods catalogue.
TEST_F(MetadataEditor, OpeningInTheWindowAddsTheNameAndShowsTheSeededRows)
{
    TFsystemset w;
    w.show();
    TFsystemset::Page& p = w.PageOf(Tab::Layouts);
    EXPECT_TRUE(p.NameBox->currentText().isEmpty());
    EXPECT_GE(p.NameBox->count(), 0);
    // With an empty name box, OpenRows shows one message and opens nothing.
    w.OpenRows(Tab::Layouts);
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_EQ(m_captured->shown.at(0).text, QStringLiteral("请选择或输入打印名称。"));
    p.NameBox->setEditText(QStringLiteral("商品打印"));
    w.OpenRows(Tab::Layouts);
    EXPECT_EQ(m_captured->shown.last().text, QStringLiteral("请选择或输入设置名称。"));
    // A name alone is not enough, so the grid stays closed.
    EXPECT_FALSE(p.Grid->IsOpen());
    p.SetBox->setEditText(QStringLiteral("表格"));
    w.OpenRows(Tab::Layouts);
    EXPECT_TRUE(p.Grid->IsOpen());
    // 商品打印/表格 is seeded from goods, so the grid shows one row per goods catalogue column.
    EXPECT_EQ(p.Grid->rowCount(), CatalogueSize(QStringLiteral("goods")));
    // After opening, the typed name is in the name list.
    EXPECT_GE(p.NameBox->findText(QStringLiteral("商品打印")), 0);
    // A new row takes the names from the selectors.
    p.AddButton->click();
    // The appended row is stored straight away with ord 0 and with the name and set from the
    // selectors.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where pname='商品打印' and setname='表格' and ord=0")), 1);
    // Changing a selector closes the rows.
    p.SetBox->setEditText(QStringLiteral("上部"));
    // Editing a selector's text alone is enough to close the grid.
    EXPECT_FALSE(p.Grid->IsOpen());
}

TEST_F(MetadataEditor, PasteReplacesAllRowsOfTheNameOrOnlyThoseOfTheRowKind)
{
    // 甲录入 has two 主表字段 rows and one 细表字段 row. 乙录入 has one row of each of three kinds, so a partial
    // paste can be told apart from a full one.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "insert into writeset (wname, setname, ord, cfname, efname, width) values "
        "('甲录入', '主表字段', 1, '日期', 'rq', 80), ('甲录入', '主表字段', 2, '说明', 'sm', 200),"
        "('甲录入', '细表字段', 1, '数量', 'sl', 60),"
        "('乙录入', '主表名', 0, '', '', 0), ('乙录入', '主表字段', 1, '旧', 'old', 10), ('乙录入', '细表字段', 1, '旧细', 'oldd', 10)")));
    // Each %1 is filled with a form name. Ordering by setname then ord makes the two forms
    // comparable row by row.
    const QString rows = QStringLiteral("select setname, ord, cfname, efname, width from writeset where wname='%1' order by setname, ord");

    // With a 设置名称: only the rows of that kind are replaced.
    const QList<QSqlRecord> header = MetaEdit::Copy(Db(), Tab::Forms, QStringLiteral("甲录入"), QStringLiteral("主表字段"));
    // Copying with a set name returns only that kind's rows, here 2.
    ASSERT_EQ(header.size(), 2);
    ASSERT_TRUE(MetaEdit::Paste(Db(), Tab::Forms, QStringLiteral("乙录入"), QStringLiteral("主表字段"), header));
    // 乙's 主表名 and 细表字段 rows are untouched, and its old 主表字段 row is replaced by the two copies.
    EXPECT_EQ(Rows(rows.arg(QStringLiteral("乙录入"))),
              QStringList({ QStringLiteral("主表名|0|||0"), QStringLiteral("主表字段|1|日期|rq|80"), QStringLiteral("主表字段|2|说明|sm|200"),
                            QStringLiteral("细表字段|1|旧细|oldd|10") }));

    // Without: every row of the name is replaced, each copy keeping its kind.
    const QList<QSqlRecord> all = MetaEdit::Copy(Db(), Tab::Forms, QStringLiteral("甲录入"), QString());
    // With an empty set name the copy holds all 3 rows of 甲, and the paste removes all of 乙's
    // rows, its 主表名 row included.
    ASSERT_TRUE(MetaEdit::Paste(Db(), Tab::Forms, QStringLiteral("乙录入"), QString(), all));
    EXPECT_EQ(Rows(rows.arg(QStringLiteral("乙录入"))), Rows(rows.arg(QStringLiteral("甲录入"))));
    // The source rows are left as they were.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from writeset where wname='甲录入'")), 3);

    // A paste that fails half-way changes nothing.
    const QStringList before = Rows(rows.arg(QStringLiteral("乙录入")));
    // The broken list repeats the last record with an extra field that writeset does not have, so
    // inserting it fails after the earlier inserts have run.
    QList<QSqlRecord> broken = all;
    QSqlRecord bad = broken.last();
    bad.append(QSqlField(QStringLiteral("nosuchcolumn"), QMetaType(QMetaType::QString)));
    broken.append(bad);
    EXPECT_FALSE(MetaEdit::Paste(Db(), Tab::Forms, QStringLiteral("乙录入"), QString(), broken));
    // The delete and the earlier inserts are expected not to persist after the failure.
    EXPECT_EQ(Rows(rows.arg(QStringLiteral("乙录入"))), before);
}

TEST_F(MetadataEditor, PasteIsOfferedOnlyAfterACopyOnItsTab)
{
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("insert into readset (rname, setname, ord, cfname) values ('源查询', '查询结果', 1, '名称')")));
    TFsystemset w;
    w.show();
    // No tab offers paste before a copy has been made.
    for (Tab tab : { Tab::Forms, Tab::Reports, Tab::Layouts })
        EXPECT_FALSE(w.PageOf(tab).PasteButton->isEnabled());
    TFsystemset::Page& p = w.PageOf(Tab::Reports);
    // Copying with no name shows a message and leaves paste disabled.
    w.CopyRows(Tab::Reports);
    EXPECT_EQ(m_captured->shown.last().text, QStringLiteral("请输入查询名称。"));
    EXPECT_FALSE(p.PasteButton->isEnabled());
    p.NameBox->setEditText(QStringLiteral("源查询"));
    p.CopyButton->click();
    // A successful copy enables paste only on its own tab.
    EXPECT_TRUE(p.PasteButton->isEnabled());
    EXPECT_FALSE(w.PageOf(Tab::Forms).PasteButton->isEnabled());
    EXPECT_FALSE(w.PageOf(Tab::Layouts).PasteButton->isEnabled());
    p.NameBox->setEditText(QStringLiteral("目标查询"));
    // Paste asks for confirmation first. m_answer is true, so it goes ahead.
    p.PasteButton->click();
    EXPECT_EQ(m_questions.last(), QStringLiteral("粘贴后将覆盖以前的设置，是否真的粘贴？"));
    EXPECT_EQ(Rows(QStringLiteral("select setname, ord, cfname from readset where rname='目标查询'")),
              QStringList({ QStringLiteral("查询结果|1|名称") }));
}

TEST_F(MetadataEditor, ANameHoldingAQuoteOpensAndClearsOnlyItsOwnRows)
{
    // Beside the quoted name 甲'打印 sit 甲 and 甲'打印' (a trailing quote), plus its own 下部 row. Any of
    // these would be hit by a quote that was not escaped or by a loose match.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "insert into printset (pname, setname, ord, cfname) values "
        "('甲''打印', '上部', 1, '一'), ('甲''打印', '下部', 1, '二'), ('甲', '上部', 1, '三'), ('甲''打印''', '上部', 1, '四')")));
    TFsystemset w;
    w.show();
    TFsystemset::Page& p = w.PageOf(Tab::Layouts);
    p.NameBox->setEditText(QStringLiteral("甲'打印"));
    p.SetBox->setEditText(QStringLiteral("上部"));
    p.OpenButton->click();
    // Only the 上部 row of exactly 甲'打印 opens.
    ASSERT_EQ(p.Grid->rowCount(), 1);
    EXPECT_EQ(p.Grid->Text(0, QStringLiteral("cfname")), QStringLiteral("一"));
    p.ClearButton->click();
    EXPECT_EQ(m_questions.last(), QStringLiteral("清空操作将清空本打印的设置，是否真的清空？"));
    // Clearing removes only 一, the row with that exact name and set; 三, 二 and 四 remain.
    EXPECT_EQ(Rows(QStringLiteral("select cfname from printset where cfname in ('一','二','三','四') order by cfname")),
              QStringList({ QStringLiteral("三"), QStringLiteral("二"), QStringLiteral("四") }));
    // The catalogue tab clears the whole table and forgets its name.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("insert into databaseset (etname, efname, ftype) values ('o''t', 'a', '整型'), ('ot', 'b', '整型')")));
    TFsystemset::Page& c = w.PageOf(Tab::Catalogue);
    // Added to the list first so the check below can see that clearing removes it.
    c.NameBox->addItem(QStringLiteral("o't"));
    c.NameBox->setEditText(QStringLiteral("o't"));
    c.ClearButton->click();
    EXPECT_EQ(Rows(QStringLiteral("select efname from databaseset where etname in ('o''t', 'ot')")), QStringList({ QStringLiteral("b") }));
    EXPECT_LT(c.NameBox->findText(QStringLiteral("o't")), 0);
    EXPECT_TRUE(c.NameBox->currentText().isEmpty());
}

TEST_F(MetadataEditor, TwinTablesTakeAColumnPerCatalogueRowByItsType)
{
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "insert into databaseset (etname, cfname, efname, ftype, fsize) values "
        "('twin', '标识', 'id', '自动加一型', 0), ('twin', '名称', 'name', '字符型', 40), ('twin', '数量', 'qty', '整型', 0),"
        "('twin', '停用', 'stop', '逻辑型', 0), ('twin', '价格', 'price', '实型', 0), ('twin', '图片', 'pic', '图形型', 0)")));
    // An existing twin table with an old column and a row, so the test can tell that the table is
    // rebuilt rather than altered.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("create table twin (old TEXT)")));
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("insert into twin values ('gone')")));
    ASSERT_TRUE(MetaEdit::CreateTwinTables(Db(), m_module->Dbywdata, { QStringLiteral("twin") }));
    // Expected type mapping: 自动加一型 becomes an INTEGER primary key, 字符型 with fsize 40 becomes
    // TEXT(40), 整型 becomes INTEGER, 逻辑型 becomes TEXT, and 实型 becomes REAL. 图形型 gets no column.
    EXPECT_EQ(Rows(QStringLiteral("select name, type, pk from pragma_table_info('twin')")),
              QStringList({ QStringLiteral("id|INTEGER|1"), QStringLiteral("name|TEXT(40)|0"), QStringLiteral("qty|INTEGER|0"),
                            QStringLiteral("stop|TEXT|0"), QStringLiteral("price|REAL|0") }));
    // The old row is gone with the old table.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from twin")), 0);
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("insert into twin (name) values ('镜片')")));
    // An insert without an id gets id 1, so the id column numbers itself.
    EXPECT_EQ(Count(QStringLiteral("select id from twin")), 1);

    // A failure ends the run: the twins made before it stay, the later
    // ones keep their old form; the metadata tables are never replaced.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "insert into databaseset (etname, efname, ftype) values ('first', 'a', '整型'), ('systemset', 'x', '整型'), ('later', 'b', '整型')")));
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("create table later (old TEXT)")));
    // Receives the name of the table where the run stopped.
    QString failed;
    EXPECT_FALSE(MetaEdit::CreateTwinTables(Db(), m_module->Dbywdata,
                                            { QStringLiteral("first"), QStringLiteral("systemset"), QStringLiteral("later") }, &failed));
    EXPECT_EQ(failed, QStringLiteral("systemset"));
    EXPECT_EQ(Rows(QStringLiteral("select name from pragma_table_info('first')")), QStringList({ QStringLiteral("a") }));
    EXPECT_EQ(Rows(QStringLiteral("select name from pragma_table_info('later')")), QStringList({ QStringLiteral("old") }));
    // systemset still has its rows after the failed run.
    EXPECT_GT(Count(QStringLiteral("select count(*) from systemset")), 0);

    // Through the window: the whole 表名 list, and its messages.
    TFsystemset w;
    w.show();
    // The button uses the whole catalogue list, and systemset's catalogue row is still present, so
    // this run fails.
    w.PageOf(Tab::Catalogue).CreateButton->click();
    EXPECT_EQ(m_questions.last(), QStringLiteral("创建数据库将用新创建的数据库表覆盖以前的数据库表，是否真的创建？"));
    EXPECT_EQ(m_captured->shown.last().text, QStringLiteral("创建数据库失败，请检查数据库设置，确认正确后，再创建一次."));
    // After the failure the window is usable again.
    EXPECT_TRUE(w.isEnabled());
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("delete from databaseset where etname='systemset'")));
    w.hide();
    w.show();
    w.PageOf(Tab::Catalogue).CreateButton->click();
    EXPECT_EQ(m_captured->shown.last().text, QStringLiteral("数据库创建完成。"));
    // goods gets exactly one column per catalogue row of the five types that make columns; rows of
    // any other type add none.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from pragma_table_info('goods')")), Count(QStringLiteral(
        "select count(*) from databaseset where etname='goods' and ftype in ('字符型','整型','逻辑型','实型','自动加一型')")));
    // With systemset removed from the catalogue, the run reaches later and rebuilds it.
    EXPECT_EQ(Rows(QStringLiteral("select name from pragma_table_info('later')")), QStringList({ QStringLiteral("b") }));
}

TEST_F(MetadataEditor, AnEditStillOpenInACellIsKeptWhenTheWindowIsLeftOnEveryTab)
{
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "insert into databaseset (etname, cfname, efname, ftype) values ('edt', '旧', 'e', '整型');"
        "")));
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("insert into writeset (wname, setname, ord, cfname) values ('编录入', '主表字段', 1, '旧')")));
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("insert into readset (rname, setname, ord, cfname) values ('编查询', '查询结果', 1, '旧')")));
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("insert into printset (pname, setname, ord, cfname) values ('编打印', '上部', 1, '旧')")));
    struct Case {
        Tab tab;
        const char* name;
        const char* set;
        const char* check;
    };
    // The catalogue tab has no 设置名称, which is why its page may have no SetBox.
    const Case cases[] = {
        { Tab::Catalogue, "edt", "", "select cfname from databaseset where etname='edt'" },
        { Tab::Forms, "编录入", "主表字段", "select cfname from writeset where wname='编录入'" },
        { Tab::Reports, "编查询", "查询结果", "select cfname from readset where rname='编查询'" },
        { Tab::Layouts, "编打印", "上部", "select cfname from printset where pname='编打印'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tab));
        TFsystemset w;
        w.show();
        // The window must be exposed before the test starts, because the editor is found below
        // through the focus widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.PageControl1->setCurrentIndex(int(c.tab));
        TFsystemset::Page& p = w.PageOf(c.tab);
        p.NameBox->setEditText(QString::fromUtf8(c.name));
        if (p.SetBox)
            p.SetBox->setEditText(QString::fromUtf8(c.set));
        p.OpenButton->click();
        ASSERT_EQ(p.Grid->rowCount(), 1);
        // Finds the index of the cfname column among the grid's columns.
        int col = 0;
        while (p.Grid->Columns().at(col).field != QStringLiteral("cfname"))
            ++col;
        p.Grid->setCurrentCell(0, col);
        // Opens an in-cell editor; the text set next is not yet committed when Exit is clicked.
        p.Grid->editItem(p.Grid->item(0, col));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("新名"));
        w.ExitButton->click();
        // Exit must commit the open editor before the window closes, on every tab.
        EXPECT_EQ(Rows(QString::fromUtf8(c.check)), QStringList({ QStringLiteral("新名") }));
    }
}

TEST_F(MetadataEditor, EnterWalksTheCellsAndAppendsPastTheLastRow)
{
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral("insert into printset (pname, setname, ord, cfname) values ('走打印', '表尾', 1, '甲')")));
    TFsystemset w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.PageControl1->setCurrentIndex(int(Tab::Layouts));
    TFsystemset::Page& p = w.PageOf(Tab::Layouts);
    p.NameBox->setEditText(QStringLiteral("走打印"));
    p.SetBox->setEditText(QStringLiteral("表尾"));
    // Enter in the name picks the first name holding the typed text.
    p.NameBox->lineEdit()->setFocus();
    // Partial text: Enter is expected to complete it to the first name that contains it.
    p.NameBox->setEditText(QStringLiteral("走"));
    QTest::keyClick(p.NameBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(p.NameBox->currentText(), QStringLiteral("走打印"));
    // Enter in the name selector does not open the rows.
    EXPECT_FALSE(p.Grid->IsOpen());
    // Enter in the last selector opens the rows.
    p.SetBox->lineEdit()->setFocus();
    QTest::keyClick(p.SetBox->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(p.Grid->rowCount(), 1);
    // On the second-last column, Enter moves to the last column.
    p.Grid->setCurrentCell(0, p.Grid->columnCount() - 2);
    QTest::keyClick(p.Grid, Qt::Key_Return);
    EXPECT_EQ(p.Grid->currentColumn(), p.Grid->columnCount() - 1);
    // Enter on the last column of the last row appends a row and moves to its first cell.
    QTest::keyClick(p.Grid, Qt::Key_Return);
    EXPECT_EQ(p.Grid->rowCount(), 2);
    EXPECT_EQ(p.Grid->currentRow(), 1);
    EXPECT_EQ(p.Grid->currentColumn(), 0);
    // The appended row is already stored, which makes two rows in total.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where pname='走打印' and setname='表尾'")), 2);
}

// A field its form must enter (日期 of 零售单录入) or its report must ask is
// not hidden in the metadata editor, as the field layout window keeps it
// chosen; other fields are hidden as before, and a hidden field is not
// made required.
TEST_F(MetadataEditor, ARequiredFieldIsNotHidden)
{
    // A report condition that is both shown (ifr) and required, so hiding it should be refused.
    ASSERT_NO_FATAL_FAILURE(Exec(QStringLiteral(
        "insert into readset (rname, setname, ord, cfname, efname, ifr, require) values ('必查询', '查询条件', 1, '分店', 'store.name', 'true', 'true')")));
    Captured boxes;
    struct Case {
        Tab tab;
        const char* name;
        const char* set;
        const char* caption;
        const char* field;
        const char* value;
        const char* refusal; // empty: written
        const char* check;
    };
    const Case cases[] = {
        { Tab::Forms, "零售单录入", "主表字段", "日期", "ifw", "false", "日期为必选项目，不能设为不录入。",
          "select ifw from writeset where wname='零售单录入' and setname='主表字段' and efname='rq'" },
        { Tab::Reports, "必查询", "查询条件", "分店", "ifr", "false", "分店为必选项目，不能设为不查询。",
          "select ifr from readset where rname='必查询'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        TFsystemset w;
        w.show();
        w.PageControl1->setCurrentIndex(int(c.tab));
        TFsystemset::Page& p = w.PageOf(c.tab);
        p.NameBox->setEditText(QString::fromUtf8(c.name));
        p.SetBox->setEditText(QString::fromUtf8(c.set));
        p.OpenButton->click();
        // Finds the row by its caption and the column by its field. Both must be found before
        // editing.
        int row = -1, col = -1;
        for (int r = 0; r < p.Grid->rowCount(); ++r)
            if (p.Grid->Text(r, QStringLiteral("cfname")) == QString::fromUtf8(c.caption))
                row = r;
        for (int i = 0; i < p.Grid->Columns().size(); ++i)
            if (p.Grid->Columns().at(i).field == QString::fromUtf8(c.field))
                col = i;
        ASSERT_GE(row, 0);
        ASSERT_GE(col, 0);
        const QString before = Rows(QString::fromUtf8(c.check)).value(0);
        ASSERT_EQ(before, QStringLiteral("true"));
        // Setting the item's text goes through the grid's edit handling, as a typed edit would.
        p.Grid->item(row, col)->setText(QString::fromUtf8(c.value));
        // The refusal message is shown, and both the stored value and the cell stay 'true'.
        EXPECT_EQ(boxes.shown.value(0).text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(Rows(QString::fromUtf8(c.check)).value(0), before);
        EXPECT_EQ(p.Grid->item(row, col)->text(), before) << "the cell shows what is stored";

        // A field that is not required is hidden as before.
        boxes.shown.clear();
        // Index of the require column, or -1 if the grid has none.
        const int require = [&] {
            for (int i = 0; i < p.Grid->Columns().size(); ++i)
                if (p.Grid->Columns().at(i).field == QStringLiteral("require"))
                    return i;
            return -1;
        }();
        ASSERT_GE(require, 0);
        // Once require is cleared, hiding the field is accepted without a message and stored as
        // 'false'.
        p.Grid->item(row, require)->setText(QStringLiteral("false"));
        p.Grid->item(row, col)->setText(QStringLiteral("false"));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        EXPECT_EQ(Rows(QString::fromUtf8(c.check)).value(0), QStringLiteral("false"));
        // Hidden, it is not made required.
        p.Grid->item(row, require)->setText(QStringLiteral("true"));
        EXPECT_FALSE(boxes.shown.isEmpty());
        w.close();
    }
}

} // namespace
