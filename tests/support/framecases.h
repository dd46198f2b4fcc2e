#pragma once
// The frame cases both ends of the link must take alike: the bytes of one
// message as they may arrive (split, doubled) and the faults that end the
// link (a length beyond the limit, CBOR that is not a map, bytes after the
// map, bytes that are no CBOR at all).
#include "wire.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QList>
#include <QStringList>
#include <QtEndian>

// The request of a call by name, as the client sends it.
inline QCborMap CallRequest(const QString& method, const QStringList& args = {})
{
    QCborMap request;
    request.insert(QStringLiteral("op"), QStringLiteral("call"));
    request.insert(QStringLiteral("method"), method);
    request.insert(QStringLiteral("args"), QCborArray::fromStringList(args));
    return request;
}

struct FrameCase {
    const char* what;
    QList<QByteArray> pieces; // sent one after the other
    int whole = 0;            // whole messages served before any fault
    bool fault = false;       // the link ends after them
};

inline QByteArray FrameOfBody(const QByteArray& body)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

inline QByteArray LengthOnly(quint32 length)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, header.data());
    return header;
}

// message: the map one end sends (a request or a reply); limit: the largest
// frame the receiving end takes.
inline QList<FrameCase> FrameCases(const QCborMap& message, qsizetype limit)
{
    const QByteArray frame = Wire::EncodeFrame(message);
    const QByteArray body = frame.mid(4);
    return {
        { "one frame in one read", { frame }, 1, false },
        { "a header split across reads", { frame.left(2), frame.mid(2) }, 1, false },
        { "a body split across reads", { frame.left(6), frame.mid(6, 3), frame.mid(9) }, 1, false },
        { "two frames in one read", { frame + frame }, 2, false },
        { "a frame and the start of the next", { frame + frame.left(3), frame.mid(3) }, 2, false },
        { "a length beyond the limit", { LengthOnly(quint32(limit + 1)) + QByteArray(64, 'x') }, 0, true },
        { "CBOR that is not a map", { FrameOfBody(QCborArray { 1, 2 }.toCborValue().toCbor()) }, 0, true },
        { "bytes after the map", { FrameOfBody(body + QByteArray(1, '\0')) }, 0, true },
        { "a good frame, then bytes after the map", { frame + FrameOfBody(body + QByteArrayLiteral("zz")) }, 1, true },
        { "bytes that are no CBOR", { FrameOfBody(QByteArrayLiteral("\xff\xfe garbage")) }, 0, true },
    };
}
