/*
 * Saves a category tree held as text in t_blob and carries its path changes into the records that
 * keep those paths. Save parses and checks the new text and the moves first. Inside one write
 * transaction it then compares the stored text with the base the window read, guards the fixed
 * roots, and refuses deletions that would strand records. After that it rewrites moved paths row
 * by row, and only then stores the new text. writeclasstree wraps Save, turning disk errors into a
 * refusal text and record errors into method errors.
 */
#include "writers/classtree.h"

#include "records/Urecord.h"
#include "classpaths.h"
#include "sqltext.h"
#include "treenodes.h"

#include <QSet>

namespace {

// Every node's path, and the first refusal of a name or of two equal
// siblings.
void CollectPaths(const QList<TreeNode>& nodes, const QString& parent, QStringList& paths, QString& refusal)
{
    // seen is local to one sibling level, so equal names under different parents pass. Only the
    // first refusal is kept, but every path is still collected.
    QSet<QString> seen;
    for (const TreeNode& node : nodes) {
        const QString nameRefusal = ClassNameRefusal(node.text);
        if (refusal.isEmpty() && !nameRefusal.isEmpty())
            refusal = nameRefusal;
        if (refusal.isEmpty() && seen.contains(node.text))
            refusal = QStringLiteral("同一层的节点名称不能相同。");
        seen.insert(node.text);
        // Paths start with a slash: a root A with a child B gives "/A" and "/A/B".
        const QString path = parent + QLatin1Char('/') + node.text;
        paths.append(path);
        CollectPaths(node.children, path, paths, refusal);
    }
}

QStringList RootTexts(const QList<TreeNode>& roots)
{
    QStringList texts;
    for (const TreeNode& node : roots)
        texts.append(node.text);
    return texts;
}

QString FirstLevel(const QString& path)
{
    // For "/A/B/C" this is "A", because section 0 is the empty text before the leading slash.
    return path.section(QLatin1Char('/'), 1, 1);
}

// The deepest node of paths that holds path; empty when none does.
QString DeepestHolder(const QString& path, const QStringList& paths)
{
    QString best;
    // The longest holder wins. For "/A/B/C" with "/A" and "/A/B" among the paths, the result is
    // "/A/B".
    for (const QString& p : paths)
        if (p.size() > best.size() && PathWithin(path, p))
            best = p;
    return best;
}

QString Save(Session& s, const QStringList& args)
{
    const QString kind = Arg(args, 0);
    const QString base = Arg(args, 1);
    const QString text = Arg(args, 2);
    const QString blob = TreeBlobName(kind);
    // An empty blob name is answered as success without opening a transaction.
    if (blob.isEmpty())
        return QStringLiteral("true"); // a tree outside the table: nothing to write

    QList<TreeNode> roots;
    QString error;
    // The text must also equal its own re-serialised form, so text that parses but would be stored
    // differently is refused.
    if (!ParseTreeText(text, &roots, &error) || TreeTextOf(roots) != text)
        return QStringLiteral("类别树的内容有错，不能保存。") + error;
    QStringList newPaths;
    QString refusal;
    CollectPaths(roots, QString(), newPaths, refusal);
    if (!refusal.isEmpty())
        return refusal;
    const QSet<QString> newSet(newPaths.cbegin(), newPaths.cend());

    QHash<QString, QString> moves;
    // Each line splits at its first '='. A line with no '=' or starting with '=' is refused. A
    // repeated old path keeps its last target.
    for (const QString& line : Arg(args, 3).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return QStringLiteral("类别树的改动有错，不能保存。");
        moves.insert(line.left(eq), line.mid(eq + 1));
    }

    QSqlDatabase& db = s.db;
    WriteTransaction tx(db);
    QSqlQuery stored = RunSql(db, QStringLiteral("select f_value from t_blob where f_name=?"), { blob });
    const bool exists = stored.next();
    const QString old = exists ? stored.value(0).toString() : QString();
    stored.finish();
    QList<TreeNode> oldRoots;
    if (!ParseTreeText(old, &oldRoots, &error))
        return QStringLiteral("已保存的类别树的内容有错，不能覆盖。") + error;
    // The comparison is by exact text, so any save made since the window read the tree refuses
    // this one.
    if (old != base)
        return QStringLiteral("类别树已被其他用户修改，请关闭此窗口，重新打开后再修改。");
    QStringList oldPaths;
    QString ignored;
    CollectPaths(oldRoots, QString(), oldPaths, ignored);
    const QSet<QString> oldSet(oldPaths.cbegin(), oldPaths.cend());
    // Every move must start from a path in the stored tree and end at a path in the new tree.
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it)
        if (!oldSet.contains(it.key()) || !newSet.contains(it.value()))
            return QStringLiteral("类别树的改动有错，不能保存。");

