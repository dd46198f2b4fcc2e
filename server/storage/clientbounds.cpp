#include "storage/clientbounds.h"

#include "wire.h"

#include <sqlite3.h>

#include <poll.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

namespace ClientBounds {

namespace {

// SQLite's virtual machine steps between two looks of the progress handler:
// some microseconds of work.
constexpr int kProgressSteps = 1000;
// How often the link of a running statement is looked at.
constexpr qint64 kLinkLookNs = 20 * 1000 * 1000;
// An allocation this large makes or copies a large value, one step that
// may take long: the bound is looked at before it.
constexpr qint64 kLargeAllocation = 1024 * 1024;

qint64 NowNs()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The statement bound of this thread, and what SQLite has allocated on the
// thread since its outermost scope began.
thread_local std::shared_ptr<Bound> t_owner;
thread_local Bound* t_bound = nullptr;
thread_local qint64 t_allocated = 0;
thread_local int t_link = -1;

// What all clients' statements hold in temporary files now.
std::atomic<qint64> g_spilledAll { 0 };

// A statement's temporary files grow by this much between two looks at the
// room left on their disk: a few of them at once stay well inside
// kKeptFreeBytes.
constexpr qint64 kFreeLookBytes = qint64(8) * 1024 * 1024;

std::atomic<FreeLook> g_freeLook { nullptr };

// The folder SQLite's default file system makes temporary files in: the
// first of these that is a folder it may write into.
QByteArray TemporaryFolder()
{
    const char* const candidates[] = { sqlite3_temp_directory, ::getenv("SQLITE_TMPDIR"), ::getenv("TMPDIR"), "/var/tmp", "/usr/tmp",
        "/tmp" };
    for (const char* folder : candidates) {
        struct stat st {};
        if (folder && ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder, W_OK | X_OK) == 0)
            return QByteArray(folder);
    }
    return QByteArrayLiteral(".");
}

// SQLite's own allocator, under ours.
sqlite3_mem_methods g_base {};

// An allocation that would take the statement beyond its memory ends it; a
// large one is refused too once the statement has ended (its time is up).
bool Refused(qint64 more)
{
    if (!t_bound || more <= 0)
        return false;
    if (t_allocated + more > kMaxStatementMemory) {
        t_bound->End(Stop::Memory);
        return true;
    }
    return more >= kLargeAllocation && t_bound->Check();
}

void* CountedMalloc(int n)
{
    if (Refused(n))
        return nullptr;
    void* p = g_base.xMalloc(n);
    if (p && t_bound)
        t_allocated += g_base.xSize(p);
    return p;
}

void CountedFree(void* p)
{
    if (p && t_bound)
        t_allocated -= g_base.xSize(p);
    g_base.xFree(p);
}

void* CountedRealloc(void* p, int n)
{
    if (!t_bound)
        return g_base.xRealloc(p, n);
    const int before = p ? g_base.xSize(p) : 0;
    if (Refused(qint64(n) - before))
        return nullptr;
    void* q = g_base.xRealloc(p, n);
    if (q)
        t_allocated += g_base.xSize(q) - before;
    return q;
}

int BaseSize(void* p) { return g_base.xSize(p); }
int BaseRoundup(int n) { return g_base.xRoundup(n); }
int BaseInit(void*) { return g_base.xInit(g_base.pAppData); }
void BaseShutdown(void*) { g_base.xShutdown(g_base.pAppData); }

// SQLite takes another allocator only before it starts, so ours goes in as
// the program loads.
bool InstallCounting()
{
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_base) != SQLITE_OK || !g_base.xMalloc)
        return false;
    static sqlite3_mem_methods counted { CountedMalloc, CountedFree, CountedRealloc, BaseSize, BaseRoundup, BaseInit, BaseShutdown, nullptr };
    // SQLite's own count of the process's memory takes one lock of the
    // whole process around every allocation of every connection; nothing
    // here reads that count (a statement's memory is counted above), so it
    // is not kept.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
}

const bool g_counting = InstallCounting();

int Progress(void*)
{
    Bound* bound = t_bound;
    return bound && bound->Check() ? 1 : 0;
}

