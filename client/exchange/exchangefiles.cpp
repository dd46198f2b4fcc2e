/*
 * Helpers the exchange windows share. ExchangeFolderPath finds a folder beside the data directory.
 * FilesTakingPart lists its files except archives, feeding both clearing and collecting.
 * FreeArchiveName picks an archive name not yet in use. The selection text for the server is built
 * from control states in a fixed key order. The watermark steps are chosen from those states. An
 * import reply is read through its first line and its remaining lines.
 */
#include "exchangefiles.h"

#include "datadir.h"
#include "encodings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ExchangeFolderPath(const QString& name)
{
    // The folder sits beside the data directory: a DataDir of /a/data with name x gives /a/x.
    const QString path = QDir::cleanPath(QDir(DataDir()).absoluteFilePath(QStringLiteral("../") + name));
    const QFileInfo info(path);
    // An empty path means no usable folder. It must be a directory the process can read, enter and
    // write.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable() || !info.isWritable())
        return QString();
    return path;
}

bool TakesPart(const QString& fileName)
{
    // ".bck" anywhere in the name excludes the file, not only as an ending.
    return fileName != QLatin1String(".") && fileName != QLatin1String("..") && !fileName.contains(QStringLiteral(".bck"));
}

namespace {
QFileInfoList FilesTakingPart(const QString& folder)
{
    QFileInfoList files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    // Files only, hidden and system ones included, sorted by name.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (TakesPart(entry.fileName()))
            files.append(entry);
    return files;
}
} // namespace

bool ClearExchangeFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    bool all = true;
    // remove is evaluated before && all, so a failed removal never skips the next. The result is
    // false if any file stayed.
    for (const QFileInfo& file : FilesTakingPart(folder))
        all = QFile::remove(file.absoluteFilePath()) && all;
    return all;
}

QStringList CollectExchangeFolder(const QString& folder)
{
    // An empty folder path gives an empty list, since FilesTakingPart returns nothing for it.
    QStringList paths;
    for (const QFileInfo& file : FilesTakingPart(folder))
        paths.append(file.absoluteFilePath());
    return paths;
}

QString FolderOfFile(const QString& path) { return QFileInfo(path).absolutePath(); }

QString HeadOfficeArchiveName(const QString& businessDate) { return QStringLiteral("总部导出的数据") + businessDate; }

QString BranchArchiveName(const QString& branchName, const QString& businessDate)
{
    return branchName + QStringLiteral("导出的数据") + businessDate;
}

QString FreeArchiveName(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    // Only name + ".bck" is checked in the folder. If X.bck and X-2.bck exist, X-3 is returned.
    const auto taken = [&](const QString& candidate) { return QFileInfo::exists(QDir(folder).filePath(candidate + QStringLiteral(".bck"))); };
    QString candidate = name;
    for (int n = 2; taken(candidate); ++n)
        candidate = name + QStringLiteral("-") + QString::number(n);
    return candidate;
}

namespace {
// All switch items come first in key order, then the date items as given.
ControlValueText::Items Switches(const QStringList& keys, const ControlState& on, const DateEdits& dates)
{
    ControlValueText::Items items;
    for (const QString& key : keys)
        items.append({ key, BoolText(on(key)) });
    for (const auto& date : dates)
        items.append(date);
    return items;
}

QStringList Keys(std::initializer_list<const char*> names)
{
    QStringList keys;
    for (const char* name : names)
        keys.append(QLatin1String(name));
    return keys;
}
} // namespace

QString HeadOfficeChoicesText(const ControlState& on, const DateEdits& dates)
{
    // CheckBox5 (the users and rights, no longer offered) keeps its place,
    // always false, so the text reads as before.
    static const QStringList keys = Keys({ "CheckBox1", "RadioButton1", "RadioButton2", "CheckBox2", "RadioButton3", "RadioButton4", "CheckBox3",
                                           "RadioButton5", "RadioButton6", "CheckBox4", "RadioButton7", "RadioButton8", "CheckBox5",
                                           "RadioButton9", "RadioButton10", "RadioButton11", "CheckBox6", "RadioButton12", "RadioButton13",
                                           "RadioButton14" });
    return ControlValueText::Join(Switches(keys, on, dates));
}

