#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// A ".bck" archive: a zip file of plain files. Packing takes a list of full
// file names and stores each under its own name, fastest compression;
// unpacking writes each stored file into one target folder. Both answer
// true only when the whole archive was written or read; the events report
// errors, progress and each file before it is restored.
//
// An archive is written under a temporary name beside its target and
// renamed only when complete, so a failure never leaves part of one. A
// stored name that is not a plain file name (a folder, an absolute path,
// "..") makes the archive count as damaged, and then nothing is written.
class TBackupFile {
public:
    // Why an archive operation failed.
    enum class Failure {
        Damaged, // the archive cannot be read as a sound zip
        Other,   // a source file or a target that cannot be read or written
        NoRoom,  // unpacked, it would not leave the room kept on the disk,
                 // or it expands as no backup does (the text says which)
    };

    // Unpacking leaves at least this much of the target's disk free: the
    // room the account sets need to go on writing (their counters, logs and
    // the restore's own copy). The sizes the archive states are checked
    // before anything is written, and the bytes written as they come.
    static constexpr qint64 kRoomKept = qint64(512) << 20;
    qint64 RoomKept = kRoomKept;
    // A stored file larger than kExpansionFreeBytes that unpacks to more
    // than kMostExpansion times its packed size is taken only when it is a
    // database whose own header states that size: the files of a set pack
    // to a third or a tenth, but a set of pages its deletions left empty
    // packs almost as tightly as zeros (some 229 times at the fastest
    // compression the backups use), while a file of zeros made to fill the
    // disk carries no database header.
    static constexpr qint64 kExpansionFreeBytes = qint64(64) << 20;
    static constexpr qint64 kMostExpansion = 200;

    // The failure with its text (a file name and what went wrong).
    std::function<void(Failure failure, const QString& text)> OnError;
    // The file being worked on and the whole operation's percentage.
    std::function<void(const QString& fileName, int percent)> OnProgress;
    // A stored file about to be restored: the handler may change its name
    // (a plain file name in the target folder).
    std::function<void(QString& fileName)> OnRestoreFile;

    bool PackArchive(const QStringList& files, const QString& archivePath);
    bool UnpackArchive(const QString& archivePath, const QString& targetFolder);

    // The names stored in an archive, in order; empty when it cannot be read.
    static QStringList ArchiveEntries(const QString& archivePath);

private:
    bool Fail(Failure failure, const QString& text);
    void Progress(const QString& fileName, int percent);
};

// The box text of a failure, the same for every use of an archive.
QString ArchiveErrorText(TBackupFile::Failure failure, const QString& text);

inline const QString kArchiveDamagedText = QStringLiteral("文件已经损坏。");

// The name a stored file is restored under. Only an archive of an account
// set's database is renamed: a stored "<set>.db" of another set becomes the
// current set's "<accountSetDb>.db". The local settings file and the table
// files of an exchange package are also ".db" files and keep their names.
QString RestoredFileName(const QString& storedName, const QString& accountSetDb, bool accountSetArchive);
