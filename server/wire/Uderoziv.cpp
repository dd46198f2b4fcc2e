#include "wire/Uderoziv.h"

#include "cards/cardlinks.h"
#include "documents/orderlinks.h"
#include "users/rights.h"
#include "documents/redcopies.h"
#include "documents/searchcodes.h"
#include "cards/cardmarks.h"
#include "storage/clientbounds.h"
#include "queries/clientsql.h"
#include "users/loggedinuser.h"
#include "users/login.h"
#include "queries/parallelgroup.h"
#include "queries/stocklines.h"
#include "queries/queryrows.h"
#include "reportindexes.h"
#include "schema.h"
#include "session/serverstate.h"
#include "users/setusers.h"
#include "setnotopen.h"
#include "startup/setupgrade.h"
#include "session/serverlog.h"
#include "session/sessionconnections.h"
#include "storage/sessionlimits.h"
#include "sqltext.h"
#include "vaviravo.h"
#include "wire.h"
#include "storage/writercore.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <optional>
#include <utility>

namespace {

constexpr int kIdleInterval = 3600000;
constexpr int kIdleIntervalAfterFailedOpen = 300000;

std::atomic<int> g_idleInterval { kIdleInterval };
std::atomic<int> g_idleIntervalAfterFailure { kIdleIntervalAfterFailedOpen };
QAtomicInt g_moduleSerial;

thread_local Veruduzi* t_current = nullptr;
// The set the module of this thread counts as a user of (setusers.h): one
// module lives on each session thread.
thread_local QString t_enteredSet;

// Every module whose socket is live, for the tests' idle tick.
QMutex g_modulesLock;
QSet<Veruduzi*> g_modules;

// Bytes Qt reads ahead from a socket before the module takes them: what a
// session holds beyond its unfinished request stays small.
constexpr qint64 kSocketReadAhead = 256 * 1024;

constexpr int kProviderCount = 6;

// Row bytes of one frame of a batched open.
constexpr qsizetype kBatchBytes = 256 * 1024;

// Raised inside the request handlers; its text goes back as the error.
struct RequestError {
    QString text;
};

// A request the client began and the server will not finish reading.
struct FrameRefusal {
    QString text;
};

QCborMap OkReply()
{
    QCborMap m;
    m.insert(QStringLiteral("ok"), true);
    return m;
}

QString QueryError(const QSqlQuery& q) { return SqlErrorText(q.lastError()); }

Wire::ColumnType DeclaredType(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return Wire::ColumnType::Integer;
    case QMetaType::Double:
        return Wire::ColumnType::Float;
    case QMetaType::QByteArray:
        return Wire::ColumnType::Blob;
    default:
        return Wire::ColumnType::Text;
    }
}

} // namespace

Veruduzi::Veruduzi(qintptr socketDescriptor)
    : m_descriptor(socketDescriptor)
{
    m_session.ModuleSessionName = QStringLiteral("Veruduzi_%1").arg(g_moduleSerial.fetchAndAddRelaxed(1) + 1);
    m_session.LastNewsId = QStringLiteral("0");
}

Veruduzi::~Veruduzi()
{
    if (t_current == this)
        t_current = nullptr;
    {
        QMutexLocker hold(&g_modulesLock);
        g_modules.remove(this);
    }
    holdPendingBytes(0);
    if (m_socket)
        m_socket->abort();
    closeConnections();
    m_session.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_session.ModuleSessionName);
}

Veruduzi* Veruduzi::Current() { return t_current; }

void Veruduzi::SetIdleIntervalForTests(int normalMs, int afterFailedOpenMs)
{
    g_idleInterval = normalMs > 0 ? normalMs : kIdleInterval;
    g_idleIntervalAfterFailure = afterFailedOpenMs > 0 ? afterFailedOpenMs
        : normalMs > 0                                 ? normalMs
                                                       : kIdleIntervalAfterFailedOpen;
}

