/*
 * Reads one window's settings group from systemset into a single dataset and looks its rows up by
 * the name column. Writes go through the server call writeinfo and not the dataset, so Read must
 * run again before a written value shows in Has or Value. Counters opens a dataset of its own on
 * every call.
 */
#include "exchangesettings.h"

#include "shell/Udata.h"
#include "sqltext.h"

ExchangeSettings::ExchangeSettings(const QString& group) : group(group), m_rows(&::data->SocketConnection1, 4) { }

void ExchangeSettings::Read() { m_rows.Open(QStringLiteral("select * from systemset where mkey=") + SqlQuote(group)); }

bool ExchangeSettings::Has(const QString& name) const { return m_rows.Locate(QStringLiteral("name"), name) >= 0; }

QString ExchangeSettings::Value(const QString& name) const
{
    const int row = m_rows.Locate(QStringLiteral("name"), name);
    // A missing row gives empty text, the same as an empty value; only Has tells the two apart.
    return row < 0 ? QString() : m_rows.Text(row, QStringLiteral("f_value"));
}

bool ExchangeSettings::Write(const QString& name, const QString& value)
{
    const QString reply = ::data->Call(QStringLiteral("writeinfo"),
                                       { QStringLiteral("系统配置信息录入"), QString(), group + QLatin1Char('|') + name + QLatin1Char('|') + value });
    // A reply other than "true" or "false" is kept as the refusal text, and either of those two
    // clears it, so Refusal always describes the last write only.
    m_refusal = reply == QLatin1String("true") || reply == QLatin1String("false") ? QString() : reply;
    return reply == QLatin1String("true");
}

QHash<QString, QString> ExchangeSettings::Counters()
{
    ClientDataSet counters(&::data->SocketConnection1, 4);
    counters.Open(QStringLiteral("select * from systemset where mkey='标识'"));
    QHash<QString, QString> values;
    for (int r = 0; r < counters.RecordCount(); ++r)
        values.insert(counters.Text(r, QStringLiteral("name")), counters.Text(r, QStringLiteral("f_value")));
    return values;
}
