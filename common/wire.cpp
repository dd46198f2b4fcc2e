/*
 * Moves messages between client and server as length-prefixed CBOR frames: EncodeFrame writes a
 * frame, TakeFrameBody cuts whole frames off a receive buffer, and ReadMessage or the bounded
 * TakeFrame decodes them. Values, columns and apply rows are converted to and from CBOR here, and
 * both ends use the same code. WireClient sends a request over a blocking socket and reads frames
 * until the reply is complete, keeping any bytes past a frame in m_buffer. Opens sent ahead by ask
 * are queued in m_asked, and their answers must be read in that order before any other reply.
 * Per-thread state sets how long a reply read may wait and records whether the last request went
 * out.
 */
#include "wire.h"
#include "replywait.h"
#include "wirerows.h"

#include <QCborStreamReader>
#include <QBuffer>
#include <QCborStreamWriter>
#include <QTcpSocket>
#include <QtEndian>

namespace Wire {

// A linear scan in select order, so of two columns with the same name (in any case) the earlier
// one wins.
int RowSet::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QByteArray EncodeFrame(const QCborMap& message)
{
    // The body is written behind room for its length, in one buffer.
    QByteArray frame(4, Qt::Uninitialized);
    {
        QBuffer buffer(&frame);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        message.toCborValue().toCbor(writer);
    }
    // The writer and buffer have gone out of scope, so the whole body is in frame. The 4 reserved
    // bytes then get its length: a body of 10 bytes gives a 14-byte frame starting 00 00 00 0A.
    qToBigEndian<quint32>(quint32(frame.size() - 4), frame.data());
    return frame;
}

// The length is checked against maxBytes before waiting for the body, so an oversized frame is
// refused from its 4-byte header alone. The buffer is changed only when the result is Complete.
// For example, with a length of 10 and 17 bytes buffered, the body is bytes 4 to 13 and 3 bytes
// stay for the next frame.
FrameState TakeFrameBody(QByteArray& buffer, QByteArray* body, qsizetype maxBytes)
{
    if (buffer.size() < 4)
        return FrameState::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (qsizetype(length) > maxBytes)
        return FrameState::TooLarge;
    if (buffer.size() < 4 + qsizetype(length))
        return FrameState::Incomplete;
    if (buffer.size() == 4 + qsizetype(length)) {
        // The frame alone in the buffer (the common case): no copy of it.
        *body = std::move(buffer);
        // The moved array still starts with the header. buffer is set to empty explicitly rather
        // than left in its moved-from state.
        body->remove(0, 4);
        buffer = QByteArray();
    } else {
        *body = buffer.mid(4, qsizetype(length));
        buffer.remove(0, 4 + qsizetype(length));
    }
    return FrameState::Complete;
}

bool ReadMessage(const QByteArray& body, QCborMap* message)
{
    QCborStreamReader reader(body);
    const QCborValue value = QCborValue::fromCbor(reader);
    // One map and nothing after it: bytes left over mean the two ends do not
    // frame alike, and serving the map would hide it.
    const bool whole = reader.lastError() == QCborError::NoError && value.isMap() && reader.currentOffset() == body.size();
    if (whole)
        *message = value.toMap();
    return whole;
}

FrameState TakeFrame(QByteArray& buffer, QCborMap* message, qsizetype maxBytes)
{
    QByteArray body;
    const FrameState state = TakeFrameBody(buffer, &body, maxBytes);
    if (state != FrameState::Complete)
        return state;
    return ReadMessage(body, message) ? FrameState::Complete : FrameState::Invalid;
}

// Walks the CBOR stream without building any value and counts each scalar, key and container as
// one item. A reader error stops the walk and returns true, leaving the fault for ReadMessage to
// report.
bool WithinBounds(const QByteArray& body, const ItemBounds& bounds)
{
    QCborStreamReader reader(body);
    qsizetype items = 0;
    while (reader.lastError() == QCborError::NoError) {
        if (!reader.hasNext()) {
            // At the end of a container the walk steps back out and goes on; at the top level the
            // body is done.
            if (reader.containerDepth() == 0 || !reader.leaveContainer())
                break;
            continue;
        }
        if (++items > bounds.items)
            return false;
        if (reader.isContainer()) {
            // A length given up front is checked before the items come.
            const qsizetype per = reader.isMap() ? 2 : 1;
            // A declared length is checked against the items still allowed. With items 100, a
            // top-level map has counted 1, which leaves 99, so a map declaring 50 pairs fails
            // because 50 > 99/2 = 49.
            if (reader.isLengthKnown() && reader.length() > quint64(bounds.items - items) / quint64(per))
                return false;
            // A depth of 1 lets the top-level map in (its depth is 0) but refuses any container
            // inside it.
            if (reader.containerDepth() >= bounds.depth)
                return false;
            if (!reader.enterContainer())
                break;
        } else if (!reader.next()) {
            break;
        }
    }
    return true;
}

// The frame is already off the buffer when the scan fails, so the next frame can still be read.
FrameState TakeFrame(QByteArray& buffer, QCborMap* message, qsizetype maxBytes, const ItemBounds& bounds)
{
    QByteArray body;
    const FrameState state = TakeFrameBody(buffer, &body, maxBytes);
    if (state != FrameState::Complete)
        return state;
    if (!WithinBounds(body, bounds))
        return FrameState::TooComplex;
    return ReadMessage(body, message) ? FrameState::Complete : FrameState::Invalid;
}

// Text, like any unrecognised value, maps to "text". ColumnTypeFromName turns any unknown name
// back into Text, so both directions agree.
QString ColumnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer: return QStringLiteral("integer");
    case ColumnType::Float: return QStringLiteral("float");
    case ColumnType::Blob: return QStringLiteral("blob");
    case ColumnType::Text: break;
    }
    return QStringLiteral("text");
}

