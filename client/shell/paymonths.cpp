/*
 * Counts the pay rows of one year and month, matching the stored year and month as numbers when
 * they are digit strings, so that spellings like "03" and "3" agree, and limiting the count to the
 * operator's departments read from userinfo.
 */
#include "paymonths.h"

#include "Udata.h"
#include "sqltext.h"

#include <QStringList>

namespace {

QString AsNumber(const QString& column)
{
    // The two globs accept only a trimmed text that starts with a digit and holds nothing else; '
    // 03' becomes 3, while 'A1' is compared as stored.
    return QStringLiteral("(case when trim(%1) glob '[0-9]*' and trim(%1) not glob '*[^0-9]*' then cast(trim(%1) as integer) else %1 end)")
        .arg(column);
}

QString Compared(const QString& text)
{
    const QString n = PayNumberText(text);
    bool ok = false;
    const qlonglong value = n.toLongLong(&ok);
    // A numeric input is compared unquoted, so it meets the integer from AsNumber; anything else
    // is quoted as text.
    return ok ? QString::number(value) : SqlQuote(n);
}

} // namespace

QString PayNumberText(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong n = trimmed.toLongLong(&ok);
    return ok && n >= 0 ? QString::number(n) : trimmed;
}

qint64 PayRowsInScope(const QString& year, const QString& month, const QString& operatorName)
{
    ClientDataSet& ds = ::data->ClientDataSet1;
    QStringList departments;
    if (operatorName != QStringLiteral("超级用户")) {
        ds.Open(QStringLiteral("select store from userinfo where name=") + SqlQuote(operatorName));
        const QString store = ds.IsEmpty() ? QString() : ds.Text(0, QStringLiteral("store"));
        ds.Close();
        for (const QString& piece : store.split(QLatin1Char('|')))
            if (!piece.trimmed().isEmpty())
                departments << QStringLiteral("bm=") + SqlQuote(piece.trimmed());
    }
    QString sql = QStringLiteral("select count(*) as n from pay where ") + AsNumber(QStringLiteral("nf")) + QLatin1Char('=') + Compared(year)
        + QStringLiteral(" and ") + AsNumber(QStringLiteral("yf")) + QLatin1Char('=') + Compared(month);
    if (!departments.isEmpty())
        sql += QStringLiteral(" and (") + departments.join(QStringLiteral(" or ")) + QLatin1Char(')');
    ds.Open(sql);
    const qint64 n = ds.Value(0, QStringLiteral("n")).toLongLong();
    ds.Close();
    return n;
}
