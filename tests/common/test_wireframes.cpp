// The framing itself, piece by piece as the bytes may come off a socket:
// every case of the link's frame table, with a limit of its own.
#include "framecases.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <QCborArray>

namespace {

// Each case's pieces are added to one buffer as a socket would deliver them. After each piece,
// frames are taken until TakeFrame returns Incomplete, counting whole messages. Any other state is
// a fault and ends the case. A case without a fault must leave the buffer empty.
TEST(WireFrames, EachCaseGivesItsWholeMessagesThenItsFault)
{
    QCborMap message;
    message.insert(QStringLiteral("ok"), true);
    message.insert(QStringLiteral("result"), QStringLiteral("默认帐套"));
    // FrameCases and TakeFrame get the same limit, so the cases built around it land on the limit
    // that TakeFrame enforces.
    constexpr qsizetype kLimit = 1000;
    for (const FrameCase& c : FrameCases(message, kLimit)) {
        SCOPED_TRACE(c.what);
        QByteArray buffer;
        int whole = 0;
        bool fault = false;
        for (const QByteArray& piece : c.pieces) {
            buffer.append(piece);
            for (;;) {
                QCborMap taken;
                const Wire::FrameState state = Wire::TakeFrame(buffer, &taken, kLimit);
                if (state == Wire::FrameState::Incomplete)
                    break;
                if (state != Wire::FrameState::Complete) {
                    fault = true;
                    break;
                }
                EXPECT_EQ(taken, message);
                ++whole;
            }
            if (fault)
                break;
        }
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(fault, c.fault);
        if (!c.fault)
            EXPECT_TRUE(buffer.isEmpty());
    }
}

TEST(WireFrames, TheLimitIsTheReceiversAndTellsALengthBeyondItApart)
{
    // The length alone decides: 2000 over a limit of 1000 is TooLarge before the body arrives, and
    // all 14 bytes stay in the buffer. Under a limit of 4000, the same bytes are only Incomplete.
    QByteArray buffer = LengthOnly(2000) + QByteArray(10, 'x');
    QCborMap taken;
    EXPECT_EQ(Wire::TakeFrame(buffer, &taken, 1000), Wire::FrameState::TooLarge);
    EXPECT_EQ(buffer.size(), 14) << "nothing taken";
    EXPECT_EQ(Wire::TakeFrame(buffer, &taken, 4000), Wire::FrameState::Incomplete);
    // Replies may be as large as the client's own limit.
    QByteArray reply = LengthOnly(quint32(Wire::kMaxFrameBytes));
    // With no limit given, TakeFrame uses kMaxFrameBytes: a length equal to it waits for more
    // bytes, and one past it is TooLarge.
    EXPECT_EQ(Wire::TakeFrame(reply, &taken), Wire::FrameState::Incomplete);
    reply = LengthOnly(quint32(Wire::kMaxFrameBytes + 1));
    EXPECT_EQ(Wire::TakeFrame(reply, &taken), Wire::FrameState::TooLarge);
}

TEST(WireFrames, ItemsAndNestingBeyondTheBoundsAreFoundBeforeAnythingIsBuilt)
{
    const Wire::ItemBounds bounds { 10, 3 };
    auto array = [](int n) {
        QCborArray a;
        for (int i = 0; i < n; ++i)
            a.append(QString());
        return a;
    };
    auto nested = [](int depth) {
        QCborValue v(1);
        for (int i = 0; i < depth; ++i)
            v = QCborArray { v };
        return v;
    };
    // A count given up front that the bytes do not hold.
    const QByteArray promised = QByteArray("\xa1\x61" "a" "\x9a\x00\x10\x00\x00", 8) + QByteArray(3, char(0x60));
    struct Case {
        const char* what;
        QByteArray body;
        bool within;
    };
    const Case cases[] = {
        { "a map of one key and eight texts: ten items", QCborMap { { QStringLiteral("a"), array(7) } }.toCborValue().toCbor(), true },
        { "one text more", QCborMap { { QStringLiteral("a"), array(8) } }.toCborValue().toCbor(), false },
        { "map keys count", QCborMap { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 } }.toCborValue().toCbor(), false },
        { "three levels", QCborMap { { QStringLiteral("a"), nested(2) } }.toCborValue().toCbor(), true },
        { "four levels", QCborMap { { QStringLiteral("a"), nested(3) } }.toCborValue().toCbor(), false },
        { "a count beyond the bounds, not sent", promised, false },
        { "bytes that are no CBOR: for decoding to report", QByteArrayLiteral("\xff\xfe"), true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Wire::WithinBounds(c.body, bounds), c.within) << c.what;
        // Two copies are queued, so an over-bounds frame must be removed alone. The buffer must
        // then hold exactly the second copy, with nothing decoded into taken.
        QByteArray buffer = FrameOfBody(c.body) + FrameOfBody(c.body);
        QCborMap taken;
        const Wire::FrameState state = Wire::TakeFrame(buffer, &taken, 1000, bounds);
        // Bodies within bounds, including bytes that are not CBOR, are only checked by
        // WithinBounds here; rejecting them is left to decoding.
        if (!c.within) {
            EXPECT_EQ(state, Wire::FrameState::TooComplex) << c.what;
            EXPECT_TRUE(taken.isEmpty()) << c.what;
            EXPECT_EQ(buffer, FrameOfBody(c.body)) << c.what << ": the frame is taken";
        }
    }
}

} // namespace
