// The local database's two connections opened again after a backup, a
// restore or an exchange closed them: in place, under the same names, with
// nothing added twice and the handles copied before still good.
#include "clientfixture.h"
#include "shell/workscope.h"

#include <QSqlQuery>

namespace {

QStringList* g_messages = nullptr;

void Keep(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_messages)
        g_messages->append(text);
}

} // namespace

TEST_F(ClientFixture, ReopeningTheLocalDatabasesAddsNoConnectionNameTwice)
{
    QSqlDatabase copied = m_module->Dbsetdata; // as a window keeps it
    QStringList messages;
    g_messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(Keep);
    for (int i = 0; i < 3; ++i) {
        LocalClosedScope closed;
    }
    QString error;
    const bool reopened = m_module->OpenLocalDatabases(&error);
    qInstallMessageHandler(previous);
    g_messages = nullptr;
    ASSERT_TRUE(reopened) << error.toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("duplicate connection name")).isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("still in use")).isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_module->Dbywdata.connectionName(), QStringLiteral("truth"));
    EXPECT_EQ(m_module->Dbsetdata.connectionName(), QStringLiteral("health"));
    for (QSqlDatabase db : { m_module->Dbywdata, m_module->Dbsetdata, copied }) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from readset")) && q.next()) << db.connectionName().toStdString();
    }
}