ColumnType ColumnTypeFromName(const QString& name)
{
    if (name == QLatin1String("integer"))
        return ColumnType::Integer;
    if (name == QLatin1String("float"))
        return ColumnType::Float;
    if (name == QLatin1String("blob"))
        return ColumnType::Blob;
    return ColumnType::Text;
}

// An invalid or null variant is Null, and a bool counts as an integer. Every type not listed, such
// as a date, is Text and travels as its toString form.
ValueClass ClassOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return ValueClass::Null;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return ValueClass::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueClass::Real;
    case QMetaType::QByteArray:
        return ValueClass::Bytes;
    default:
        return ValueClass::Text;
    }
}

QCborValue ValueToCbor(const QVariant& value)
{
    switch (ClassOf(value)) {
    case ValueClass::Null: return QCborValue(QCborValue::Null);
    case ValueClass::Integer:
        // A bool goes out as 0 or 1, not through toLongLong.
        return QCborValue(value.typeId() == QMetaType::Bool ? qint64(value.toBool() ? 1 : 0) : qint64(value.toLongLong()));
    case ValueClass::Real: return QCborValue(value.toDouble());
    case ValueClass::Bytes: return QCborValue(value.toByteArray());
    case ValueClass::Text: break;
    }
    return QCborValue(value.toString());
}

// Integers are widened to qlonglong, and CBOR booleans become 0 or 1 like the bools ValueToCbor
// sends. Null, undefined, arrays, maps and any other type come back as an invalid QVariant, that
// is NULL.
QVariant ValueFromCbor(const QCborValue& value)
{
    switch (value.type()) {
    case QCborValue::Integer: return QVariant(qlonglong(value.toInteger()));
    case QCborValue::Double: return QVariant(value.toDouble());
    case QCborValue::String: return QVariant(value.toString());
    case QCborValue::ByteArray: return QVariant(value.toByteArray());
    case QCborValue::False: return QVariant(qlonglong(0));
    case QCborValue::True: return QVariant(qlonglong(1));
    default: return QVariant();
    }
}

QCborArray ColumnsToCbor(const QList<Column>& columns)
{
    QCborArray array;
    for (const Column& c : columns) {
        QCborMap m;
        m.insert(QStringLiteral("name"), c.name);
        m.insert(QStringLiteral("type"), ColumnTypeName(c.type));
        array.append(m);
    }
    return array;
}

