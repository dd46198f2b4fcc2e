/*
 * Installs temporary triggers that refuse inserts and updates of goods when any of the eight
 * discount columns holds a value outside 0 to 1, or a text that is no number. It also supplies the
 * message that the refusal carries.
 */
#include "queries/goodsrates.h"

#include "sqlitehandle.h"

#include <sqlite3.h>

QString RateRefusedText()
{
    return QStringLiteral("商品的折扣率须大于0且不超过1（八五折录入0.85），0表示不设此折扣。");
}

bool InstallGoodsRateCheck(QSqlDatabase db)
{
    sqlite3* connection = SqliteHandle(db);
    if (!connection)
        return false;
    sqlite3_stmt* probe = nullptr;
    bool hasGoods = false;
    // The probe looks for lszk7, the last rate column. An account set whose goods table is absent,
    // or lacks that column, gets no trigger and still counts as a success.
    if (sqlite3_prepare_v2(connection, "select 1 from main.pragma_table_info('goods') where name='lszk7'", -1, &probe, nullptr) == SQLITE_OK)
        hasGoods = sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    if (!hasGoods)
        return true;
    QString outside;
    // A NULL rate passes, because the cast gives NULL and the when clause is then not true. A text
    // such as '八五折' casts to 0.0, which lies inside the range, so the glob on its characters is
    // what refuses it; '0.85' passes both tests.
    for (const QString& column : { QStringLiteral("lszk"), QStringLiteral("lszk1"), QStringLiteral("lszk2"), QStringLiteral("lszk3"),
             QStringLiteral("lszk4"), QStringLiteral("lszk5"), QStringLiteral("lszk6"), QStringLiteral("lszk7") }) {
        if (!outside.isEmpty())
            outside += QStringLiteral(" or ");
        // A text that is no number ("八五折") is no rate either.
        outside += QStringLiteral("(cast(new.%1 as real) not between 0 and 1 or (typeof(new.%1)='text' and trim(new.%1) glob '*[^0-9.eE+-]*'))")
                       .arg(column);
    }
    const QString raise = QStringLiteral("begin select raise(abort, '%1'); end;").arg(RateRefusedText());
    // Temp triggers belong to this connection, and "if not exists" makes a second install on it do
    // nothing. The update trigger fires only for updates that name a rate column.
    const QString sql = QStringLiteral("create temp trigger if not exists goods_rates_insert before insert on main.goods when ") + outside
        + QLatin1Char(' ') + raise
        + QStringLiteral("create temp trigger if not exists goods_rates_update before update of lszk, lszk1, lszk2, lszk3, lszk4, lszk5, lszk6, lszk7 "
                         "on main.goods when ")
        + outside + QLatin1Char(' ') + raise;
    return sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
