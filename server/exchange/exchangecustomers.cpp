#include "exchange.h"
#include "exchangecustomers.h"
#include "exchangeimport.h"
#include "packagerows.h"
#include "records/exchangemarks.h"
#include "maintenance/tablefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The customer kinds of the numbering and the prefixes a new set ships
// with ("自动编号配置").
struct Shipped {
    QString kind;
    QString prefix;
};

const QList<Shipped>& ShippedPrefixes()
{
    static const QList<Shipped> prefixes { { QStringLiteral("零售客户"), QStringLiteral("LS") },
                                           { QStringLiteral("批发客户"), QStringLiteral("PF") },
                                           { QStringLiteral("供货商"), QStringLiteral("GH") } };
    return prefixes;
}

// The balances and points of a customer: each site keeps its own.
const QStringList& Balances()
{
    static const QStringList names = { QStringLiteral("qcxfmoney"), QStringLiteral("qcjf"), QStringLiteral("qcysmoney"),
                                       QStringLiteral("qcyfmoney"), QStringLiteral("xfmoney"), QStringLiteral("ysmoney"),
                                       QStringLiteral("yfmoney"), QStringLiteral("jf") };
    return names;
}

// What a customer's details are not: its id, balances and what its sales
// keep up at each site (the purchase count, the member level, the last
// fitting date).
const QStringList& NotDetails()
{
    static const QStringList names = Balances() + QStringList { QStringLiteral("id"), QStringLiteral("gmcs"), QStringLiteral("hyjb"),
                                                                 QStringLiteral("pjrq") };
    return names;
}

// The details of a package customer as one text: a change of any of them
// changes the text.
QString Details(const QSqlRecord& customer)
{
    QStringList parts;
    for (int i = 0; i < customer.count(); ++i) {
        const QString name = customer.fieldName(i).toLower();
        if (!NotDetails().contains(name))
            parts << name + QLatin1Char('=') + customer.value(i).toString();
    }
    parts.sort();
    return parts.join(QChar(0x1f));
}