// printf() and format() as SQLite makes them, run on a connection of the
// thread's own: a text that would go beyond the length limit is an error,
// where SQLite's own answers NULL and a change would store it.
class PrintfConnection {
public:
    ~PrintfConnection()
    {
        for (sqlite3_stmt* s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    // The statement "select printf(?1, …)" of that many arguments.
    sqlite3_stmt* statement(int arguments)
    {
        if (!m_db) {
            if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
                return nullptr;
            sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, int(kMaxValueBytes));
        }
        if (arguments < int(m_statements.size()) && m_statements[size_t(arguments)])
            return m_statements[size_t(arguments)];
        QByteArray sql = "select printf(";
        for (int i = 0; i < arguments; ++i)
            sql += (i ? ",?" : "?") + QByteArray::number(i + 1);
        sql += ')';
        sqlite3_stmt* made = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &made, nullptr) != SQLITE_OK)
            return nullptr;
        if (arguments >= int(m_statements.size()))
            m_statements.resize(size_t(arguments) + 1, nullptr);
        m_statements[size_t(arguments)] = made;
        return made;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// Whether a width or precision of the format (written in it, or taken from
// an argument with "*") asks for more than the length limit: SQLite would
// spend seconds filling it before it gives up.
bool AsksBeyondLimit(const char* format, int argc, sqlite3_value** argv)
{
    int argument = 1; // the format is the first
    for (const char* c = format; c && *c; ++c) {
        if (*c != '%')
            continue;
        ++c;
        if (*c == '%')
            continue;
        qint64 number = 0;
        for (; *c && std::strchr("-+ #!0,123456789.*l", *c); ++c) {
            if (*c >= '0' && *c <= '9') {
                number = qMin<qint64>(number * 10 + (*c - '0'), qint64(1) << 40);
            } else {
                number = 0;
                if (*c == '*' && argument < argc) {
                    const qint64 asked = sqlite3_value_int64(argv[argument++]);
                    if (asked > kMaxValueBytes || asked < -kMaxValueBytes)
                        return true;
                }
            }
            if (number > kMaxValueBytes)
                return true;
        }
        if (!*c)
            break;
        ++argument; // the conversion's own argument
    }
    return false;
}

void BoundedPrintf(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc > 0 && AsksBeyondLimit(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), argc, argv)) {
        sqlite3_result_error_toobig(context);
        return;
    }
    thread_local PrintfConnection own;
    sqlite3_stmt* s = own.statement(argc);
    if (!s) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // The arguments live through the call: texts and blobs are bound where
    // they are, not copied.
    for (int i = 0; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT:
            sqlite3_bind_text(s, i + 1, reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v), SQLITE_STATIC);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(s, i + 1, sqlite3_value_blob(v), sqlite3_value_bytes(v), SQLITE_STATIC);
            break;
        default:
            sqlite3_bind_value(s, i + 1, v);
        }
    }
    if (sqlite3_step(s) == SQLITE_ROW) {
        sqlite3_value* made = sqlite3_column_value(s, 0);
        // SQLite's printf answers NULL for a format that is not NULL only
        // when the text went beyond the limit (or memory ran out).
        if (sqlite3_value_type(made) == SQLITE_NULL && argc > 0 && sqlite3_value_type(argv[0]) != SQLITE_NULL)
            sqlite3_result_error_toobig(context);
        else
            sqlite3_result_value(context, made);
    } else {
        sqlite3_result_error(context, sqlite3_errmsg(sqlite3_db_handle(s)), -1);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

QString Seconds(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'g', 3);
}

} // namespace

qsizetype MaxAnswerBytes() { return Wire::kMaxFrameBytes; }

Bound::Bound(int timeoutMs, int link)
    : m_deadline(timeoutMs > 0 ? NowNs() + qint64(timeoutMs) * 1000000 : std::numeric_limits<qint64>::max()),
      m_timeoutMs(timeoutMs),
      m_link(link >= 0 ? ::fcntl(link, F_DUPFD_CLOEXEC, 0) : -1)
{
}

Bound::~Bound()
{
    if (m_link >= 0)
        ::close(m_link);
    // The files count themselves out as they close; whatever is left is no
    // statement's any more.
    g_spilledAll.fetch_sub(m_spilled.load());
}

qint64 SpilledAll() { return g_spilledAll.load(); }