QString BranchChoicesText(const ControlState& on, const DateEdits& dates)
{
    // The branch order is different: documents first, then customers, then records.
    static const QStringList keys = Keys({ "RadioButton1", "RadioButton2", "RadioButton3", "CheckBox1", "RadioButton4", "RadioButton5",
                                           "CheckBox6", "RadioButton12", "RadioButton13", "RadioButton14" });
    // Every item after a "|": the text starts with an empty item.
    return QStringLiteral("|") + ControlValueText::Join(Switches(keys, on, dates));
}

namespace {
const QString kCustomerMark = QStringLiteral("最后一个客商的标识");
const QString kRecordMark = QStringLiteral("最后一个客户病历的标识");
const QString kDocumentMark = QStringLiteral("最后一张业务单据的标识");
} // namespace

QList<WatermarkStep> HeadOfficeWatermarks(const ControlState& on)
{
    // Goods add two steps. The document mark is set only for new or all documents, never for a
    // period, and the record mark only for all or new records.
    QList<WatermarkStep> steps;
    if (on(QStringLiteral("CheckBox1")))
        steps.append({ kCustomerMark, QStringLiteral("customer") });
    if (on(QStringLiteral("CheckBox2"))) {
        steps.append({ QStringLiteral("最后一个商品的标识"), QStringLiteral("goods") });
        steps.append({ QStringLiteral("最后一个库存商品的标识"), QStringLiteral("storegoods") });
    }
    if (on(QStringLiteral("CheckBox3")))
        steps.append({ QStringLiteral("最后一个职员的标识"), QStringLiteral("employee") });
    if (on(QStringLiteral("CheckBox4")))
        steps.append({ QStringLiteral("最后一个科目的标识"), QStringLiteral("subject") });
    if (on(QStringLiteral("RadioButton9")) || on(QStringLiteral("RadioButton10")))
        steps.append({ kDocumentMark, QStringLiteral("maincheck") });
    if (on(QStringLiteral("CheckBox6")) && (on(QStringLiteral("RadioButton12")) || on(QStringLiteral("RadioButton13"))))
        steps.append({ kRecordMark, QStringLiteral("customerbl") });
    return steps;
}

QList<WatermarkStep> BranchWatermarks(const ControlState& on)
{
    QList<WatermarkStep> steps;
    // Customers get a mark whenever their box is checked, whichever radio is chosen.
    if (on(QStringLiteral("RadioButton1")) || on(QStringLiteral("RadioButton2")))
        steps.append({ kDocumentMark, QStringLiteral("maincheck") });
    if (on(QStringLiteral("CheckBox1")))
        steps.append({ kCustomerMark, QStringLiteral("customer") });
    if (on(QStringLiteral("CheckBox6")) && (on(QStringLiteral("RadioButton12")) || on(QStringLiteral("RadioButton13"))))
        steps.append({ kRecordMark, QStringLiteral("customerbl") });
    return steps;
}

// Success needs the reply's first line to be exactly "true". Anything after that line is ignored
// here.
bool ImportSucceeded(const QString& reply) { return reply.section(QLatin1Char('\n'), 0, 0) == QLatin1String("true"); }

const QString kImportedInPartText = QStringLiteral("数据没有完全导入系统：以下单据没有导入，数据文件已保留。"
                                                  "请按说明处理后，再导入一次这个数据文件（已导入的数据不会重复导入）。");

QStringList HeldLines(const QString& reply)
{
    QStringList held;
    // Keeps only the lines after the first that contain 没有导入：.
    for (const QString& line : RenumberedLines(reply))
        if (line.contains(QStringLiteral("没有导入：")))
            held << line;
    return held;
}

QStringList RenumberedLines(const QString& reply)
{
    // split always gives at least one element, so removeFirst has a line to drop. A reply of
    // "true\n\nA\nB" gives A and B.
    QStringList lines = reply.split(QLatin1Char('\n'));
    lines.removeFirst();
    lines.removeAll(QString());
    return lines;
}
