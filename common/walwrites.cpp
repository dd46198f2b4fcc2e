#include "walwrites.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr char LayerName[] = "walwrites";
// A frame's header in the log; the log's own header is 32 bytes at its start.
constexpr int FrameHeaderSize = 24;
constexpr sqlite3_int64 LogHeaderSize = 32;
// Frames gathered before they are written anyway: the most the platform
// writes in one call (it cuts a longer write short and calls the disk full).
constexpr int BufferLimit = 0x1ffff;
// The lock of the shared memory that a connection holds while it writes the
// log: its first byte.
constexpr int WriteLockOffset = 0;

sqlite3_vfs* g_platform = nullptr;

// A database file or its log as SQLite sees them: our methods, and the
// platform's own file behind them. Each knows the other of its connection.
struct LayerFile {
    sqlite3_file base;
    LayerFile* partner;
    // The log's gathered frames. Only the connection that holds the log's
    // write lock writes it, so gathered bytes are always of the transaction
    // it is writing: a commit writes them, and what is left when the lock
    // is let go belonged to a transaction rolled back.
    char* buffer;
    int capacity;
    int used;
    sqlite3_int64 start;  // where the gathered bytes go in the file
    bool commitFollows;   // the header of a commit frame came: its page ends the transaction
};

constexpr size_t PlatformOffset = (sizeof(LayerFile) + 15) & ~size_t(15);

LayerFile* Layer(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
sqlite3_file* Platform(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + PlatformOffset); }
const sqlite3_io_methods* PlatformMethods(sqlite3_file* f) { return Platform(f)->pMethods; }

void Discard(LayerFile* p)
{
    p->used = 0;
    p->commitFollows = false;
}

// Writes what is gathered. On failure the bytes stay gathered: SQLite fails
// the transaction on the error, and lets go of the write lock, which
// discards them.
int Flush(sqlite3_file* f)
{
    LayerFile* p = Layer(f);
    if (p->used == 0)
        return SQLITE_OK;
    const int rc = PlatformMethods(f)->xWrite(Platform(f), p->buffer, p->used, p->start);
    if (rc == SQLITE_OK)
        p->used = 0;
    return rc;
}

bool Gather(LayerFile* p, const void* data, int amount)
{
    if (p->used + amount > p->capacity) {
        int capacity = p->capacity ? p->capacity : 32 << 10;
        while (capacity < p->used + amount)
            capacity *= 2;
        char* grown = static_cast<char*>(std::realloc(p->buffer, size_t(capacity)));
        if (!grown)
            return false;
        p->buffer = grown;
        p->capacity = capacity;
    }
    std::memcpy(p->buffer + p->used, data, size_t(amount));
    p->used += amount;
    return true;
}

bool IsCommitFrameHeader(const void* data, int amount, sqlite3_int64 offset)
{
    if (amount != FrameHeaderSize || offset < LogHeaderSize)
        return false;
    // Bytes 4..7: the database's size in pages after a commit, 0 on the
    // other frames of a transaction.
    const unsigned char* b = static_cast<const unsigned char*>(data);
    return (b[4] | b[5] | b[6] | b[7]) != 0;
}

// ---- the log ------------------------------------------------------------------

int LogClose(sqlite3_file* f)
{
    LayerFile* p = Layer(f);
    // No transaction is being written when a log closes: anything gathered
    // was never committed.
    const int rc = PlatformMethods(f)->xClose(Platform(f));
    if (p->partner)
        p->partner->partner = nullptr;
    std::free(p->buffer);
    p->buffer = nullptr;
    p->capacity = 0;
    Discard(p);
    return rc;
}

int LogRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset)
{
    if (const int rc = Flush(f); rc != SQLITE_OK)
        return rc;
    return PlatformMethods(f)->xRead(Platform(f), data, amount, offset);
}

int LogWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    LayerFile* p = Layer(f);
    const bool commitHeader = IsCommitFrameHeader(data, amount, offset);
    const bool endsTransaction = p->commitFollows;
    p->commitFollows = false;
    const bool follows = p->used > 0 && offset == p->start + p->used && p->used + amount <= BufferLimit;
    if (!follows) {
        if (const int rc = Flush(f); rc != SQLITE_OK)
            return rc;
        p->start = offset;
    }
    // A log whose database is not known to the layer, or a write too long
    // to gather, goes to the file as it comes.
    if (!p->partner || amount >= BufferLimit || !Gather(p, data, amount)) {
        if (const int rc = Flush(f); rc != SQLITE_OK)
            return rc;
        const int rc = PlatformMethods(f)->xWrite(Platform(f), data, amount, offset);
        p->commitFollows = rc == SQLITE_OK && commitHeader;
        return rc;
    }
    p->commitFollows = commitHeader;
    // The commit is in the file before SQLite syncs it or shows it to
    // another connection.
    return endsTransaction ? Flush(f) : SQLITE_OK;
}

int LogTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (const int rc = Flush(f); rc != SQLITE_OK)
        return rc;
    return PlatformMethods(f)->xTruncate(Platform(f), size);
}

int LogSync(sqlite3_file* f, int flags)
{
    if (const int rc = Flush(f); rc != SQLITE_OK)
        return rc;
    return PlatformMethods(f)->xSync(Platform(f), flags);
}

int LogFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    if (const int rc = Flush(f); rc != SQLITE_OK)
        return rc;
    return PlatformMethods(f)->xFileSize(Platform(f), size);
}

// ---- calls both kinds pass on as they are ----------------------------------------

int PassClose(sqlite3_file* f) { return PlatformMethods(f)->xClose(Platform(f)); }
int PassRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset)
{
    return PlatformMethods(f)->xRead(Platform(f), data, amount, offset);
}
int PassWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    return PlatformMethods(f)->xWrite(Platform(f), data, amount, offset);
}
int PassTruncate(sqlite3_file* f, sqlite3_int64 size) { return PlatformMethods(f)->xTruncate(Platform(f), size); }
int PassSync(sqlite3_file* f, int flags) { return PlatformMethods(f)->xSync(Platform(f), flags); }
int PassFileSize(sqlite3_file* f, sqlite3_int64* size) { return PlatformMethods(f)->xFileSize(Platform(f), size); }
int PassLock(sqlite3_file* f, int level) { return PlatformMethods(f)->xLock(Platform(f), level); }
int PassUnlock(sqlite3_file* f, int level) { return PlatformMethods(f)->xUnlock(Platform(f), level); }
int PassCheckReservedLock(sqlite3_file* f, int* out) { return PlatformMethods(f)->xCheckReservedLock(Platform(f), out); }
// A file control reaches the platform's file as it is; its answer is not
// always looked at, so gathered frames wait for a call whose answer is.
int PassFileControl(sqlite3_file* f, int op, void* arg) { return PlatformMethods(f)->xFileControl(Platform(f), op, arg); }
int PassSectorSize(sqlite3_file* f) { return PlatformMethods(f)->xSectorSize(Platform(f)); }
int PassDeviceCharacteristics(sqlite3_file* f) { return PlatformMethods(f)->xDeviceCharacteristics(Platform(f)); }
int PassShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return PlatformMethods(f)->xShmMap(Platform(f), region, size, extend, out);
}
int PassShmLock(sqlite3_file* f, int offset, int n, int flags) { return PlatformMethods(f)->xShmLock(Platform(f), offset, n, flags); }
void PassShmBarrier(sqlite3_file* f) { PlatformMethods(f)->xShmBarrier(Platform(f)); }
int PassShmUnmap(sqlite3_file* f, int deleteFlag) { return PlatformMethods(f)->xShmUnmap(Platform(f), deleteFlag); }
int PassFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    *out = nullptr;
    return PlatformMethods(f)->iVersion >= 3 ? PlatformMethods(f)->xFetch(Platform(f), offset, amount, out) : SQLITE_OK;
}
int PassUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return PlatformMethods(f)->iVersion >= 3 ? PlatformMethods(f)->xUnfetch(Platform(f), offset, page) : SQLITE_OK;
}

// ---- the database file: its own, but for knowing when its connection lets go
// of the log's write lock ------------------------------------------------------------

int DbClose(sqlite3_file* f)
{
    if (LayerFile* log = Layer(f)->partner)
        log->partner = nullptr;
    Layer(f)->partner = nullptr;
    return PassClose(f);
}

int DbShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    const int rc = PassShmLock(f, offset, n, flags);
    if (offset == WriteLockOffset && (flags & SQLITE_SHM_UNLOCK) && (flags & SQLITE_SHM_EXCLUSIVE))
        if (LayerFile* log = Layer(f)->partner)
            Discard(log);
    return rc;
}