// A customer made at two sites and matched by number and name is one
// customer with two makers: each side takes the fields the other changed
// since the details it took last (base), field by field, so that a rename
// at either travels and neither undoes the other's change of another field.
// When both changed one field, head office's holds: head office keeps its
// own value (keepOwnChanges), a branch takes head office's. Memo texts
// sent empty keep the value here, as a copy of a row does; the number is
// left to the caller. Answers whether the sender changed the number.
bool MergeChangedFields(RecordRow& row, const QSqlRecord& from, const QString& base, bool keepOwnChanges, bool useToYt)
{
    QHash<QString, QString> before;
    for (const QString& part : base.split(QChar(0x1f), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            before.insert(part.left(eq), part.mid(eq + 1));
    }
    const QStringList memos = MemoColumns(row.Table());
    bool number = false;
    for (int i = 0; i < from.count(); ++i) {
        const QString name = from.fieldName(i).toLower();
        if (NotDetails().contains(name))
            continue;
        const QString value = from.value(i).toString();
        const auto old = before.constFind(name);
        if (old != before.constEnd() && *old == value)
            continue; // not changed there
        if (name == QLatin1String("number")) {
            number = true;
            continue;
        }
        const QString column = name == QLatin1String("use") ? (useToYt ? QStringLiteral("yt") : QString()) : name;
        if (column.isEmpty() || !row.HasColumn(column))
            continue;
        if (memos.contains(column) && value.isEmpty())
            continue;
        // Changed here too since then: head office's value holds.
        if (keepOwnChanges && old != before.constEnd() && row.Text(column) != *old)
            continue;
        row.Set(column, from.value(i));
    }
    return number;
}

QString NumberKey(const QString& number) { return number.trimmed().toLower(); }

using Identity = QPair<qint64, qint64>; // (site, id there)

struct Known {
    qint64 customer = 0;
    QString details;
    // A customer of this site's own matched by number and name: the row is
    // another name of it, not where it was made.
    bool matched = false;
};

// The customers here and who they are, kept up to date as the import goes.
class People {
public:
    explicit People(QSqlDatabase& db)
    {
        QSqlQuery q = RunSql(db, QStringLiteral("select id, number, name from customer"));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            m_names.insert(id, q.value(2).toString().trimmed());
            Number(id, q.value(1).toString());
        }
        q.finish();
        q = RunSql(db, QStringLiteral("select siteid, sourceid, customerid, taken, matched from customerorigin"));
        while (q.next())
            Keep({ q.value(0).toLongLong(), q.value(1).toLongLong() }, q.value(2).toLongLong(), q.value(3).toString(), q.value(4).toInt() != 0);
    }
    bool Exists(qint64 id) const { return m_names.contains(id); }
    // Whether the customer was taken from a package (made at another site).
    bool Taken(qint64 id) const { return m_taken.contains(id); }
    // The row of an identity; null when it has none (or names a customer
    // that is gone).
    const Known* Row(const Identity& identity) const
    {
        const auto it = m_rows.constFind(identity);
        return it != m_rows.constEnd() && Exists(it->customer) ? &*it : nullptr;
    }
    bool HasStaleRow(const Identity& identity) const { return m_rows.contains(identity) && !Row(identity); }
    void Keep(const Identity& identity, qint64 customer, const QString& details, bool matched)
    {
        m_rows.insert(identity, { customer, details, matched });
        if (matched)
            m_matchedSites[customer].insert(identity.first);
        else
            m_taken.insert(customer);
    }
    // A customer of this site's own of that number and name that no
    // customer of that site is matched with yet (any customer of them, for
    // a package without identities).
    qint64 Unclaimed(const QString& number, const QString& name, qint64 site, bool any) const
    {
        for (const qint64 id : m_numbers.value(NumberKey(number)))
            if (m_names.value(id) == name.trimmed() && (any || (!Taken(id) && !m_matchedSites.value(id).contains(site))))
                return id;
        return 0;
    }
    // The number itself when no other customer holds it, else it with the
    // suffix (and a count after that when even that is held).
    QString FreeNumber(const QString& number, const QString& suffix, qint64 self) const
    {
        const auto heldByOther = [&](const QString& n) {
            const QList<qint64> ids = m_numbers.value(NumberKey(n));
            return std::any_of(ids.begin(), ids.end(), [&](qint64 id) { return id != self; });
        };
        if (number.trimmed().isEmpty() || !heldByOther(number))
            return number;
        const QString base = number + QStringLiteral("-") + suffix;
        QString candidate = base;
        for (int n = 2; heldByOther(candidate); ++n)
            candidate = base + QStringLiteral("-") + QString::number(n);
        return candidate;
    }
    void Number(qint64 id, const QString& number)
    {
        if (m_numberOf.contains(id))
            m_numbers[NumberKey(m_numberOf.value(id))].removeAll(id);
        m_numberOf.insert(id, number);
        m_numbers[NumberKey(number)].append(id);
    }
    void Name(qint64 id, const QString& name) { m_names.insert(id, name.trimmed()); }
    QString NumberOf(qint64 id) const { return m_numberOf.value(id); }

private:
    QHash<qint64, QString> m_names;
    QHash<qint64, QString> m_numberOf;
    QHash<QString, QList<qint64>> m_numbers;
    QHash<Identity, Known> m_rows;
    QSet<qint64> m_taken;
    QHash<qint64, QSet<qint64>> m_matchedSites;
};

double Figure(const QSqlRecord& r, const QString& name) { return r.value(name).toDouble(); }