int Veruduzi::FireIdleTicksForTests()
{
    QSemaphore ran;
    int posted = 0;
    {
        QMutexLocker hold(&g_modulesLock);
        for (Veruduzi* module : std::as_const(g_modules)) {
            QMetaObject::invokeMethod(module, [module, &ran] {
                module->onTimerTick();
                ran.release();
            }, Qt::QueuedConnection);
            ++posted;
        }
    }
    // A module that ends before its tick runs drops it: wait a while, not
    // for ever.
    int done = 0;
    while (done < posted && ran.tryAcquire(1, 10000))
        ++done;
    return done;
}

int Veruduzi::IdleInterval() { return g_idleInterval; }
int Veruduzi::IdleIntervalAfterFailedOpen() { return g_idleIntervalAfterFailure; }

void Veruduzi::start()
{
    WriterCore::OnEveryCore();
    t_current = this;
    m_socket = new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        release();
        return;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_session.PeerAddress = m_socket->peerAddress().toString();
    m_socket->setReadBufferSize(kSocketReadAhead);
    connect(m_socket, &QTcpSocket::readyRead, this, &Veruduzi::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Veruduzi::release);

    m_session.KeepAliveFlag = true;
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &Veruduzi::onTimerTick);
    m_timer->start(IdleInterval());
    // A request begun and not finished within the time is abandoned; a new
    // connection has a shorter time for its first request, so that links
    // that say nothing do not hold the sessions.
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    connect(m_frameTimer, &QTimer::timeout, this, &Veruduzi::release);
    {
        QMutexLocker hold(&g_modulesLock);
        g_modules.insert(this);
    }

    const QString db = ServerState::ActiveSetDb();
    if (openSetDatabase(db)) {
        m_session.SessionDb = db;
        m_session.SessionSetName = ServerState::ActiveSetName();
    } else {
        // Not reported: the module lives on and its database work fails.
        restartTimerAfterFailedOpen();
    }
    // The time for the first request runs from when the session is ready.
    m_firstDeadline = QDeadlineTimer(CurrentSessionLimits().firstRequestTimeoutMs);
    armFrameTimer();
    // Bytes that came with the connection before the socket was ours.
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

namespace {

// An account set made before the report indexes gets them when it is opened
// (each statement is a no-op once the index exists), and a large one without
// planner statistics gets them; a failure (a busy or read-only file) only
// leaves the reports slower until the next opening. A card journal made
// before its moves named their documents learns to name them; documents
// made before they named their orders by id learn to; one made before
// red-letter copies were tied to their originals learns the ties; search
// codes kept in mixed case are put in one.
void AddMissingReportIndexes(QSqlDatabase conn, const QString& db)
{
    EnsureReportIndexes(conn);
    if (const QStringList changes = SetUpgrade::Convert(conn); !changes.isEmpty()) {
        QString setName = db;
        for (const QString& item : ServerState::AccountSetList())
            if (item.section(QLatin1Char('='), 1) == db)
                setName = item.section(QLatin1Char('='), 0, 0);
        ServerLog::Write(SetUpgrade::ChangedText(setName, changes));
    }
    EnsurePlannerStatistics(conn);
}

} // namespace

void Veruduzi::closeConnections()
{
    // The session's document windows are gone with it: what they moved on
    // cards and no save claimed goes back before the connections close.
    GiveBackSessionCardMoves(m_session);
    CloseSessionConnections(m_session, m_session.ModuleSessionName);
    if (!t_enteredSet.isEmpty())
        SetUsers::Leave(std::exchange(t_enteredSet, QString()));
}

