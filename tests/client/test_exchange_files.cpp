// What the exchange windows do without a server: the exchange folders'
// clearing and collecting, the selection texts they send, the watermarks
// each choice advances, the head-office import's reply, and both faces of
// the hint window.
#include "datadir.h"
#include "exchange/exchangefiles.h"
#include "shell/Umyhint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

using namespace Qt::Literals::StringLiterals;

// Creates or truncates a one-byte file; a failed ASSERT here returns only from this helper, not
// from the calling test.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(ExchangeFolders, ClearingAndCollectingLeaveArchivesSubFoldersAndEverythingOutside)
{
    QTemporaryDir root;
    const QString data = root.filePath(u"data"_s);
    const QString outtemp = root.filePath(u"outtemp"_s);
    QDir().mkpath(data);
    // Exchange folders are resolved as siblings of the data folder, so root/outtemp is what
    // ExchangeFolderPath("outtemp") looks for.
    SetDataDir(data);
    EXPECT_EQ(ExchangeFolderPath(u"outtemp"_s), QString()); // missing: refused
    // Creating outtemp makes it resolvable; the sub folder gives a nested file that must survive,
    // showing clearing does not descend.
    QDir().mkpath(outtemp + u"/sub"_s);
    EXPECT_EQ(ExchangeFolderPath(u"outtemp"_s), QDir::cleanPath(outtemp));
    // Two plain .db files (one hidden), a .bck archive, a name ending .bck.db, and one file inside
    // sub.
    for (const char* name : { "goods.db", ".hidden.db", "saved.bck", "old.bck.db", "sub/inner.db" })
        Touch(QDir(outtemp).filePath(QLatin1String(name)));
    Touch(root.filePath(u"beside.db"_s));
    // Only top-level .db files are collected, hidden ones included and the .bck.db name left out;
    // the hidden name comes first because '.' sorts before letters.
    EXPECT_EQ(CollectExchangeFolder(outtemp), (QStringList { QDir(outtemp).filePath(u".hidden.db"_s), QDir(outtemp).filePath(u"goods.db"_s) }));
    EXPECT_TRUE(ClearExchangeFolder(outtemp));
    // Listing with QDir::Hidden means a hidden file left behind would show up; only the two
    // archive names remain.
    EXPECT_EQ(QDir(outtemp).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList { u"old.bck.db"_s, u"saved.bck"_s }));
    EXPECT_TRUE(QFile::exists(QDir(outtemp).filePath(u"sub/inner.db"_s)));
    EXPECT_TRUE(QFile::exists(root.filePath(u"beside.db"_s)));
    // An empty path clears nothing and reports false, and collecting from it yields an empty list.
    EXPECT_FALSE(ClearExchangeFolder(QString())); // no folder: nothing cleared anywhere
    EXPECT_TRUE(CollectExchangeFolder(QString()).isEmpty());
    // Resets the data folder so later tests do not inherit a path the temporary dir deletes when
    // it goes out of scope.
    SetDataDir(QString());
}