// The methods of a layer file: the calls it handles itself, the rest passed on.
constexpr sqlite3_io_methods MethodsWith(decltype(sqlite3_io_methods::xClose) close, decltype(sqlite3_io_methods::xRead) read,
    decltype(sqlite3_io_methods::xWrite) write, decltype(sqlite3_io_methods::xTruncate) truncate,
    decltype(sqlite3_io_methods::xSync) sync, decltype(sqlite3_io_methods::xFileSize) fileSize,
    decltype(sqlite3_io_methods::xShmLock) shmLock)
{
    return { 3, close, read, write, truncate, sync, fileSize, PassLock, PassUnlock, PassCheckReservedLock, PassFileControl,
        PassSectorSize, PassDeviceCharacteristics, PassShmMap, shmLock, PassShmBarrier, PassShmUnmap, PassFetch, PassUnfetch };
}

const sqlite3_io_methods LogMethods = MethodsWith(LogClose, LogRead, LogWrite, LogTruncate, LogSync, LogFileSize, PassShmLock);
const sqlite3_io_methods DbMethods = MethodsWith(DbClose, PassRead, PassWrite, PassTruncate, PassSync, PassFileSize, DbShmLock);

// ---- the layer: a database file and its log get the methods above, every
// other file and every other call is the platform's own -------------------------------

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    const bool log = flags & SQLITE_OPEN_WAL;
    if (!log && !(flags & SQLITE_OPEN_MAIN_DB))
        return g_platform->xOpen(g_platform, name, f, flags, outFlags);
    LayerFile* p = Layer(f);
    std::memset(p, 0, sizeof(LayerFile));
    const int rc = g_platform->xOpen(g_platform, name, Platform(f), flags, outFlags);
    if (!Platform(f)->pMethods)
        return rc;
    p->base.pMethods = log ? &LogMethods : &DbMethods;
    if (log) {
        sqlite3_file* db = sqlite3_database_file_object(name);
        if (db && db->pMethods == &DbMethods) {
            p->partner = Layer(db);
            Layer(db)->partner = p;
        }
    }
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_platform->xDelete(g_platform, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_platform->xAccess(g_platform, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) { return g_platform->xFullPathname(g_platform, name, size, out); }
void* DlOpen(sqlite3_vfs*, const char* name) { return g_platform->xDlOpen(g_platform, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_platform->xDlError(g_platform, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_platform->xDlSym(g_platform, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_platform->xDlClose(g_platform, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_platform->xRandomness(g_platform, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return g_platform->xSleep(g_platform, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_platform->xCurrentTime(g_platform, out); }
int GetLastError(sqlite3_vfs*, int size, char* out)
{
    return g_platform->xGetLastError ? g_platform->xGetLastError(g_platform, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    if (g_platform->iVersion >= 2 && g_platform->xCurrentTimeInt64)
        return g_platform->xCurrentTimeInt64(g_platform, out);
    double days = 0;
    const int rc = g_platform->xCurrentTime(g_platform, &days);
    *out = sqlite3_int64(days * 86400000.0);
    return rc;
}

sqlite3_vfs g_layer;

void Register()
{
    g_platform = sqlite3_vfs_find(nullptr);
    if (!g_platform)
        return;
    g_layer = sqlite3_vfs {};
    g_layer.iVersion = 2;
    g_layer.szOsFile = int(PlatformOffset) + g_platform->szOsFile;
    g_layer.mxPathname = g_platform->mxPathname;
    g_layer.zName = LayerName;
    g_layer.xOpen = Open;
    g_layer.xDelete = Delete;
    g_layer.xAccess = Access;
    g_layer.xFullPathname = FullPathname;
    g_layer.xDlOpen = DlOpen;
    g_layer.xDlError = DlError;
    g_layer.xDlSym = DlSym;
    g_layer.xDlClose = DlClose;
    g_layer.xRandomness = Randomness;
    g_layer.xSleep = Sleep;
    g_layer.xCurrentTime = CurrentTime;
    g_layer.xGetLastError = GetLastError;
    g_layer.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&g_layer, 0);
}

} // namespace

const char* WalWritesVfsName()
{
    static std::once_flag once;
    std::call_once(once, Register);
    return g_platform ? LayerName : nullptr;
}
