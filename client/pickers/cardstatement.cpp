/*
 * Builds and shows the statement of a stored-value card for a period. ShowCardDetail checks the
 * card number, reads the card's record and opening amount, stages an empty readtemp and asks for
 * the period; RunCardStatement then sums the movements before the period, reads the period's
 * movements and runs them through MakeCardStatement. The statement's conditions are written into
 * readset for "储值卡明细查询", its rows staged in the local readtemp, the detail window opened, and the
 * staging dropped after it returns. Money texts come from CutToCents and CardMoneyText, which
 * strip binary residue before printing.
 */
#include "cardstatement.h"
#include "shell/Udialog.h"
#include "pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/localstage.h"
#include "choosesql.h"
#include "sqltext.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {

const QString kStatementName = QStringLiteral("储值卡明细查询");
const QString kStaging = QStringLiteral("readtemp");

// Past any binary residue of a sum of cents.
double Settled(double value) { return std::round(value * 1e8) / 1e8; }

void FillConditions(const QList<QPair<QString, QString>>& values)
{
    QSqlQuery q(::data->Dbsetdata);
    for (const auto& [caption, content] : values) {
        // A failed update throws LocalDbError; the captions updated before it keep their new
        // contents.
        q.prepare(QStringLiteral("update readset set content=? where rname=? and setname='查询条件' and ifr='true' and cfname=?"));
        q.addBindValue(content);
        q.addBindValue(kStatementName);
        q.addBindValue(caption);
        if (!q.exec())
            throw LocalDbError(q.lastError().text());
    }
}

} // namespace

QString CardMoneyText(double value)
{
    QString text = QString::number(Settled(value), 'g', 15);
    // A tiny negative such as -0.000000001 settles to negative zero, which prints as "-0" and is
    // shown as "0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString CutToCents(double value)
{
    // The cent count of a value like 10.23 may sit a hair below the whole
    // number in binary; a residue that small is not a cent.
    const double cents = std::trunc(value * 100 + (value < 0 ? -1e-6 : 1e-6));
    // Example: 10.239 gives 1023.9 + 0.000001, truncated to 1023 cents, so "10.23".
    return CardMoneyText(cents / 100);
}

CardStatement MakeCardStatement(double qcmoney, double addedBefore, double takenBefore, const QList<CardMovement>& movements)
{
    CardStatement statement;
    // Example: qcmoney 100, 50.555 added and 20 taken before the period give the opening text
    // "130.55", while the rows keep running from 130.555.
    double balance = qcmoney + addedBefore - takenBefore;
    statement.opening = CutToCents(balance);
    for (const CardMovement& m : movements) {
        balance = balance + m.zjmoney - m.jsmoney;
        statement.rows.append({ m, Settled(balance) });
    }
    return statement;
}

bool CardStatementAvailable() { return DetailWindowAvailable(); }

namespace {

const QStringList& StagingColumns()
{
    static const QStringList columns { QStringLiteral("id INTEGER"), QStringLiteral("rq TEXT"), QStringLiteral("number TEXT"),
                                       QStringLiteral("runner TEXT"), QStringLiteral("description TEXT"), QStringLiteral("zjmoney REAL"),
                                       QStringLiteral("jsmoney REAL"), QStringLiteral("ljmoney REAL") };
    return columns;
}

} // namespace

void StageEmptyCardStatement() { StageLocalTable(LocalStageDb(), kStaging, StagingColumns(), {}); }

void RunCardStatement(ClientDataSet& ds, const QString& cardId, const QString& cardNumber, double qcmoney, const QString& start,
                      const QString& end)
{
    // With no movements before the start both sums are null, and a null QVariant converts to 0, so
    // the balance before the period is just qcmoney.
    ds.Open(QStringLiteral("select sum(zjmoney) as zjmoney,sum(jsmoney) as jsmoney from cardinout where cardid=") + SqlIdText(cardId)
            + QStringLiteral(" and rq<") + SqlQuote(start));
    const double added = ds.Value(0, QStringLiteral("zjmoney")).toDouble();
    const double taken = ds.Value(0, QStringLiteral("jsmoney")).toDouble();

    // Both period ends are inclusive, and the date-then-id order is the order the running balance
    // is added up in.
    ds.Open(QStringLiteral("select id,rq,runner,description,zjmoney,jsmoney from cardinout where cardid=") + SqlIdText(cardId)
            + QStringLiteral(" and rq>=") + SqlQuote(start) + QStringLiteral(" and rq<=") + SqlQuote(end) + QStringLiteral(" order by rq,id"));
    QList<CardMovement> movements;
    for (int r = 0; r < ds.RecordCount(); ++r)
        movements.append({ ds.Value(r, QStringLiteral("id")).toLongLong(), ds.Text(r, QStringLiteral("rq")), ds.Text(r, QStringLiteral("runner")),
                           ds.Text(r, QStringLiteral("description")), ds.Value(r, QStringLiteral("zjmoney")).toDouble(),
                           ds.Value(r, QStringLiteral("jsmoney")).toDouble() });
    ds.Close();
    const CardStatement statement = MakeCardStatement(qcmoney, added, taken, movements);

    FillConditions({ { QStringLiteral("储值卡号"), cardNumber },
                     { QStringLiteral("起始日期"), start },
                     { QStringLiteral("终止日期"), end },
                     { QStringLiteral("此前余额"), statement.opening } });
    QList<QVariantList> rows;
    for (const CardStatementRow& row : statement.rows) {
        const CardMovement& m = row.movement;
        // The empty text fills the number column of the staging, which this statement leaves
        // blank.
        rows.append({ m.id, m.rq, QString(), m.runner, m.description, m.zjmoney, m.jsmoney, row.ljmoney });
    }
    StageLocalTable(LocalStageDb(), kStaging, StagingColumns(), rows);
    OpenDetailWindow(kStatementName, QString(), QString());
    // The staging is dropped only after OpenDetailWindow returns.
    DropLocalTable(LocalStageDb(), kStaging);
}

void ShowCardDetail(TFdialog& d)
{
    QLineEdit* card = d.Find<QLineEdit>(QStringLiteral("edit1"));
    // An empty card number puts the focus back on the field and stops before any query.
    if (card->text().isEmpty()) {
        card->setFocus();
        d.Message(QStringLiteral("请输入储值卡号。"));
        return;
    }
    d.ClientDataSet2.Open(QStringLiteral("select * from card where number=") + SqlQuote(card->text()));
    if (d.ClientDataSet2.IsEmpty()) {
        // An unknown card also clears the balance label, when the dialog has one.
        if (auto* balance = d.Find<QLabel>(QStringLiteral("cardmoney")))
            balance->clear();
        d.Message(QStringLiteral("此储值卡不存在，请先在储值卡信息里添加此卡的信息。"));
        return;
    }
    const double qcmoney = d.ClientDataSet2.Value(0, QStringLiteral("qcmoney")).toDouble();
    const QString cardId = QString::number(d.ClientDataSet2.Value(0, QStringLiteral("id")).toLongLong());
    if (QWidget* note = d.Control(QStringLiteral("edit3")))
        note->setFocus();

    // Staging an empty table before asking for the period means a cancelled period leaves readtemp
    // empty rather than holding an earlier card's rows.
    StageEmptyCardStatement();
    const DialogOutcome period = AskDialog(QStringLiteral("日期录入"), {}, &d);
    // Fewer than two answers (a cancelled period) ends here without a statement.
    if (period.results.size() < 2)
        return;
    RunCardStatement(d.ClientDataSet2, cardId, card->text(), qcmoney, period.results.at(0), period.results.at(1));
}