// A branch reading head office's opening balances of a customer it has:
// the opening values become the package's, the current ones and the
// subjects move by the change.
void ShiftOpening(QSqlDatabase& db, qint64 id, const QSqlRecord& customer)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select qcjf, qcxfmoney, qcysmoney, qcyfmoney from customer where id=?"), { id });
    if (!q.next())
        return;
    const double dJf = Figure(customer, QStringLiteral("qcjf")) - q.value(0).toDouble();
    const double dXf = Figure(customer, QStringLiteral("qcxfmoney")) - q.value(1).toDouble();
    const double dYs = Figure(customer, QStringLiteral("qcysmoney")) - q.value(2).toDouble();
    const double dYf = Figure(customer, QStringLiteral("qcyfmoney")) - q.value(3).toDouble();
    q.finish();
    if (dJf == 0 && dXf == 0 && dYs == 0 && dYf == 0)
        return;
    RunSql(db, QStringLiteral("update customer set qcjf=?, qcxfmoney=?, qcysmoney=?, qcyfmoney=?, jf=jf+?, xfmoney=xfmoney+?, "
                              "ysmoney=ysmoney+?, yfmoney=yfmoney+? where id=?"),
           { Figure(customer, QStringLiteral("qcjf")), Figure(customer, QStringLiteral("qcxfmoney")), Figure(customer, QStringLiteral("qcysmoney")),
             Figure(customer, QStringLiteral("qcyfmoney")), dJf, dXf, dYs, dYf, id });
    MoveOpeningSubject(db, QStringLiteral("应收款"), dYs);
    MoveOpeningSubject(db, QStringLiteral("应付款"), dYf);
    MoveOpeningSubject(db, QStringLiteral("期初资本"), dYs - dYf);
}

// How a customer made at a site is renumbered here: head office as "总部",
// a branch by its store's number.
QString SiteSuffix(QSqlDatabase& db, qint64 site)
{
    if (site == 0)
        return QStringLiteral("总部");
    QSqlQuery q = RunSql(db, QStringLiteral("select trim(coalesce(number, '')) from store where id=?"), { site });
    const QString number = q.next() ? q.value(0).toString() : QString();
    return number.isEmpty() ? QString::number(site) : number;
}

// The last fitting date of a customer here.
QString LocalDate(QSqlDatabase& db, qint64 id)
{
    QSqlQuery q = RunSql(db, QStringLiteral("select coalesce(pjrq, '') from customer where id=?"), { id });
    return q.next() ? q.value(0).toString() : QString();
}

QString RenumberedLine(const QString& name, const QString& given, const QString& number)
{
    return QStringLiteral("客商“%1”的编号“%2”在本店已有，改为“%3”。").arg(name.trimmed(), given.trimmed(), number);
}
} // namespace

void EnsureCustomerOrigins(QSqlDatabase& db)
{
    RunSql(db, QStringLiteral("create table if not exists customerorigin (siteid INTEGER NOT NULL, sourceid INTEGER NOT NULL, "
                              "customerid INTEGER NOT NULL, taken TEXT, matched INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (siteid, sourceid))"));
}

void ExportCustomerOrigins(QSqlDatabase& db, const QString& folder)
{
    if (!QFileInfo::exists(QDir(folder).filePath(TableFileName(QStringLiteral("customer"))))) {
        QFile::remove(QDir(folder).filePath(TableFileName(kCustomerOrigins)));
        return;
    }
    EnsureCustomerOrigins(db);
    WriteTableFile(db, kCustomerOrigins, folder, QStringLiteral("customerid in (select id from customer)"));
}

void ForgetGoneCustomerOrigins(QSqlDatabase& db)
{
    EnsureCustomerOrigins(db);
    RunSql(db, QStringLiteral("delete from customerorigin where customerid not in (select id from customer)"));
}

void ResetCustomerOrigins(QSqlDatabase& db)
{
    EnsureCustomerOrigins(db);
    RunSql(db, QStringLiteral("delete from customerorigin"));
}

const QStringList& CustomerBalanceColumns() { return Balances(); }

