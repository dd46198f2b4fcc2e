// The framing itself, piece by piece as the bytes may come off a socket:
// every case of the link's frame table, with a limit of its own.
#include "framecases.h"
#include "wire.h"

#include <gtest/gtest.h>

namespace {

TEST(WireFrames, EachCaseGivesItsWholeMessagesThenItsFault)
{
    QCborMap message;
    message.insert(QStringLiteral("ok"), true);
    message.insert(QStringLiteral("result"), QStringLiteral("默认帐套"));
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
    QByteArray buffer = LengthOnly(2000) + QByteArray(10, 'x');
    QCborMap taken;
    EXPECT_EQ(Wire::TakeFrame(buffer, &taken, 1000), Wire::FrameState::TooLarge);
    EXPECT_EQ(buffer.size(), 14) << "nothing taken";
    EXPECT_EQ(Wire::TakeFrame(buffer, &taken, 4000), Wire::FrameState::Incomplete);
    // Replies may be as large as the client's own limit.
    QByteArray reply = LengthOnly(quint32(Wire::kMaxFrameBytes));
    EXPECT_EQ(Wire::TakeFrame(reply, &taken), Wire::FrameState::Incomplete);
    reply = LengthOnly(quint32(Wire::kMaxFrameBytes + 1));
    EXPECT_EQ(Wire::TakeFrame(reply, &taken), Wire::FrameState::TooLarge);
}

} // namespace
