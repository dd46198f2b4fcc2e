// The staff sign-in mode against a real server: each sign-in is one
// timebook row on the business date with the clock's time, a second swipe
// of the same card and shift is only reported, an unknown card is refused,
// nothing is sent without a card or a shift, and the window stays open for
// the next employee throughout. The clock pauses while a failed time
// request is being reported.
#include "loginfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

class SignIn : public LoginFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoginFixture::SetUp());
        // Two employees with sign-in cards.
        for (const char* sql : { "insert or ignore into employee (id, number, name, qdkh) values (501, 'E01', '王芳', '8001')",
                                 "insert or ignore into employee (id, number, name, qdkh) values (502, 'E02', '赵强', '8002')" })
            OnSet(S(sql));
    }
    int Rows(const QString& where = QString())
    {
        return One(QStringLiteral("select count(*) from timebook") + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where)).toInt();
    }
    // What OK showed, one box.
    QString Ok(TFdialog& d)
    {
        const qsizetype before = m_captured->shown.size();
        d.OkButton->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.Results.isEmpty());
        EXPECT_EQ(m_captured->shown.size(), before + 1);
        return m_captured->shown.size() > before ? m_captured->shown.last().text : QString();
    }
};

TEST_F(SignIn, StaffSignInOneAfterAnotherOnTheServersDate)
{
    As(S("超级用户"));
    m_main->BusinessDate = S("2011-03-15"); // not the server's date: not filed
    // The server runs on this machine: its date is today's.
    const QString day = QDate::currentDate().toString(S("yyyy-MM-dd"));
    const int before = Rows();
    QString shownTime;
    bool ran = false;
    const DialogRunner previous = SetDialogRunner([&](TFdialog& d) {
        ran = true;
        d.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.windowTitle(), S("职员签到"));
        EXPECT_EQ(d.OkButton->text(), S("签到(&Q)"));
        EXPECT_EQ(d.CancelButton->text(), S("退出(&C)"));
        EXPECT_TRUE(d.Timer1.isActive());
        EXPECT_EQ(d.Timer1.interval(), 1000);
        auto* clock = d.Find<QLabel>(S("dqtime"));
        ASSERT_NE(clock, nullptr);
        EXPECT_TRUE(QRegularExpression(S("^\\d\\d:\\d\\d:\\d\\d$")).match(clock->text()).hasMatch()) << clock->text().toStdString();
        auto* shift = d.Find<QComboBox>(S("combobox1"));
        auto* card = d.Find<QLineEdit>(S("maskedit1"));
        EXPECT_EQ(shift->count(), 6);
        EXPECT_EQ(shift->currentText(), S("早班上班"));
        EXPECT_EQ(card->echoMode(), QLineEdit::Password);

        // Nothing is sent without a card or a shift.
        EXPECT_EQ(Ok(d), S("请输入签到卡号。"));
        card->setText(S("8001"));
        shift->setCurrentIndex(-1);
        EXPECT_EQ(Ok(d), S("请选择班时。"));
        EXPECT_EQ(Rows(), before);

        shift->setCurrentIndex(shift->findText(S("中班上班")));
        shownTime = clock->text();
        const QString first = Ok(d);
        EXPECT_TRUE(first.startsWith(S("王芳中班上班【") + day + S(" "))) << first.toStdString();
        EXPECT_TRUE(first.endsWith(S("】")));
        EXPECT_EQ(card->text(), S("8001")); // the field keeps its value,
        EXPECT_EQ(card->selectedText(), S("8001")); // ready to be replaced by the next card
        EXPECT_EQ(shift->currentText(), S("中班上班"));
        EXPECT_EQ(Ok(d), S("王芳中班上班已刷卡。"));

        card->setText(S("9999"));
        EXPECT_EQ(Ok(d), S("签到卡号不正确，请重新输入。"));
        card->setText(S("8002"));
        EXPECT_TRUE(Ok(d).startsWith(S("赵强中班上班【") + day + S(" ")));
        d.CancelButton->click();
        EXPECT_FALSE(d.Timer1.isActive());
    });
    const DialogOutcome outcome = AskDialog(S("职员签到"));
    SetDialogRunner(previous);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(outcome.results.isEmpty());
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(Rows(), before + 2);
    EXPECT_EQ(Rows(S("rq='%1' and employeeid=501 and bsmc='中班上班'").arg(day)), 1);
    EXPECT_EQ(Rows(S("rq='%1' and employeeid=502 and bsmc='中班上班'").arg(day)), 1);
    // The time sent is the clock's, as last shown (at most a second old).
    const QString recorded = One(S("select qdtime from timebook where employeeid=501 and rq='%1'").arg(day));
    const QTime a = QTime::fromString(shownTime, S("hh:mm:ss"));
    const QTime b = QTime::fromString(recorded, S("hh:mm:ss"));
    ASSERT_TRUE(a.isValid() && b.isValid()) << recorded.toStdString();
    EXPECT_LE(qAbs(a.secsTo(b)), 2);
}

TEST_F(SignIn, TheMenuCommandOpensTheSignInMode)
{
    EXPECT_TRUE(DialogModeAvailable(S("职员签到")));
    As(S("超级用户"));
    DialogScript script;
    WindowFields fields;
    fields.set(S("DialogMode"), S("职员签到"));
    OpenWindow(S("TFdialog"), fields);
    EXPECT_EQ(script.modes, QStringList { S("职员签到") });
}

