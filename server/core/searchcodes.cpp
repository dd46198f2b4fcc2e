/*
 * Makes the spelling column of customer, goods and employee rows upper case in one write
 * transaction, and only when some row differs; a std::exception thrown on the way is swallowed and
 * the caller goes on.
 */
#include "searchcodes.h"

#include "Urecord.h"

#include <exception>

void PutSearchCodesInOneCase(QSqlDatabase db)
{
    static const char* const tables[] = { "customer", "goods", "employee" };
    try {
        bool any = false;
        for (const char* table : tables)
            any = any || RunSql(db, QStringLiteral("select 1 from %1 where spelling<>upper(spelling) limit 1").arg(QLatin1String(table))).next();
        // When every row is already upper case, no write transaction is opened.
        if (!any)
            return;
        WriteTransaction tx(db);
        for (const char* table : tables)
            RunSql(db, QStringLiteral("update %1 set spelling=upper(spelling) where spelling<>upper(spelling)").arg(QLatin1String(table)));
        tx.Commit();
    } catch (const std::exception&) {
    }
}
