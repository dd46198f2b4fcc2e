#pragma once
// A retail sale window at a counter, over the wire as the sale window talks:
// it spends from stored-value cards under a mark of its own, and its save
// claims the mark for the stored document. Cards and sales are those of the
// shop of salesclerk.h (store 1, goods 1).
#include "cardtext.h"
#include "encodings.h"
#include "wire.h"

#include <QString>

class CardWindow {
public:
    CardWindow(WireClient& link, qint64 mark) : m_link(link), m_mark(mark) { }

    qint64 Mark() const { return m_mark; }

    // 刷卡消费 of amount from the card numbered card.
    QString Spend(const QString& card, double amount)
    {
        return m_link.call(QStringLiteral("cardinout"),
            { CardText::Join(QStringLiteral("消费"), card, QString::number(amount), QStringLiteral("储值卡消费。"), m_mark) });
    }

    // 储值卡充值 of amount onto the card, as the other-income window does.
    QString TopUp(const QString& card, double amount)
    {
        return m_link.call(QStringLiteral("cardinout"),
            { CardText::Join(QStringLiteral("充值"), card, QString::number(amount), QStringLiteral("储值卡充值。"), m_mark) });
    }

    // The save of the window's sale: 20 of goods 1 at 10, the card's part
    // off the deal amount. The new id, or the writer's reply.
    QString Save(double cardPart)
    {
        const double deal = 200 - cardPart;
        const QString head = QStringLiteral("djtype=^=零售单|^|rq=^=2024-03-01|^|ifcheck=^=false|^|ifrollback=^=false|^|chstoreid=^=1"
                                            "|^|customerid=^=0|^|cjmoney=^=%1|^|sfmoney=^=%1|^|subjectid=^=0")
                                 .arg(deal)
            + RecordText::ItemSep + RecordText::Join({ { CardText::HeaderMarkItem, QString::number(m_mark) } });
        return m_link.call(QStringLiteral("writecheckinfo"),
            { QStringLiteral("零售单录入"), QStringLiteral("添加"), QString(), head, SaleLines(), QStringLiteral("true"), QStringLiteral("false") });
    }

    QString Audit(const QString& id)
    {
        return m_link.call(QStringLiteral("shcheck"), { QStringLiteral("零售单"), id, QStringLiteral("审核"), QStringLiteral("yes") });
    }

    static QString SaleLines() { return QStringLiteral("goodsid=^=1|^|number=^=20|^|price=^=10|^|je=^=200|^|zk=^=1"); }

private:
    WireClient& m_link;
    qint64 m_mark;
};
