// xtpz: the whole business configuration in one transaction, row by row as
// ConfigControlMap lists it, and the member discount ladder made anew.
#include "maintenance.h"

#include "configcontrolmap.h"
#include "records/Urecord.h"
#include "textfuncs.h"

#include <QHash>

namespace {

// The items of a control text: the value of the first item whose name (the
// text before its first "=") equals the key without case. An item without
// "=" names nothing.
class ControlItems {
public:
    explicit ControlItems(const QString& text)
    {
        if (text.isEmpty())
            return;
        const QStringList parts = SplitString(text, QStringLiteral("|"));
        m_count = int(parts.size());
        for (const QString& part : parts) {
            const qsizetype at = part.indexOf(QLatin1Char('='));
            if (at < 0)
                continue;
            const QString key = part.left(at).toLower();
            if (!m_values.contains(key))
                m_values.insert(key, part.mid(at + 1));
        }
    }
    bool Has(const QString& key) const { return m_values.contains(key.toLower()); }
    // Never NULL: an absent key reads as empty text.
    QString Value(const QString& key) const { return m_values.value(key.toLower(), QStringLiteral("")); }
    int Count() const { return m_count; }

private:
    QHash<QString, QString> m_values;
    int m_count = 0;
};

QString StoredValue(const ConfigControl& row, const ControlItems& items, bool exists)
{
    const QString sent = items.Value(row.key);
    switch (row.kind) {
    case ConfigKind::Text:
        return sent;
    case ConfigKind::Counter:
        return exists ? sent : QStringLiteral("0");
    case ConfigKind::Switch:
    case ConfigKind::SwitchWithParam:
        return sent == QLatin1String("true") ? QStringLiteral("true") : QStringLiteral("false");
    case ConfigKind::Choice:
        return sent == QLatin1String("true") ? ConfigChoiceOn : ConfigChoiceOff;
    }
    return sent;
}

} // namespace

QString xtpz(Session& s, const QStringList& args)
{
    const ControlItems items(Arg(args, 0));
    try {
        WriteTransaction tx(s.db);
        for (const ConfigControl& row : ConfigControlMap()) {
            QSqlQuery q = RunSql(s.db, QStringLiteral("select id from systemset where lower(mkey)=lower(?) and lower(name)=lower(?) order by id limit 1"),
                                 { row.group, row.name });
            const bool exists = q.next();
            const qint64 id = exists ? q.value(0).toLongLong() : 0;
            q.finish();
            if (row.kind == ConfigKind::Counter && exists) {
                // A counter the window did not change is left as it is: other
                // clients may have issued numbers since the window opened.
                if (!items.Has(row.key))
                    continue;
                KeyValue(items.Value(row.key)); // a current number must be a whole number
            }
            const QString value = StoredValue(row, items, exists);
            const bool withParam = row.kind == ConfigKind::SwitchWithParam;
            if (exists) {
                if (withParam)
                    RunSql(s.db, QStringLiteral("update systemset set f_value=?, f_param=? where id=?"), { value, items.Value(ConfigParamKey), id });
                else
                    RunSql(s.db, QStringLiteral("update systemset set f_value=? where id=?"), { value, id });
            } else {
                const qint64 newId = NewSystemsetId(s.db);
                RunSql(s.db, QStringLiteral("insert into systemset (id, mkey, name, f_value, f_param) values (?, ?, ?, ?, ?)"),
                       { newId, row.group, row.name, value, withParam ? QVariant(items.Value(ConfigParamKey)) : QVariant() });
            }
        }
        QStringList keep;
        QVariantList binds { DiscountGroup };
        for (const QString& name : DiscountFixedNames()) {
            keep << QStringLiteral("name<>?");
            binds << name;
        }
        RunSql(s.db, QStringLiteral("delete from systemset where mkey=? and ") + keep.join(QStringLiteral(" and ")), binds);
        for (int level = 1; level <= items.Count(); ++level) {
            const QString threshold = items.Value(LadderThresholdKey(level));
            if (threshold.isEmpty())
                break;
            const qint64 id = NewSystemsetId(s.db);
            RunSql(s.db, QStringLiteral("insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)"),
                   { id, DiscountGroup, threshold, items.Value(LadderRateKey(level)) });
        }
        tx.Commit();
        return QStringLiteral("true");
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
}