bool Veruduzi::openSetDatabase(const QString& db, QString* error)
{
    const QString name = m_session.ModuleSessionName;
    // The windows of the set left behind are gone (closeConnections).
    GiveBackSessionCardMoves(m_session);
    QString why;
    if (!IsSafeDbName(db)) {
        closeConnections();
        why = QStringLiteral("帐套数据库名“%1”不合法").arg(db);
    } else {
        // Counted before the file opens: a restore or a deletion of the set
        // under way finishes first.
        if (!t_enteredSet.isEmpty())
            SetUsers::Leave(std::exchange(t_enteredSet, QString()));
        SetUsers::Enter(db);
        t_enteredSet = db;
        if (OpenSessionConnections(m_session, BusinessDbPath(db), name, &why)) {
            AddMissingReportIndexes(m_session.db, db);
            return true;
        }
        SetUsers::Leave(std::exchange(t_enteredSet, QString()));
    }
    // Keep a closed connection under the module's name, so that queries on
    // the session's database fail instead of reaching another connection.
    m_session.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    m_session.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (error)
        *error = why;
    return false;
}

void Veruduzi::closeDatabase()
{
    closeConnections();
}

void Veruduzi::restartTimerAfterFailedOpen()
{
    if (m_timer)
        m_timer->start(IdleIntervalAfterFailedOpen());
}

void Veruduzi::onTimerTick()
{
    if (m_session.KeepAliveFlag) {
        m_session.KeepAliveFlag = false;
        return;
    }
    release();
}

void Veruduzi::release()
{
    if (m_released)
        return;
    m_released = true;
    {
        QMutexLocker hold(&g_modulesLock);
        g_modules.remove(this);
    }
    if (m_timer)
        m_timer->stop();
    if (m_frameTimer)
        m_frameTimer->stop();
    m_buffer = QByteArray();
    holdPendingBytes(0);
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    closeConnections();
    thread()->quit();
}

void Veruduzi::armFrameTimer()
{
    QDeadlineTimer deadline = m_requestDeadline;
    if (!m_greeted && m_firstDeadline.deadline() < deadline.deadline())
        deadline = m_firstDeadline;
    if (deadline.isForever())
        m_frameTimer->stop();
    else
        m_frameTimer->start(int(qMax<qint64>(0, deadline.remainingTime())));
}

void Veruduzi::holdPendingBytes(qsizetype bytes)
{
    if (bytes > m_pendingHeld) {
        if (!ReservePendingBytes(bytes - m_pendingHeld))
            throw FrameRefusal { QStringLiteral("应用服务器正在接收的数据太多，请稍后再试。") };
    } else if (bytes < m_pendingHeld) {
        ReleasePendingBytes(m_pendingHeld - bytes);
    }
    m_pendingHeld = bytes;
}

