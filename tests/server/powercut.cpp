/*
 * A SQLite VFS layer, installed as the default while a PowerCut lives, that forwards every call to
 * the "unix" VFS while keeping a second copy of each file as its last sync left it. Open and every
 * Write and Sync first record a file they meet through Meet, keyed by a canonical path. Write
 * notes the ranges it wrote, Sync copies those ranges from the platform file into the kept bytes,
 * and Delete resets a file to absent. Cut writes the kept copies into a folder. All shared state
 * lives in globals guarded by g_lock, and the constructor clears it while the destructor resets
 * it.
 */
#include "powercut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file as its last sync left it, and where it was written since.
struct Synced {
    bool exists = false;
    // Meaningful only when exists is true; it holds the file's contents as of its last sync.
    std::string bytes;
    // (offset, amount) pairs of successful writes since the last sync, re-read from the platform's
    // file when the next sync happens.
    std::vector<std::pair<sqlite3_int64, int>> written;
};

// Guards every global below. Read, FileSize and the lock and shm calls pass through without taking
// it.
std::mutex g_lock;
std::map<std::string, Synced> g_files; // by the name SQLite opened the file by
bool g_keeping = false;
bool g_failLogSyncs = false;
// 1-based count of the log writes of g_failKind to fail. With 0 none fails, because the list size
// is at least 1 when compared.
int g_failLogWrite = 0;
PowerCut::LogWrite g_failKind = PowerCut::LogWrite::Any;
std::vector<int> g_logWrites;

// A frame's header written alone, of a frame that ends a commit (the
// database's size after it stands at its bytes 4-7).
bool IsCommitHeader(const void* data, int amount)
{
    const auto* b = static_cast<const unsigned char*>(data);
    // A write of exactly 24 bytes, the size of a WAL frame header, whose bytes 4-7 are not all
    // zero. For example, bytes 00 00 00 02 there count as a commit header.
    return amount == 24 && (b[4] | b[5] | b[6] | b[7]) != 0;
}
sqlite3_vfs* g_platform = nullptr;

// The layer's file: its methods, the file's name, then the platform's file.
struct LayerFile {
    sqlite3_file base;
    std::string* name;
    // SQLite allocates szOsFile bytes per file, set in the constructor to sizeof(LayerFile) plus
    // the platform's own size, so the platform's file sits right after this struct.
    sqlite3_file* Platform() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
// Keeps the platform's file, placed right after this struct, 8-byte aligned.
static_assert(sizeof(LayerFile) % 8 == 0);

LayerFile* Of(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
sqlite3_file* P(sqlite3_file* f) { return Of(f)->Platform(); }

bool IsLog(sqlite3_file* f)
{
    const std::string* name = Of(f)->name;
    // Files opened without a name have a null name and never count as a log.
    return name && name->size() > 4 && name->compare(name->size() - 4, 4, "-wal") == 0;
}

std::string Canonical(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty when the folder does not exist, so the absolute path is used
    // instead. Only the folder is resolved, so a file not yet created still gets the same key that
    // Open, Delete and Cut compute.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QFile::encodeName((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName()).toStdString();
}

// Called with g_lock held: a file counts as synced as it is when the layer
// first meets it while keeping.
void Meet(const std::string& name)
{
    if (g_files.count(name))
        return;
    Synced& s = g_files[name];
    QFile file(QFile::decodeName(name.c_str()));
    // A file that cannot be opened stays absent (exists false), so the disk holds nothing for it
    // until a sync.
    if (file.open(QIODevice::ReadOnly)) {
        s.exists = true;
        const QByteArray bytes = file.readAll();
        s.bytes.assign(bytes.constData(), size_t(bytes.size()));
    }
}

int Close(sqlite3_file* f)
{
    const int rc = P(f)->pMethods->xClose(P(f));
    // Open allocated the name; clearing it makes later hooks treat the file as unnamed.
    delete Of(f)->name;
    Of(f)->name = nullptr;
    return rc;
}

int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) { return P(f)->pMethods->xRead(P(f), data, amount, offset); }

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    std::lock_guard hold(g_lock);
    // Counted before Meet and before the platform write, so the failing write reaches neither the
    // platform nor the kept state. For example, FailLogWrite(3) lets writes 1 and 2 through, fails
    // the third, and lets the fourth through again.
    if (IsLog(f) && (g_failKind == PowerCut::LogWrite::Any || IsCommitHeader(data, amount))) {
        g_logWrites.push_back(amount);
        if (int(g_logWrites.size()) == g_failLogWrite)
            return SQLITE_IOERR_WRITE;
    }
    // Runs before the platform write, so a first-met file is kept as it was before this write.
    if (g_keeping && Of(f)->name)
        Meet(*Of(f)->name);
    const int rc = P(f)->pMethods->xWrite(P(f), data, amount, offset);
    // Only successful writes are noted, and only while keeping.
    if (rc == SQLITE_OK && g_keeping && Of(f)->name)
        g_files[*Of(f)->name].written.emplace_back(offset, amount);
    return rc;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    std::lock_guard hold(g_lock);
    // Not recorded; a shrink shows in the kept copy at the next sync through the file size.
    return P(f)->pMethods->xTruncate(P(f), size);
}

