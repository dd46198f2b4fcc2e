// The account statement of the customer or supplier of a row: its
// conditions carried into the statement's definition, the period asked,
// the opening balance and the period's lines staged into readtemp, and the
// detail window shown over them.
#include "reports/actions/documentaccountactions.h"

#include "shell/Udialog.h"
#include "reports/actions/accountstatement.h"
#include "reports/framework/reportconventions.h"
#include "reports/actions/statementstage.h"
#include "reports/drill/drilldowns.h"
#include "reports/framework/drillrules.h"
#include "reports/drill/ledgers.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "shell/Uerror.h"
#include "shell/localstage.h"

#include <QSqlError>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Name of the local table that the statement lines are staged into; the Drop guard below removes
// it when BuildAccountStatement returns.
const QString kReadTemp = QStringLiteral("readtemp");

// The condition rows of the statement written as one transaction of the
// local database, which syncs each commit to disk: one sync instead of one
// per changed row. Rolled back when a write fails.
class ConditionWrites {
public:
    // m_own records whether transaction() actually began a transaction; if it did not, neither
    // commit nor rollback is attempted.
    ConditionWrites() : m_db(LocalStageDb()), m_own(m_db.transaction()) { }
    ~ConditionWrites()
    {
        // A ConditionWrites left without a successful Commit, for example because a write threw,
        // undoes every condition row written since it was made.
        if (m_own)
            m_db.rollback();
    }
    void Commit()
    {
        // A failed commit throws before m_own is cleared, so the destructor still rolls back.
        if (m_own && !m_db.commit())
            throw LocalDbError(m_db.lastError().text());
        m_own = false;
    }

private:
    QSqlDatabase m_db;
    bool m_own;
};

// Empties the statement's conditions, then copies them from 应收应付查询 and
// the current row's columns of the same caption.
QList<Drill::ConditionRow> CarryConditions(TFquery& w, const QString& kindName)
{
    // The carry input holds the parent rows of 应收应付查询 plus the current row's headers and cells, so
    // CarryConditionsToDetail can match both by caption.
    ReportConventions::CarryInput in;
    for (const Drill::ConditionRow& r : Drill::ReadConditions(S("应收应付查询")))
        in.parentRows.append({ r.cfname, r.content });
    const Drill::RowValues values = Drill::CurrentRow(w);
    in.headers = values.headers;
    in.cells = values.cells;
    QList<Drill::ConditionRow> stored = Drill::ReadConditions(kindName);
    QList<ReportConventions::DetailCondition> rows;
    for (const Drill::ConditionRow& r : stored)
        rows.append({ r.cfname, r.content });
    ReportConventions::CarryConditionsToDetail(rows, in, ReportConventions::CarryClear | ReportConventions::CarryCopy);
    // rows was built from stored in the same order, so index i maps each new content back to its
    // stored row and keeps the other fields of that row.
    for (int i = 0; i < stored.size(); ++i)
        stored[i].content = rows.at(i).content;
    Drill::WriteConditions(kindName, stored);
    // Re-reads after writing, so the caller gets the rows as they now stand in the local store.
    return Drill::ReadConditions(kindName);
}

