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

sqlite3_vfs* g_platform = nullptr;

// The log file as SQLite sees it: our methods, the frames gathered, and the
// platform's own file behind them.
struct LogFile {
    sqlite3_file base;
    char* buffer;
    int capacity;
    int used;
    sqlite3_int64 start;  // where the gathered bytes go in the file
    bool commitFollows;   // the header of a commit frame came: its page ends the transaction
};

constexpr size_t PlatformOffset = (sizeof(LogFile) + 15) & ~size_t(15);

LogFile* Log(sqlite3_file* f) { return reinterpret_cast<LogFile*>(f); }
sqlite3_file* Platform(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + PlatformOffset); }
const sqlite3_io_methods* PlatformMethods(sqlite3_file* f) { return Platform(f)->pMethods; }

// Writes what is gathered. On failure the bytes stay gathered and the next
// flush tries them again, so nothing that was accepted is lost in between.
int Flush(sqlite3_file* f)
{
    LogFile* p = Log(f);
    if (p->used == 0)
        return SQLITE_OK;
    const int rc = PlatformMethods(f)->xWrite(Platform(f), p->buffer, p->used, p->start);
    if (rc != SQLITE_OK)
        return rc;
    p->used = 0;
    return SQLITE_OK;
}

bool Gather(LogFile* p, const void* data, int amount)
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

int LogClose(sqlite3_file* f)
{
    const int flushed = Flush(f);
    const int closed = PlatformMethods(f)->xClose(Platform(f));
    std::free(Log(f)->buffer);
    Log(f)->buffer = nullptr;
    Log(f)->capacity = Log(f)->used = 0;
    return flushed != SQLITE_OK ? flushed : closed;
}

int LogRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset)
{
    if (const int rc = Flush(f); rc != SQLITE_OK)
        return rc;
    return PlatformMethods(f)->xRead(Platform(f), data, amount, offset);
}

int LogWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    LogFile* p = Log(f);
    const bool endsTransaction = p->commitFollows;
    p->commitFollows = false;
    const bool follows = p->used > 0 && offset == p->start + p->used && p->used + amount <= BufferLimit;
    if (!follows) {
        if (const int rc = Flush(f); rc != SQLITE_OK)
            return rc;
        p->start = offset;
    }
    if (amount >= BufferLimit || !Gather(p, data, amount)) {
        if (const int rc = Flush(f); rc != SQLITE_OK)
            return rc;
        const int rc = PlatformMethods(f)->xWrite(Platform(f), data, amount, offset);
        if (rc == SQLITE_OK && IsCommitFrameHeader(data, amount, offset))
            p->commitFollows = true;
        return rc;
    }
    if (IsCommitFrameHeader(data, amount, offset))
        p->commitFollows = true;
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

int LogLock(sqlite3_file* f, int level) { return PlatformMethods(f)->xLock(Platform(f), level); }
int LogUnlock(sqlite3_file* f, int level) { return PlatformMethods(f)->xUnlock(Platform(f), level); }
int LogCheckReservedLock(sqlite3_file* f, int* out) { return PlatformMethods(f)->xCheckReservedLock(Platform(f), out); }

int LogFileControl(sqlite3_file* f, int op, void* arg)
{
    if (const int rc = Flush(f); rc != SQLITE_OK)
        return rc;
    return PlatformMethods(f)->xFileControl(Platform(f), op, arg);
}

int LogSectorSize(sqlite3_file* f) { return PlatformMethods(f)->xSectorSize(Platform(f)); }
int LogDeviceCharacteristics(sqlite3_file* f) { return PlatformMethods(f)->xDeviceCharacteristics(Platform(f)); }

// SQLite asks these of the database file only; a log passes them on.
int LogShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return PlatformMethods(f)->xShmMap(Platform(f), region, size, extend, out);
}
int LogShmLock(sqlite3_file* f, int offset, int n, int flags) { return PlatformMethods(f)->xShmLock(Platform(f), offset, n, flags); }
void LogShmBarrier(sqlite3_file* f) { PlatformMethods(f)->xShmBarrier(Platform(f)); }
int LogShmUnmap(sqlite3_file* f, int deleteFlag) { return PlatformMethods(f)->xShmUnmap(Platform(f), deleteFlag); }

int LogFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    *out = nullptr;
    if (PlatformMethods(f)->iVersion < 3)
        return SQLITE_OK;
    if (const int rc = Flush(f); rc != SQLITE_OK)
        return rc;
    return PlatformMethods(f)->xFetch(Platform(f), offset, amount, out);
}

int LogUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    if (PlatformMethods(f)->iVersion < 3)
        return SQLITE_OK;
    return PlatformMethods(f)->xUnfetch(Platform(f), offset, page);
}

const sqlite3_io_methods LogMethods = {
    3,
    LogClose,
    LogRead,
    LogWrite,
    LogTruncate,
    LogSync,
    LogFileSize,
    LogLock,
    LogUnlock,
    LogCheckReservedLock,
    LogFileControl,
    LogSectorSize,
    LogDeviceCharacteristics,
    LogShmMap,
    LogShmLock,
    LogShmBarrier,
    LogShmUnmap,
    LogFetch,
    LogUnfetch,
};

// ---- the layer: the log files get the methods above, every other file and
// every other call is the platform's own ------------------------------------

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_WAL))
        return g_platform->xOpen(g_platform, name, f, flags, outFlags);
    LogFile* p = Log(f);
    p->base.pMethods = nullptr;
    p->buffer = nullptr;
    p->capacity = p->used = 0;
    p->start = 0;
    p->commitFollows = false;
    const int rc = g_platform->xOpen(g_platform, name, Platform(f), flags, outFlags);
    if (Platform(f)->pMethods)
        p->base.pMethods = &LogMethods;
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