// Nothing is validated: an item that is not a map gives a column with an empty name and type Text.
QList<Column> ColumnsFromCbor(const QCborArray& array)
{
    QList<Column> columns;
    columns.reserve(array.size());
    for (const QCborValue& v : array) {
        const QCborMap m = v.toMap();
        columns.append(Column { m.value(QStringLiteral("name")).toString(),
                                ColumnTypeFromName(m.value(QStringLiteral("type")).toString()) });
    }
    return columns;
}

namespace {

QString KindName(ApplyRow::Kind kind)
{
    switch (kind) {
    case ApplyRow::Insert: return QStringLiteral("insert");
    case ApplyRow::Delete: return QStringLiteral("delete");
    case ApplyRow::Update: break;
    }
    return QStringLiteral("update");
}

} // namespace

// Each row is a map of kind, key and values. The values are an array of [name, value] pairs rather
// than a map, so their order and any duplicate names survive.
QCborArray ApplyRowsToCbor(const QList<ApplyRow>& rows)
{
    QCborArray array;
    for (const ApplyRow& r : rows) {
        QCborMap m;
        m.insert(QStringLiteral("kind"), KindName(r.kind));
        m.insert(QStringLiteral("key"), ValueToCbor(r.key));
        QCborArray values;
        for (const auto& [name, value] : r.values)
            values.append(QCborArray { name, ValueToCbor(value) });
        m.insert(QStringLiteral("values"), values);
        array.append(m);
    }
    return array;
}

// rows is cleared first. On failure it keeps the rows decoded before the bad item. A missing key
// decodes as NULL, and a missing values entry gives a row with no values.
bool ApplyRowsFromCbor(const QCborArray& array, QList<ApplyRow>* rows, QString* error)
{
    rows->clear();
    for (const QCborValue& v : array) {
        if (!v.isMap()) {
            *error = QStringLiteral("保存的行格式不对");
            return false;
        }
        const QCborMap m = v.toMap();
        ApplyRow r;
        const QString kind = m.value(QStringLiteral("kind")).toString();
        if (kind == QLatin1String("insert"))
            r.kind = ApplyRow::Insert;
        else if (kind == QLatin1String("update"))
            r.kind = ApplyRow::Update;
        else if (kind == QLatin1String("delete"))
            r.kind = ApplyRow::Delete;
        else {
            *error = QStringLiteral("保存的行种类不对：%1").arg(kind);
            return false;
        }
        r.key = ValueFromCbor(m.value(QStringLiteral("key")));
        for (const QCborValue& pair : m.value(QStringLiteral("values")).toArray()) {
            const QCborArray p = pair.toArray();
            if (p.size() != 2 || !p.at(0).isString()) {
                *error = QStringLiteral("保存的行格式不对");
                return false;
            }
            r.values.append({ p.at(0).toString(), ValueFromCbor(p.at(1)) });
        }
        rows->append(r);
    }
    return true;
}

QCborMap ErrorReply(const QString& message)
{
    QCborMap m;
    m.insert(QStringLiteral("ok"), false);
    m.insert(QStringLiteral("error"), message);
    return m;
}

} // namespace Wire

// ---------------------------------------------------------------------------

namespace {

// Of the calls on this thread: whether the request of the last one went
// out, and how long a read waits for the next bytes (-1: without end).
thread_local bool t_requestSent = false;
// Each thread has its own copy, so a wait set by CallWithin on one thread does not affect calls on
// another.
thread_local int t_replyWaitMs = -1;

} // namespace

WireClient::WireClient() = default;

WireClient::~WireClient() { close(); }

// Any earlier socket is dropped first. Low delay sends small requests without waiting to merge
// them. On timeout the socket is closed again, so isConnected stays false.
bool WireClient::connectTo(const QString& host, quint16 port, int timeoutMs, QString* error)
{
    close();
    m_socket = new QTcpSocket;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(timeoutMs)) {
        if (error)
            *error = m_socket->errorString();
        close();
        return false;
    }
    return true;
}

// abort discards unsent data. The buffered bytes and asked opens belong to the dropped connection,
// so they are cleared with it.
void WireClient::close()
{
    if (!m_socket)
        return;
    m_socket->abort();
    delete m_socket;
    m_socket = nullptr;
    m_buffer.clear();
    m_asked.clear();
}

