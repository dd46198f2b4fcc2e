/*
 * Reads the report indexes from a marked block of the business schema script and runs them, and
 * tunes a connection's planner statistics and memory map. Each index statement must sit on one
 * line that starts with CREATE INDEX IF NOT EXISTS.
 */
#include "reportindexes.h"

#include "schema.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString BlockStart = QStringLiteral("-- Report indexes.");
const QString BlockEnd = QStringLiteral("-- End of report indexes.");

} // namespace

QStringList ReportIndexStatements(QString* error)
{
    QFile script(QDir(ScriptDir()).absoluteFilePath(QStringLiteral("schema/business.sql")));
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot read ") + script.fileName();
        return {};
    }
    QStringList statements;
    bool inside = false;
    for (const QString& raw : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Lines are trimmed first, so markers and statements may be indented; any other line
        // inside the block, comments included, is skipped.
        if (line.startsWith(BlockStart))
            inside = true;
        else if (line.startsWith(BlockEnd))
            inside = false;
        else if (inside && line.startsWith(QStringLiteral("CREATE INDEX IF NOT EXISTS")))
            statements << line;
    }
    return statements;
}

bool EnsureReportIndexes(QSqlDatabase db, QString* error)
{
    const QStringList statements = ReportIndexStatements(error);
    // Empty means failure: either the script could not be read (error set) or the block held no
    // statements (error left as it was).
    if (statements.isEmpty())
        return false;
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool EnsurePlannerStatistics(QSqlDatabase db, int minimumLines)
{
    QSqlQuery q(db);
    // Stops when the statistics table already exists or the query fails, so the analysis runs at
    // most once per file.
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master where name='sqlite_stat1'")) || !q.next() || q.value(0).toInt() > 0)
        return false;
    // The limit caps the scan: with the default 20000, a table of a million lines is counted only
    // up to 20000, which is enough to decide.
    if (!q.exec(QStringLiteral("select count(*) from (select 1 from detailcheck limit %1)").arg(minimumLines)) || !q.next()
        || q.value(0).toInt() < minimumLines)
        return false;
    return q.exec(QStringLiteral("PRAGMA analysis_limit=%1").arg(PlannerSampleRows)) && q.exec(QStringLiteral("analyze"));
}

void RefreshPlannerStatistics(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA analysis_limit=%1").arg(PlannerSampleRows)))
        q.exec(QStringLiteral("PRAGMA optimize"));
}

bool MapForReading(QSqlDatabase db, qint64 bytes)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA mmap_size=%1").arg(bytes)) && q.next() && q.value(0).toLongLong() > 0;
}