void Veruduzi::onReadyRead()
{
    if (m_released)
        return;
    const SessionLimits limits = CurrentSessionLimits();
    try {
        for (;;) {
            // Read on each time: a request that came while the one before
            // was answered is held by the socket, which says so no more.
            // An empty buffer takes the bytes read as they are, uncopied.
            if (m_buffer.isEmpty())
                m_buffer = m_socket->readAll();
            else
                m_buffer.append(m_socket->readAll());
            QCborMap request;
            const Wire::FrameState state
                = Wire::TakeFrame(m_buffer, &request, limits.maxRequestBytes, { limits.maxRequestItems, limits.maxRequestDepth });
            if (state == Wire::FrameState::Incomplete)
                break;
            if (state == Wire::FrameState::TooLarge)
                throw FrameRefusal { QStringLiteral("请求过大：应用服务器只接受 %1 MB 以内的请求。")
                                         .arg(limits.maxRequestBytes / (1024 * 1024)) };
            if (state == Wire::FrameState::TooComplex)
                throw FrameRefusal { QStringLiteral("请求过于复杂：应用服务器只接受 %1 个数据项、%2 层嵌套以内的请求。")
                                         .arg(limits.maxRequestItems)
                                         .arg(limits.maxRequestDepth) };
            if (state == Wire::FrameState::Invalid) {
                m_socket->flush(); // the answers to the requests before it still go out
                release();
                return;
            }
            // A request has come whole; the first one lets the link stay
            // silent between requests from here on.
            m_greeted = true;
            m_requestDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
            // The answer before goes out whole before the next request is
            // worked on: a client that sent both reads it meanwhile.
            while (m_socket->bytesToWrite() > 0 && m_socket->state() == QAbstractSocket::ConnectedState)
                if (!m_socket->waitForBytesWritten(30000))
                    break;
            const QCborMap reply = handle(request);
            if (m_released)
                return;
            if (!reply.isEmpty()) { // else the handler wrote its answer itself
                // The answer leaves now, not at the next turn of the event
                // loop: the client reads it while this session finishes up.
                m_socket->write(Wire::EncodeFrame(reply));
                m_socket->flush();
            }
        }
        // What is left is the start of the next request: it counts against
        // the budget of all sessions and must be finished in time.
        if (m_buffer.isEmpty()) {
            m_buffer = QByteArray();
            holdPendingBytes(0);
        } else {
            // Once its length is known the whole request is counted (and
            // room made for it in one piece), so a request the budget
            // cannot take is refused before its bytes arrive.
            qsizetype whole = m_buffer.size();
            if (m_buffer.size() >= 4)
                whole = qMax(whole, 4 + qsizetype(qFromBigEndian<quint32>(m_buffer.constData())));
            holdPendingBytes(qMax(whole, m_buffer.capacity()));
            m_buffer.reserve(whole);
            if (m_requestDeadline.isForever())
                m_requestDeadline = QDeadlineTimer(limits.frameTimeoutMs);
        }
        armFrameTimer();
    } catch (const FrameRefusal& refusal) {
        m_socket->write(Wire::EncodeFrame(Wire::ErrorReply(refusal.text)));
        m_socket->flush();
        release();
    }
}

QCborMap Veruduzi::handle(const QCborMap& request)
{
    const QString op = request.value(QStringLiteral("op")).toString();
    // The set was restored or deleted while this session sat before its
    // login (setusers.h): it is opened afresh, or found gone.
    if (SetUsers::Displaced() && !m_session.SessionDb.isEmpty())
        openSetDatabase(m_session.SessionDb);
    // Before a login the session answers only the few calls that lead to
    // one; nothing else runs. A user deleted or given another password
    // since his login is logged out here, before anything of the request.
    const bool openBeforeLogin = op == QLatin1String("call") && Vaviravo::OpenBeforeLogin(request.value(QStringLiteral("method")).toString());
    const QString loggedOut = LoggedInUser::Check(m_session);
    if (!m_session.LoggedIn && !openBeforeLogin)
        return Wire::ErrorReply(loggedOut.isEmpty() ? Login::NotLoggedInText() : loggedOut);
    // The client's statements of the call are ended when it hangs up.
    const ClientBounds::Link link(m_socket ? int(m_socket->socketDescriptor()) : -1);
    try {
        if (op == QLatin1String("call")) {
            for (;;) {
                try {
                    return doCall(request);
                } catch (const SetUsers::Overtaken&) {
                    // A login a restore or a deletion overtook: again, on
                    // the set as the work left it (or found gone).
                    SetUsers::Displaced();
                    if (!openSetDatabase(m_session.SessionDb))
                        return Wire::ErrorReply(
                            SetNotOpenText(m_session.SessionSetName.isEmpty() ? ServerState::ActiveSetName() : m_session.SessionSetName));
                }
            }
        }
        if (op == QLatin1String("open") || op == QLatin1String("exec") || op == QLatin1String("apply")) {
            // Nothing a client's statement began outlives its call.
            struct ReleaseAtEnd {
                QSqlDatabase& db;
                ~ReleaseAtEnd() { ReleaseHeld(db); }
            } release { m_session.db };
            if (op == QLatin1String("open"))
                return doOpen(request);
            if (op == QLatin1String("exec"))
                return doExec(request);
            return doApply(request);
        }
        return Wire::ErrorReply(QStringLiteral("未知的请求“%1”").arg(ShortQuote(op)));
    } catch (const RequestError& e) {
        return Wire::ErrorReply(e.text);
    } catch (const MethodError& e) {
        m_session.db.rollback();
        return Wire::ErrorReply(e.text());
    } catch (const std::exception& e) {
        m_session.db.rollback();
        return Wire::ErrorReply(QString::fromUtf8(e.what()));
    } catch (...) {
        m_session.db.rollback();
        return Wire::ErrorReply(QStringLiteral("服务器方法出现未知错误"));
    }
}

