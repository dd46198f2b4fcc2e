// The layout rows module the print paths share: a section's items brought
// up to date, staged lines, the one-row settings and the font style words.
#include "printfixture.h"

using namespace PrintLayout;

namespace {

// Checks the shared layout helpers against the printset table. UpdatePrintSection merges a
// section's items with the stored rows by caption. StagePrintLines rebuilds the staging table with
// numbered, cut lines. The Write* helpers and UpsertSetting create or drop one-row settings, and
// LayoutFont and FontStyleWords turn style words into a QFont and back. The section test reads
// rows back in rowid order, so the order of insertion is part of what it compares.
const QString kLayout = QStringLiteral("测试分段打印");

class PrintLayoutRows : public PrintFixture {
protected:
    // Flattens one section of kLayout into "cfname|idstring|ifp|content|ptype|efname|ord|width"
    // strings in rowid order, so a comparison checks both the stored values and the order the rows
    // were inserted; null columns come out as empty text.
    QStringList Section(const QString& setname)
    {
        QStringList out;
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("select cfname, idstring, ifp, content, ptype, efname, ord, width from printset where pname=? and setname=? order by rowid"));
        q.addBindValue(kLayout);
        q.addBindValue(setname);
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 8; ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(PrintLayoutRows, ASectionIsBroughtUpToDateByCaption)
{
    const QList<PrintItem> first = {
        { QStringLiteral("行号"), QString(), QString(), QString(), QStringLiteral("AB1"), 1, 10 },
        { QStringLiteral("名称"), QString(), QString(), QString(), QStringLiteral("AB2"), 2 },
        { QStringLiteral("数量"), QString(), QString(), QString(), QStringLiteral("AB3"), 3 },
    };
    // On an empty section every item is inserted ticked (ifp true), with idstring copied from the
    // caption, and a width that is left out is stored as 0.
    UpdatePrintSection(Db(), kLayout, kTable, first);
    EXPECT_EQ(Section(kTable), (QStringList { QStringLiteral("行号|行号|true|||AB1|1|10"), QStringLiteral("名称|名称|true|||AB2|2|0"),
                                              QStringLiteral("数量|数量|true|||AB3|3|0") }));
    // The user switched 名称 off and widened 数量; the path now supplies 数量
    // and 金额 only: 数量 keeps its choice, 金额 is appended, the others go off.
    Exec(QStringLiteral("update printset set ifp='false' where cfname='名称'"));
    Exec(QStringLiteral("update printset set width=40 where cfname='数量'"));
    // Matched by caption, 数量 takes the new field name AB2 but keeps its stored ord 3, its tick and
    // its width 40. 金额 is new and is appended. 行号 and 名称 are absent from this call, so they stay
    // in the table with ifp false.
    UpdatePrintSection(Db(), kLayout, kTable,
                       { { QStringLiteral("数量"), QString(), QString(), QString(), QStringLiteral("AB2"), 2 },
                         { QStringLiteral("金额"), QString(), QString(), QString(), QStringLiteral("AB3"), 3 } });
    EXPECT_EQ(Section(kTable), (QStringList { QStringLiteral("行号|行号|false|||AB1|1|10"), QStringLiteral("名称|名称|false|||AB2|2|0"),
                                              QStringLiteral("数量|数量|true|||AB2|3|40"), QStringLiteral("金额|金额|true|||AB3|3|0") }));

    // Footer items: the operator's content follows the path; a date item is
    // only appended when missing; deleted items go when the path says so.
    const PrintItem date { QStringLiteral("打印日期"), QString(), QString(), kPrintDate, QString(), 2, 70, false, true };
    // With Vanished::Delete, rows the call leaves out are removed; this first call inserts three
    // items, one of them with a single quote in its caption.
    UpdatePrintSection(Db(), kLayout, kFooter,
                       { { QStringLiteral("操作员"), QString(), QStringLiteral("张三"), kNameValue, QString(), 1, 50 }, date,
                         { QStringLiteral("O'Neil"), QString(), QString(), kName, QString(), 3 } },
                       Vanished::Delete);
    Exec(QStringLiteral("update printset set width=80 where cfname='打印日期'"));
    // The second call removes the quoted item and replaces the operator item's content with the
    // new value. The date item already exists, so it keeps its user-set width 80 rather than the
    // 70 the path supplies.
    UpdatePrintSection(Db(), kLayout, kFooter,
                       { { QStringLiteral("操作员"), QString(), QStringLiteral("李四"), kNameValue, QString(), 1, 50 }, date }, Vanished::Delete);
    EXPECT_EQ(Section(kFooter), (QStringList { QStringLiteral("操作员|操作员|true|李四|名+值||1|50"),
                                               QStringLiteral("打印日期|打印日期|true||打印日期||2|80") }));
    // Keep leaves what the path does not mention.
    UpdatePrintSection(Db(), kLayout, kFooter, {}, Vanished::Keep);
    EXPECT_EQ(Section(kFooter).size(), 2);
    EXPECT_EQ(Section(kTable).size(), 4); // other sections untouched
}

TEST_F(PrintLayoutRows, StagedLinesAreNumberedAndCut)
{
    // The cut length is 50. The first line becomes AB1 '1' (its line number) followed by its two
    // cells. The second line's 60-character cell is cut to 50, and its missing third cell reads as
    // empty. There are three fields because the widest line has two cells plus the number.
    StagePrintLines(Db(), { { QStringLiteral("镜片"), QStringLiteral("1") }, { QString(60, QLatin1Char('x')) } }, 50);
    TableRows rows(Db(), kPrintTemp);
    EXPECT_EQ(rows.Fields(), (QStringList { QStringLiteral("AB1"), QStringLiteral("AB2"), QStringLiteral("AB3") }));
    ASSERT_EQ(rows.Count(), 2);
    // Field names are matched without regard to case, so ab1 finds AB1.
    EXPECT_EQ(rows.Value(0, QStringLiteral("ab1")), QStringLiteral("1"));
    EXPECT_EQ(rows.Value(1, QStringLiteral("AB1")), QStringLiteral("2"));
    EXPECT_EQ(rows.Value(1, QStringLiteral("AB2")).size(), 50);
    EXPECT_EQ(rows.Value(1, QStringLiteral("AB3")), QString());
    // Made afresh each time.
    StagePrintLines(Db(), {});
    // The empty call still recreates the table, which leaves zero rows instead of the two from
    // before.
    EXPECT_EQ(TableRows(Db(), kPrintTemp).Count(), 0);
}

TEST_F(PrintLayoutRows, SettingsRowsExistOnlyWhileTheyMeanSomething)
{
    // The cases run in order on the same database, so each second case turns off the row that the
    // case before it made.
    struct Case {
        std::function<void()> write;
        const char* set;
        bool there;
    };
    // A true flag, a nonzero spacing and a font at size 10 each create a row. False, 0 and 宋体 at
    // size 9 leave no row.
    const Case cases[] = {
        { [&] { WriteFlag(Db(), kLayout, QStringLiteral("加粗表格线"), true); }, "加粗表格线", true },
        { [&] { WriteFlag(Db(), kLayout, QStringLiteral("加粗表格线"), false); }, "加粗表格线", false },
        { [&] { WriteSpacing(Db(), kLayout, QStringLiteral("大标题左间距"), QStringLiteral("lft"), 12); }, "大标题左间距", true },
        { [&] { WriteSpacing(Db(), kLayout, QStringLiteral("大标题左间距"), QStringLiteral("lft"), 0); }, "大标题左间距", false },
        { [&] { WriteFont(Db(), kLayout, QStringLiteral("表格字体"), QStringLiteral("宋体"), 10); }, "表格字体", true },
        { [&] { WriteFont(Db(), kLayout, QStringLiteral("表格字体"), QStringLiteral("宋体"), 9); }, "表格字体", false },
    };
    for (const Case& c : cases) {
        c.write();
        // The setting name is bound so the count covers this layout only; streaming the name
        // labels a failing case.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from printset where pname=? and setname=?"), { kLayout, QString::fromUtf8(c.set) }), c.there ? 1 : 0)
            << c.set;
    }
    // A setting is found without regard to case and updated in place.
    Exec(QStringLiteral("insert into printset (pname, setname, lft) values (?, 'Logo', 1)"), { kLayout });
    // UpsertSetting finds the 'Logo' row through 'LOGO' and sets lft in it instead of adding a
    // row, so group_concat over every spelling yields the single value 7.
    UpsertSetting(Db(), kLayout, QStringLiteral("LOGO"), { { QStringLiteral("lft"), 7 } });
    EXPECT_EQ(One(QStringLiteral("select group_concat(lft) from printset where lower(setname)='logo'")).toString(), QStringLiteral("7"));

    // The style words run together without separators and each recognised word sets one flag, so
    // "fsboldfsunderline" gives bold and underline but not italic.
    QFont font = LayoutFont(QStringLiteral("宋体"), 9, QStringLiteral("fsboldfsunderline"));
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(FontStyleWords(font), QStringLiteral("fsboldfsunderline"));
    font.setStrikeOut(true);
    font.setItalic(true);
    // The words are written in a fixed order (bold, italic, underline, strikeout), not in the
    // order the flags were set.
    EXPECT_EQ(FontStyleWords(font), QStringLiteral("fsboldfsitalicfsunderlinefsstrikeout"));
    // A style string with no words gives a plain font, and that font writes back as no words.
    EXPECT_EQ(FontStyleWords(LayoutFont(QStringLiteral("宋体"), 9, QString())), QString());
}

} // namespace
