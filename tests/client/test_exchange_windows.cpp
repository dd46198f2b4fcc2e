// The four exchange windows between a head office and a branch, each a real
// server: packages carried from outtemp to intemp through archives,
// watermarks and settings, damaged archives refused, and the refusals that
// come before any dialog.
#include "exchangewindowfixture.h"

#include "backupfile.h"
#include "exchange/exchangefiles.h"
#include "exchange/Udcalldata.h"
#include "exchange/Udralldata.h"
#include "exchange/Ufdtozb.h"
#include "exchange/Ugetfddata.h"
#include "shell/Umyhint.h"
#include "shell/rights.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace exchangewindows;
using namespace Qt::Literals::StringLiterals;

const QString kHeadGroup = u"导出公司数据"_s;
const QString kBranchGroup = u"分店导出数据到总部"_s;

class ExchangeWindows : public ExchangeWindowFixture {
protected:
    static void Tick(QWidget& w, const char* name)
    {
        if (auto* control = Find<QAbstractButton>(w, name))
            control->setChecked(true);
    }
    static bool Ticked(QWidget& w, const char* name)
    {
        auto* control = Find<QAbstractButton>(w, name);
        return control && control->isChecked();
    }

    // The head office's archive with customers, goods and stock, users,
    // records and every document; its path.
    QString HeadOfficeArchive(const QString& name = u"总部导出的数据2024-03-01.bck"_s)
    {
        At(m_head);
        savePath = QDir(m_archives).filePath(name);
        TFdcalldata w;
        w.show();
        for (const char* control : { "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "RadioButton10", "CheckBox6", "RadioButton12" })
            Tick(w, control);
        w.SpeedButton4->click();
        w.reject();
        return savePath;
    }

    // Chooses the branch's store in the branch export window as the
    // picker would.
    static void ChooseBranch(TFfdtozb& w)
    {
        const WindowOpener previous = FindWindowOpener(u"TFchoose"_s);
        RegisterWindowOpener(u"TFchoose"_s, [](WindowFields& fields) {
            EXPECT_EQ(fields.value(u"ChooseMode"_s), u"分店仓库选择"_s);
            fields.set(u"Picked"_s, u"true"_s);
            fields.set(u"ResultSet.id"_s, u"2"_s);
            fields.set(u"ResultSet.name"_s, u"东门分店"_s);
        });
        w.SpeedButton6->click();
        RegisterWindowOpener(u"TFchoose"_s, previous);
    }

    // An import through the window at a site; the boxes it showed.
    QList<::Shown> Import(Site& site, const QString& archive)
    {
        At(site);
        openPath = archive;
        const qsizetype before = Boxes().size();
        if (&site == &m_head) {
            TFgetfddata w;
            w.show();
            w.SpeedButton4->click();
        } else {
            TFdralldata w;
            w.show();
            w.SpeedButton4->click();
        }
        return Boxes().mid(before);
    }
};

TEST_F(ExchangeWindows, HeadOfficeExportReachesTheBranchThroughItsArchive)
{
    const QString archive = HeadOfficeArchive();
    ASSERT_EQ(Boxes(), (QList<::Shown> { { u"数据导出完成。"_s, u"提示"_s } }));
    EXPECT_EQ(suggestedNames, QStringList { u"总部导出的数据2024-03-01"_s });
    QStringList entries = TBackupFile::ArchiveEntries(archive);
    entries.sort();
    EXPECT_EQ(entries, (QStringList { u"customer.db"_s, u"customerbl.db"_s, u"customerorigin.db"_s, u"detailcheck.db"_s, u"goods.db"_s,
                                      u"maincheck.db"_s, u"store.db"_s, u"storegoods.db"_s, u"systemset.db"_s, u"t_blob.db"_s }));
    EXPECT_TRUE(Files(m_head.Outtemp()).isEmpty());
    // Watermarks only for the kinds sent as "all" or "new".
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"最后一个客商的标识"_s), u"6"_s);
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"最后一个商品的标识"_s), u"3"_s);
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"最后一个库存商品的标识"_s), u"3"_s);
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"最后一张业务单据的标识"_s), u"3"_s);
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"最后一个职员的标识"_s), u"0"_s);
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"最后一个科目的标识"_s), u"0"_s);
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"导出目录"_s), m_archives);

    // The next opening shows the choices made and proposes the folder.
    {
        TFdcalldata w;
        w.show();
        for (const char* on : { "CheckBox1", "RadioButton1", "CheckBox2", "RadioButton3", "RadioButton10", "CheckBox6", "RadioButton12" })
            EXPECT_TRUE(Ticked(w, on)) << on;
        // The users and rights are not offered.
        EXPECT_EQ(w.findChild<QAbstractButton*>(u"CheckBox5"_s), nullptr);
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            EXPECT_FALSE(b->text().contains(u"用户"_s)) << b->text().toStdString();
        for (const char* off : { "RadioButton2", "CheckBox3", "RadioButton5", "RadioButton6", "CheckBox4", "RadioButton9", "RadioButton11" })
            EXPECT_FALSE(Ticked(w, off)) << off;
        EXPECT_EQ(Setting(m_head, kHeadGroup, u"导出哪些职员"_s), QString()); // no button chosen: an empty row
        EXPECT_FALSE(w.Edit1->isEnabled());
        EXPECT_EQ(w.Edit1->text(), kDate);
        savePath.clear(); // the dialog cancelled: nothing happens
        w.SpeedButton4->click();
        // The day's first archive is there: the second is not offered its name.
        EXPECT_EQ(suggestedNames.last(), QDir(m_archives).filePath(u"总部导出的数据2024-03-01-2"_s));
        w.reject();
    }

    const QString branchBefore = Tables(m_branch);
    EXPECT_EQ(Import(m_branch, archive), (QList<::Shown> { { u"总部的数据已完全导入系统。"_s, u"提示"_s } }));
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_TRUE(Files(m_branch.Intemp()).isEmpty());
    EXPECT_NE(Tables(m_branch), branchBefore);
    EXPECT_EQ(One(m_branch, u"select count(*) from goods"_s), u"3"_s);
    EXPECT_EQ(One(m_branch, u"select sum(kcnumber) from storegoods where storeid=2"_s), u"30"_s);
    EXPECT_EQ(One(m_branch, u"select count(*) from customer where number in ('K001','K002','B900')"_s), u"3"_s);
    // Documents arrive as drafts under new ids with the customer as it is here;
    // the order keeps its flag and the reversed one stays behind.
    EXPECT_EQ(One(m_branch, u"select ifcheck from maincheck where number='HX1'"_s), u"false"_s);
    EXPECT_EQ(One(m_branch, u"select c.number from maincheck m join customer c on c.id=m.customerid where m.number='HX1'"_s), u"K001"_s);
    EXPECT_EQ(One(m_branch, u"select ifcheck from maincheck where number='HX2'"_s), u"true"_s);
    EXPECT_EQ(One(m_branch, u"select count(*) from maincheck where number='HX3'"_s), u"0"_s);
    EXPECT_GE(Counter(m_branch, u"goods"_s).toInt(), 3);
    EXPECT_EQ(Setting(m_branch, u"导入公司数据"_s, u"导入目录"_s), m_archives);
}

