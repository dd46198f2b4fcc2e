#pragma once
// What a client's statement (exec, apply) may write, declared once. Each
// table of an account set is here: with the writes a window's statement
// makes (a row added, a row deleted, a column set), the window that sends
// each, the right it needs and the rule its rows keep, or with none, when
// only the server's own calls write it (they say who). Everything not
// declared is refused to every user's statements, 超级用户's too, while
// the statement is prepared. The columns only posting moves are declared
// here as well: the writers withhold them from record texts, and no
// statement sets them.
#include <QList>
#include <QString>
#include <QStringList>

namespace ClientWrites {

// What a write's rows must be beyond the table and column being declared.
enum class Rows {
    Any,   // any row
    Draft, // a document neither audited nor reversed (or a line under one)
           // whose kind the user may enter; a document's deletion also
           // needs it to hold no lines and no card moves
    Order, // ifcheck: only an order marked executed
    Empty, // only a row whose figures all hold nothing
};

// One write a client's statement may make.
struct Write {
    QString table;
    QString column; // the column set; "+" a row added, "-" a row deleted
    QString window; // the window (or list action) that sends it
    QString right;  // the right its user needs: empty none, "a|b" either
    Rows rows = Rows::Any;
};

// One table of an account set.
struct Table {
    QString name;
    // Who writes its rows when statements may not (or beyond what they may).
    QString writers;
    // Whether the base and opening writers (writeBaseinfo, writeinfo,
    // writebegininfo) may write its records.
    bool baseRecords = false;
    // The columns only posting moves (or the opening entry sets): no record
    // text and no statement sets them.
    QStringList postingOwned;
    // The columns a row's figures are in (Rows::Empty).
    QStringList figures;
};

// Every table of an account set.
const QList<Table>& Tables();
// The table named (case-insensitively); nullptr when it is not declared.
const Table* FindTable(const QString& name);

// Every write a client's statement may make.
const QList<Write>& Writes();

// The write declared for table and column ("+" a row added, "-" deleted);
// nullptr when none is, and the write is refused.
const Write* Find(const QString& table, const QString& column);
const Write* FindInsert(const QString& table);
const Write* FindDelete(const QString& table);

// The columns only posting moves in table.
QStringList PostingOwned(const QString& table);

// The tables no client's statement writes at all.
QStringList ServerOnlyTables();

// The right to enter documents of type djtype: the type followed by
// "录入权限", where 零售单 and 批发单 both use "销售单录入权限"; a template
// (a type ending in 模板) needs "业务模板管理权限". Empty for no type.
QString EntryRightOf(const QString& djtype);

} // namespace ClientWrites
