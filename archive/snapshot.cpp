/*
 * Copies an SQLite database into target with VACUUM INTO over a private read-only Qt connection.
 * Any existing target is removed first, and every failure removes it again and sets *error when
 * one is given.
 */
#include "snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

bool SnapshotDatabase(const QString& source, const QString& target, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        QFile::remove(target);
        return false;
    };
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("找不到文件") + QDir::toNativeSeparators(source));
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return fail(QStringLiteral("不能写入文件") + QDir::toNativeSeparators(target));

    const QString name = QStringLiteral("snapshot-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(source);
        // A locked database is waited on for up to 10000 ms before the open or copy fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            why = QStringLiteral("不能读取文件") + QDir::toNativeSeparators(source) + QLatin1Char(' ') + db.lastError().text();
        } else {
            // One read transaction: the copy is the database as of one
            // moment, whatever another connection commits meanwhile.
            QSqlQuery q(db);
            QString quoted = target;
            // Single quotes are doubled so the path stays one SQL string literal: it's.db becomes
            // 'it''s.db'.
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            ok = q.exec(QStringLiteral("vacuum into '") + quoted + QLatin1Char('\''));
            if (!ok)
                why = QStringLiteral("不能复制文件") + QDir::toNativeSeparators(source) + QLatin1Char(' ') + q.lastError().text();
            q.finish();
            db.close();
        }
    }
    // Runs after the block has destroyed db and q, since Qt expects no handle to a connection to
    // remain when it is removed.
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        return fail(why);
    return true;
}