TEST_F(ExchangeWindows, BranchExportReachesTheHeadOfficeAndApplyingItTwiceAddsNothing)
{
    // The branch's own sale, and a sale whose number the head office has
    // already given to another document.
    AddDocument(m_branch, 1, u"BX1"_s, u"零售单"_s, 1, u"true"_s, 30);
    AddDocument(m_branch, 2, u"HX1"_s, u"零售单"_s, 1, u"true"_s, 99);
    RaiseCounters(m_branch);
    At(m_branch);
    savePath = QDir(m_archives).filePath(u"东门分店导出的数据2024-03-01.bck"_s);
    {
        TFfdtozb w;
        w.show();
        EXPECT_EQ(w.Label2->text(), u"注意：如果您是使用电话线进行数据导出，请先使用拨号连接接通线路。"_s);
        w.SpeedButton4->click();
        EXPECT_EQ(Boxes(), (QList<::Shown> { { u"请先选择本分店的全名，以便总部导入数据时加以区分。"_s, u"提示"_s } }));
        EXPECT_TRUE(suggestedNames.isEmpty());
        ChooseBranch(w);
        EXPECT_EQ(w.Edit3->text(), u"东门分店"_s);
        EXPECT_EQ(Setting(m_branch, kBranchGroup, u"本分店标识"_s), u"2"_s);
        Tick(w, "CheckBox1");
        Tick(w, "RadioButton5");
        w.SpeedButton4->click();
        w.reject();
    }
    // The first export gives the branch's customer numbers prefixes of its
    // own, and says so.
    ASSERT_GE(Boxes().size(), 2);
    EXPECT_EQ(Boxes().at(Boxes().size() - 2), (::Shown { u"数据导出完成。"_s, u"提示"_s }));
    EXPECT_EQ(Boxes().last().text, u"本分店的往来客商编号已改用本店自己的前缀，以免与总部和其它分店的客商编号相同，此后新增的客商按新前缀编号：\n"
                                   "零售客户自动编号前缀：LS → LS02\n批发客户自动编号前缀：PF → PF02\n供货商自动编号前缀：GH → GH02"_s);
    EXPECT_EQ(suggestedNames, QStringList { u"东门分店导出的数据2024-03-01"_s });
    EXPECT_TRUE(TBackupFile::ArchiveEntries(savePath).contains(u"systemset.db"_s));
    EXPECT_FALSE(TBackupFile::ArchiveEntries(savePath).contains(u"t_blob.db"_s));
    EXPECT_FALSE(Files(m_branch.Outtemp()).isEmpty()); // the branch keeps its package until the next export
    EXPECT_EQ(Setting(m_branch, kBranchGroup, u"最后一张业务单据的标识"_s), u"2"_s);
    EXPECT_EQ(Setting(m_branch, kBranchGroup, u"最后一个客商的标识"_s), u"1"_s);
    EXPECT_EQ(Setting(m_branch, kBranchGroup, u"最后一个客户病历的标识"_s), u"0"_s);
    // The branch remembers itself on the next opening.
    {
        TFfdtozb w;
        w.show();
        EXPECT_EQ(w.Edit3->text(), u"东门分店"_s);
        EXPECT_TRUE(Ticked(w, "RadioButton5"));
        w.reject();
    }

    const QString archive = savePath;
    const QString copy = QDir(m_archives).filePath(u"copy.bck"_s);
    ASSERT_TRUE(QFile::copy(archive, copy));
    EXPECT_EQ(Import(m_head, archive), (QList<::Shown> { { u"分店的数据已完全导入系统。\nHX1 → HX1-02"_s, u"提示"_s } }));
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(Files(m_head.Intemp()).isEmpty());
    EXPECT_EQ(One(m_head, u"select ifcheck from maincheck where number='BX1'"_s), u"false"_s);
    EXPECT_EQ(One(m_head, u"select c.number from maincheck m join customer c on c.id=m.customerid where m.number='BX1'"_s), u"B900"_s);
    EXPECT_EQ(One(m_head, u"select sfmoney from maincheck where number='HX1-02'"_s), u"99"_s);
    EXPECT_EQ(One(m_head, u"select sfmoney from maincheck where number='HX1'"_s), u"80"_s);
    EXPECT_EQ(Setting(m_head, u"导入分店数据"_s, u"导入目录"_s), m_archives);

    const QString once = Tables(m_head);
    EXPECT_EQ(Import(m_head, copy), (QList<::Shown> { { u"分店的数据已完全导入系统。"_s, u"提示"_s } }));
    EXPECT_EQ(Tables(m_head), once);
}

