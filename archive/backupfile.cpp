/*
 * Packs plain files into a zip with libzip and unpacks one into a folder, reporting through the
 * object's OnError, OnProgress and OnRestoreFile handlers. Packing checks every source first,
 * writes to a ".part" file beside the target and renames it into place at the end. Its progress
 * comes from libzip during close and is mapped back to a file by running size totals. Unpacking
 * opens the archive with consistency checks, then checks every entry's name, size and packed ratio
 * and the disk's free room before writing anything. It then streams each entry through a
 * QSaveFile, and every failure discards the libzip handle and returns false through Fail.
 */
#include "backupfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <zip.h>

namespace {

QString ZipErrorText(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// For errors from zip_open, where there is no archive handle: a temporary zip_error_t is built
// from the code and released once its text has been copied into the QString.
QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// A stored name that stays inside the target folder: no folder part, not
// absolute, not "." or "..".
bool PlainFileName(const QString& name)
{
    // Both separators and ':' are refused, so neither a Unix path, a Windows path nor a
    // drive-qualified name can leave the folder; an embedded NUL is refused too.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

// The progress of packing: libzip reports the fraction of the whole close,
// which is mapped back to the file of the list it is in.
struct PackProgress {
    TBackupFile* owner;
    // Points at the owner's OnProgress, so a handler that is empty is detected on each callback.
    std::function<void(const QString&, int)>* report;
    QStringList names;
    QList<qint64> ends; // running total of sizes
    int lastPercent = -1;
};

// Called by libzip during zip_close with the fraction of all writing done, and reports only when
// the whole percent changes. With file sizes 100 and 300, ends is {100, 400}; at fraction 0.5,
// done is 200, which is past the first end, so the second file is named. The index stops at the
// last file, so a done equal to the total still names it.
void OnPackProgress(zip_t*, double fraction, void* state)
{
    auto* p = static_cast<PackProgress*>(state);
    if (!*p->report || p->names.isEmpty())
        return;
    const int percent = qBound(0, int(fraction * 100), 100);
    if (percent == p->lastPercent)
        return;
    p->lastPercent = percent;
    const qint64 total = p->ends.last();
    const qint64 done = qint64(fraction * double(total));
    int index = 0;
    while (index < p->ends.size() - 1 && done >= p->ends[index])
        ++index;
    (*p->report)(p->names[index], percent);
}

// Whether the stored file at index begins with a database header whose
// page size and page count give exactly size bytes (the count is believed
// only where the header marks it valid).
bool DatabaseOfSize(zip_t* archive, zip_uint64_t index, qint64 size)
{
    zip_file_t* stored = zip_fopen_index(archive, index, 0);
    if (!stored)
        return false;
    unsigned char head[100];
    zip_int64_t got = 0;
    while (got < zip_int64_t(sizeof head)) {
        const zip_int64_t n = zip_fread(stored, head + got, zip_uint64_t(sizeof head - size_t(got)));
        if (n <= 0)
            break;
        got += n;
    }
    zip_fclose(stored);
    // The whole 100-byte header is needed; the 16 bytes compared include the string's terminating
    // NUL, as the SQLite header stores it.
    if (got < zip_int64_t(sizeof head) || memcmp(head, "SQLite format 3", 16) != 0)
        return false;
    auto word = [&](int at) { return (quint32(head[at]) << 24) | (quint32(head[at + 1]) << 16) | (quint32(head[at + 2]) << 8) | quint32(head[at + 3]); };
    // The page size is big-endian at offset 16, where the value 1 means 65536; anything that is
    // not a power of two from 512 to 65536 is refused.
    qint64 pageSize = (qint64(head[16]) << 8) | head[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    if (word(24) != word(92)) // the page count was not kept with the file
        return false;
    // Offset 28 holds the page count: 16384 pages of 4096 bytes match a stated size of 67108864.
    return qint64(word(28)) * pageSize == size;
}

} // namespace

// Calls OnError if one is set and always returns false, so every failure path can end in return
// Fail(...).
bool TBackupFile::Fail(Failure failure, const QString& text)
{
    if (OnError)
        OnError(failure, text);
    return false;
}

void TBackupFile::Progress(const QString& fileName, int percent)
{
    if (OnProgress)
        OnProgress(fileName, percent);
}

bool TBackupFile::PackArchive(const QStringList& files, const QString& archivePath)
{
    // Every source is checked before anything is written.
    PackProgress progress { this, &OnProgress, {}, {} };
    qint64 total = 0;
    // Opening each source only tests that it can be read; its size adds to the running totals the
    // progress callback maps back to file names.
    for (const QString& file : files) {
        QFile source(file);
        if (!QFileInfo(file).isFile() || !source.open(QIODevice::ReadOnly))
            return Fail(Failure::Other, QStringLiteral("不能读取文件") + QDir::toNativeSeparators(file));
        total += source.size();
        progress.names.append(QFileInfo(file).fileName());
        progress.ends.append(total);
    }

    // Any leftover part file is removed first, and an archive already at archivePath is untouched
    // until the final rename.
    const QString partPath = archivePath + QStringLiteral(".part");
    QFile::remove(partPath);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(partPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return Fail(Failure::Other, QStringLiteral("不能写入文件") + QDir::toNativeSeparators(archivePath) + QLatin1Char(' ') + ZipErrorText(code));

    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
        // ZIP_FL_OVERWRITE means two sources with the same file name leave only the later one
        // stored. When zip_file_add fails, the source is still the caller's and is freed here.
        zip_int64_t index = source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            const QString why = ZipErrorText(archive);
            zip_discard(archive);
            QFile::remove(partPath);
            return Fail(Failure::Other, QStringLiteral("不能读取文件") + QDir::toNativeSeparators(file) + QLatin1Char(' ') + why);
        }
        // Deflate at level 1, the fastest compression.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    if (!files.isEmpty())
        Progress(progress.names.first(), 0);
    // libzip reads and compresses the sources only inside zip_close, so the progress callback is
    // registered just before it, at steps of one hundredth.
    zip_register_progress_callback_with_state(archive, 0.01, OnPackProgress, nullptr, &progress);
    if (zip_close(archive) != 0) {
        const QString why = ZipErrorText(archive);
        zip_discard(archive);
        QFile::remove(partPath);
        return Fail(Failure::Other, QStringLiteral("不能写入文件") + QDir::toNativeSeparators(archivePath) + QLatin1Char(' ') + why);
    }
    if (files.isEmpty()) {
        // libzip writes nothing for an archive without files.
        QFile empty(partPath);
        // The write must return exactly 22 bytes, the whole archive; a short write removes the
        // part file.
        if (!empty.open(QIODevice::WriteOnly) || empty.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) != 22) {
            QFile::remove(partPath);
            return Fail(Failure::Other, QStringLiteral("不能写入文件") + QDir::toNativeSeparators(archivePath));
        }
    }
    // The finished archive takes the target's place in one step.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(archivePath).constData()) != 0) {
        QFile::remove(partPath);
        return Fail(Failure::Other, QStringLiteral("不能写入文件") + QDir::toNativeSeparators(archivePath));
    }
    if (!progress.names.isEmpty())
        Progress(progress.names.last(), 100);
    return true;
}

QStringList TBackupFile::ArchiveEntries(const QString& archivePath)
{
    QStringList names;
    int code = 0;
    // Opened read-only and always closed with zip_discard, so nothing is written back;
    // ZIP_FL_ENC_GUESS decodes names stored without the UTF-8 flag.
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.append(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS)));
    zip_discard(archive);
    return names;
}

