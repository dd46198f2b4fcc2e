#pragma once
#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QTcpSocket;
class StringBlock;

namespace Wire {
struct RowsReply;
}

// The link between client and server: TCP, each frame a 4-byte big-endian
// length followed by one CBOR map. Requests: call, open, exec, apply.
namespace Wire {

enum class ColumnType { Integer, Float, Text, Blob };

// A column of figures (amounts, quantities): a number, where text columns
// hold numbers of documents, goods, cards and the like as written.
inline bool IsFigure(ColumnType type) { return type == ColumnType::Integer || type == ColumnType::Float; }

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
};

// Rows of a provider query. A NULL stays an invalid QVariant, distinct from
// 0 and "". Duplicate column names are kept, in select order.
struct RowSet {
    QList<Column> columns;
    QList<QVariantList> rows;
    int indexOf(const QString& name) const; // first column of that name (any case), -1 when none
};

// One changed row for apply: the key value and the new values by column.
struct ApplyRow {
    enum Kind { Insert, Update, Delete };
    Kind kind = Update;
    QVariant key;
    QList<QPair<QString, QVariant>> values;
};

// Both ends of the link frame and code their messages here.
//
// Requests (key "op"):
//   call:  method (text), args (array of texts)
//   open:  provider (1-6), sql; optional stream (bool), first and batch
//          (row counts of the first and of later frames); or optional
//          batched (bool)
//   exec:  provider, sql
//   apply: provider, table, key (column), rows (see ApplyRowsToCbor)
// Replies: ok (bool); on failure error (text); on success result (call),
// columns and rows (open) or affected (exec, apply).
// A streamed open is answered in several frames: the first carries the
// columns (their types hold for every later frame) and the first rows,
// each later one more rows; every frame but the last has more = true. An
// error frame (ok false) after the first ends the answer. A batched open is
// answered in frames too, but the rows are those of the single frame: the
// values as the database holds them, and the columns, typed over all rows,
// in the last frame (the one without more = true); the server reads on
// while the client takes the frames before. Without stream or batched the
// answer is one frame.

// The largest frame a client takes from the server (an answer such as the
// rows of a large report). Requests to the server have a limit of their own,
// far lower: see the server's session limits.
constexpr qsizetype kMaxFrameBytes = 256 * 1024 * 1024;

// The frame of one message: 4-byte big-endian length, then the CBOR map.
QByteArray EncodeFrame(const QCborMap& message);

enum class FrameState { Incomplete, Complete, TooLarge, TooComplex, Invalid };
// Takes the first whole frame off the front of buffer. TooLarge: the length
// is beyond maxBytes (nothing is taken); Invalid: a body that is not one
// CBOR map and nothing after it. Either way the link is beyond repair.
FrameState TakeFrame(QByteArray& buffer, QCborMap* message, qsizetype maxBytes = kMaxFrameBytes);

// What decoding one message may build: its items (every value, map key and
// container counts as one) and how deep its containers nest. Decoding costs
// tens of bytes per item, so a small frame of many tiny items would cost
// far more memory than its bytes.
struct ItemBounds {
    qsizetype items = 0;
    int depth = 0;
};
// As TakeFrame, and TooComplex (the frame taken, nothing built) when the
// body goes beyond the bounds, which a scan finds before decoding.
FrameState TakeFrame(QByteArray& buffer, QCborMap* message, qsizetype maxBytes, const ItemBounds& bounds);
// Whether a body stays within the bounds; a body that is no CBOR at all
// passes here (decoding reports it).
bool WithinBounds(const QByteArray& body, const ItemBounds& bounds);
// The message of a frame's body; false when it is not one CBOR map and
// nothing after it.
bool ReadMessage(const QByteArray& body, QCborMap* message);
// The body of the first whole frame, unread: never Invalid.
FrameState TakeFrameBody(QByteArray& buffer, QByteArray* body, qsizetype maxBytes = kMaxFrameBytes);

QString ColumnTypeName(ColumnType type); // "integer", "float", "text", "blob"
ColumnType ColumnTypeFromName(const QString& name);

// Values: NULL (invalid QVariant) <-> CBOR null, qint64, double, text, bytes.
QCborValue ValueToCbor(const QVariant& value);
// What a value travels as (a bool as an integer, any other value as text).
enum class ValueClass { Null, Integer, Real, Bytes, Text };
ValueClass ClassOf(const QVariant& value);
QVariant ValueFromCbor(const QCborValue& value);

