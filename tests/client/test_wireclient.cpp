// The client's end of the link against a stand-in server that answers with
// bytes of its choosing: every case of the frame table, garbage, and a
// server that closes without answering. A bad answer is the link error,
// never a hang or a wrong result.
#include "clientfixture.h"
#include "framecases.h"

namespace {

QCborMap Answer(const QString& result)
{
    QCborMap m = ScriptedServer::Ok();
    m.insert(QStringLiteral("result"), result);
    return m;
}

TEST(WireClientFrames, TheClientTakesEveryFrameCaseAsTheLinkRequires)
{
    for (const FrameCase& c : FrameCases(Answer(QStringLiteral("默认帐套")), Wire::kMaxFrameBytes)) {
        SCOPED_TRACE(c.what);
        // The first call is answered with the case's bytes, the calls those
        // already answer with nothing, and the one after with a new answer.
        std::atomic<int> served { 0 };
        ScriptedServer server(ScriptedServer::RawReply([&](const QCborMap&) {
            const int n = served++;
            if (n == 0)
                return c.pieces;
            if (n < c.whole)
                return QList<QByteArray> {};
            return QList<QByteArray> { Wire::EncodeFrame(Answer(QStringLiteral("再来"))) };
        }));
        WireClient client;
        ASSERT_TRUE(client.connectTo(QStringLiteral("127.0.0.1"), server.port));
        for (int i = 0; i < c.whole; ++i)
            EXPECT_EQ(client.call(QStringLiteral("getzt")), QStringLiteral("默认帐套")) << "answer " << i;
        if (c.fault) {
            try {
                client.call(QStringLiteral("getzt"));
                ADD_FAILURE() << "a broken answer was taken";
            } catch (const LinkError& e) {
                EXPECT_TRUE(e.text().startsWith(QStringLiteral("与应用服务器的连接已断开"))) << e.text().toStdString();
            }
            EXPECT_FALSE(client.isConnected());
        } else {
            EXPECT_EQ(client.call(QStringLiteral("getzt")), QStringLiteral("再来"));
        }
    }
}

TEST(WireClientFrames, GarbageOrSilenceFromTheServerIsTheLinkError)
{
    struct Case {
        const char* what;
        QList<QByteArray> pieces;
        QString why; // what the link error adds
    };
    const Case cases[] = {
        { "a web server's answer", { QByteArrayLiteral("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n") }, QStringLiteral("应答过大") },
        { "a map of the wrong shape", { FrameOfBody(QByteArrayLiteral("\xa1\x61")) }, QStringLiteral("应答格式不对") },
        { "closed without an answer", { QByteArray() }, QString() },
        { "half an answer, then closed", { Wire::EncodeFrame(Answer(QStringLiteral("x"))).left(5), QByteArray() }, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> answered { false };
        ScriptedServer server(ScriptedServer::RawReply([&](const QCborMap&) {
            answered = true;
            return c.pieces;
        }));
        WireClient client;
        ASSERT_TRUE(client.connectTo(QStringLiteral("127.0.0.1"), server.port));
        try {
            client.call(QStringLiteral("getzt"));
            ADD_FAILURE() << "an answer was taken";
        } catch (const LinkError& e) {
            if (!c.why.isEmpty())
                EXPECT_TRUE(e.text().endsWith(c.why)) << e.text().toStdString();
        }
        EXPECT_TRUE(answered);
        EXPECT_FALSE(client.isConnected());
    }
}

} // namespace