QCborMap Veruduzi::doCall(const QCborMap& request)
{
    const QString name = request.value(QStringLiteral("method")).toString();
    QStringList args;
    for (const QCborValue& v : request.value(QStringLiteral("args")).toArray()) {
        if (!v.isString())
            throw RequestError { QStringLiteral("方法 %1 的参数必须是文本").arg(ShortQuote(name)) };
        args.append(v.toString());
    }
    const Vaviravo::MethodInfo* info = Vaviravo::Find(name);
    if (!info)
        throw RequestError { QStringLiteral("没有名为 %1 的方法").arg(ShortQuote(name)) };
    if (args.size() != info->argCount())
        throw RequestError { QStringLiteral("方法 %1 需要 %2 个参数，收到 %3 个")
                                 .arg(info->name)
                                 .arg(info->argCount())
                                 .arg(args.size()) };
    const MethodFn* fn = FindMethod(info->name);
    if (!fn)
        throw RequestError { QStringLiteral("方法 %1 尚未实现").arg(info->name) };
    const QString result = (*fn)(m_session, args);
    QCborMap reply = OkReply();
    reply.insert(QStringLiteral("result"), info->hasResult() ? result : QString());
    return reply;
}

void Veruduzi::checkProvider(const QCborMap& request) const
{
    const qint64 provider = request.value(QStringLiteral("provider")).toInteger(-1);
    if (provider < 1 || provider > kProviderCount)
        throw RequestError { QStringLiteral("没有数据提供者 %1").arg(provider) };
    if (!m_session.db.isOpen())
        throw RequestError { QStringLiteral("帐套数据库没有打开") };
}

QString Veruduzi::requestSql(const QCborMap& request)
{
    const QString sql = request.value(QStringLiteral("sql")).toString();
    if (sql.trimmed().isEmpty())
        throw RequestError { QStringLiteral("请求中没有要执行的 SQL 语句") };
    return ClientSql::WithoutTrailingEmpties(sql);
}

