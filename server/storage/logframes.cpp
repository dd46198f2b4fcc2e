#include "storage/logframes.h"

#include "storage/clientbounds.h"

#include <QMutex>

#include <cstring>
#include <memory>
#include <vector>

#include <sqlite3.h>

namespace LogFrames {

namespace {

// A file of ours: SQLite's own file of the default file system follows it
// in the same allocation.
struct CountedFile {
    sqlite3_file base; // its methods are ours
    sqlite3_file* real;
    bool log; // the write-ahead log, where a transaction's pages go
    // A temporary file opened for a client's statement: the statement's
    // bound, and how far the file reaches now.
    std::shared_ptr<ClientBounds::Bound>* spill;
    sqlite3_int64 extent;
    struct Gathered* gathered; // the log's frames not yet handed on
    // A database file and its log, each the other's, while both are open.
    CountedFile* pairedLog;
    CountedFile* pairedDatabase;
};

// A transaction's frames, which SQLite appends to the log in two writes
// each (the frame's header, then its page), gathered and handed on in one
// write once the commit frame is complete, and before anything else is done
// with the file. No connection reads a frame before the commit that holds it
// is published, and that is after the commit frame's write.
struct Gathered {
    std::vector<char> bytes;
    sqlite3_int64 start = 0;
    bool commitPage = false; // the last write was the header of a commit frame
    // The commit frame is in the file: what the commit still writes (the
    // headers it writes again with their checksums) goes on at once, until
    // the writer lets the log go.
    bool committed = false;
};

// Above this a transaction's frames go on in parts: the most the default
// file system writes at once.
constexpr size_t kGatherLimit = 0x1ffff;
// A frame's header as SQLite writes it, and where in it the commit's size
// of the database stands (0 in the frames before the commit frame).
constexpr int kFrameHeader = 24;
constexpr int kCommitSizeAt = 4;

// Writes what is gathered. Bytes whose write failed stay gathered: the
// failure is the answer of the call that asked, and they are tried again by
// the next one, or let go with the transaction that did not commit.
int HandOn(CountedFile* counted)
{
    Gathered* g = counted->gathered;
    if (!g || g->bytes.empty())
        return SQLITE_OK;
    const int rc = counted->real->pMethods->xWrite(counted->real, g->bytes.data(), int(g->bytes.size()), g->start);
    if (rc != SQLITE_OK)
        return rc;
    g->bytes.clear();
    g->commitPage = false;
    return rc;
}

// The frames of a transaction that did not commit, when its writer lets the
// log go or closes it: read by nobody, never written.
void LetGo(CountedFile* counted)
{
    if (Gathered* g = counted->gathered) {
        g->bytes.clear();
        g->commitPage = false;
        g->committed = false;
    }
}

int HandOn(sqlite3_file* file) { return HandOn(reinterpret_cast<CountedFile*>(file)); }

int GatherFrame(CountedFile* counted, const void* from, int bytes, sqlite3_int64 offset)
{
    Gathered& g = *counted->gathered;
    if (g.committed) {
        if (const int rc = HandOn(counted); rc != SQLITE_OK)
            return rc;
        return counted->real->pMethods->xWrite(counted->real, from, bytes, offset);
    }
    const bool follows = !g.bytes.empty() && offset == g.start + sqlite3_int64(g.bytes.size());
    if (!follows || g.bytes.size() + size_t(bytes) > kGatherLimit) {
        const bool commitPage = follows && g.commitPage;
        if (const int rc = HandOn(counted); rc != SQLITE_OK)
            return rc;
        if (size_t(bytes) > kGatherLimit)
            return counted->real->pMethods->xWrite(counted->real, from, bytes, offset);
        g.start = offset;
        g.commitPage = commitPage;
    }
    const char* data = static_cast<const char*>(from);
    g.bytes.insert(g.bytes.end(), data, data + bytes);
    if (bytes == kFrameHeader) {
        const auto* b = reinterpret_cast<const unsigned char*>(data + kCommitSizeAt);
        g.commitPage = (b[0] | b[1] | b[2] | b[3]) != 0;
        return SQLITE_OK;
    }
    if (!g.commitPage)
        return SQLITE_OK;
    const int rc = HandOn(counted);
    g.committed = rc == SQLITE_OK;
    return rc;
}

// The files SQLite makes for a statement's or a transaction's own use and
// deletes when they close.
constexpr int kTemporary = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file)->real; }