TEST_F(ExchangeWindows, PackageTakenInPartIsSaidSoAndItsArchiveKept)
{
    // The branch's purchase names a goods item head office has not got.
    AddDocument(m_branch, 1, u"BX1"_s, u"零售单"_s, 1, u"true"_s, 30);
    AddDocument(m_branch, 2, u"BX2"_s, u"进货单"_s, 1, u"true"_s, 40);
    Exec(m_branch, u"update detailcheck set goodsid=9 where checkid=2"_s);
    RaiseCounters(m_branch);
    At(m_branch);
    savePath = QDir(m_archives).filePath(u"东门分店导出的数据2024-03-01.bck"_s);
    {
        TFfdtozb w;
        w.show();
        ChooseBranch(w);
        Tick(w, "CheckBox1");
        Tick(w, "RadioButton5");
        w.SpeedButton4->click();
        w.reject();
    }
    // Its first export: the prefixes' note follows.
    ASSERT_GE(Boxes().size(), 2);
    ASSERT_EQ(Boxes().at(Boxes().size() - 2), (::Shown { u"数据导出完成。"_s, u"提示"_s }));
    const QString archive = savePath;
    EXPECT_EQ(Import(m_head, archive),
              (QList<::Shown> { { kImportedInPartText + u"\n单据“BX2”（进货单）没有导入：标识为9的商品在总部没有录入。"_s, u"提示"_s } }));
    // The archive stays for the next reading; what came in is there.
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_TRUE(Files(m_head.Intemp()).isEmpty());
    EXPECT_EQ(One(m_head, u"select count(*) from maincheck where number='BX1'"_s), u"1"_s);
    EXPECT_EQ(One(m_head, u"select count(*) from maincheck where number='BX2'"_s), u"0"_s);
}

