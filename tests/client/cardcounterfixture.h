#pragma once
// A retail counter against a real server: the frame (goods 1) sells at
// 277.20 and the stored-value card C001 holds 300. The card dialog answers
// as the spend mode does once the clerk swiped the card and typed the amount
// and the password: with the replies queued in m_cardReplies, one a dialog.
#include "documentfixture.h"
#include "shell/Udialog.h"

#include <QPushButton>

class CardCounterFixture : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        OneFrameShop();
        Exec(QStringLiteral("update goods set lsprice=277.2 where id=1"));
        for (const char* table : { "card", "cardinout" })
            Exec(QStringLiteral("delete from ") + QLatin1String(table));
        Exec(QStringLiteral("insert into card (id, number, name, ljmoney, qcmoney, mima) values (1, 'C001', '王丽', 300, 0, '123')"));
        Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name='card'"));
        Exec(QStringLiteral("update systemset set f_value='0' where mkey='标识' and name='cardinout'"));
        Exec(QStringLiteral("update systemset set f_value='true' where mkey='其它配置' and name='单据中的数值保留小数后两位'"));
        m_runner = SetDialogRunner([this](TFdialog& d) {
            if (!m_cardReplies.isEmpty()) {
                d.Results = m_cardReplies.takeFirst();
                d.Accepted = true;
            }
        });
    }
    void TearDown() override
    {
        SetDialogRunner(m_runner);
        DocumentFixture::TearDown();
    }
    double Balance() { return One(QStringLiteral("select ljmoney from card where id=1")).toDouble(); }
    // 刷卡消费 of amount from C001 by mouse, the card left with balance.
    void SpendFromCard(TFwcheck& w, const QString& amount, const QString& balance)
    {
        m_cardReplies = { { QStringLiteral("C001"), amount, QStringLiteral("储值卡消费。"), balance } };
        QTest::mouseClick(w.SpeedButton12, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QList<QStringList> m_cardReplies;
    DialogRunner m_runner;
};
