#pragma once
// What a disk holds after a power cut: a file layer of the tests' own under
// SQLite that remembers, per file, only what was synced. Every read and write
// still goes to the platform's files, so the server runs as it always does;
// beside them the layer keeps each file as its last sync left it (a write not
// synced since is not in it, a file never synced is not there at all).
//
// While a PowerCut lives, the layer is SQLite's default: connections opened
// meanwhile without a layer named in their URI write through it. Files the
// layer opens for the first time count as synced as they are then.
#include <QList>
#include <QString>
#include <QStringList>

class PowerCut {
public:
    PowerCut();
    ~PowerCut();
    PowerCut(const PowerCut&) = delete;
    PowerCut& operator=(const PowerCut&) = delete;

    // The files at paths (a database file and its "-wal" beside it) as the
    // disk holds them after a cut now, written into folder under their own
    // names; a file the disk does not hold is not written. False with
    // *error when they cannot be written.
    static bool Cut(const QStringList& paths, const QString& folder, QString* error);

    // While on, every sync of a log ("-wal") fails after its writes reached
    // the platform's file, as a failing disk answers: a server killed then
    // leaves the log as written, a power cut as last synced.
    static void FailLogSyncs(bool on);

    // The writes into a log FailLogWrite counts: every one, or only those
    // of a commit frame's header alone (a commit writing it again with its
    // checksum).
    enum class LogWrite { Any, CommitHeader };
    // From now, the nth write of that kind into a log fails as a failing
    // disk answers (SQLITE_IOERR_WRITE) and reaches nothing; 0 fails none.
    // Either way the writes are counted afresh from here.
    static void FailLogWrite(int nth, LogWrite kind = LogWrite::Any);
    // The sizes of the writes of that kind into a log since the last
    // FailLogWrite, the failed one included.
    static QList<int> LogWrites();
};
