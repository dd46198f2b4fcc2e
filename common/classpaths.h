#pragma once
// Class paths as records keep them, for the server and the client alike.
// - A record lies in a class when its path equals the class's path or lies
//   below it: /零售客户/AB is not in /零售客户/A, /零售客户/A/2012 is.
// - A node's name is the text between two "/" of a path: it is never empty,
//   never begins or ends with blanks (the tree text reads leading blanks as
//   depth) and holds no "/" (it would read as two levels).
// - The tables that keep the paths of one tree: when a class is renamed or
//   moved its records go with it; a class that holds records is not deleted.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// True when path is classPath or lies below it.
bool PathWithin(const QString& path, const QString& classPath);
// An SQL condition true for the rows whose column lies in classPath:
// "(column='/A' or substr(column,1,3)='/A/')".
QString PathWithinCondition(const QString& column, const QString& classPath);

// A class scope (class paths joined by "|", a user's customer scope) as an
// SQL condition on column: true for the rows in any of its classes. A part
// typed without its leading "/" is read with it; empty parts limit nothing;
// an empty scope gives an empty condition.
QString ClassScopeCondition(const QString& column, const QString& scope);

// The refusal of a node name, or empty when the name may stand in a tree.
QString ClassNameRefusal(const QString& name);

// A column that keeps a class path of a tree; a list column keeps paths
// joined by "|" (a user's customer scope).
struct ClassColumn {
    QString table;
    QString column;
    bool list = false;
};
// The columns that keep the paths of the tree stored under blobName (the
// t_blob row: "商品类别", "客商类别", …). The first of a table's columns is
// the one its records are counted by.
QList<ClassColumn> ClassColumnsOf(const QString& blobName);
// The records (not the copies in documents and scopes) that keep a path of
// the tree: the columns of ClassColumnsOf that are counted.
QList<ClassColumn> ClassRecordColumnsOf(const QString& blobName);

// The path after a tree's renames and moves: moves maps a node's old path to
// its new one; the longest old path path lies in decides, and what lies
// below it follows. A path in none is kept.
QString MovedPath(const QString& path, const QHash<QString, QString>& moves);