void ImportCustomers(QSqlDatabase& db, PackageFile& customers, PackageFile& origins, CustomerImport& how)
{
    if (!customers.IsOpen())
        return;
    EnsureCustomerOrigins(db);
    const bool identities = origins.IsOpen();
    // Where the sender's customers were made, and the other sites'
    // customers it found them to be.
    QHash<qint64, Identity> carried;
    QHash<qint64, QList<Identity>> aliases;
    if (identities) {
        for (const QSqlRecord& o : origins.Rows()) {
            const bool withMatches = o.contains(QStringLiteral("matched"));
            const qint64 customer = o.value(QStringLiteral("customerid")).toLongLong();
            const Identity identity { o.value(QStringLiteral("siteid")).toLongLong(), o.value(QStringLiteral("sourceid")).toLongLong() };
            if (withMatches && o.value(QStringLiteral("matched")).toInt() != 0)
                aliases[customer].append(identity);
            else
                carried.insert(customer, identity);
        }
    }
    People people(db);
    QHash<qint64, QString> suffixes;
    const auto suffixOf = [&](qint64 site) {
        if (!suffixes.contains(site))
            suffixes.insert(site, SiteSuffix(db, site));
        return suffixes.value(site);
    };
    const QString keep = QStringLiteral("insert or replace into customerorigin (siteid, sourceid, customerid, taken, matched) values (?, ?, ?, ?, ?)");
    for (PackageRows rows(customers); rows.Next();) {
        const QSqlRecord& customer = rows.Row();
        const qint64 packageId = customer.value(QStringLiteral("id")).toLongLong();
        const QString given = customer.value(QStringLiteral("number")).toString();
        const QString name = customer.value(QStringLiteral("name")).toString();
        const Identity identity = carried.value(packageId, { how.sender, packageId });
        const QString details = Details(customer);
        const QString suffix = identities ? suffixOf(identity.first) : how.suffix;
        qint64 id = 0;
        const Known* known = nullptr;
        if (identities) {
            known = people.Row(identity);
            if (known)
                id = known->customer;
            else if (identity.first == how.here && people.Exists(identity.second) && !people.Taken(identity.second))
                id = identity.second; // back at its maker
        }
        // Not known by where it was made: by the other names the sender
        // knows it by, else by number and name.
        for (const Identity& other : aliases.value(packageId)) {
            if (id != 0)
                break;
            if (const Known* row = people.Row(other))
                id = row->customer;
            else if (other.first == how.here && people.Exists(other.second) && !people.Taken(other.second))
                id = other.second;
        }
        bool matched = id != 0 && !known && !(identity.first == how.here && id == identity.second);
        if (id == 0) {
            id = people.Unclaimed(given, name, identity.first, !identities);
            matched = id != 0;
        }
        WriteTransaction tx(db);
        if (identities && people.HasStaleRow(identity))
            RunSql(db, QStringLiteral("delete from customerorigin where siteid=? and sourceid=?"), { identity.first, identity.second });
        if (id == 0) {
            RecordRow row(db, QStringLiteral("customer"));
            CopyPackageRow(row, customer, { QStringLiteral("id") }, true, !how.openingBalances);
            id = NextId(db, QStringLiteral("customer"));
            row.Set(QStringLiteral("id"), id);
            const QString number = people.FreeNumber(given, suffix, id);
            row.Set(QStringLiteral("number"), number);
            if (how.openingBalances) {
                row.Set(QStringLiteral("jf"), Figure(customer, QStringLiteral("qcjf")));
                row.Set(QStringLiteral("xfmoney"), Figure(customer, QStringLiteral("qcxfmoney")));
                row.Set(QStringLiteral("ysmoney"), Figure(customer, QStringLiteral("qcysmoney")));
                row.Set(QStringLiteral("yfmoney"), Figure(customer, QStringLiteral("qcyfmoney")));
            } else {
                for (const QString& balance : Balances())
                    row.SetIfColumn(balance, 0);
            }
            row.Insert();
            if (how.openingBalances) {
                const double ys = Figure(customer, QStringLiteral("qcysmoney"));
                const double yf = Figure(customer, QStringLiteral("qcyfmoney"));
                MoveOpeningSubject(db, QStringLiteral("应收款"), ys);
                MoveOpeningSubject(db, QStringLiteral("应付款"), yf);
                MoveOpeningSubject(db, QStringLiteral("期初资本"), ys - yf);
            }
            if (identities)
                RunSql(db, keep, { identity.first, identity.second, id, details, 0 });
            tx.Commit();
            people.Name(id, name);
            people.Number(id, number);
            if (identities)
                people.Keep(identity, id, details, false);
            if (number != given)
                how.renumbered << RenumberedLine(name, given, number);
            how.local.insert(packageId, id);
            continue;
        }
        how.local.insert(packageId, id);
        // This site's own customer back from another site, or the customers
        // of held documents: found, nothing more.
        if ((known == nullptr && !matched) || how.mapOnly) {
            tx.Commit();
            continue;
        }
        // Known from now on by that identity too.
        if (matched && identities)
            RunSql(db, keep, { identity.first, identity.second, id, details, 1 });
        const QString pjrq = customer.value(QStringLiteral("pjrq")).toString();
        // A customer taken from its maker follows the maker's changes (head
        // office relays them); one of this site's own matched with another
        // site's takes the fields the other maker changed (MergeChangedFields,
        // head office's holding a clash). At the first match the
        // package's details are taken when they are the later ones, as
        // customers merged by number were kept up before.
        const bool fromMaker = how.sender == identity.first || how.sender == 0;
        const bool changed = known && fromMaker && known->details != details;
        const QString localDate = matched && identities ? LocalDate(db, id) : QString();
        const bool later = fromMaker && !pjrq.isEmpty() && !localDate.isEmpty() && pjrq > localDate;
        QString number;
        if (changed || later) {
            RecordRow row(db, QStringLiteral("customer"));
            if (row.Load(id)) {
                bool renumber = true;
                if (changed && known->matched)
                    renumber = MergeChangedFields(row, customer, known->details, how.here == kHeadOfficeSite, !how.openingBalances);
                else
                    CopyPackageRow(row, customer, NotDetails(), true, !how.openingBalances);
                if (renumber) {
                    number = people.FreeNumber(given, suffix, id);
                    row.Set(QStringLiteral("number"), number);
                }
                row.Update();
            }
            if (known)
                RunSql(db, QStringLiteral("update customerorigin set taken=? where siteid=? and sourceid=?"), { details, identity.first, identity.second });
        }
        if (!pjrq.isEmpty())
            RunSql(db, QStringLiteral("update customer set pjrq=? where id=? and (pjrq is null or pjrq='' or pjrq<?)"), { pjrq, id, pjrq });
        if (how.openingBalances)
            ShiftOpening(db, id, customer);
        tx.Commit();
        if (matched && identities)
            people.Keep(identity, id, details, true);
        else if (changed)
            people.Keep(identity, id, details, known->matched);
        if (!number.isEmpty()) {
            const QString before = people.NumberOf(id);
            people.Name(id, name);
            people.Number(id, number);
            if (number != given && number != before)
                how.renumbered << RenumberedLine(name, given, number);
        }
    }
}

void BranchNumbering(QSqlDatabase& db)
{
    // The branch is known by the store it named for its exports.
    QSqlQuery q = RunSql(db, QStringLiteral("select s.id, trim(coalesce(s.number, '')) from systemset m join store s "
                                            "on s.id=cast(trim(m.f_value) as integer) where m.mkey=? and m.name=? and trim(m.f_value)<>''"),
                         { exchangemarks::kBranchExport, exchangemarks::kBranchStore });
    if (!q.next())
        return;
    const QString branch = q.value(1).toString().isEmpty() ? q.value(0).toString() : q.value(1).toString();
    q.finish();
    WriteTransaction tx(db);
    for (const Shipped& shipped : ShippedPrefixes())
        RunSql(db, QStringLiteral("update systemset set f_value=? where mkey=? and name=? and f_value=?"),
               { shipped.prefix + branch, QStringLiteral("自动编号配置"), shipped.kind + QStringLiteral("自动编号前缀"), shipped.prefix });
    tx.Commit();
}