QCborMap Veruduzi::doOpen(const QCborMap& request)
{
    checkProvider(request);
    const QString sql = requestSql(request);
    // A query only reads: the connection is read-only while it runs and its
    // rows are read, so an INSERT, UPDATE or DELETE sent as a query changes
    // nothing (not even one that returns rows) and is refused like any
    // statement without rows. The switch back comes after the last row:
    // changing it expires the statements of the connection.
    struct QueryOnly {
        QSqlDatabase db;
        explicit QueryOnly(const QSqlDatabase& d) : db(d) { QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 1")); }
        ~QueryOnly() { QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 0")); }
    } readOnly(m_session.db);
    const ClientSql::Scope checked;
    // A streamed answer: the columns with the first rows, then frames of
    // more rows.
    const bool stream = request.value(QStringLiteral("stream")).toBool();
    // A large grouped select runs in parts at once when it can; otherwise
    // (and for any error it has) the statement runs here, unless a bound
    // ended it in its parts.
    ParallelGroup::Result parts;
    const bool split = StockLines::Run(m_session.db, sql, &parts) || ParallelGroup::Run(m_session.db, sql, &parts);
    if (!split && checked.stopped())
        throw RequestError { checked.failureText(QString()) };
    QSqlQuery q(m_session.db);
    q.setForwardOnly(true);
    if (!split) {
        if (!q.exec(sql)) {
            if (!checked.refused() && !checked.stopped() && q.lastError().nativeErrorCode() == QLatin1String("8")) // SQLITE_READONLY
                throw RequestError { QStringLiteral("该语句不返回数据") };
            throw RequestError { checked.failureText(q.lastError()) };
        }
        if (!q.isSelect())
            throw RequestError { QStringLiteral("该语句不返回数据") };
    }

    const QSqlRecord record = split ? parts.record : q.record();
    const int count = record.count();
    // The rows come from the parts, or straight from the statement.
    std::optional<QueryRows> source;
    // No frame goes beyond what a client takes in one; the columns follow
    // the rows in it.
    const qsizetype frameLimit = ClientBounds::MaxAnswerBytes() - 1024 * 1024;
    if (!split) {
        source.emplace(q);
        source->setFrameLimit(frameLimit);
    }
    qsizetype taken = 0;
    auto next = [&](Wire::RowFrame& into, QList<ValueKinds>* seen, const QList<Wire::Column>* types) {
        if (!split)
            return source->next(into, seen, types);
        if (taken >= parts.rows.size())
            return false;
        AppendRow(into, parts.rows[taken++], seen, types);
        if (into.byteSize() > frameLimit) {
            checked.bound().End(ClientBounds::Stop::Answer);
            throw RequestError { checked.failureText(QString()) };
        }
        return true;
    };
    QList<ValueKinds> kinds(count);
    QList<Wire::Column> columns;
    auto decideColumns = [&] {
        columns.clear();
        columns.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QSqlField field = record.field(i);
            Wire::Column c;
            c.name = field.name();
            // A table column has the type its table declares; an expression
            // (sum(), a computed value) the type of what it holds.
            if (!field.tableName().isEmpty()) {
                c.type = DeclaredType(field);
                if (c.type == Wire::ColumnType::Integer && kinds[i].real)
                    c.type = Wire::ColumnType::Float;
            } else {
                c.type = kinds[i].type();
            }
            columns.append(c);
        }
    };
    auto clientGone = [this] { return m_released || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState; };
    auto failed = [&] {
        if (!source || !source->failed())
            return;
        if (source->tooLarge())
            checked.bound().End(ClientBounds::Stop::Answer);
        throw RequestError { checked.failureText(source->error(), source->errorCode()) };
    };
    // The rows go straight from the statement into the frames; the answer
    // is written here, and the empty map handed back says so.
    Wire::RowFrame frame;

    if (!stream) {
        // Batched: a frame goes whenever enough rows are in it, so the
        // client reads them while the next ones are read here; the columns,
        // typed over all rows, come with the last.
        const bool batched = request.value(QStringLiteral("batched")).toBool();
        while (next(frame, &kinds, nullptr)) {
            if (batched && frame.byteSize() >= kBatchBytes) {
                writeFrame(frame.finish({ { QStringLiteral("more"), true } }));
                if (clientGone())
                    return {}; // nobody reads the rest
            }
        }
        failed();
        decideColumns();
        QCborMap tail { { QStringLiteral("columns"), Wire::ColumnsToCbor(columns) } };
        if (batched)
            tail.insert(QStringLiteral("more"), false);
        writeFrame(frame.finish(tail), false);
        return {};
    }

    // Streamed: the columns with the first rows, typed by them; later rows
    // are brought to those types.
    const qint64 firstBatch = qBound(qint64(1), request.value(QStringLiteral("first")).toInteger(200), qint64(100000));
    const qint64 batch = qBound(qint64(1), request.value(QStringLiteral("batch")).toInteger(5000), qint64(100000));
    // An expression column that has held nothing but NULL has no type of
    // its own yet: the first frame takes rows on until each such column has
    // held a value (or the rows end), so that it is typed as the whole
    // answer would type it, and no later name or number is brought to a
    // type guessed from NULLs.
    QList<int> expressions;
    for (int i = 0; i < count; ++i)
        if (record.field(i).tableName().isEmpty())
            expressions.append(i);
    auto typed = [&] {
        for (const int i : expressions)
            if (!kinds[i].integer && !kinds[i].real && !kinds[i].text && !kinds[i].blob)
                return false;
        return true;
    };
    bool first = true;
    auto send = [&](bool more) {
        QCborMap tail { { QStringLiteral("more"), more } };
        if (first) {
            decideColumns();
            tail.insert(QStringLiteral("columns"), Wire::ColumnsToCbor(columns));
        }
        first = false;
        writeFrame(frame.finish(tail), more);
    };
    while (next(frame, first ? &kinds : nullptr, first ? nullptr : &columns)) {
        if (frame.rowCount() >= (first ? firstBatch : batch) && (!first || typed())) {
            send(true);
            if (clientGone())
                return {}; // nobody reads the rest
        }
    }
    failed();
    send(false);
    return {};
}

void Veruduzi::writeFrame(const QByteArray& frame, bool wait)
{
    if (m_released || !m_socket)
        return;
    m_socket->write(frame);
    // The frame leaves now, so the client reads while the rest is read here.
    // A client's statement waits for its client to read within its bound:
    // frames are never piled up for a client that does not read.
    const std::shared_ptr<ClientBounds::Bound> bound = ClientBounds::Current();
    while (wait && m_socket->bytesToWrite() > 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        if (!bound) {
            if (!m_socket->waitForBytesWritten(30000))
                break;
            continue;
        }
        if (m_socket->waitForBytesWritten(100))
            continue;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            break;
        if (bound->Check()) {
            if (bound->Stopped() == ClientBounds::Stop::LinkGone)
                break;
            throw RequestError { bound->Text(bound->Stopped()) };
        }
    }
}

std::function<bool(const QString&)> Veruduzi::HeldRights()
{
    // Read before the statement is: the check runs while SQLite prepares
    // it, and asks nothing of the connection then.
    if (!m_session.LoggedIn)
        return {};
    if (m_session.SessionUser == QStringLiteral("超级用户"))
        return [](const QString&) { return true; };
    QSet<QString> held, seen;
    QSqlQuery q(m_session.db);
    q.prepare(QStringLiteral("select rightinfo.name, userright.ifhave from rightinfo, userright, userinfo "
                             "where userright.userid=userinfo.id and userright.rightid=rightinfo.id and userinfo.name=? "
                             "order by userright.id"));
    q.addBindValue(m_session.SessionUser);
    if (q.exec()) {
        // A user's first grant row of a right decides, as for every call.
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (!seen.contains(name) && q.value(1).toString() == QLatin1String("true"))
                held.insert(name);
            seen.insert(name);
        }
    }
    return [held](const QString& right) { return held.contains(right); };
}

