/*
 * Decides whether opening figures may still change. InOpeningStage reads the stage flag from the
 * systemset table. The two checks call it only when a write would touch an opening figure, so
 * other writes never query the stage. Each check returns a refusal text, or an empty string to let
 * the caller write the row.
 */
#include "writers/openingstage.h"

#include "records/Urecord.h"
#include "cents.h"
#include "numtext.h"

#include <QHash>
#include <QSqlQuery>

bool InOpeningStage(QSqlDatabase& db)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select f_value from systemset where mkey='期初建帐' and name='是否为期初建帐阶段' order by id limit 1"));
    // A missing setting row counts as still in the stage. Any value other than the exact text
    // "true" counts as ended, so "TRUE" would end it.
    return !q.next() || q.value(0).toString() == QLatin1String("true");
}

QString OpeningStageOverRefusal(QSqlDatabase& db, const QString& wname)
{
    // Built once, on first call. The keys are the opening entry windows, and each value names the
    // documents that adjust that figure once the stage is over.
    static const QHash<QString, QString> documents {
        { QStringLiteral("期初库存商品录入"), QStringLiteral("库存请用报损单、报溢单调整数量，用商品调价单调整金额") },
        { QStringLiteral("期初应收应付款录入"), QStringLiteral("请用应收款增加单、应收款减少单、应付款增加单或应付款减少单调整") },
        { QStringLiteral("现金银行期初录入"), QStringLiteral("请用资金增加单、资金减少单或提现/存现/转帐单调整") },
        { QStringLiteral("固定资产期初录入"), QStringLiteral("请用固定资产购置单、固定资产变卖单或固定资产折旧单调整") },
        { QStringLiteral("待摊费用期初录入"), QStringLiteral("请用待摊费用发生单或待摊费用摊销单调整") },
        { QStringLiteral("期初借进商品录入"), QStringLiteral("请用借进单、借进还出单或借进转进货单调整") },
        { QStringLiteral("期初借出商品录入"), QStringLiteral("请用借出单、借出还回单或借转销售单调整") },
        { QStringLiteral("期初客户消费金额录入"), QStringLiteral("消费金额和积分由零售单、批发单和销售退货单记入") },
    };
    const auto it = documents.constFind(wname);
    // The window lookup comes first, so a window outside the table never costs a database query.
    if (it == documents.constEnd() || InOpeningStage(db))
        return QString();
    return QStringLiteral("期初建帐阶段已经结束（已有单据审核入帐），不能再录入或修改期初数据，") + *it + QStringLiteral("。");
}

QString MoveCardOpening(QSqlDatabase& db, RecordRow& row, double oldOpening)
{
    // The new value is rounded to cents and written back before the comparison. The stored value
    // is therefore the same one that was compared.
    const double opening = HalfUpCents(row.Number(QStringLiteral("qcmoney")));
    row.Set(QStringLiteral("qcmoney"), opening);
    // An unchanged opening skips the stage check, so the card's other fields stay editable after
    // the stage.
    if (opening == oldOpening)
        return QString();
    if (!InOpeningStage(db))
        return QStringLiteral("期初建帐阶段已经结束，储值卡的期初金额不能再修改，请用储值卡充值或消费调整余额。");
    // Example: ljmoney 80, old opening 100, new opening 50 gives a balance of 30. A new opening of
    // 10 gives -10, which is refused below and leaves ljmoney as it was.
    const double balance = HalfUpCents(row.Number(QStringLiteral("ljmoney")) - oldOpening + opening);
    if (balance < 0)
        return QStringLiteral("此储值卡的期初金额这样修改后，余额将为【") + NumberText(balance) + QStringLiteral("】，不能修改。");
    row.Set(QStringLiteral("ljmoney"), balance);
    return QString();
}