// The sign-in mode against a stand-in server whose answers a real one does
// not give: a clock that fails and a write that fails.
class SignInStandIn : public ClientFixture {
protected:
    void Start(std::function<QCborMap(const QString& method, const QCborMap& request)> reply)
    {
        m_server = std::make_unique<ScriptedServer>([reply](const QCborMap& request) {
            if (request.value(QStringLiteral("op")).toString() == QLatin1String("open"))
                return ScriptedServer::Rows();
            return reply(request.value(QStringLiteral("method")).toString(), request);
        });
        m_module->ConnectServer(QStringLiteral("127.0.0.1"), m_server->port);
        m_captured->shown.clear();
    }
    static QCborMap Result(const QString& text)
    {
        QCborMap m = ScriptedServer::Ok();
        m.insert(QStringLiteral("result"), text);
        return m;
    }
    void TearDown() override
    {
        m_main.reset();
        Fmain = nullptr;
        m_server.reset();
        ClientFixture::TearDown();
    }
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<TFmain> m_main;
};

// A time request that fails is reported once; the clock waits for the box.
TEST_F(SignInStandIn, TheClockPausesWhileAFailedTimeRequestIsReported)
{
    Start([](const QString& method, const QCborMap&) {
        return method == QLatin1String("getnowtime") ? Wire::ErrorReply(QStringLiteral("clock broken")) : ScriptedServer::Ok();
    });
    int boxes = 0;
    bool pausedDuringBox = true;
    TFdialog dialog;
    const MessagePresenter previous = SetMessagePresenter([&](const QString&, const QString&) {
        ++boxes;
        if (dialog.Timer1.isActive())
            pausedDuringBox = false;
    });
    dialog.DialogMode = S("职员签到");
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(pausedDuringBox);
    EXPECT_TRUE(dialog.Timer1.isActive()); // running again once the box is closed
    QMetaObject::invokeMethod(&dialog.Timer1, "timeout");
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(pausedDuringBox);
    dialog.reject();
    EXPECT_FALSE(dialog.Timer1.isActive());
    SetMessagePresenter(previous);
}

// The record sent: business date, the clock's time, card, shift; a failed
// write answers "操作失败。".
TEST_F(SignInStandIn, AFailedWriteShowsTheFailureAndTheRecordIsTheBusinessDateAndTheShownTime)
{
    QStringList sent;
    Start([&sent](const QString& method, const QCborMap& request) {
        if (method == QLatin1String("getnowtime"))
            return Result(QStringLiteral("08:59:58"));
        if (method == QLatin1String("zyqd")) {
            sent.append(request.value(QStringLiteral("args")).toArray().toVariantList().value(0).toString());
            return Result(QStringLiteral("false"));
        }
        return ScriptedServer::Ok();
    });
    m_main = std::make_unique<TFmain>();
    Fmain = m_main.get();
    m_main->BusinessDate = S("2010-07-01");
    TFdialog dialog;
    dialog.DialogMode = S("职员签到");
    dialog.show();
    QCoreApplication::processEvents();
    dialog.Find<QComboBox>(S("combobox1"))->setCurrentIndex(5);
    dialog.Find<QLineEdit>(S("MaskEdit1"))->setText(S("77|01"));
    dialog.OkButton->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.Results.isEmpty());
    ASSERT_EQ(m_captured->shown.size(), 1);
    EXPECT_EQ(m_captured->shown.first(), (Shown { S("操作失败。"), S("提示") }));
    // A "|" typed in the card cannot shift the items.
    EXPECT_EQ(sent, QStringList { S("2010-07-01|08:59:58|77｜01|晚班下班") });
    dialog.reject();
}

// A swipe takes its date and time from one reading of the server's clock:
// 23:59 on the 6th is filed on the 6th whatever the terminal's business date
// or its own clock says.
TEST_F(SignInStandIn, TheSwipeTakesTheServersDateAndTime)
{
    QStringList sent;
    Start([&sent](const QString& method, const QCborMap& request) {
        const QVariantList args = request.value(QStringLiteral("args")).toArray().toVariantList();
        if (method == QLatin1String("getnowtime"))
            return Result(QStringLiteral("23:58:59"));
        if (method == QLatin1String("getnowdatetime"))
            return Result(QStringLiteral("2026-03-06 23:59:00"));
        if (method == QLatin1String("zyqd")) {
            sent.append(args.value(0).toString());
            return Result(QStringLiteral("张三早班上班【2026-03-06 23:59:00】"));
        }
        return ScriptedServer::Ok();
    });
    m_main = std::make_unique<TFmain>();
    Fmain = m_main.get();
    m_main->BusinessDate = S("2026-03-07");
    TFdialog dialog;
    dialog.DialogMode = S("职员签到");
    dialog.show();
    QCoreApplication::processEvents();
    dialog.Find<QLineEdit>(S("MaskEdit1"))->setText(S("5301"));
    dialog.OkButton->click();
    EXPECT_EQ(sent, QStringList { S("2026-03-06|23:59:00|5301|早班上班") });
    dialog.reject();
}

} // namespace