bool TBackupFile::UnpackArchive(const QString& archivePath, const QString& targetFolder)
{
    if (!QFileInfo(archivePath).isFile())
        return Fail(Failure::Other, QStringLiteral("找不到文件") + QDir::toNativeSeparators(archivePath));
    int code = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks on open. Open, read and memory errors
    // count as Other; any other code means the bytes are not a sound zip.
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_MEMORY)
            return Fail(Failure::Other, QStringLiteral("不能读取文件") + QDir::toNativeSeparators(archivePath) + QLatin1Char(' ') + ZipErrorText(code));
        return Fail(Failure::Damaged, ZipErrorText(code));
    }

    // Every stored name is looked at before anything is written.
    struct Entry {
        zip_uint64_t index;
        QString name;
        qint64 size;
    };
    QList<Entry> entries;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            const QString why = ZipErrorText(archive);
            zip_discard(archive);
            return Fail(Failure::Damaged, why);
        }
        const QString name = QString::fromUtf8(st.name);
        if (!PlainFileName(name)) {
            zip_discard(archive);
            return Fail(Failure::Damaged, QStringLiteral("文件名不正确：") + name);
        }
        // Both sizes must be stated; a size above a quarter of qint64's range is refused like an
        // unstated one.
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || st.size > zip_uint64_t(std::numeric_limits<qint64>::max() / 4)) {
            zip_discard(archive);
            return Fail(Failure::Damaged, QStringLiteral("文件大小不明：") + name);
        }
        const qint64 size = qint64(st.size);
        // A 1 GiB entry packed to 1 MiB gives 1073741824 / 200 = 5368709, more than 1048576, so it
        // is taken only if its database header states 1073741824 bytes. Otherwise the text shows
        // 1024 MB and a ratio of 1024. Entries of 64 MiB or less pass whatever their ratio.
        if (size > kExpansionFreeBytes && size / kMostExpansion > qint64(st.comp_size) && !DatabaseOfSize(archive, zip_uint64_t(i), size)) {
            zip_discard(archive);
            return Fail(Failure::NoRoom, QStringLiteral("备份文件中的“%1”解压后有%2 MB，是它压缩后大小的%3倍，不是备份写出的数据文件，没有解压。")
                                             .arg(name)
                                             .arg(size >> 20)
                                             .arg(size / std::max<qint64>(1, qint64(st.comp_size))));
        }
        entries.append({ zip_uint64_t(i), name, size });
        total += size;
    }
    // The disk keeps its room: checked before the first byte is written.
    {
        QString probe = QFileInfo(targetFolder).absoluteFilePath();
        // Climbs from the target folder, which may not exist yet, to its nearest existing
        // ancestor; the loop ends at the root, whose absolute path is itself.
        while (!QFileInfo::exists(probe) && QFileInfo(probe).absolutePath() != probe)
            probe = QFileInfo(probe).absolutePath();
        const qint64 free = QStorageInfo(probe).bytesAvailable();
        // A negative bytesAvailable skips the check. With 300 MiB to unpack, 512 MiB kept and 700
        // MiB free, 812 MiB is needed and the unpack stops. The MB needed is rounded up and the MB
        // free rounded down.
        if (free >= 0 && total + RoomKept > free) {
            zip_discard(archive);
            return Fail(Failure::NoRoom, QStringLiteral("解压备份文件需要%1 MB磁盘空间，磁盘上可用的只有%2 MB，还要为帐套留出%3 MB，没有解压。请先腾出磁盘空间。")
                                             .arg((total + (1 << 20) - 1) >> 20)
                                             .arg(free >> 20)
                                             .arg(RoomKept >> 20));
        }
    }

    const QDir target(targetFolder);
    if (!target.exists() && !QDir().mkpath(targetFolder)) {
        zip_discard(archive);
        return Fail(Failure::Other, QStringLiteral("不能写入文件夹") + QDir::toNativeSeparators(targetFolder));
    }
    qint64 done = 0;
    // One 64 KiB buffer is reused for every read of every entry.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (const Entry& entry : entries) {
        QString name = entry.name;
        // The handler may rename the file, so the new name is checked again below; the entry is
        // still read by its stored index.
        if (OnRestoreFile)
            OnRestoreFile(name);
        if (!PlainFileName(name)) {
            zip_discard(archive);
            return Fail(Failure::Other, QStringLiteral("文件名不正确：") + name);
        }
        const QString path = target.filePath(name);
        Progress(name, total ? int(done * 100 / total) : 0);
        zip_file_t* stored = zip_fopen_index(archive, entry.index, 0);
        if (!stored) {
            const QString why = ZipErrorText(archive);
            zip_discard(archive);
            return Fail(Failure::Damaged, why);
        }
        // Written beside its place and put there only when complete.
        qint64 written = 0;
        // QSaveFile writes elsewhere and replaces path only on commit; each cancelWriting below
        // drops that copy, so an existing file keeps its content.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(stored);
            zip_discard(archive);
            return Fail(Failure::Other, QStringLiteral("不能写入文件") + QDir::toNativeSeparators(path));
        }
        for (;;) {
            const zip_int64_t n = zip_fread(stored, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                const QString why = QString::fromLocal8Bit(zip_file_strerror(stored));
                zip_fclose(stored);
                zip_discard(archive);
                out.cancelWriting();
                return Fail(Failure::Damaged, why);
            }
            if (n == 0)
                break;
            // Never more than the archive said it holds.
            if (written + n > entry.size) {
                zip_fclose(stored);
                zip_discard(archive);
                out.cancelWriting();
                return Fail(Failure::Damaged, QStringLiteral("文件比记载的大：") + name);
            }
            written += n;
            // Any write shorter than the bytes read counts as a failure to write the target.
            if (out.write(buffer.constData(), n) != n) {
                zip_fclose(stored);
                zip_discard(archive);
                out.cancelWriting();
                return Fail(Failure::Other, QStringLiteral("不能写入文件") + QDir::toNativeSeparators(path));
            }
            done += n;
            Progress(name, total ? int(done * 100 / total) : 100);
        }
        // The checksum is compared when the stored file is closed.
        if (zip_fclose(stored) != 0) {
            zip_discard(archive);
            out.cancelWriting();
            return Fail(Failure::Damaged, ZipErrorText(archive));
        }
        // Only here does the restored file take its place; entries already committed stay if a
        // later entry fails.
        if (!out.commit()) {
            zip_discard(archive);
            return Fail(Failure::Other, QStringLiteral("不能写入文件") + QDir::toNativeSeparators(path));
        }
    }
    zip_discard(archive);
    // An archive without entries reports 100 percent with an empty file name.
    Progress(entries.isEmpty() ? QString() : entries.last().name, 100);
    return true;
}

// Damaged gives the fixed damaged text and drops the given one; NoRoom's text is already a full
// sentence; any other failure is wrapped between fixed words.
QString ArchiveErrorText(TBackupFile::Failure failure, const QString& text)
{
    if (failure == TBackupFile::Failure::Damaged)
        return kArchiveDamagedText;
    if (failure == TBackupFile::Failure::NoRoom)
        return text;
    return QStringLiteral("发生") + text + QStringLiteral("错误");
}

// With accountSetDb "shopA", a stored "old.db" or "OLD.DB" becomes "shopA.db", "shopA.db" stays as
// it is, and "notes.txt" keeps its name. Outside an account-set archive, or with no set name,
// nothing is renamed.
QString RestoredFileName(const QString& storedName, const QString& accountSetDb, bool accountSetArchive)
{
    if (!accountSetArchive || accountSetDb.isEmpty())
        return storedName;
    if (!storedName.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        return storedName;
    const QString current = accountSetDb + QStringLiteral(".db");
    return storedName == current ? storedName : current;
}
