// What one step of a joined transaction read is handed to the next step of
// the same call only while it is what a read would find: no row of the
// connection changed since, the same document, the same transaction.
#include "writerfixture.h"

#include "records/wholetransaction.h"

namespace {

class JoinedHandOver : public WriterFixture {
protected:
    int Handed(qint64 id)
    {
        const std::any value = JoinedTransaction::Handed(m_session.db, QStringLiteral("lines"), id);
        const int* lines = std::any_cast<int>(&value);
        return lines ? *lines : -1;
    }
};

TEST_F(JoinedHandOver, IsGivenBackOnlyWhileNothingChanged)
{
    // Outside a joined transaction nothing is kept.
    JoinedTransaction::Hand(m_session.db, QStringLiteral("lines"), 7, 3);
    EXPECT_EQ(Handed(7), -1);
    {
        JoinedTransaction whole(m_session.db);
        JoinedTransaction::Hand(m_session.db, QStringLiteral("lines"), 7, 3);
        EXPECT_EQ(Handed(7), 3);
        EXPECT_EQ(Handed(7), 3) << "read again, still there";
        EXPECT_EQ(Handed(8), -1) << "another document";
        Exec(QStringLiteral("select count(*) from goods"));
        EXPECT_EQ(Handed(7), 3) << "a read changes nothing";
        Exec(QStringLiteral("insert into goods (id, name) values (900, 'x')"));
        EXPECT_EQ(Handed(7), -1) << "a row added since";
        JoinedTransaction::Hand(m_session.db, QStringLiteral("lines"), 7, 4);
        EXPECT_EQ(Handed(7), 4);
        Exec(QStringLiteral("update goods set name='y' where id=900"));
        EXPECT_EQ(Handed(7), -1) << "a row changed since";
        JoinedTransaction::Hand(m_session.db, QStringLiteral("lines"), 7, 5);
    }
    EXPECT_EQ(Handed(7), -1) << "the transaction ended";
    JoinedTransaction again(m_session.db);
    EXPECT_EQ(Handed(7), -1) << "nor in the next one";
}

} // namespace