// Writes a copy of an archive with its bytes changed by damage; its path.
QString Damaged(const QString& archive, const QString& name, const std::function<void(QByteArray&)>& damage)
{
    QFile in(archive);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    damage(bytes);
    const QString path = QFileInfo(archive).dir().filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

// An archive of the given files (name, bytes) written through libzip.
QString ArchiveOf(const QString& folder, const QString& name, const QList<QPair<QString, QByteArray>>& files)
{
    QDir work(QDir(folder).filePath(name + u".files"_s));
    work.mkpath(u"."_s);
    QStringList paths;
    for (const auto& [file, bytes] : files) {
        QFile f(work.filePath(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        paths << f.fileName();
    }
    TBackupFile packer;
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(packer.PackArchive(paths, path));
    return path;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// An archive whose one entry names a path ("/.db"), written past the packer.
QString EscapingArchive(const QString& folder)
{
    const QString path = ArchiveOf(folder, u"escape.bck"_s, { { u"x.db"_s, "x"_ba } });
    QByteArray zip = FileBytes(path);
    zip.replace("x.db", "/.db"); // same length, in both headers
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(zip);
    return path;
}

TEST_F(ExchangeWindows, DamagedAndForeignArchivesAreRefusedAndChangeNothing)
{
    const QString archive = HeadOfficeArchive();
    ASSERT_EQ(Boxes().size(), 1);
    // The head office's package files, for archives made from them.
    const QString unpacked = QDir(m_archives).filePath(u"unpacked"_s);
    ASSERT_TRUE(TBackupFile().UnpackArchive(archive, unpacked));
    QList<QPair<QString, QByteArray>> package;
    for (const QString& name : Files(unpacked))
        package.append({ name, FileBytes(QDir(unpacked).filePath(name)) });
    QList<QPair<QString, QByteArray>> brokenTrees = package;
    for (auto& [name, bytes] : brokenTrees)
        if (name == u"t_blob.db"_s)
            bytes = QByteArray("SQLite format 3") + QByteArray(4096, 'x');
    QList<QPair<QString, QByteArray>> withoutTrees;
    for (const auto& file : package)
        if (file.first != u"t_blob.db"_s)
            withoutTrees.append(file);

    const struct {
        const char* what;
        QString archive;
        QString text;
    } cases[] = {
        { "truncated", Damaged(archive, u"truncated.bck"_s, [](QByteArray& b) { b.chop(b.size() / 3); }), kArchiveDamagedText },
        // A bit flipped in the files' data at a third, a half and two
        // thirds of the archive: a single flip may fall on a field zip does
        // not check (a file's time), wherever the package's files lie.
        { "a bit flipped", Damaged(archive, u"flipped.bck"_s, [](QByteArray& b) {
              for (const qsizetype at : { b.size() / 3, b.size() / 2, b.size() * 2 / 3 })
                  b[at] = char(b[at] ^ 0x10);
          }),
          kArchiveDamagedText },
        { "not a zip", Damaged(archive, u"text.bck"_s, [](QByteArray& b) { b = "这不是压缩文件"_ba; }), kArchiveDamagedText },
        { "a name leaving the folder", EscapingArchive(m_archives), kArchiveDamagedText },
        { "a damaged package file", ArchiveOf(m_archives, u"brokentrees.bck"_s, brokenTrees), u"操作失败。"_s },
        { "a package without the trees", ArchiveOf(m_archives, u"branchlike.bck"_s, withoutTrees), u"此数据包不是总部导出的数据。"_s },
        { "another kind of archive", ArchiveOf(m_archives, u"backup.bck"_s, { { u"local.db"_s, "SQLite format 3"_ba } }),
          u"此数据包不是总部导出的数据。"_s },
    };
    const QString before = Tables(m_branch);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever an earlier import left in intemp is cleared first.
        QFile stale(QDir(m_branch.Intemp()).filePath(u"goods.db"_s));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
        const QList<::Shown> boxes = Import(m_branch, c.archive);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first().text, c.text);
        EXPECT_TRUE(QFile::exists(c.archive));
        EXPECT_EQ(Tables(m_branch), before);
        if (c.text == kArchiveDamagedText)
            EXPECT_TRUE(Files(m_branch.Intemp()).isEmpty()); // no server call follows a failed unpack
    }
    // At the head office a truncated branch archive is refused the same way,
    // and what an earlier import left in intemp goes first there too.
    QFile headStale(QDir(m_head.Intemp()).filePath(u"maincheck.db"_s));
    ASSERT_TRUE(headStale.open(QIODevice::WriteOnly));
    headStale.close();
    const QString headBefore = Tables(m_head);
    const QList<::Shown> boxes = Import(m_head, cases[0].archive);
    EXPECT_EQ(boxes, (QList<::Shown> { { kArchiveDamagedText, u"提示"_s } }));
    EXPECT_TRUE(QFile::exists(cases[0].archive));
    EXPECT_TRUE(Files(m_head.Intemp()).isEmpty());
    EXPECT_EQ(Tables(m_head), headBefore);
}

TEST_F(ExchangeWindows, WatermarksTakeTheCountersReadBeforeThePackageIsMade)
{
    At(m_head);
    // Two customers another client adds while the server writes the
    // package: neither was in this package, so the next "new" export must
    // carry both.
    Site& head = m_head;
    struct AddWhileWaiting : QObject {
        std::function<void()> add;
        bool done = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* hint = qobject_cast<QWidget*>(watched);
            if (!done && event->type() == QEvent::Show && hint && hint->objectName() == u"fmyhint"_s && hint->windowTitle() == u"准备数据"_s) {
                done = true;
                add();
            }
            return false;
        }
    } adder;
    adder.add = [&head] {
        Exec(head, u"insert into customer (id, number, name) values (7, 'K003', '赵六'), (8, 'K004', '钱七')"_s);
        Exec(head, u"update systemset set f_value='8' where mkey='标识' and name='customer'"_s);
    };
    qApp->installEventFilter(&adder);
    savePath = QDir(m_archives).filePath(u"first.bck"_s);
    {
        TFdcalldata w;
        w.show();
        Tick(w, "CheckBox1");
        Tick(w, "RadioButton2");
        w.SpeedButton4->click();
        w.reject();
    }
    qApp->removeEventFilter(&adder);
    ASSERT_TRUE(adder.done);
    ASSERT_EQ(Boxes().last().text, u"数据导出完成。"_s);
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"最后一个客商的标识"_s), u"6"_s);

    savePath = QDir(m_archives).filePath(u"second.bck"_s);
    {
        TFdcalldata w;
        w.show();
        w.SpeedButton4->click();
        w.reject();
    }
    const QString unpacked = QDir(m_archives).filePath(u"second"_s);
    ASSERT_TRUE(TBackupFile().UnpackArchive(savePath, unpacked));
    QString numbers;
    {
        QString error;
        QSqlDatabase db = OpenDatabaseFile(QDir(unpacked).filePath(u"customer.db"_s), u"second-customers"_s, &error);
        QSqlQuery q(db);
        q.exec(u"select group_concat(number, ',') from (select number from customer order by id)"_s);
        if (q.next())
            numbers = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(u"second-customers"_s);
    // New customers from the old watermark on (and the customers of the
    // documents sent): both added meanwhile are there.
    EXPECT_TRUE(numbers.contains(u"K003"_s)) << numbers.toStdString();
    EXPECT_TRUE(numbers.contains(u"K004"_s)) << numbers.toStdString();
    EXPECT_EQ(Setting(m_head, kHeadGroup, u"最后一个客商的标识"_s), u"8"_s);
}