void BuildAccountStatement(TFquery& w, QWidget*)
{
    const StringMatrix& m = w.Grid();
    const int row = w.StringGrid1->Row();
    // The document number sits in the last fixed column; header row 0, a row without a number, or
    // a grid without fixed columns starts nothing.
    const int numberCol = m.FixedCols - 1;
    if (row < 1 || numberCol < 0 || m.Cell(numberCol, row).isEmpty())
        return;
    // Column 0 of the row holds the customer id used for every later query.
    const QString key = m.Cell(0, row);
    w.ClientDataSet2.Open(QStringLiteral("select * from customer where id=") + ReportConventions::KeyLiteral(key));
    const QString name = w.ClientDataSet2.Text(0, QStringLiteral("name"));
    AccountStatement::Kind kind = AccountStatement::KindOf(w.ClientDataSet2.Text(0, QStringLiteral("class")), false);
    // The right that is checked follows the account kind: receivable rows need CanSeeReceivables,
    // payable rows need CanSeePayables.
    if (kind.receivable ? !w.CanSeeReceivables : !w.CanSeePayables) {
        ShowMessage(QStringLiteral("对不起，您没有此项操作的权限。"));
        return;
    }
    // byClass must be set before Name() is taken, because the definition name below comes from the
    // finished kind.
    kind.byClass = w.StatementByClass == QLatin1String("true");
    const QString kindName = kind.Name();
    QList<Drill::ConditionRow> conditions;
    {
        // Clearing and copying the conditions go into one transaction; if CarryConditions throws,
        // the clear is rolled back with the rest.
        ConditionWrites writes;
        conditions = CarryConditions(w, kindName);
        writes.Commit();
    }

    // Only the two reconciliation reports prefill the period with the statement dates; any other
    // report opens the dialog empty.
    const bool computed = w.ReportName == S("应收对帐") || w.ReportName == S("应付对帐");
    const DialogOutcome period = AskDialog(QStringLiteral("日期录入"), computed ? QStringList { w.StatementFromDate, w.StatementToDate } : QStringList(), &w);
    if (period.results.size() < 2)
        return;
    const QString from = period.results.at(0), to = period.results.at(1);

    const Ledger::AccountKey account { key, kind.receivable, from, to };
    const Ledger::Rows base = Drill::Read(w.ClientDataSet2, Ledger::AccountBaseStatement(account));
    const Ledger::Rows before = Drill::Read(w.ClientDataSet2, Ledger::AccountMovesBeforeStatement(account));
    const QVariantMap first = base.value(0);
    // The balance before the period is the stored opening plus the increases before it, minus the
    // settlements before it. For example, qcysmoney 1000, zjmoney summing to 500 and jsmoney
    // summing to 300 give 1200.
    const double opening = Ledger::Num(first.value(kind.receivable ? "qcysmoney" : "qcyfmoney")) + Ledger::Sum(before, "zjmoney")
                           - Ledger::Sum(before, "jsmoney");

    Drill::SetCondition(conditions, S("往来客商"), name);
    Drill::SetCondition(conditions, S(kind.receivable ? "此前应收余额" : "此前应付余额"), ReportConventions::CutCents(opening));
    Drill::SetCondition(conditions, S(kind.receivable ? "应收上限" : "应付上限"),
                 ReportConventions::GeneralNumber(Ledger::Num(first.value(kind.receivable ? "ysuplimit" : "yfuplimit"))));
    Drill::SetCondition(conditions, S("起始日期"), from);
    Drill::SetCondition(conditions, S("终止日期"), to);
    {
        ConditionWrites writes;
        Drill::WriteConditions(kindName, conditions);
        writes.Commit();
    }

    QSqlDatabase db = LocalStageDb();
    // Reopening ClientDataSet2 replaces the base rows with the period's lines; first and opening
    // were already taken from them.
    w.ClientDataSet2.Open(AccountStatement::LinesStatement(kind, key, from, to));
    {
        // Walk starts from the opening balance, honours ShowZeroBalance and passes each staged row
        // to stage.Add. Finish runs inside this block, so staging is complete before the detail
        // window reads readtemp.
        StatementStage stage(db, kReadTemp, kind);
        AccountStatement::Walk(w.ClientDataSet2.Rows(), kind, opening, w.ShowZeroBalance,
                               [&stage](const AccountStatement::StagedRow& row) { stage.Add(row); });
        stage.Finish();
    }
    // Drop is declared after staging, so its destructor runs after ShowDetail, even when
    // ShowDetail throws. A destructor must not throw, so any drop error is swallowed.
    struct Drop {
        QSqlDatabase db;
        ~Drop()
        {
            try {
                DropLocalTable(db, kReadTemp);
            } catch (...) {
                // The next statement replaces what is left.
            }
        }
    } drop { db };
    Drill::ShowDetail(kindName, QString());
}

} // namespace

void RegisterStatementActions()
{
    ReportActions::Register(QStringLiteral("BuildAccountStatement"), BuildAccountStatement);
}
