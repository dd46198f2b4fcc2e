/*
 * Puts the spelling codes of customers, goods and employees in upper case, updating only rows that
 * differ. The opening check looks at each table first and takes a write transaction only when some
 * row needs it.
 */
#include "documents/searchcodes.h"

#include "records/Urecord.h"

#include <exception>

namespace {
const char* const tables[] = { "customer", "goods", "employee" };
}

void UpperSearchCodes(QSqlDatabase db)
{
    for (const char* table : tables)
        RunSql(db, QStringLiteral("update %1 set spelling=upper(spelling) where spelling<>upper(spelling)").arg(QLatin1String(table)));
}

void PutSearchCodesInOneCase(QSqlDatabase db)
{
    try {
        bool any = false;
        for (const char* table : tables)
            any = any || RunSql(db, QStringLiteral("select 1 from %1 where spelling<>upper(spelling) limit 1").arg(QLatin1String(table))).next();
        if (!any)
            return;
        WriteTransaction tx(db);
        UpperSearchCodes(db);
        tx.Commit();
    } catch (const std::exception&) {
    }
}
