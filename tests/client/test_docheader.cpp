// What the document header does without a window: the receivable limit
// rule, the copy of a customer into a retail header, the label sets, the
// lens condition of a prescription, the look-up statements of typed codes,
// the typed picker filters, the change and balance proposals and the bytes
// of the pole display.
#include "entry/docheader.h"
#include "shell/devices.h"

#include <gtest/gtest.h>

using namespace DocHeader;

// Pure rule with no window: only 批发单录入 warns, and only for a limit above zero.
TEST(DocHeaderLimit, OnlyAWholesaleSaleAboveAPositiveLimitWarns)
{
    struct Case {
        const char* entry;
        double ysmoney, cjmoney, sfmoney, limit;
        bool warns;
    };
    // Columns are entry kind, receivable, deal amount, paid amount, limit and whether a warning is
    // due.
    const Case cases[] = {
        { "批发单录入", 800, 300, 0, 1000, true },
        { "批发单录入", 800, 300, 100, 1000, false }, // exactly the limit
        { "批发单录入", 800, 300, 0, 0, false },      // no limit
        { "批发单录入", 5000, 300, 0, -1, false },
        { "零售单录入", 800, 300, 0, 1000, false },
        { "销售订单录入", 800, 300, 0, 1000, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitExceeded(QString::fromUtf8(c.entry), c.ysmoney, c.cjmoney, c.sfmoney, c.limit), c.warns)
            << c.entry << " " << c.ysmoney << "+" << c.cjmoney << "-" << c.sfmoney << " vs " << c.limit;
    // The warning text is compared word for word.
    EXPECT_EQ(kLimitWarning, QStringLiteral("请注意，此客户的应收款已经超过其应收上限了。"));
}

namespace {

// Builds a header record whose columns are all 20-character strings in maincheck, each named and
// captioned by the same name.
DocSave::RecordBuffer Header(const QStringList& names)
{
    QList<DatabasesetRow> fields;
    for (const QString& n : names)
        fields.append({ QStringLiteral("maincheck"), n, n, QStringLiteral("String"), 20, QString(), QString() });
    DocSave::RecordBuffer b;
    b.Reset(fields);
    return b;
}

// Maps each lowercased source column to c.<column>, so every copied value shows which column it
// came from.
QHash<QString, QString> Customer()
{
    QHash<QString, QString> c;
    for (const auto& [from, to] : HeaderCopyColumns(true))
        c.insert(from.toLower(), QStringLiteral("c.") + from.toLower());
    return c;
}

} // namespace

TEST(DocHeaderCopy, ThirtyEightColumnsInOrderFortyTwoForATypedNumber)
{
    // false gives the plain column list and true the longer list, which adds four columns.
    const auto plain = HeaderCopyColumns(false);
    const auto extended = HeaderCopyColumns(true);
    ASSERT_EQ(plain.size(), 38);
    ASSERT_EQ(extended.size(), 42);
    EXPECT_EQ(plain.at(0), (QPair<QString, QString> { QStringLiteral("ABC72"), QStringLiteral("ABC72") }));
    // Pairs are source column and header column, and the names can differ: lxphone goes to khdh
    // and bp to khsj.
    EXPECT_EQ(plain.at(23), (QPair<QString, QString> { QStringLiteral("lxphone"), QStringLiteral("khdh") }));
    EXPECT_EQ(plain.at(24), (QPair<QString, QString> { QStringLiteral("bp"), QStringLiteral("khsj") }));
    // Index 27 of the plain list lines up with sex at index 31 of the longer list, shifted by the
    // four columns inserted after fcrq.
    EXPECT_EQ(plain.at(27).second, QStringLiteral("khxb"));
    EXPECT_EQ(plain.at(37), (QPair<QString, QString> { QStringLiteral("nlsr"), QStringLiteral("nlsr") }));
    // bj, zxyd, jc, cc between fcrq and sex.
    EXPECT_EQ(extended.at(26).first, QStringLiteral("fcrq"));
    QStringList inserted;
    for (int i = 27; i < 31; ++i)
        inserted << extended.at(i).first;
    EXPECT_EQ(inserted, (QStringList { QStringLiteral("bj"), QStringLiteral("zxyd"), QStringLiteral("jc"), QStringLiteral("cc") }));
    EXPECT_EQ(extended.at(31).first, QStringLiteral("sex"));
}

TEST(DocHeaderCopy, AHeaderLackingAColumnStopsTheCopyThereSilently)
{
    // The header is built from the target column of every pair in the longer list.
    QStringList names;
    for (const auto& [from, to] : HeaderCopyColumns(true))
        names << to;
    // Every column: all written.
    {
        DocSave::RecordBuffer h = Header(names);
        // The return value is the number of columns written: 38 for the plain copy, 42 for the
        // longer one.
        EXPECT_EQ(CopyCustomerToHeader(Customer(), h, false), 38);
        // khsj receives the value of bp, and the source key is looked up in lowercase (c.bp).
        EXPECT_EQ(h.Text(QStringLiteral("khsj")), QStringLiteral("c.bp"));
        EXPECT_EQ(h.Text(QStringLiteral("bj")), QString()); // not in the plain copy
        DocSave::RecordBuffer x = Header(names);
        EXPECT_EQ(CopyCustomerToHeader(Customer(), x, true), 42);
        EXPECT_EQ(x.Text(QStringLiteral("cc")), QStringLiteral("c.cc"));
    }
    // Without ABC80: ABC72 to ABC79 and nothing after them.
    names.removeAll(QStringLiteral("ABC80"));
    DocSave::RecordBuffer h = Header(names);
    EXPECT_EQ(CopyCustomerToHeader(Customer(), h, false), 8);
    EXPECT_EQ(h.Text(QStringLiteral("ABC72")), QStringLiteral("c.abc72"));
    EXPECT_EQ(h.Text(QStringLiteral("ABC79")), QStringLiteral("c.abc79"));
    EXPECT_EQ(h.Text(QStringLiteral("ABC81")), QString());
    EXPECT_EQ(h.Text(QStringLiteral("khsj")), QString());
}

TEST(DocHeaderLabels, EachSetServesEveryCaptionOfIt)
{
    struct Case {
        LabelSet set;
        const char* caption;
        const char* column; // empty: not in the set
    };
    // Set A maps all three full-name captions to name, while B lacks 客商全名. C holds only contact
    // columns and D only 介绍人. A caption outside the set gives an empty string.
    const Case cases[] = {
        { LabelSet::A, "客户全名", "name" }, { LabelSet::A, "往来客商", "name" }, { LabelSet::A, "客商全名", "name" },
        { LabelSet::A, "积分", "jf" }, { LabelSet::A, "会员级别", "hyjb" }, { LabelSet::A, "消费金额", "xfmoney" },
        { LabelSet::A, "购买次数", "gmcs" }, { LabelSet::A, "客户编号", "" }, { LabelSet::A, "客商电话", "" },
        { LabelSet::B, "客户编号", "number" }, { LabelSet::B, "客户全名", "name" }, { LabelSet::B, "往来客商", "name" },
        { LabelSet::B, "客商全名", "" }, { LabelSet::B, "积分", "jf" }, { LabelSet::B, "会员级别", "hyjb" },
        { LabelSet::B, "消费金额", "xfmoney" }, { LabelSet::B, "购买次数", "gmcs" },
        { LabelSet::C, "客商电话", "lxphone" }, { LabelSet::C, "客商地址", "txaddress" }, { LabelSet::C, "客商手机", "bp" },
        { LabelSet::C, "联系人", "lxperzon" }, { LabelSet::C, "客户全名", "" }, { LabelSet::C, "积分", "" },
        { LabelSet::D, "介绍人", "name" }, { LabelSet::D, "客户全名", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelSetColumn(c.set, QString::fromUtf8(c.caption)), QString::fromUtf8(c.column)) << int(c.set) << " " << c.caption;
}

TEST(DocHeaderLens, TheConditionOfAPrescription)
{
    // Right sphere, cylinder and dispensing text, then the same three for the left eye.
    struct Case {
        const char *rs, *rc, *rp, *ls, *lc, *lp;
        const char* condition;
    };
    // Signs are dropped from the values and kept in jplx as sphere sign / cylinder sign. A missing
    // cylinder becomes 0.00 and takes the sphere's sign, and two eyes are joined by or in an outer
    // pair of parentheses.
    const Case cases[] = {
        { "-2.50", "-0.75", "", "-2.00", "", "",
            "((qgd='2.50' and sgd='0.75' and jplx='-/-') or (qgd='2.00' and sgd='0.00' and jplx='-/-'))" },
        // A dispensing text replaces the pair of its eye.
        { "-2.50", "-0.75", "+1.25/-0.50", "", "", "", "(qgd='1.25' and sgd='0.50' and jplx='+/-')" },
        { "-2.50", "-0.75", "-3.00", "", "", "", "(qgd='3.00' and sgd='0.00' and jplx='-/-')" },
        // Only a cylinder: its sign twice.
        { "", "-1.00", "", "", "", "", "(qgd='0.00' and sgd='1.00' and jplx='-/-')" },
        { "", "", "", "+0.50", "-0.25", "", "(qgd='0.50' and sgd='0.25' and jplx='+/-')" },
        // Nothing.
        { "", "", "", "", "", "", "" },
        // A typed quote stays inside its literal.
        { "-1'0", "", "", "", "", "", "(qgd='1''0' and sgd='0.00' and jplx='-/-')" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrescriptionLensCondition(QString::fromUtf8(c.rs), QString::fromUtf8(c.rc), QString::fromUtf8(c.rp), QString::fromUtf8(c.ls),
                      QString::fromUtf8(c.lc), QString::fromUtf8(c.lp)),
            QString::fromUtf8(c.condition))
            << c.rs << "/" << c.rc << " " << c.rp << " " << c.ls << "/" << c.lc;
}

TEST(DocHeaderLookup, EachRowOfTheTableWithItsStatement)
{
    struct Case {
        const char* efname;
        bool retail;
        const char* typed;
        bool shown;
        int row;
        const char* key;
        const char* sql;
        bool picker;
    };
    // Row 0 means no look-up. Rows 1 to 14 find people, stores and bank or cash subjects by
    // number; 15 to 19 find customers. pickerOnMiss is false for rows 15 to 18 only.
    const Case cases[] = {
        { "name,customerid,id", false, "zs", false, 1, "customerid", "select * from customer where spelling like '%zs%'", true },
        { "name,agentid,id", false, "0012", false, 2, "agentid", "select * from employee where number='0012'", true },
        { "name,ygsid,id", true, "0012", false, 3, "ygsid", "select * from employee where number='0012'", true },
        { "name,pjsid,id", false, "7", false, 4, "pjsid", "select * from employee where number='7'", true },
        { "name,jgsid,id", false, "7", false, 5, "jgsid", "select * from employee where number='7'", true },
        { "name,jyyid,id", false, "7", false, 6, "jyyid", "select * from employee where number='7'", true },
        { "name,llyid,id", false, "7", false, 7, "llyid", "select * from employee where number='7'", true },
        { "name,kgyid,id", false, "7", false, 8, "kgyid", "select * from employee where number='7'", true },
        { "name,syyid,id", false, "7", false, 9, "syyid", "select * from employee where number='7'", true },
        { "name,jhstoreid,id", false, "01", false, 10, "jhstoreid", "select * from store where number='01'", true },
        { "name,chstoreid,id", true, "01", false, 11, "chstoreid", "select * from store where number='01'", true },
        { "name,jpstoreid,id", false, "01", false, 12, "jpstoreid", "select * from store where number='01'", true },
        { "name,jjstoreid,id", false, "01", false, 13, "jjstoreid", "select * from store where number='01'", true },
        { "name,subjectid,id", false, "101", false, 14, "subjectid",
            "select * from subject where (class like '/资产类/银行存款%' or name='现金') and number='101'", true },
        { "number,customerid,id", true, "C0001", false, 15, "customerid",
            "select * from customer where number='C0001' or spelling='C0001'", false },
        { "number,customerid,id", true, "000007", false, 15, "customerid", "", false }, // the new customer's number
        { "hykh", true, "K88", false, 16, "customerid", "select * from customer where hykh='K88'", false },
        { "hykh", true, "K88", true, 16, "customerid", "", false },
        { "khsj", true, "13900000000", false, 17, "customerid", "select * from customer where bp='13900000000'", false },
        { "khsj", true, "13900000000", true, 17, "customerid", "", false },
        { "name,customerid,id", true, "张三", false, 18, "", "", false },
        { "hykh,jsrid,id", true, "K77", false, 19, "jsrid", "select * from customer where hykh='K77'", true },
        // Passed over: an empty text, a window the row is not for, another field.
        { "name,agentid,id", false, "", false, 0, "", "", true },
        { "hykh", false, "K88", false, 0, "", "", true },
        { "number,customerid,id", false, "C0001", false, 0, "", "", true },
        { "name,customerid,id", true, "", false, 0, "", "", true },
        { "khdh", true, "123", false, 0, "", "", true },
        // A typed quote finds nothing and breaks nothing.
        { "name,agentid,id", false, "0'1", false, 2, "agentid", "select * from employee where number='0''1'", true },
        { "hykh", true, "' or '1'='1", false, 16, "customerid", "select * from customer where hykh=''' or ''1''=''1'", false },
    };
    for (const Case& c : cases) {
        LookupInput in;
        in.efname = QString::fromUtf8(c.efname);
        in.retail = c.retail;
        in.typed = QString::fromUtf8(c.typed);
        // The same new-customer number in every case; only row 15 compares the typed text with it.
        in.newCustomerNumber = QStringLiteral("000007");
        in.customerShown = c.shown;
        const LookupStep step = HeaderLookup(in);
        const std::string what = std::string(c.efname) + (c.retail ? " retail " : " ") + c.typed;
        EXPECT_EQ(step.row, c.row) << what;
        EXPECT_EQ(step.sql, QString::fromUtf8(c.sql)) << what;
        // The key column is only checked for rows that look something up.
        if (c.row != 0) {
            EXPECT_EQ(step.keyColumn, QString::fromUtf8(c.key)) << what;
        }
        EXPECT_EQ(step.pickerOnMiss, c.picker) << what;
    }
}

TEST(DocHeaderLookup, ACustomerLookupStaysInsideTheOperatorsScope)
{
    struct Case {
        const char* efname;
        bool retail;
        const char* sql;
    };
    // Every customer statement is combined with the scope by and, each side in its own
    // parentheses. Employee look-ups ignore the scope.
    const QString scope = QStringLiteral("customer.class like '%/零售客户/A店%'");
    const Case cases[] = {
        { "name,customerid,id", false, "select * from customer where (spelling like '%z%') and (customer.class like '%/零售客户/A店%')" },
        { "number,customerid,id", true,
            "select * from customer where (number='z' or spelling='Z') and (customer.class like '%/零售客户/A店%')" },
        { "hykh", true, "select * from customer where (hykh='z') and (customer.class like '%/零售客户/A店%')" },
        { "khsj", true, "select * from customer where (bp='z') and (customer.class like '%/零售客户/A店%')" },
        { "hykh,jsrid,id", true, "select * from customer where (hykh='z') and (customer.class like '%/零售客户/A店%')" },
        { "name,agentid,id", true, "select * from employee where number='z'" },
    };
    for (const Case& c : cases) {
        LookupInput in;
        in.efname = QString::fromUtf8(c.efname);
        in.retail = c.retail;
        in.typed = QStringLiteral("z");
        in.customerScope = scope;
        EXPECT_EQ(HeaderLookup(in).sql, QString::fromUtf8(c.sql)) << c.efname;
    }
}

TEST(DocHeaderLookup, TheTypedFiltersOfThePickers)
{
    struct Case {
        const char *xzname, *display, *typed, *filter;
    };
    // Customer and supplier pickers match the display column or the spelling in upper and lower
    // case. Employee and store pickers match the display column or the exact number. 配镜单据选择
    // matches only its display column, and 科目选择 and an empty text give no filter.
    const Case cases[] = {
        { "批发客户选择", "name", "zs", "\"name\" like '%zs%' or (spelling like '%ZS%' or spelling like '%zs%')" },
        { "零售客户选择", "name", "Li王", "\"name\" like '%Li王%' or (spelling like '%LI王%' or spelling like '%li王%')" },
        { "供货商选择", "name", "a", "\"name\" like '%a%' or (spelling like '%A%' or spelling like '%a%')" },
        { "员工选择", "name", "003", "\"name\" like '%003%' or number='003'" },
        { "分店仓库选择", "name", "01", "\"name\" like '%01%' or number='01'" },
        { "仓库选择", "name", "01", "\"name\" like '%01%' or number='01'" },
        { "配镜单据选择", "number", "P1", "\"number\" like '%P1%'" },
        { "科目选择", "name", "现金", "" },
        { "员工选择", "name", "", "" },
        { "员工选择", "name", "o'k", "\"name\" like '%o''k%' or number='o''k'" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedPickerFilter(QString::fromUtf8(c.xzname), QString::fromUtf8(c.display), QString::fromUtf8(c.typed)),
            QString::fromUtf8(c.filter))
            << c.xzname << " " << c.typed;
}

TEST(DocHeaderPayment, TheChangeIsNeverNegative)
{
    struct Case {
        const char *label;
        bool dealShown;
        const char *deal, *received, *change;
    };
    // Change is received minus the base, never below 0. The base is the deal amount when that is
    // shown and filled, and the total label otherwise.
    const Case cases[] = {
        { "86.5", false, "", "100", "13.5" },
        { "86.5", false, "", "50", "0" },
        { "86.5", true, "80", "100", "20" },    // the deal amount replaces the total
        { "86.5", true, "", "100", "13.5" },    // until it is filled the total stands
        { "86.5", true, "abc", "100", "100" },  // a deal text that is not a number counts 0
        { "", false, "", "20", "20" },
        { "86.5", false, "", "", "0" },
        { "86.5", false, "", "86.5", "0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedChange(QString::fromUtf8(c.label), c.dealShown, QString::fromUtf8(c.deal), QString::fromUtf8(c.received)),
            QString::fromUtf8(c.change))
            << c.label << " " << c.deal << " " << c.received;
}

// Returns false when the shown deal text is not a number and true otherwise; the balance is
// written through the last pointer.
TEST(DocHeaderPayment, TheBalanceTakesThePaidAmountOverTheReceivedOne)
{
    QString balance;
    // Paid 40 is used instead of received 30: 100 − 40 = 60.
    ASSERT_TRUE(ProposedBalance(QStringLiteral("100"), false, QString(), true, QStringLiteral("30"), true, QStringLiteral("40"), &balance));
    EXPECT_EQ(balance, QStringLiteral("60"));
    // With the paid flag false, the received 30 is used instead: 100 − 30 = 70.
    ASSERT_TRUE(ProposedBalance(QStringLiteral("100"), false, QString(), true, QStringLiteral("30"), false, QStringLiteral("40"), &balance));
    EXPECT_EQ(balance, QStringLiteral("70"));
    // A shown deal amount of 90 replaces the total of 100.
    ASSERT_TRUE(ProposedBalance(QStringLiteral("100"), true, QStringLiteral("90"), false, QString(), false, QString(), &balance));
    EXPECT_EQ(balance, QStringLiteral("90"));
    ASSERT_TRUE(ProposedBalance(QStringLiteral("100"), true, QString(), false, QString(), false, QString(), &balance));
    EXPECT_EQ(balance, QStringLiteral("100"));
    // 100 − 150 would be negative, so the proposal is 0.
    ASSERT_TRUE(ProposedBalance(QStringLiteral("100"), false, QString(), false, QString(), true, QStringLiteral("150"), &balance));
    EXPECT_EQ(balance, QStringLiteral("0"));
    // Unlike ProposedChange, a non-number deal text here makes the call fail instead of counting
    // 0.
    EXPECT_FALSE(ProposedBalance(QStringLiteral("100"), true, QStringLiteral("x"), false, QString(), false, QString(), &balance));
}

TEST(DocHeaderPayment, TheBytesOfThePoleDisplayAndTheDrawer)
{
    // Each command is compared byte for byte with the fixed sequence the display and drawer
    // expect.
    EXPECT_EQ(DisplayClear(), QByteArray("\x0c"));
    EXPECT_EQ(DisplayTotalMode(), QByteArray("\x1b\x73\x32"));
    EXPECT_EQ(DisplayChangeMode(), QByteArray("\x1b\x73\x34"));
    // A number is sent as its own text between a fixed three-byte prefix and a carriage return; a
    // minus sign passes through unchanged.
    EXPECT_EQ(DisplayNumber(QStringLiteral("13.5")), QByteArray("\x1b\x51\x41" "13.5\r"));
    EXPECT_EQ(DisplayNumber(QStringLiteral("-2")), QByteArray("\x1b\x51\x41" "-2\r"));
    EXPECT_EQ(DisplayPaid(), QByteArray("\x02\x4d"));
    // The length 5 is given explicitly because the sequence holds a zero byte, which would
    // otherwise end the literal.
    EXPECT_EQ(Devices::DrawerPulse(), QByteArray("\x1b\x70\x00\x3c\xff", 5));
}