bool WireClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Closing before throwing means every later call fails with LinkError until connectTo succeeds
// again.
void WireClient::linkLost(const QString& what)
{
    QString message = QStringLiteral("与应用服务器的连接已断开");
    if (!what.isEmpty())
        message += QStringLiteral("：") + what;
    close();
    throw LinkError(message);
}

void WireClient::send(const QCborMap& request)
{
    // The flag goes true before the write, so a write that fails still counts as sent: the server
    // may have received part or all of the request.
    t_requestSent = false;
    if (!isConnected())
        linkLost(QString());
    const QByteArray frame = Wire::EncodeFrame(request);
    t_requestSent = true;
    if (m_socket->write(frame) != frame.size())
        linkLost(m_socket->errorString());
    // Most requests leave at once; only what the socket did not take is
    // waited for.
    m_socket->flush();
    // With t_replyWaitMs at -1 this waits without end.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(t_replyWaitMs))
            linkLost(m_socket->errorString());
    }
}

// Frames already buffered are taken before the socket is read, so a second frame that arrived with
// the first is returned without waiting. The socket is waited on only when it has no bytes ready.
QByteArray WireClient::readFrameBody()
{
    QByteArray body;
    for (;;) {
        const Wire::FrameState state = Wire::TakeFrameBody(m_buffer, &body);
        if (state == Wire::FrameState::Complete)
            break;
        if (state == Wire::FrameState::TooLarge)
            linkLost(QStringLiteral("应答过大"));
        // A timeout with the socket still connected means the server did not answer in time;
        // otherwise the socket's own error is reported.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(t_replyWaitMs))
            linkLost(m_socket->state() == QAbstractSocket::ConnectedState ? QStringLiteral("应用服务器没有应答") : m_socket->errorString());
        // An empty buffer takes the bytes read as they are, uncopied.
        if (m_buffer.isEmpty())
            m_buffer = m_socket->readAll();
        else
            m_buffer.append(m_socket->readAll());
    }
    return body;
}

// A body that cannot be decoded leaves the stream unframable, so the link is dropped instead of a
// ServerError being thrown.
QCborMap WireClient::readFrame()
{
    QCborMap reply;
    if (!Wire::ReadMessage(readFrameBody(), &reply))
        linkLost(QStringLiteral("应答格式不对"));
    return reply;
}

Wire::RowsReply WireClient::readRowsFrame(QList<QVariantList>* rows, StringBlock* texts)
{
    const QByteArray body = readFrameBody();
    Wire::RowsReply reply;
    if (!Wire::ReadRowsReply(body, &reply, rows, texts))
        linkLost(QStringLiteral("应答格式不对"));
    return reply;
}

// Answers to opens asked ahead come first on the link, so they are read off before this request;
// otherwise they would be taken as its reply. A reply without ok is treated as a failure.
QCborMap WireClient::roundTrip(const QCborMap& request)
{
    dropAsked();
    send(request);
    const QCborMap reply = readFrame();
    if (!reply.value(QStringLiteral("ok")).toBool())
        throw ServerError(reply.value(QStringLiteral("error")).toString());
    return reply;
}

// The request goes through send directly, not sendOpen, so an identical ask queued ahead is not
// reused: dropAsked reads and discards it.
void WireClient::openStreamed(int provider, const QString& sql, const RowBatch& batch, int firstRows, int batchRows)
{
    QCborMap request;
    request.insert(QStringLiteral("op"), QStringLiteral("open"));
    request.insert(QStringLiteral("provider"), provider);
    request.insert(QStringLiteral("sql"), sql);
    request.insert(QStringLiteral("stream"), true);
    request.insert(QStringLiteral("first"), firstRows);
    request.insert(QStringLiteral("batch"), batchRows);
    dropAsked();
    send(request);
    readOpen(&batch);
}

QString WireClient::call(const QString& method, const QStringList& args)
{
    QCborMap request;
    request.insert(QStringLiteral("op"), QStringLiteral("call"));
    request.insert(QStringLiteral("method"), method);
    request.insert(QStringLiteral("args"), QCborArray::fromStringList(args));
    return roundTrip(request).value(QStringLiteral("result")).toString();
}