int Close(sqlite3_file* file)
{
    auto* counted = reinterpret_cast<CountedFile*>(file);
    if (counted->spill) {
        (*counted->spill)->Spill(-counted->extent);
        delete counted->spill;
        counted->spill = nullptr;
    }
    if (counted->pairedLog)
        counted->pairedLog->pairedDatabase = nullptr;
    if (counted->pairedDatabase)
        counted->pairedDatabase->pairedLog = nullptr;
    counted->pairedLog = counted->pairedDatabase = nullptr;
    sqlite3_file* real = counted->real;
    if (counted->gathered) {
        LetGo(counted);
        delete counted->gathered;
        counted->gathered = nullptr;
    }
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int Read(sqlite3_file* file, void* into, int bytes, sqlite3_int64 offset)
{
    if (const int rc = HandOn(file); rc != SQLITE_OK)
        return rc;
    sqlite3_file* real = Real(file);
    return real->pMethods->xRead(real, into, bytes, offset);
}

int Write(sqlite3_file* file, const void* from, int bytes, sqlite3_int64 offset)
{
    auto* counted = reinterpret_cast<CountedFile*>(file);
    // The error of a full disk: SQLite rolls the statement back and keeps
    // the log as the last commit left it.
    if (counted->log && !ClientBounds::MayWrite(bytes))
        return SQLITE_FULL;
    if (counted->spill && offset + bytes > counted->extent) {
        if (!(*counted->spill)->Spill(offset + bytes - counted->extent))
            return SQLITE_FULL;
        counted->extent = offset + bytes;
    }
    if (counted->gathered)
        return GatherFrame(counted, from, bytes, offset);
    return counted->real->pMethods->xWrite(counted->real, from, bytes, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    if (const int rc = HandOn(file); rc != SQLITE_OK)
        return rc;
    auto* counted = reinterpret_cast<CountedFile*>(file);
    if (counted->spill && size < counted->extent) {
        (*counted->spill)->Spill(size - counted->extent);
        counted->extent = size;
    }
    sqlite3_file* real = counted->real;
    return real->pMethods->xTruncate(real, size);
}

int Sync(sqlite3_file* file, int flags)
{
    if (const int rc = HandOn(file); rc != SQLITE_OK)
        return rc;
    sqlite3_file* real = Real(file);
    return real->pMethods->xSync(real, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    if (const int rc = HandOn(file); rc != SQLITE_OK)
        return rc;
    sqlite3_file* real = Real(file);
    return real->pMethods->xFileSize(real, size);
}

int Lock(sqlite3_file* file, int level)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xLock(real, level);
}

int Unlock(sqlite3_file* file, int level)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xUnlock(real, level);
}

int CheckReservedLock(sqlite3_file* file, int* out)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xCheckReservedLock(real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg)
{
    if (const int rc = HandOn(file); rc != SQLITE_OK)
        return rc;
    sqlite3_file* real = Real(file);
    return real->pMethods->xFileControl(real, op, arg);
}

int SectorSize(sqlite3_file* file)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xSectorSize(real);
}

int DeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** at)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmMap(real, region, size, extend, at) : SQLITE_IOERR_SHMMAP;
}

// The lock a writer of the log holds (SQLite's first lock of the shared
// memory): once it is let go the log may be another connection's to write.
constexpr int kLogWriterLock = 0;

int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    // A commit has written everything it needs before it lets the log go
    // (see the header): what is still gathered belongs to a transaction
    // that did not commit, and is never written over frames another writer
    // commits later.
    auto* counted = reinterpret_cast<CountedFile*>(file);
    if ((flags & SQLITE_SHM_UNLOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && offset <= kLogWriterLock && offset + n > kLogWriterLock
        && counted->pairedLog)
        LetGo(counted->pairedLog);
    sqlite3_file* real = Real(file);
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmLock(real, offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}

void ShmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = Real(file);
    if (real->pMethods->iVersion >= 2)
        real->pMethods->xShmBarrier(real);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmUnmap(real, deleteFlag) : SQLITE_OK;
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int bytes, void** at)
{
    if (const int rc = HandOn(file); rc != SQLITE_OK)
        return rc;
    sqlite3_file* real = Real(file);
    if (real->pMethods->iVersion >= 3)
        return real->pMethods->xFetch(real, offset, bytes, at);
    *at = nullptr;
    return SQLITE_OK;
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* at)
{
    sqlite3_file* real = Real(file);
    return real->pMethods->iVersion >= 3 ? real->pMethods->xUnfetch(real, offset, at) : SQLITE_OK;
}