TEST(ExchangeTexts, EveryKeyIsSentInItsOrder)
{
    // A ControlState maps a control's name to whether it is checked; this one reports every
    // control unchecked.
    const ControlState none = [](const QString&) { return false; };
    const QString head = HeadOfficeChoicesText(none, { { u"edit1"_s, u"2012-08-28"_s }, { u"edit2"_s, u"2012-08-28"_s },
                                                       { u"edit3"_s, u"2012-08-28"_s }, { u"edit4"_s, u"2012-08-28"_s } });
    EXPECT_TRUE(head.startsWith(u"CheckBox1=false|RadioButton1=false|RadioButton2=false|CheckBox2=false"_s)) << head.toStdString();
    EXPECT_TRUE(head.endsWith(u"|CheckBox6=false|RadioButton12=false|RadioButton13=false|RadioButton14=false|edit1=2012-08-28|"
                              "edit2=2012-08-28|edit3=2012-08-28|edit4=2012-08-28"_s))
        << head.toStdString();
    // 24 items: twenty control keys followed by the four edit values.
    EXPECT_EQ(head.split(u'|').size(), 24);
    EXPECT_TRUE(head.contains(u"|CheckBox5=false|RadioButton9=false|RadioButton10=false|RadioButton11=false|"_s));

    // Only CheckBox1, RadioButton1 and RadioButton5 report checked, and each must come out as true
    // in its own place in the text.
    const ControlState some = [](const QString& c) { return c == u"CheckBox1"_s || c == u"RadioButton5"_s || c == u"RadioButton1"_s; };
    const QString branch = BranchChoicesText(some, { { u"edit1"_s, u"a"_s }, { u"edit2"_s, u"b"_s }, { u"edit4"_s, u"c"_s }, { u"edit5"_s, u"d"_s } });
    // The branch text starts with '|', and its edit keys are whatever names were passed, edit3
    // absent here.
    EXPECT_EQ(branch, u"|RadioButton1=true|RadioButton2=false|RadioButton3=false|CheckBox1=true|RadioButton4=false|RadioButton5=true|"
                      "CheckBox6=false|RadioButton12=false|RadioButton13=false|RadioButton14=false|edit1=a|edit2=b|edit4=c|edit5=d"_s);
    EXPECT_EQ(branch.split(u'|').size(), 15); // fourteen keys after an empty first item
}

TEST(ExchangeTexts, ProposedArchiveNames)
{
    // Each name is the store name or fixed head-office text, then fixed text, then the date, e.g.
    // 城东店 + 2012-08-28 → 城东店导出的数据2012-08-28.
    EXPECT_EQ(HeadOfficeArchiveName(u"2012-08-28"_s), u"总部导出的数据2012-08-28"_s);
    EXPECT_EQ(BranchArchiveName(u"城东店"_s, u"2012-08-28"_s), u"城东店导出的数据2012-08-28"_s);
    // The last path component is stripped; a file at the root keeps "/" rather than an empty
    // string.
    EXPECT_EQ(FolderOfFile(u"/home/shop/archives/a.bck"_s), u"/home/shop/archives"_s);
    EXPECT_EQ(FolderOfFile(u"/a.bck"_s), u"/"_s);
}

// The list is captured by value, so the returned callable stays valid after the argument is gone.
ControlState On(QStringList controls)
{
    return [controls](const QString& c) { return controls.contains(c); };
}

// Each row lists the checked controls and the ordered watermark steps expected, each step pairing
// a label with the table it is read from; choices that send nothing as all or new expect no step.
TEST(ExchangeWatermarks, OnlyTheKindsSentAsAllOrNewAdvance)
{
    using W = QList<WatermarkStep>;
    const struct {
        const char* what;
        QStringList on;
        W head;
    } heads[] = {
        { "goods, whichever button", { u"CheckBox2"_s, u"RadioButton3"_s, u"RadioButton11"_s },
          W { { u"最后一个商品的标识"_s, u"goods"_s }, { u"最后一个库存商品的标识"_s, u"storegoods"_s } } },
        { "users and rights only", { u"CheckBox5"_s, u"RadioButton11"_s }, W {} },
        { "all documents, period records", { u"RadioButton10"_s, u"CheckBox6"_s, u"RadioButton14"_s },
          W { { u"最后一张业务单据的标识"_s, u"maincheck"_s } } },
        { "new records, employees, subjects, customers",
          { u"CheckBox6"_s, u"RadioButton13"_s, u"CheckBox3"_s, u"CheckBox4"_s, u"CheckBox1"_s, u"RadioButton11"_s },
          W { { u"最后一个客商的标识"_s, u"customer"_s }, { u"最后一个职员的标识"_s, u"employee"_s }, { u"最后一个科目的标识"_s, u"subject"_s },
              { u"最后一个客户病历的标识"_s, u"customerbl"_s } } },
    };
    for (const auto& c : heads)
        EXPECT_EQ(HeadOfficeWatermarks(On(c.on)), c.head) << c.what;

    const struct {
        const char* what;
        QStringList on;
        W branch;
    } branches[] = {
        { "all documents", { u"RadioButton2"_s }, W { { u"最后一张业务单据的标识"_s, u"maincheck"_s } } },
        { "period documents, period records", { u"RadioButton3"_s, u"CheckBox6"_s, u"RadioButton14"_s }, W {} },
        { "new customers and records", { u"RadioButton3"_s, u"CheckBox1"_s, u"CheckBox6"_s, u"RadioButton12"_s },
          W { { u"最后一个客商的标识"_s, u"customer"_s }, { u"最后一个客户病历的标识"_s, u"customerbl"_s } } },
    };
    // Branch choices advance their own set: all documents advances maincheck, period documents
    // advance nothing.
    for (const auto& c : branches)
        EXPECT_EQ(BranchWatermarks(On(c.on)), c.branch) << c.what;
}

