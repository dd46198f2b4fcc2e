// The record behind a row opened in the record editor (customer, supplier,
// note, salary row, message or SMS record), and the subject filter of the
// cash, expense, income and fixed-asset reports.
#include "reports/actions/documentaccountactions.h"

#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "reports/drill/actionsupport.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "reports/framework/reporttraits.h"
#include "shell/openers.h"

#include <QHash>

namespace {

// Two report actions, registered by name in RegisterRecordActions, plus the two helpers they use.
// OpenRowRecord works out the entry kind, the action and the record id for the current row, and
// opens the record editor window with them. The entry kind comes from RecordEntryKind: first from
// the report name, then from the row's class cells, and last from the customer's stored class,
// which is read only when the first two give nothing. FilterSubjectQuery asks for extra
// conditions, appends them to the report's last statement and refills the grid from row 1.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The editor of a customer's class: its root decides (a retail class
// "/零售客户/供货商员工" is no supplier's); kind when the root is none of them.
QString KindOfClass(const QString& cls, QString kind)
{
    // The root is the first non-empty segment, so "/批发客户/a" and "批发客户/a" both give 批发客户.
    const QString root = cls.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty).trimmed();
    // A matching root sets kind to the root plus "录入". Any other root returns the kind passed in
    // unchanged.
    for (const char* k : { "零售客户", "批发客户", "供货商" })
        if (root == S(k))
            kind = S(k) + S("录入");
    return kind;
}

void OpenRowRecord(TFquery& w, QWidget*)
{
    const StringMatrix& m = w.Grid();
    const int row = w.StringGrid1->Row();
    const QString key = ActionSupport::CurrentKey(w);
    // On affair reports the customer id is read from column 1, while the key still decides whether
    // the row counts.
    const bool affairs = ReportTraitTable::Of(w.ReportName).affairRows;
    const QString customer = affairs ? m.Cell(1, row) : key;
    // A row with no key or no customer opens nothing.
    if (key.isEmpty() || customer.isEmpty())
        return;
    const bool notes = ReportTraitTable::Of(w.ReportName).customerNoteRows;
    QString name;
    if (notes) {
        // The right is checked before anything is read, so a refused right leaves no side effects.
        if (!PickerCheckRight(S("客户备注修改权限"), true))
            return;
        const int col = ReportConventions::FindResultColumn(m, S("客户全名"), true);
        // A column index of 0 or less leaves the name empty, and the context then ends in a bare
        // colon.
        name = col > 0 ? m.Cell(col, row) : QString();
    }
    const QStringList classes = [&] {
        QStringList cells;
        for (const int col : ReportConventions::ColumnsCaptioned(m, S("类别")))
            if (!m.Cell(col, row).isEmpty())
                cells << m.Cell(col, row);
        return cells;
    }();
    // A null class means RecordEntryKind skips its customer fallback. An empty result here is what
    // triggers the database read.
    QString kind = RecordEntryKind(w.ReportName, classes, QString());
    if (kind.isEmpty()) {
        w.ClientDataSet2.Open(QStringLiteral("select * from customer where id=") + ReportConventions::KeyLiteral(customer));
        QString cls = w.ClientDataSet2.Text(0, QStringLiteral("class"));
        // A null class would make RecordEntryKind skip its fallback. Setting it to an empty but
        // non-null string lets a missing customer still get the retail entry kind.
        if (cls.isNull())
            cls = QLatin1String(""); // no such customer: read, with no class
        kind = RecordEntryKind(w.ReportName, classes, cls);
    }
    WindowFields fields { { QStringLiteral("EntryKind"), kind },
                          { QStringLiteral("EntryAction"), RecordEntryAction(w.ReportName, w.ReportParam) },
                          { QStringLiteral("RecordId"), ReportConventions::KeyLiteral(customer) } };
    if (notes)
        fields.set(QStringLiteral("CustomerContext"), key + QLatin1Char(':') + name);
    OpenWindow(QStringLiteral("TFwbaseinfo"), fields);
}

void FilterSubjectQuery(TFquery& w, QWidget*)
{
    const DialogOutcome outcome = AskDialog(S("科目查询"), {}, &w);
    if (!outcome.accepted)
        return;
    // Each non-empty condition is joined with " and " once the text contains "where", and with "
    // where " before that. For example, "select * from subject" with conditions A and B becomes
    // "select * from subject where A and B order by number,name".
    QString sql = w.LastWhere;
    for (const QString& condition : outcome.results)
        if (!condition.isEmpty())
            sql += (sql.contains(QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ")) + condition;
    sql += QStringLiteral(" order by number,name");
    w.ClientDataSet1.Close();
    w.ClientDataSet1.CommandText = sql;
    w.ClientDataSet1.Open(sql);
    // Whole rows are emptied, keys included: a key left below the new result
    // would pass for a data row.
    StringMatrix& m = w.Grid();
    for (int r = 1; r < m.RowCount(); ++r)
        for (int c = 0; c < m.ColCount(); ++c)
            m.SetCell(c, r, QString());
    // Refilling starts at row 1, just below the header row that the clearing loop left alone.
    w.FillRow = 1;
    w.FillResultGrid(QString());
    w.ShowReportTotals();
}

} // namespace

QString RecordEntryKind(const QString& reportName, const QStringList& classCells, const QString& customerClass)
{
    // These four reports have a fixed entry kind, whatever class the row shows.
    static const QHash<QString, QString> byReport { { S("职员工资查询"), S("工资录入") }, { S("短信收发记录查询"), S("短信收发记录录入") },
                                                    { S("消息记录查询"), S("消息录入") }, { S("客户备注记录查询"), S("客户备注录入") } };
    if (byReport.contains(reportName))
        return byReport.value(reportName);
    QString kind;
    // Each class cell may override the previous one, so the last cell with a recognised root wins.
    // Cells with other roots keep the kind already found.
    for (const QString& cell : classCells)
        kind = KindOfClass(cell, kind);
    // The customer's class is used only when it was actually read (not null). A class with an
    // unrecognised root falls back to 零售客户录入.
    if (kind.isEmpty() && !customerClass.isNull())
        kind = KindOfClass(customerClass, S("零售客户录入"));
    return kind;
}

QString RecordEntryAction(const QString& reportName, const QString& reportParam)
{
    // The today-review parameter or a report trait allowing changes gives 修改. Every other case
    // opens the record with 查看.
    return reportParam == S("查询今天需复查的客户") || ReportTraitTable::Of(reportName).rowRecordChanges ? S("修改") : S("查看");
}

void RegisterRecordActions()
{
    ReportActions::Register(QStringLiteral("OpenRowRecord"), OpenRowRecord);
    ReportActions::Register(QStringLiteral("FilterSubjectQuery"), FilterSubjectQuery);
}
