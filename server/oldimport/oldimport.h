#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// The steps of the import of an older installation on the session's
// connection, with the older data attached read only. Every step runs inside
// the caller's transaction and throws RecordError when it fails.
// What an import of an older installation's folder says when the file that
// holds half of each password is missing: without it no user could log in.
inline const QString kNoPasswordFile = QStringLiteral(
    "低版本数据的文件夹中没有密码文件 mima（或不能读取），用户的密码无法导入。请把低版本安装文件夹中的 mima 文件复制到低版本数据所在的文件夹后再导入。");

class OldImport {
public:
    // oldFile: an SQLite file holding the older tables; folder: where the
    // older installation keeps mima and its tree files.
    OldImport(QSqlDatabase& db, const QString& oldFile, const QString& folder, bool paradox);
    ~OldImport();
    OldImport(const OldImport&) = delete;
    OldImport& operator=(const OldImport&) = delete;

    bool HasOldTable(const QString& table) const;
    QStringList OldColumns(const QString& table);     // lower case
    QStringList CurrentColumns(const QString& table); // lower case
    bool OldHasRow(const QString& table, const QString& column, const QString& value);

    // The current table emptied and filled from the older one: columns by
    // name (yt from use), a row that breaks a key left out; sliced copies
    // leave out ids of 0 and below.
    void CopyTable(const QString& table, bool sliced);
    // customer with its follow-ups, or row by row when that fails.
    void CopyCustomers();
    void CopySystemset();
    void CopyUsers();
    // Empty spelling of customer or goods from the pinyin initials of name.
    void FillSpelling(const QString& table);
    // The category trees: the older t_blob, or the tree files, and the
    // kinds and nodes the current version expects.
    void CopyTrees();
    // The "标识" counter of every table with ids at least its highest id,
    // made when the older installation had none.
    void RaiseCounters();

    // Runs a step in a savepoint: its failure undoes that step only.
    bool Guarded(const QString& name, const std::function<void()>& step);

private:
    QString Old(const QString& table) const;
    void ApplyTreeDefaults();
    void TidyTrees();

    QSqlDatabase& m_db;
    QString m_alias;
    QString m_folder;
    bool m_paradox;
    QStringList m_oldTables; // lower case
};
