#pragma once
// The statement of a stored-value card: its movements between two dates
// with the balance before them, staged in readtemp for the detail window.
#include <QList>
#include <QString>

class ClientDataSet;
class TFdialog;

struct CardMovement {
    qint64 id = 0;
    QString rq, runner, description;
    double zjmoney = 0, jsmoney = 0;
};
struct CardStatementRow {
    CardMovement movement;
    double ljmoney = 0; // the balance after the movement
};
struct CardStatement {
    QString opening; // the balance before the period, cut to cents
    QList<CardStatementRow> rows;
};

// The statement from the opening balance, the sums of the movements before
// the period and the period's movements in date and id order. The running
// balance starts from the uncut balance.
CardStatement MakeCardStatement(double qcmoney, double addedBefore, double takenBefore, const QList<CardMovement>& movements);
// A balance cut (not rounded) to cents as the shortest text: 10.239 gives
// "10.23", -10.239 gives "-10.23".
QString CutToCents(double value);
// A money amount as the shortest text of up to 15 significant digits
// (150 + 20.5 gives "170.5").
QString CardMoneyText(double value);

// The detail window the statement is shown in is there.
bool CardStatementAvailable();
// The button "储值卡明细(&X)" of the card modes: asks for the period, stages
// the statement, shows it and drops the staging.
void ShowCardDetail(TFdialog& d);

// The staging table made empty (a cancelled period leaves it so until the
// next statement).
void StageEmptyCardStatement();
// The statement of the card for the period: the balance before it, the
// conditions of "储值卡明细查询", the movements staged in readtemp, shown in
// the detail window; the staging is dropped when the window closes.
void RunCardStatement(ClientDataSet& ds, const QString& cardId, const QString& cardNumber, double qcmoney, const QString& start,
                      const QString& end);