// Reset puts the endless wait back even when the call throws.
QString ReplyWait::CallWithin(WireClient& link, const QString& method, const QStringList& args, int waitMs)
{
    // The wait holds for every read of this call's answer; any other call
    // waits without end, as a long report or a closing may take long.
    t_replyWaitMs = waitMs;
    struct Reset {
        ~Reset() { t_replyWaitMs = -1; }
    } reset;
    return link.call(method, args);
}

bool ReplyWait::RequestSent() { return t_requestSent; }

namespace {

QCborMap OpenRequest(int provider, const QString& sql)
{
    QCborMap request;
    request.insert(QStringLiteral("op"), QStringLiteral("open"));
    request.insert(QStringLiteral("provider"), provider);
    request.insert(QStringLiteral("sql"), sql);
    request.insert(QStringLiteral("batched"), true);
    return request;
}

} // namespace

// Only the head of the queue can match. With A then B asked, open(B) finds A at the head, so both
// answers are drained and B is sent again.
void WireClient::sendOpen(int provider, const QString& sql)
{
    if (!m_asked.isEmpty() && m_asked.first().provider == provider && m_asked.first().sql == sql) {
        m_asked.removeFirst();
        return;
    }
    dropAsked();
    send(OpenRequest(provider, sql));
}

Wire::RowSet WireClient::open(int provider, const QString& sql)
{
    sendOpen(provider, sql);
    return readOpen();
}

void WireClient::openInFrames(int provider, const QString& sql, const RowBatch& batch)
{
    sendOpen(provider, sql);
    readOpen(&batch);
}

// Nothing is read and the queue is not drained, so several asks can be outstanding; their answers
// arrive in the order they were sent.
void WireClient::ask(int provider, const QString& sql)
{
    send(OpenRequest(provider, sql));
    m_asked.append({ provider, sql });
}

// Each entry is removed before its answer is read. A ServerError affects only that answer, while a
// LinkError propagates after close has cleared the queue.
void WireClient::dropAsked()
{
    while (!m_asked.isEmpty()) {
        m_asked.removeFirst();
        try {
            readOpen();
        } catch (const ServerError&) {
            // an answer nobody waits for
        }
    }
}

// Frames are read until one arrives without more. Without batch, rows pile up across frames in
// set.rows. With batch, set.rows is cleared before each frame, so the callback sees only that
// frame's rows, and the returned set keeps columns only. texts is shared by every frame of the
// answer.
Wire::RowSet WireClient::readOpen(const RowBatch* batch)
{
    Wire::RowSet set;
    StringBlock texts;
    std::exception_ptr callerError;
    for (;;) {
        if (batch)
            set.rows.clear();
        const Wire::RowsReply reply = readRowsFrame(&set.rows, &texts);
        if (!reply.ok) {
            // If batch threw earlier, its error is rethrown in preference to the server's.
            if (callerError)
                std::rethrow_exception(callerError);
            throw ServerError(reply.error);
        }
        if (reply.hasColumns)
            set.columns = reply.columns;
        // *batch is false for an empty std::function. After the callback has thrown once it is not
        // called again.
        if (batch && *batch && !callerError) {
            try {
                (*batch)(set);
            } catch (...) {
                // The rest of the answer is read off the link all the same.
                callerError = std::current_exception();
            }
        }
        if (!reply.more)
            break;
    }
    if (callerError)
        std::rethrow_exception(callerError);
    if (batch)
        set.rows.clear();
    return set;
}

// A reply without affected gives 0.
qint64 WireClient::exec(int provider, const QString& sql)
{
    QCborMap request;
    request.insert(QStringLiteral("op"), QStringLiteral("exec"));
    request.insert(QStringLiteral("provider"), provider);
    request.insert(QStringLiteral("sql"), sql);
    return roundTrip(request).value(QStringLiteral("affected")).toInteger();
}

qint64 WireClient::apply(int provider, const QString& table, const QString& keyColumn, const QList<Wire::ApplyRow>& rows)
{
    QCborMap request;
    request.insert(QStringLiteral("op"), QStringLiteral("apply"));
    request.insert(QStringLiteral("provider"), provider);
    request.insert(QStringLiteral("table"), table);
    request.insert(QStringLiteral("key"), keyColumn);
    request.insert(QStringLiteral("rows"), Wire::ApplyRowsToCbor(rows));
    return roundTrip(request).value(QStringLiteral("affected")).toInteger();
}