QCborMap Veruduzi::doExec(const QCborMap& request)
{
    checkProvider(request);
    const QString sql = requestSql(request);
    // A client's change takes its turn at the write gate, on the writing
    // connection, after the counters' writes that wait: a counter's save
    // waits for at most the one change that holds the gate (within its
    // bound) instead of failing on the file's lock. A statement that only
    // reads runs on the session's own connection, off the gate.
    // A write that needs a right runs for its holder (the user window's
    // scopes for a user who may manage users, and the like).
    const ClientSql::Rights rights(HeldRights());
    const bool reads = ClientSql::OnlyReads(m_session.db, sql);
    std::optional<WriterScope> onWriter;
    if (!reads) {
        onWriter.emplace(m_session, WriteGate::Turn::Client);
        if (!onWriter->ready())
            throw RequestError { ClientSql::UnguardedText() };
    }
    QSqlQuery q(m_session.db);
    const ClientSql::Scope checked(reads ? ClientSql::Scope::Kind::Read : ClientSql::Scope::Kind::Write);
    if (!q.exec(sql))
        throw RequestError { checked.failureText(q.lastError()) };
    QCborMap reply = OkReply();
    reply.insert(QStringLiteral("affected"), reads ? qint64(0) : qint64(qMax(0, q.numRowsAffected())));
    return reply;
}

