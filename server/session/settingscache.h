#pragma once
#include "storage/directrow.h"
// The business settings of an account set (the rows of systemset other than
// its counters) as the postings read them, kept between calls. A sale reads
// the same few settings on every call; they change seldom, and every change
// drops what was kept of the file.
//
// What is kept is filled and used only by a thread that holds the file's
// write gate: no other writer of the file runs meanwhile, so what it reads
// is what the file holds. Every connection the server opens to a file
// watches it: a row of systemset added, or a kept row removed or changed,
// drops the file's settings, as does every transaction rolled back on it
// and every change a client sends as a statement. The counters are rows
// that nothing keeps: taking an id drops nothing. The server is the file's
// only writer while it runs; a program of its own beside it would not be
// seen.
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace SettingsCache {

// Watches what the connection changes (see above); again on the same
// connection changes nothing.
void Watch(const QSqlDatabase& db);

// The setting row (mkey, name), from what is kept when the calling thread
// holds the file's write gate; read otherwise, and kept when it may be.
std::optional<DirectRow> Row(const QSqlDatabase& db, const QString& mkey, const QString& name,
    const std::function<std::optional<DirectRow>()>& read);
// All rows of a key, the same way.
QList<DirectRow> Rows(const QSqlDatabase& db, const QString& mkey, const std::function<QList<DirectRow>()>& read);

// The id of the first subject (by id) of that name, exactly or without
// case; 0 when there is none. Kept beside the settings, the same way: a
// subject added, removed or changed drops every id kept of the file, save
// a change made under FiguresOnly.
qint64 SubjectId(const QSqlDatabase& db, const QString& name, bool anyCase, const std::function<qint64()>& read);

// While one lives, the calling thread's statements change the figures of
// subject rows and nothing else of them (their names stay): the subjects'
// ids kept are not dropped for them.
class FiguresOnly {
public:
    FiguresOnly();
    ~FiguresOnly();
    FiguresOnly(const FiguresOnly&) = delete;
    FiguresOnly& operator=(const FiguresOnly&) = delete;
};

// Drops what is kept of the file of db.
void Drop(const QSqlDatabase& db);

} // namespace SettingsCache