// A sync makes the file's size and everything written to it since the last
// one durable, whichever connection wrote it: the platform syncs the file,
// not one descriptor of it.
int Sync(sqlite3_file* f, int flags)
{
    std::lock_guard hold(g_lock);
    if (g_keeping && Of(f)->name)
        Meet(*Of(f)->name);
    // Fails after Meet and without calling the platform's sync. The kept copy and the list of
    // pending writes stay as they were.
    if (g_failLogSyncs && IsLog(f))
        return SQLITE_IOERR_FSYNC;
    const int rc = P(f)->pMethods->xSync(P(f), flags);
    if (rc != SQLITE_OK || !g_keeping || !Of(f)->name)
        return rc;
    Synced& s = g_files[*Of(f)->name];
    sqlite3_int64 size = 0;
    if (P(f)->pMethods->xFileSize(P(f), &size) != SQLITE_OK)
        return SQLITE_IOERR_FSYNC;
    s.exists = true;
    // The kept copy takes the file's current size: bytes past it are dropped, and new bytes are
    // zeros until a noted write fills them.
    s.bytes.resize(size_t(size));
    for (const auto& [offset, amount] : s.written) {
        if (offset >= size)
            continue;
        // Writes are clipped to the current size. For example, size 100 and a write of 8 at offset
        // 96 re-read only 4 bytes, and a write at 100 or beyond is skipped.
        const int inFile = int(std::min<sqlite3_int64>(amount, size - offset));
        if (P(f)->pMethods->xRead(P(f), s.bytes.data() + offset, inFile, offset) != SQLITE_OK)
            return SQLITE_IOERR_FSYNC;
    }
    // Cleared only once every range was re-read; an error above leaves the list for the next sync.
    s.written.clear();
    return rc;
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) { return P(f)->pMethods->xFileSize(P(f), size); }
int Lock(sqlite3_file* f, int level) { return P(f)->pMethods->xLock(P(f), level); }
int Unlock(sqlite3_file* f, int level) { return P(f)->pMethods->xUnlock(P(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return P(f)->pMethods->xCheckReservedLock(P(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return P(f)->pMethods->xFileControl(P(f), op, arg); }
int SectorSize(sqlite3_file* f) { return P(f)->pMethods->xSectorSize(P(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return P(f)->pMethods->xDeviceCharacteristics(P(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return P(f)->pMethods->xShmMap(P(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return P(f)->pMethods->xShmLock(P(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { P(f)->pMethods->xShmBarrier(P(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return P(f)->pMethods->xShmUnmap(P(f), deleteFlag); }
// Pages are only ever read through a mapping (SQLite writes with xWrite).
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) { return P(f)->pMethods->xFetch(P(f), offset, amount, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return P(f)->pMethods->xUnfetch(P(f), offset, page); }

// Version 3 fills in the shm and memory-map entries, which all pass straight through.
const sqlite3_io_methods kMethods = { 3,        Close,       Read,     Write,       Truncate, Sync,       FileSize, Lock,  Unlock,
                                      CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics,
                                      ShmMap,   ShmLock,     ShmBarrier, ShmUnmap,  Fetch,    Unfetch };

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    LayerFile* file = Of(f);
    // Left null until the platform open succeeds, so a failed open hands SQLite no methods of this
    // layer to call.
    file->base.pMethods = nullptr;
    file->name = nullptr;
    if (name) {
        std::lock_guard hold(g_lock);
        // Met before the platform open, which may create the file, so a file created now is kept
        // as absent.
        if (g_keeping)
            Meet(Canonical(QFile::decodeName(name)));
    }
    const int rc = g_platform->xOpen(g_platform, name, file->Platform(), flags, outFlags);
    if (rc != SQLITE_OK) {
        // A platform open that failed but still set methods is closed here, because SQLite will
        // not close it.
        if (file->Platform()->pMethods)
            file->Platform()->pMethods->xClose(file->Platform());
        return rc;
    }
    file->base.pMethods = &kMethods;
    // Unnamed (temporary) files get no name, so no hook ever keeps state for them.
    if (name)
        file->name = new std::string(Canonical(QFile::decodeName(name)));
    return SQLITE_OK;
}

// A file deleted is gone from the disk at once.
int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    std::lock_guard hold(g_lock);
    const int rc = g_platform->xDelete(g_platform, name, syncDir);
    // The kept state is reset to absent whatever the platform's delete returned.
    if (g_keeping)
        g_files[Canonical(QFile::decodeName(name))] = Synced();
    return rc;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_platform->xAccess(g_platform, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_platform->xFullPathname(g_platform, name, n, out); }
void* DlOpen(sqlite3_vfs*, const char* name) { return g_platform->xDlOpen(g_platform, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_platform->xDlError(g_platform, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_platform->xDlSym(g_platform, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_platform->xDlClose(g_platform, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_platform->xRandomness(g_platform, n, out); }
int Sleep(sqlite3_vfs*, int micro) { return g_platform->xSleep(g_platform, micro); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_platform->xCurrentTime(g_platform, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_platform->xGetLastError(g_platform, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_platform->xCurrentTimeInt64(g_platform, out); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) { return g_platform->xSetSystemCall(g_platform, name, call); }
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return g_platform->xGetSystemCall(g_platform, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return g_platform->xNextSystemCall(g_platform, name); }

sqlite3_vfs g_layer {};

} // namespace

PowerCut::PowerCut()
{
    std::lock_guard hold(g_lock);
    // The layer is built once per process around the "unix" VFS; later PowerCuts reuse it.
    if (!g_platform) {
        g_platform = sqlite3_vfs_find("unix");
        g_layer = { 3,           int(sizeof(LayerFile)) + g_platform->szOsFile,
                    g_platform->mxPathname, nullptr, "powercut", nullptr, Open, Delete, Access, FullPathname, DlOpen, DlError, DlSym, DlClose,
                    Randomness,  Sleep,        CurrentTime, GetLastError, CurrentTimeInt64, SetSystemCall, GetSystemCall, NextSystemCall };
    }
    // Each PowerCut starts from an empty set of kept files, so files are met afresh.
    g_files.clear();
    g_keeping = true;
    // Registered as the default (makeDflt 1), so connections that name no VFS go through the
    // layer.
    sqlite3_vfs_register(&g_layer, 1);
}

PowerCut::~PowerCut()
{
    // Connections still open on the layer write through it as before, and
    // nothing is kept for them any more.
    sqlite3_vfs_register(g_platform, 1);
    sqlite3_vfs_unregister(&g_layer);
    std::lock_guard hold(g_lock);
    g_keeping = false;
    g_failLogSyncs = false;
    g_failLogWrite = 0;
    g_failKind = LogWrite::Any;
    g_logWrites.clear();
    g_files.clear();
}

void PowerCut::FailLogWrite(int nth, LogWrite kind)
{
    std::lock_guard hold(g_lock);
    g_failLogWrite = nth;
    g_failKind = kind;
    // Counting restarts here, so nth refers to writes after this call.
    g_logWrites.clear();
}

QList<int> PowerCut::LogWrites()
{
    std::lock_guard hold(g_lock);
    return QList<int>(g_logWrites.begin(), g_logWrites.end());
}

void PowerCut::FailLogSyncs(bool on)
{
    std::lock_guard hold(g_lock);
    g_failLogSyncs = on;
}

bool PowerCut::Cut(const QStringList& paths, const QString& folder, QString* error)
{
    std::lock_guard hold(g_lock);
    for (const QString& path : paths) {
        const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
        // Removed first, so a file the disk does not hold leaves no stale copy in folder.
        QFile::remove(target);
        // Looked up under the same canonical key the layer used when it met the file.
        const auto kept = g_files.find(Canonical(path));
        if (kept == g_files.end()) {
            // Never opened through the layer: as it is.
            if (QFileInfo::exists(path) && !QFile::copy(path, target)) {
                *error = QStringLiteral("cannot copy %1").arg(path);
                return false;
            }
            continue;
        }
        // A kept file that does not exist, whether never synced or deleted, is not written.
        if (!kept->second.exists)
            continue;
        // WriteOnly truncates, and the target was removed above, so the output holds exactly the
        // kept bytes.
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly)
            || out.write(kept->second.bytes.data(), qint64(kept->second.bytes.size())) != qint64(kept->second.bytes.size())) {
            *error = QStringLiteral("cannot write %1").arg(target);
            return false;
        }
    }
    return true;
}