QCborMap Veruduzi::doApply(const QCborMap& request)
{
    checkProvider(request);
    const QString table = request.value(QStringLiteral("table")).toString();
    const QString key = request.value(QStringLiteral("key")).toString();
    if (table.isEmpty() || key.isEmpty())
        throw RequestError { QStringLiteral("保存数据时缺少表名或关键字段") };
    QList<Wire::ApplyRow> rows;
    QString error;
    if (!Wire::ApplyRowsFromCbor(request.value(QStringLiteral("rows")).toArray(), &rows, &error))
        throw RequestError { error };

    // The rows are saved in the client's turn at the gate, as exec saves.
    const ClientSql::Rights rights(HeldRights());
    const WriterScope onWriter(m_session, WriteGate::Turn::Client);
    if (!onWriter.ready())
        throw RequestError { ClientSql::UnguardedText() };
    QSqlQuery q(m_session.db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw RequestError { QueryError(q) };
    qint64 affected = 0;
    // The client's rows are one statement of the client's, bounded as one;
    // the transaction around them is the server's own.
    std::optional<ClientSql::Scope> checked;
    checked.emplace(ClientSql::Scope::Kind::Write);
    try {
        const QString tableIdent = SqlIdent(table);
        const QString keyIdent = SqlIdent(key);
        for (const Wire::ApplyRow& row : rows) {
            QString sql;
            QVariantList binds;
            switch (row.kind) {
            case Wire::ApplyRow::Insert: {
                QStringList names, marks;
                bool hasKey = false;
                for (const auto& [name, value] : row.values) {
                    names.append(SqlIdent(name));
                    marks.append(QStringLiteral("?"));
                    binds.append(value);
                    hasKey = hasKey || name.compare(key, Qt::CaseInsensitive) == 0;
                }
                if (!hasKey && row.key.isValid()) {
                    names.append(keyIdent);
                    marks.append(QStringLiteral("?"));
                    binds.append(row.key);
                }
                if (names.isEmpty())
                    sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableIdent);
                else
                    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(tableIdent, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
                break;
            }
            case Wire::ApplyRow::Update: {
                if (row.values.isEmpty())
                    continue;
                QStringList sets;
                for (const auto& [name, value] : row.values) {
                    sets.append(SqlIdent(name) + QStringLiteral("=?"));
                    binds.append(value);
                }
                binds.append(row.key);
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(tableIdent, sets.join(QLatin1Char(',')), keyIdent);
                break;
            }
            case Wire::ApplyRow::Delete:
                binds.append(row.key);
                sql = QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(tableIdent, keyIdent);
                break;
            }
            if (!q.prepare(sql))
                throw RequestError { checked->failureText(q.lastError()) };
            for (qsizetype i = 0; i < binds.size(); ++i)
                q.bindValue(int(i), binds.at(i));
            if (!q.exec())
                throw RequestError { checked->failureText(q.lastError()) };
            const int n = q.numRowsAffected();
            // A row changed or deleted meanwhile by someone else is not
            // silently skipped: the whole save fails.
            if (row.kind != Wire::ApplyRow::Insert && n <= 0)
                throw RequestError { QStringLiteral("记录未找到，或已被其他用户修改") };
            affected += qMax(0, n);
        }
        q.finish();
        checked.reset();
        if (!q.exec(QStringLiteral("COMMIT")))
            throw RequestError { QueryError(q) };
    } catch (...) {
        checked.reset();
        q.finish();
        QSqlQuery(m_session.db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    QCborMap reply = OkReply();
    reply.insert(QStringLiteral("affected"), affected);
    return reply;
}