qint64 TemporaryFolderFree()
{
    struct statvfs disk {};
    if (::statvfs(TemporaryFolder().constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

FreeLook SetFreeLook(FreeLook look) { return g_freeLook.exchange(look); }

bool Bound::Check()
{
    if (Stopped() != Stop::None)
        return true;
    const qint64 now = NowNs();
    if (now >= m_deadline) {
        End(Stop::TimeUp);
        return true;
    }
    if (m_link >= 0 && now >= m_nextLook.load(std::memory_order_relaxed)) {
        m_nextLook.store(now + kLinkLookNs, std::memory_order_relaxed);
        pollfd look { m_link, POLLRDHUP, 0 };
        if (::poll(&look, 1, 0) > 0 && (look.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) {
            End(Stop::LinkGone);
            return true;
        }
    }
    return false;
}

void Bound::End(Stop why)
{
    int none = int(Stop::None);
    m_stop.compare_exchange_strong(none, int(why), std::memory_order_relaxed);
}

QString Bound::Text(Stop why) const
{
    switch (why) {
    case Stop::None:
        break;
    case Stop::TimeUp:
        return QStringLiteral("该语句执行超过 %1 秒，已中止；请缩小范围后再试。").arg(Seconds(m_timeoutMs));
    case Stop::LinkGone:
        return QStringLiteral("客户端已断开，该语句已中止。");
    case Stop::Memory:
        return QStringLiteral("该语句所需的内存超过 %1 MB，已中止。").arg(kMaxStatementMemory / (1024 * 1024));
    case Stop::Written:
        return QStringLiteral("该语句写入的数据超过 %1 MB，已中止。").arg(kMaxWrittenBytes / (1024 * 1024));
    case Stop::Spilled:
        return QStringLiteral("该语句所需的临时空间超过 %1 MB，已中止；请缩小范围后再试。").arg(kMaxSpilledBytes / (1024 * 1024));
    case Stop::SpilledAll:
        return QStringLiteral("应用服务器上同时运行的查询所需的临时空间合计超过 %1 MB，该语句已中止；请稍后再试或缩小范围。")
            .arg(kMaxSpilledAllBytes / (1024 * 1024));
    case Stop::DiskLow:
        return QStringLiteral("应用服务器的磁盘剩余空间不足，该语句所需的临时空间会占用录单所需的最后 %1 MB，已中止；请清理应用服务器的磁盘或缩小范围后再试。")
            .arg(kKeptFreeBytes / (1024 * 1024));
    case Stop::Answer:
        return QStringLiteral("查询结果过大：应用服务器一次只能送出 %1 MB 以内的数据，请缩小查询范围。")
            .arg(MaxAnswerBytes() / (1024 * 1024));
    }
    return QString();
}

bool Bound::Hold(qsizetype bytes)
{
    const qsizetype now = m_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (bytes <= 0 || now <= MaxAnswerBytes())
        return true;
    End(Stop::Answer);
    return false;
}

bool Bound::Write(qint64 bytes)
{
    if (m_written.fetch_add(bytes, std::memory_order_relaxed) + bytes > kMaxWrittenBytes) {
        End(Stop::Written);
        return false;
    }
    return !Check();
}

bool Bound::Spill(qint64 bytes)
{
    const qint64 mine = m_spilled.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    const qint64 all = g_spilledAll.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    Stop why = Stop::None;
    if (bytes <= 0)
        return true;
    if (mine > kMaxSpilledBytes)
        why = Stop::Spilled;
    else if (all > kMaxSpilledAllBytes)
        why = Stop::SpilledAll;
    else if (qint64 next = m_nextFreeLook.load(std::memory_order_relaxed);
             mine >= next && m_nextFreeLook.compare_exchange_strong(next, mine + kFreeLookBytes, std::memory_order_relaxed)) {
        // Room for this growth and the next look's, above what the disk keeps.
        const FreeLook look = g_freeLook.load();
        const qint64 free = look ? look() : TemporaryFolderFree();
        if (free >= 0 && free - bytes - kFreeLookBytes < kKeptFreeBytes)
            why = Stop::DiskLow;
    }
    if (why == Stop::None)
        return true;
    // The file does not grow: it counts for nothing more.
    m_spilled.fetch_sub(bytes, std::memory_order_relaxed);
    g_spilledAll.fetch_sub(bytes, std::memory_order_relaxed);
    End(why);
    return false;
}

std::shared_ptr<Bound> Current() { return t_owner; }

bool MayWrite(qint64 bytes) { return !t_bound || t_bound->Write(bytes); }

Enter::Enter(std::shared_ptr<Bound> bound) : m_outer(t_owner)
{
    if (!t_owner)
        t_allocated = 0;
    t_owner = std::move(bound);
    t_bound = t_owner.get();
}

Enter::~Enter()
{
    t_owner = std::move(m_outer);
    t_bound = t_owner.get();
}

Link::Link(int descriptor) : m_outer(t_link) { t_link = descriptor; }
Link::~Link() { t_link = m_outer; }
int CurrentLink() { return t_link; }

qsizetype HeldBytes(const QVariant& value)
{
    qsizetype bytes = qsizetype(sizeof(QVariant));
    if (value.typeId() == QMetaType::QString)
        bytes += static_cast<const QString*>(value.constData())->size() * qsizetype(sizeof(QChar));
    else if (value.typeId() == QMetaType::QByteArray)
        bytes += static_cast<const QByteArray*>(value.constData())->size();
    return bytes;
}

bool Prepare(sqlite3* connection)
{
    if (!connection)
        return false;
    sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, int(kMaxValueBytes));
    sqlite3_progress_handler(connection, kProgressSteps, Progress, nullptr);
    for (const char* name : { "printf", "format" })
        if (sqlite3_create_function_v2(connection, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, BoundedPrintf, nullptr, nullptr,
                                       nullptr)
            != SQLITE_OK)
            return false;
    return true;
}

bool CountsMemory() { return g_counting; }

QString ErrorText(int sqliteCode)
{
    if ((sqliteCode & 0xff) == SQLITE_TOOBIG)
        return QStringLiteral("数据过大：单个文本或二进制数据不能超过 %1 MB。").arg(kMaxValueBytes / (1024 * 1024));
    // The disk itself is full (or a statement's spill met another
    // program's): the statement was rolled back.
    if ((sqliteCode & 0xff) == SQLITE_FULL)
        return QStringLiteral("应用服务器的磁盘已满，该语句已中止；请清理应用服务器的磁盘后再试。");
    return QString();
}

} // namespace ClientBounds