QCborArray ColumnsToCbor(const QList<Column>& columns);
QList<Column> ColumnsFromCbor(const QCborArray& array);

QCborArray ApplyRowsToCbor(const QList<ApplyRow>& rows);
// False with *error set when an item is not a row of apply.
bool ApplyRowsFromCbor(const QCborArray& array, QList<ApplyRow>* rows, QString* error);

QCborMap ErrorReply(const QString& message);

} // namespace Wire

// The link to the server is gone (closed, dropped, never made).
class LinkError : public std::runtime_error {
public:
    explicit LinkError(const QString& message) : std::runtime_error(message.toStdString()) { }
    QString text() const { return QString::fromStdString(what()); }
};

// The server answered with an error (an exception inside a method or a
// failed statement); the link is still up.
class ServerError : public std::runtime_error {
public:
    explicit ServerError(const QString& message) : std::runtime_error(message.toStdString()) { }
    QString text() const { return QString::fromStdString(what()); }
};

// The client side of the link: blocking calls on the caller's thread that
// run no event loop, so no timer fires inside a call.
class WireClient {
public:
    WireClient();
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // Connects; false with *error set when the server cannot be reached.
    bool connectTo(const QString& host, quint16 port, int timeoutMs = 5000, QString* error = nullptr);
    void close();
    bool isConnected() const;

    // An automation method by name with its text arguments (without the
    // trailing returnstring): the text of returnstring.
    QString call(const QString& method, const QStringList& args = {});
    // SQL through provider 1-6 (asked for batched: the same rows as one
    // frame would carry, taken while the server reads on).
    Wire::RowSet open(int provider, const QString& sql);
    // The same answered in frames: batch gets the columns and the rows of
    // each frame as it arrives (columns are the same in every call), on the
    // caller's thread and inside this call, which returns after the last
    // frame. An error of the server after the first frame throws
    // ServerError; an error thrown by batch ends the call after the
    // remaining frames were read, so the link stays usable.
    using RowBatch = std::function<void(const Wire::RowSet& batch)>;
    void openStreamed(int provider, const QString& sql, const RowBatch& batch, int firstRows = 200, int batchRows = 5000);
    // An open (batched) read frame by frame as the server reads on: batch
    // gets the rows of each frame as it arrives (the columns with the
    // last), as openStreamed gives them; nothing is kept.
    void openInFrames(int provider, const QString& sql, const RowBatch& batch);
    // Sends an open now and reads nothing: the server works on it while
    // the caller reads the answers asked before. The next open of the same
    // provider and statement takes its answer; any other request first
    // reads the answers still waiting and drops them.
    void ask(int provider, const QString& sql);
    qint64 exec(int provider, const QString& sql);
    // Saves edited, appended or deleted rows of a table: rows affected.
    qint64 apply(int provider, const QString& table, const QString& keyColumn, const QList<Wire::ApplyRow>& rows);

private:
    // Sends one request and waits, without an event loop, for its reply;
    // a reply with ok false throws ServerError, a broken link LinkError.
    QCborMap roundTrip(const QCborMap& request);
    void send(const QCborMap& request);
    // The rows of the answer to the open sent last of those unread; with
    // batch, each frame's rows go to it instead, with the columns as far
    // as they came.
    Wire::RowSet readOpen(const RowBatch* batch = nullptr);
    // Sends the open unless it was asked ahead and is next to be answered.
    void sendOpen(int provider, const QString& sql);
    // Reads the answers to the opens asked ahead and drops them.
    void dropAsked();
    // The next reply frame as it stands (ok or not).
    QCborMap readFrame();
    QByteArray readFrameBody();
    // The next frame of an open's answer: its rows appended to rows; a
    // frame that is not a map loses the link.
    Wire::RowsReply readRowsFrame(QList<QVariantList>* rows, StringBlock* texts);
    [[noreturn]] void linkLost(const QString& what);
    QTcpSocket* m_socket = nullptr;
    QByteArray m_buffer; // bytes read past the last whole reply
    struct Asked {
        int provider;
        QString sql;
    };
    QList<Asked> m_asked; // opens sent ahead, in the order of their answers
};
