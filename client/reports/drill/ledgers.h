#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "wire.h"

// The staged ledgers of the drill-downs, free of widgets: the statements
// that read a ledger's opening figures and lines, and the lines with their
// running balance as they go into readtemp. Every typed text is quoted.
namespace Ledger {

using Rows = QList<QVariantMap>;

// The readtemp columns of each layout, in order.
QStringList StockColumns();
QStringList SubjectColumns();
QStringList AccountColumns();
QStringList AttendanceColumns();

// A document line moves stock out of store.id (lens and frame lines leave
// from the document's lens and frame stores when it has them).
QString StoreOut();

// ---- stock

struct StockKey {
    QString reportName;
    bool generalMode = true;
    QString rowKey;    // goods id, or the brand of the brand reports
    QString classPath; // class mode
    QString store;     // the parent's 分店仓库; "" = every store
    QString start, end;
    QStringList scope; // the operator's stores the parent keeps to; empty = no limit
};
// The goods restriction, beginning " and "; column names the goods id.
QString GoodsRestriction(const StockKey& key, const QString& column);
// The statements whose sums make the opening (system opening stock, then
// movements before the period); each answers some of qckcnumber,
// qckcmoney, rknumber, rkmoney, cknumber, ckmoney.
QStringList StockOpeningStatements(const StockKey& key);
QString StockLedgerStatement(const StockKey& key);
struct Opening {
    double quantity = 0;
    double value = 0;
};
// Sums what the opening statements answered (null counts 0).
Opening StockOpening(const QList<Rows>& answers);
// The lines of the ledger rows, running from the opening.
QList<QVariantList> StockLines(const Rows& rows, Opening opening);

// ---- subjects

struct SubjectKey {
    QString rowKey; // subject id, or "类别" + class path
    QString operatingStore;
    QString start, end;
};
QStringList SubjectOpeningStatements(const SubjectKey& key);
double SubjectOpening(const QList<Rows>& answers);
QString SubjectLedgerStatement(const SubjectKey& key);
QList<QVariantList> SubjectLines(const Wire::RowSet& rows, double opening);

// ---- accounts

struct AccountKey {
    QString customerId;
    bool receivable = true;
    QString start, end;
};
// The customer's opening base and limit (fields base and limit).
QString AccountBaseStatement(const AccountKey& key);
QString AccountMovesBeforeStatement(const AccountKey& key);
QString AccountLedgerStatement(const AccountKey& key);
QList<QVariantList> AccountLines(const Rows& rows, double opening, bool showZeroBalance);

// ---- attendance

QString AttendanceStatement(const QString& employeeId, const QString& start, const QString& end);
// One line per day with the weekday's name and the six sign times.
QList<QVariantList> AttendanceLines(const Rows& rows);
QString WeekdayName(const QString& isoDate);

double Num(const QVariant& v);
// The sum of a field over the rows (null counts 0).
double Sum(const Rows& rows, const char* field);

} // namespace Ledger