TEST(ExchangeReplies, TheHeadOfficeImportListsRenumberedDocuments)
{
    // A reply whose first line is "true" is success; any other reply, a refusal text or "false",
    // is failure.
    EXPECT_TRUE(ImportSucceeded(u"true"_s));
    EXPECT_TRUE(ImportSucceeded(u"true\nHX2 → HX2-02"_s));
    EXPECT_FALSE(ImportSucceeded(u"此数据包不是分店导出的数据。"_s));
    EXPECT_FALSE(ImportSucceeded(u"false"_s));
    // Lines after the first are returned as they stand; a bare "true" gives none.
    EXPECT_EQ(RenumberedLines(u"true\nHX2 → HX2-02\nHX5 → HX5-02"_s), (QStringList { u"HX2 → HX2-02"_s, u"HX5 → HX5-02"_s }));
    EXPECT_TRUE(RenumberedLines(u"true"_s).isEmpty());
}

TEST(HintWindow, EachModeShowsItsFaceAndNothingClosesIt)
{
    {
        Tfmyhint hint;
        // Prepare mode shows the ybhint page with a busy bar (maximum 0), stays on top and has no
        // close button.
        hint.HintMode = kPrepareHintMode;
        hint.ShowHint(u"准备数据"_s);
        EXPECT_EQ(hint.Notebook1->currentWidget(), hint.ybhint);
        EXPECT_EQ(hint.Label4->text(), u"系统正在准备将要导出的数据，请稍候..."_s);
        EXPECT_EQ(hint.Animate1->maximum(), 0); // running
        EXPECT_TRUE(hint.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(hint.windowFlags() & Qt::WindowCloseButtonHint);
        hint.close();
        // close() is refused: the window is still visible afterwards.
        EXPECT_TRUE(hint.isVisible());
    }
    {
        Tfmyhint hint;
        hint.HintMode = kVerifyHintMode;
        hint.ShowHint(u"验证数据"_s);
        EXPECT_EQ(hint.Label4->text(), u"系统正在验证数据，请稍候..."_s);
    }
    {
        Tfmyhint hint;
        // Backup mode opens on the backuphint page with empty labels and zero progress;
        // SetProgress(name, 40) then fills the percentage, the file name and the bar value.
        hint.HintMode = kBackupHintMode;
        hint.ShowHint(u"数据导入"_s);
        EXPECT_EQ(hint.Notebook1->currentWidget(), hint.backuphint);
        EXPECT_EQ(hint.Label2->text(), QString());
        EXPECT_EQ(hint.Label3->text(), QString());
        EXPECT_EQ(hint.ProgressBar1->value(), 0);
        hint.SetProgress(u"goods.db"_s, 40);
        EXPECT_EQ(hint.Label2->text(), u"40%"_s);
        EXPECT_EQ(hint.Label3->text(), u"goods.db"_s);
        EXPECT_EQ(hint.ProgressBar1->value(), 40);
    }
    {
        Tfmyhint hint;
        // An unknown mode falls back to the backup page with no waiting text and no busy
        // animation.
        hint.HintMode = u"别的"_s;
        hint.ShowHint(u"提示"_s);
        EXPECT_EQ(hint.Notebook1->currentWidget(), hint.backuphint);
        EXPECT_EQ(hint.Label4->text(), QString());
        EXPECT_EQ(hint.Label2->text(), u"0%"_s); // as built
        EXPECT_NE(hint.Animate1->maximum(), 0);
    }
}

} // namespace
