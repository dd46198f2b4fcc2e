// Head office's import window moves a branch it took in under the wrong
// store: the clerk picks the store the branch was taken in under and the
// store it should have had, is asked with what will move, and the server
// moves it; answered no, nothing changes.
#include "exchangewindowfixture.h"

#include "exchange/Ufdtozb.h"
#include "exchange/Ugetfddata.h"

#include <QPushButton>

namespace {

using namespace exchangewindows;
using namespace Qt::Literals::StringLiterals;

class StoreFix : public ExchangeWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ExchangeWindowFixture::SetUp());
        m_keptQuestion = SetQuestionPresenter([this](const QString& text, const QString&) {
            questions << text;
            return answer;
        });
        m_keptChoose = FindWindowOpener(u"TFchoose"_s);
        RegisterWindowOpener(u"TFchoose"_s, [this](WindowFields& fields) {
            EXPECT_EQ(fields.value(u"ChooseMode"_s), u"分店仓库选择"_s);
            ASSERT_FALSE(picks.isEmpty());
            const auto [id, name] = picks.takeFirst();
            fields.set(u"Picked"_s, u"true"_s);
            fields.set(u"ResultSet.id"_s, id);
            fields.set(u"ResultSet.name"_s, name);
        });
    }
    void TearDown() override
    {
        SetQuestionPresenter(m_keptQuestion);
        RegisterWindowOpener(u"TFchoose"_s, m_keptChoose);
        ExchangeWindowFixture::TearDown();
    }

    // The branch's sale reaches head office under the east store, through
    // the branch's export window and head office's import window.
    void BranchTakenInUnderTheEastStore()
    {
        AddDocument(m_branch, 1, u"BX1"_s, u"零售单"_s, 1, u"true"_s, 30);
        RaiseCounters(m_branch);
        At(m_branch);
        savePath = QDir(m_archives).filePath(u"东门分店导出的数据2024-03-01.bck"_s);
        {
            TFfdtozb w;
            w.show();
            picks = { { u"2"_s, u"东门分店"_s } };
            w.SpeedButton6->click();
            w.SpeedButton4->click();
            w.reject();
        }
        At(m_head);
        openPath = savePath;
        TFgetfddata w;
        w.show();
        w.SpeedButton4->click();
        ASSERT_EQ(Boxes().last().text, u"分店的数据已完全导入系统。"_s);
        Exec(m_head, u"insert or replace into store (id, number, name) values (3, '03', '西门分店')"_s);
    }

    QList<QPair<QString, QString>> picks;
    QStringList questions;
    bool answer = false;

private:
    QuestionPresenter m_keptQuestion;
    WindowOpener m_keptChoose;
};

} // namespace

TEST_F(StoreFix, HeadOfficeMovesTheBranchAfterSayingWhatMoves)
{
    ASSERT_NO_FATAL_FAILURE(BranchTakenInUnderTheEastStore());
    const QString store = u"select o.storeid || ':' || m.chstoreid from checkorigin o join maincheck m on m.id=o.checkid where m.number='BX1'"_s;
    ASSERT_EQ(One(m_head, store), u"2:2"_s);
    TFgetfddata w;
    w.show();

    // Answered no: nothing moves.
    const QString before = Tables(m_head);
    picks = { { u"2"_s, u"东门分店"_s }, { u"3"_s, u"西门分店"_s } };
    answer = false;
    w.StoreFixButton->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.last().startsWith(u"把总部以“东门分店”的名义收到的分店数据改到“西门分店”名下吗？"_s)) << questions.last().toStdString();
    EXPECT_TRUE(questions.last().contains(u"该分店的单据1张"_s)) << questions.last().toStdString();
    EXPECT_EQ(Tables(m_head), before);

    // Answered yes: the branch's sale and head office's memory of it are the
    // west store's; the server's words are shown.
    picks = { { u"2"_s, u"东门分店"_s }, { u"3"_s, u"西门分店"_s } };
    answer = true;
    w.StoreFixButton->click();
    EXPECT_TRUE(Boxes().last().text.startsWith(u"已把以“东门分店”的名义收到的分店数据（单据1张"_s)) << Boxes().last().text.toStdString();
    EXPECT_EQ(One(m_head, store), u"3:3"_s);

    // A second move from the east store finds nothing to move, and the
    // same store picked twice is no move: said before anything is asked.
    const struct {
        QString from, to, refusal;
    } refused[] = {
        { u"2"_s, u"3"_s, u"没有改动：总部没有以“东门分店”的名义收过任何分店的数据"_s },
        { u"3"_s, u"3"_s, u"没有改动：改前和改后是同一个仓库"_s },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.refusal.toStdString());
        questions.clear();
        picks = { { r.from, r.from == u"2"_s ? u"东门分店"_s : u"西门分店"_s }, { r.to, u"西门分店"_s } };
        w.StoreFixButton->click();
        EXPECT_TRUE(Boxes().last().text.startsWith(r.refusal)) << Boxes().last().text.toStdString();
        EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
    }
    w.reject();
}
