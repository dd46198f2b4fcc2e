#pragma once
#include <QCborMap>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

class QTcpSocket;

// The link between client and server: TCP, each frame a 4-byte big-endian
// length followed by one CBOR map. Requests: call, open, exec, apply.
namespace Wire {

enum class ColumnType { Integer, Float, Text, Blob };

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
    // SQL through provider 1-6.
    Wire::RowSet open(int provider, const QString& sql);
    qint64 exec(int provider, const QString& sql);
    // Saves edited, appended or deleted rows of a table: rows affected.
    qint64 apply(int provider, const QString& table, const QString& keyColumn, const QList<Wire::ApplyRow>& rows);

private:
    QCborMap roundTrip(const QCborMap& request);
    QTcpSocket* m_socket = nullptr;
    int m_timeoutMs = 0; // 0: wait as long as the server works
};