const sqlite3_io_methods kMethods {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

// The default file system, whose work ours hands on.
sqlite3_vfs* Base(sqlite3_vfs* ours) { return static_cast<sqlite3_vfs*>(ours->pAppData); }

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* base = Base(vfs);
    auto* counted = reinterpret_cast<CountedFile*>(file);
    counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
    counted->log = (flags & SQLITE_OPEN_WAL) != 0;
    counted->spill = nullptr;
    counted->extent = 0;
    counted->gathered = nullptr;
    counted->pairedLog = counted->pairedDatabase = nullptr;
    const int rc = base->xOpen(base, name, counted->real, flags, outFlags);
    counted->base.pMethods = counted->real->pMethods ? &kMethods : nullptr;
    // A log is gathered only beside its database file, whose lock tells
    // when the log's writer lets it go.
    if (rc == SQLITE_OK && counted->base.pMethods && counted->log && name)
        if (sqlite3_file* database = sqlite3_database_file_object(name); database && database->pMethods == &kMethods) {
            auto* paired = reinterpret_cast<CountedFile*>(database);
            if (!paired->pairedLog) {
                paired->pairedLog = counted;
                counted->pairedDatabase = paired;
                counted->gathered = new Gathered;
            }
        }
    if (rc == SQLITE_OK && counted->base.pMethods && (flags & kTemporary))
        if (std::shared_ptr<ClientBounds::Bound> bound = ClientBounds::Current())
            counted->spill = new std::shared_ptr<ClientBounds::Bound>(std::move(bound));
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) { return Base(vfs)->xDelete(Base(vfs), name, syncDir); }
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) { return Base(vfs)->xAccess(Base(vfs), name, flags, out); }
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) { return Base(vfs)->xFullPathname(Base(vfs), name, size, out); }
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Base(vfs)->xDlOpen(Base(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { Base(vfs)->xDlError(Base(vfs), size, out); }
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) { return Base(vfs)->xDlSym(Base(vfs), handle, symbol); }
void DlClose(sqlite3_vfs* vfs, void* handle) { Base(vfs)->xDlClose(Base(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return Base(vfs)->xRandomness(Base(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int microseconds) { return Base(vfs)->xSleep(Base(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return Base(vfs)->xCurrentTime(Base(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    return Base(vfs)->xGetLastError ? Base(vfs)->xGetLastError(Base(vfs), size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) { return Base(vfs)->xCurrentTimeInt64(Base(vfs), out); }

} // namespace

bool Register(const QByteArray& name)
{
    static QMutex lock;
    QMutexLocker hold(&lock);
    if (sqlite3_vfs_find(name.constData()))
        return true;
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base || base->iVersion < 2)
        return false;
    // Made once per name and kept for the life of the process, as SQLite
    // wants of a registered file system.
    auto* ours = new sqlite3_vfs {};
    ours->iVersion = 2;
    ours->szOsFile = int(sizeof(CountedFile)) + base->szOsFile;
    ours->mxPathname = base->mxPathname;
    ours->zName = qstrdup(name.constData());
    ours->pAppData = base;
    ours->xOpen = Open;
    ours->xDelete = Delete;
    ours->xAccess = Access;
    ours->xFullPathname = FullPathname;
    ours->xDlOpen = DlOpen;
    ours->xDlError = DlError;
    ours->xDlSym = DlSym;
    ours->xDlClose = DlClose;
    ours->xRandomness = Randomness;
    ours->xSleep = Sleep;
    ours->xCurrentTime = CurrentTime;
    ours->xGetLastError = GetLastError;
    ours->xCurrentTimeInt64 = CurrentTimeInt64;
    return sqlite3_vfs_register(ours, 0) == SQLITE_OK;
}

QString ReadingOption()
{
    // Over the default file system as it is now, as the writing
    // connections' are made when they open.
    const sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base || !base->zName)
        return QString();
    const QByteArray name = QByteArray("client-reads-") + base->zName;
    return Register(name) ? QStringLiteral("vfs=") + QString::fromLatin1(name) : QString();
}

} // namespace LogFrames