TEST_F(ExchangeWindows, RefusalsComeBeforeAnyDialogAndChangeNothing)
{
    // An unaudited sale keeps both exports back; an unaudited order alone
    // does not.
    AddDocument(m_branch, 1, u"BX1"_s, u"零售单"_s, 1, u"false"_s, 30);
    At(m_branch);
    QFile mark(QDir(m_branch.Outtemp()).filePath(u"maincheck.db"_s));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    {
        TFfdtozb w;
        w.show();
        ChooseBranch(w);
        savePath = QDir(m_archives).filePath(u"b.bck"_s);
        w.SpeedButton4->click();
        EXPECT_EQ(Boxes().last().text, u"还有些单据没有审核，请审核所有单据后再进行数据导出。"_s);
        EXPECT_TRUE(suggestedNames.isEmpty());
        EXPECT_TRUE(QFile::exists(mark.fileName()));

        Exec(m_branch, u"update maincheck set djtype='销售订单' where number='BX1'"_s);
        // Without outtemp the export is refused before the server is asked.
        ASSERT_TRUE(QDir(m_branch.Outtemp()).removeRecursively());
        w.SpeedButton4->click();
        EXPECT_EQ(Boxes().last().text, u"操作失败。"_s);
        EXPECT_EQ(suggestedNames.size(), 1);
        EXPECT_FALSE(QFile::exists(savePath));
        EXPECT_EQ(Setting(m_branch, kBranchGroup, u"最后一张业务单据的标识"_s), QString());

        // The dial-up panel keeps its refusals; its list stays empty.
        w.ComboBox1DropDown();
        EXPECT_EQ(w.ComboBox1->count(), 0);
        w.SpeedButton2->click();
        EXPECT_EQ(Boxes().last().text, u"请先选择一个连接。"_s);
        w.SpeedButton7->click();
        EXPECT_EQ(Boxes().last().text, u"请先选择一个连接。"_s);
        w.SpeedButton3->click();
        EXPECT_EQ(Boxes().last().text, u"请先选中一个已有的连接。"_s);
        w.reject();
    }

    // Imports: a user without the right sees the refusal and no dialog; a
    // cancelled dialog leaves intemp as it was; without intemp, refused.
    Exec(m_branch, u"insert into userinfo (id, number, name, f_password) values (90, '90', '赵店员', '')"_s);
    m_main->OperatorName = u"赵店员"_s;
    At(m_branch);
    QFile kept(QDir(m_branch.Intemp()).filePath(u"goods.db"_s));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    {
        TFdralldata w;
        w.show();
        w.SpeedButton4->click();
        EXPECT_EQ(Boxes().last(), (::Shown { kNoRightText, u"提示"_s }));
        EXPECT_TRUE(openStarts.isEmpty());
    }
    m_main->OperatorName = u"超级用户"_s;
    At(m_branch);
    const QString before = Tables(m_branch);
    const qsizetype boxes = Boxes().size();
    {
        TFdralldata w;
        w.show();
        openPath.clear();
        w.SpeedButton4->click();
        EXPECT_EQ(Boxes().size(), boxes);
        EXPECT_TRUE(kept.exists());
        ASSERT_TRUE(QDir(m_branch.Intemp()).removeRecursively());
        openPath = QDir(m_archives).filePath(u"none.bck"_s);
        w.SpeedButton4->click();
        EXPECT_EQ(Boxes().last().text, u"操作失败。"_s);
    }
    EXPECT_EQ(Tables(m_branch), before);

    // A settings row the server refuses to write is reported, and the import
    // goes no further.
    Exec(m_branch, u"delete from systemset where mkey='导入公司数据'"_s);
    Exec(m_branch, u"create trigger refuse before insert on systemset when new.mkey='导入公司数据' begin select raise(abort, 'refused'); end"_s);
    {
        TFdralldata w;
        w.show();
        const qsizetype starts = openStarts.size();
        w.SpeedButton4->click();
        EXPECT_EQ(Boxes().last().text, u"操作失败。"_s);
        EXPECT_EQ(openStarts.size(), starts);
    }
}

TEST_F(ExchangeWindows, TheMainWindowsExchangeEntriesOpenTheWindows)
{
    At(m_head);
    m_main->RefreshNavigation();
    const struct {
        const char* caption;
        std::function<bool()> isOpen;
    } entries[] = {
        { "导出数据到分店", [] { return dynamic_cast<TFdcalldata*>(QApplication::activeModalWidget()) != nullptr; } },
        { "导入分店的数据", [] { return dynamic_cast<TFgetfddata*>(QApplication::activeModalWidget()) != nullptr; } },
        { "导出数据到总部", [] { return dynamic_cast<TFfdtozb*>(QApplication::activeModalWidget()) != nullptr; } },
        { "导入总部的数据", [] { return dynamic_cast<TFdralldata*>(QApplication::activeModalWidget()) != nullptr; } },
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.caption);
        const QString caption = QString::fromUtf8(entry.caption);
        EXPECT_TRUE(m_main->MenuCaptionAvailable(caption));
        bool opened = false;
        WhenModal<QDialog>([&](QDialog* w) {
            opened = entry.isOpen();
            w->reject();
        });
        EXPECT_TRUE(m_main->RunMenuCaption(caption));
        EXPECT_TRUE(opened);
    }
}

} // namespace
