#pragma once
// What SQLite does for the connections of this process, counted while the
// counting is on: the statements run (each run of a prepared statement,
// not the statements of triggers), the transactions begun by a statement
// and those committed with changes, and the file syncs. The program calls
// SqliteCounts::Install() before it opens any database: every connection
// opened after it is counted, the server's among them, and the syncs are
// counted by a thin layer over the default file system of SQLite.
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace SqliteCounts {

struct Figures {
    long long statements = 0;
    long long begins = 0;
    long long commits = 0;
    long long syncs = 0;
};

namespace detail {

inline std::atomic<bool> g_on { false };
inline std::atomic<long long> g_statements { 0 }, g_begins { 0 }, g_commits { 0 }, g_syncs { 0 };
// Where the text of each counted statement goes, one a line; none by default.
inline std::FILE* g_listing = nullptr;

inline int Trace(unsigned, void*, void*, void* x)
{
    if (!g_on.load(std::memory_order_relaxed))
        return 0;
    const char* sql = static_cast<const char*>(x);
    if (!sql || std::strncmp(sql, "--", 2) == 0)
        return 0; // a trigger's program
    ++g_statements;
    if (g_listing)
        std::fprintf(g_listing, "%s\n", sql);
    if (strncasecmp(sql, "BEGIN", 5) == 0)
        ++g_begins;
    return 0;
}

inline int OnCommit(void*)
{
    if (g_on.load(std::memory_order_relaxed))
        ++g_commits;
    return 0;
}

inline int OnOpen(sqlite3* db, const char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, Trace, nullptr);
    sqlite3_commit_hook(db, OnCommit, nullptr);
    return SQLITE_OK;
}

// A file of the layer: the real file follows it in the same block.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_vfs* g_real = nullptr;
inline sqlite3_vfs g_vfs {};
inline sqlite3_io_methods g_methods {};

inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

inline int Close(sqlite3_file* f)
{
    sqlite3_file* r = Real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
inline int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
inline int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xWrite(Real(f), b, n, o); }
inline int Truncate(sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); }
inline int Sync(sqlite3_file* f, int flags)
{
    if (g_on.load(std::memory_order_relaxed))
        ++g_syncs;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
inline int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int CheckReservedLock(sqlite3_file* f, int* o) { return Real(f)->pMethods->xCheckReservedLock(Real(f), o); }
inline int FileControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
inline int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
inline int ShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) { return Real(f)->pMethods->xShmMap(Real(f), i, s, e, p); }
inline int ShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
inline void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int ShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
inline int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
inline int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // Without real methods the file is not open: SQLite closes nothing.
    f->pMethods = file->real->pMethods ? &g_methods : nullptr;
    return rc;
}

} // namespace detail

// Counts from now on for every connection opened after it.
inline void Install()
{
    using namespace detail;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "counted";
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = Open;
    g_methods = sqlite3_io_methods { 3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl,
        SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch };
    sqlite3_vfs_register(&g_vfs, 1);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(OnOpen));
}

inline void Counting(bool on) { detail::g_on = on; }

// Lists the text of every statement counted from now on into a file (each
// run of a prepared statement, with its parameters unbound).
inline void ListInto(std::FILE* file) { detail::g_listing = file; }

inline Figures Now()
{
    using namespace detail;
    return { g_statements.load(), g_begins.load(), g_commits.load(), g_syncs.load() };
}

inline Figures Since(const Figures& before)
{
    const Figures now = Now();
    return { now.statements - before.statements, now.begins - before.begins, now.commits - before.commits, now.syncs - before.syncs };
}

} // namespace SqliteCounts