    // The roots the books and the customers' kinds are read from.
    const bool fixedRoots = blob == QStringLiteral("科目类别") || blob == QStringLiteral("客商类别");
    if (fixedRoots) {
        const QString what = blob == QStringLiteral("科目类别") ? QStringLiteral("会计科目的五大类") : QStringLiteral("往来客商的三大类");
        // Roots are compared in order, so reordering them is refused as well. An empty stored tree
        // lets the first save set the roots.
        if (!oldRoots.isEmpty() && RootTexts(roots) != RootTexts(oldRoots))
            return what + QStringLiteral("不能移动、改名或删除。");
        for (auto it = moves.constBegin(); it != moves.constEnd(); ++it)
            if (FirstLevel(it.key()) != FirstLevel(it.value()))
                return QStringLiteral("类别不能移出它所属的大类：%1").arg(it.key());
    }

    // A class is gone when neither it nor its new place is in the new tree;
    // the records that lie deepest in it are stranded.
    auto gone = [&](const QString& oldPath) { return !newSet.contains(MovedPath(oldPath, moves)); };
    QHash<QString, qint64> stranded; // by the topmost gone class
    // Counts come per distinct stored value. Each value is charged to the deepest old class
    // holding it, if that class is gone.
    for (const ClassColumn& c : ClassRecordColumnsOf(blob)) {
        QSqlQuery q = RunSql(db, QStringLiteral("select %1, count(*) from %2 where %1 is not null and %1<>'' group by %1")
                                     .arg(SqlIdent(c.column), SqlIdent(c.table)));
        while (q.next()) {
            const QString holder = DeepestHolder(q.value(0).toString(), oldPaths);
            if (holder.isEmpty() || !gone(holder))
                continue;
            QString top = holder;
            // The walk climbs while parents are also gone. With "/A/B" and "/A/B/C" gone but "/A"
            // kept, records under "/A/B/C" count under "/A/B". Cutting "/A" leaves an empty text,
            // which ends the loop.
            for (QString up = holder.section(QLatin1Char('/'), 0, -2); !up.isEmpty() && gone(up); up = up.section(QLatin1Char('/'), 0, -2))
                top = up;
            stranded[top] += q.value(1).toLongLong();
        }
    }
    if (!stranded.isEmpty()) {
        QStringList named;
        qint64 total = 0;
        QStringList keys = stranded.keys();
        // Sorting keeps the refusal's wording stable. The number given is the total across every
        // named class.
        keys.sort();
        for (const QString& k : keys) {
            named.append(k);
            total += stranded.value(k);
        }
        return QStringLiteral("类别%1及其下级类别中还有%2个记录，不能删除。请先把这些记录移到其它类别。")
            .arg(named.join(QStringLiteral("、")))
            .arg(total);
    }

    // The records follow their class. Rows are found before any is changed,
    // so that a class renamed to a name another class gave up moves once.
    if (!moves.isEmpty()) {
        for (const ClassColumn& c : ClassColumnsOf(blob)) {
            QList<QPair<qint64, QString>> changes;
            QSqlQuery q = RunSql(db, QStringLiteral("select rowid, %1 from %2 where %1 is not null and %1<>''")
                                         .arg(SqlIdent(c.column), SqlIdent(c.table)));
            while (q.next()) {
                const QString value = q.value(1).toString();
                QString moved;
                // A list column holds paths joined by '|'. Each non-empty part moves on its own,
                // and empty parts stay so the separators are kept.
                if (c.list) {
                    QStringList parts = value.split(QLatin1Char('|'));
                    for (QString& part : parts)
                        if (!part.isEmpty())
                            part = MovedPath(part, moves);
                    moved = parts.join(QLatin1Char('|'));
                } else {
                    moved = MovedPath(value, moves);
                }
                if (moved != value)
                    changes.append({ q.value(0).toLongLong(), moved });
            }
            // The reading query is finished before the updates run on the same table.
            q.finish();
            for (const auto& [rowid, moved] : changes)
                RunSql(db, QStringLiteral("update %1 set %2=? where rowid=?").arg(SqlIdent(c.table), SqlIdent(c.column)), { moved, rowid });
        }
    }

    if (exists)
        RunSql(db, QStringLiteral("update t_blob set f_value=? where f_name=?"), { text, blob });
    else
        RunSql(db, QStringLiteral("insert into t_blob (f_name, f_value) values (?, ?)"), { blob, text });
    tx.Commit();
    return QStringLiteral("true");
}

} // namespace

QString writeclasstree(Session& s, const QStringList& args)
{
    try {
        return Save(s, args);
    } catch (const DiskError&) {
        return DiskFaultText(QStringLiteral("类别树没有保存"));
    } catch (const RecordError& e) {
        throw MethodError(e.text());
    }
}
