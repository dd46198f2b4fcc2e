/*
 * Stores each wage row's year and month in one spelling, limits queries to the departments a user
 * reaches, and moves wage rows to an employee's new name. NumberText gives the stored form:
 * NormalizeMonths writes it and CompareValue binds it. MonthCondition casts all-digit stored texts
 * in SQL, so rows written before normalizing still match. Departments feeds ScopeCondition, whose
 * binds follow its placeholders in order, so a caller must append binds in the order the
 * conditions appear in its query.
 */
#include "documents/payrows.h"

#include "records/Urecord.h"
#include "schema.h"

#include <QSqlQuery>

namespace PayRows {

// Trimming comes first because toLongLong does not take spaces: " 03" gives 3, so "3"; "-2" parses
// but is negative, so it stays "-2"; "3a" fails and is kept as "3a".
QString NumberText(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong n = trimmed.toLongLong(&ok);
    return ok && n >= 0 ? QString::number(n) : trimmed;
}

QStringList Departments(Session& s)
{
    // An empty list means no limit for ScopeCondition, so this user reaches every department.
    if (s.SessionUser == QStringLiteral("超级用户"))
        return {};
    // Only the user's first row by id counts; a user with no row or an empty store also gets an
    // empty list, so all departments.
    QSqlQuery q = RunSql(s.db, QStringLiteral("select store from userinfo where name=? order by id limit 1"), { s.SessionUser });
    const QString store = q.next() ? q.value(0).toString() : QString();
    QStringList out;
    // Pieces are split on '|' and trimmed, and empty pieces are dropped: "A| B||" gives A and B.
    for (const QString& piece : store.split(QLatin1Char('|')))
        if (!piece.trimmed().isEmpty())
            out << piece.trimmed();
    return out;
}

QString ScopeCondition(const QStringList& departments, QVariantList* binds)
{
    if (departments.isEmpty())
        return QString();
    QStringList terms;
    // One placeholder per department, with its value appended in the same order; binds must not be
    // null when there are departments.
    for (const QString& d : departments) {
        terms << QStringLiteral("bm=?");
        binds->append(d);
    }
    return QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString MonthCondition()
{
    // A text that is no number compares as it is.
    return QStringLiteral("(case when trim(nf) glob '[0-9]*' and trim(nf) not glob '*[^0-9]*' then cast(trim(nf) as integer) else nf end)=? "
                          "and (case when trim(yf) glob '[0-9]*' and trim(yf) not glob '*[^0-9]*' then cast(trim(yf) as integer) else yf end)=?");
}

// A non-negative number is bound as an integer, so it equals the cast branch of MonthCondition;
// any other text is bound as trimmed text.
QVariant CompareValue(const QString& text)
{
    const QString n = NumberText(text);
    bool ok = false;
    const qlonglong value = n.toLongLong(&ok);
    return ok ? QVariant(value) : QVariant(n);
}

int NormalizeMonths(QSqlDatabase& db)
{
    QList<QPair<qint64, QPair<QString, QString>>> changes;
    QSqlQuery q = RunSql(db, QStringLiteral("select id, nf, yf from pay"));
    while (q.next()) {
        const QString nf = q.value(1).toString(), yf = q.value(2).toString();
        if (NumberText(nf) != nf || NumberText(yf) != yf)
            changes.append({ q.value(0).toLongLong(), { NumberText(nf), NumberText(yf) } });
    }
    // Every change is gathered and the select finished before any update runs, so no write happens
    // while the read over pay is still open.
    q.finish();
    for (const auto& [id, month] : changes)
        RunSql(db, QStringLiteral("update pay set nf=?, yf=? where id=?"), { month.first, month.second, id });
    return int(changes.size());
}

void NormalizeSetFiles(const QStringList& paths, QStringList* errors)
{
    for (const QString& path : paths) {
        const QString name = QStringLiteral("pay-months");
        {
            QString why;
            QSqlDatabase db = OpenDatabaseFile(path, name, &why);
            try {
                if (!db.isOpen())
                    throw RecordError(why);
                WriteTransaction tx(db);
                NormalizeMonths(db);
                tx.Commit();
            } catch (const std::exception& e) {
                errors->append(path + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void FollowRename(QSqlDatabase& db, const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty() || oldName == newName)
        return;
    RunSql(db, QStringLiteral("update pay set employeename=? where employeename=?"), { newName, oldName });
}

} // namespace PayRows
