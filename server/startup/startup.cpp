#include "startup/startup.h"

#include "cards/cardmarks.h"
#include "users/passwords.h"
#include "documents/payrows.h"
#include "session/serverlog.h"
#include "datadir.h"
#include "schema.h"
#include "session/serverstate.h"
#include "startup/setupgrade.h"
#include "storage/sessionlimits.h"
#include "sqltext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <csignal>

namespace {

const QString kTestConnection = QStringLiteral("truth_1");

// Opens the active set's business database (never creating it) and reads
// its newest message id. False when the database cannot be opened or read.
bool ConnectionTest(const QString& db, QString* newsId)
{
    bool ok = false;
    {
        QSqlDatabase conn = OpenDatabaseFile(BusinessDbPath(db), kTestConnection);
        if (conn.isOpen()) {
            QSqlQuery q(conn);
            q.prepare(QStringLiteral("select f_value from systemset where mkey = ? and name = ? limit 1"));
            q.addBindValue(QStringLiteral("标识"));
            q.addBindValue(QStringLiteral("news"));
            if (q.exec()) {
                *newsId = q.next() ? q.value(0).toString() : QStringLiteral("0");
                ok = true;
            }
        }
        conn.close();
    }
    QSqlDatabase::removeDatabase(kTestConnection);
    return ok;
}

// Why the file of a set is no account set at all, empty when it may be
// one: an empty file (a copy that failed) or one that is not a database
// file. A database that is damaged inside is not judged here.
QString NotASetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() == 0)
        return QStringLiteral("文件是空的");
    if (file.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("不是数据库文件");
    return QString();
}

// Why the template the sets are made from cannot make one, empty when it
// can: besides what makes any file no set, a database without the tables
// of a set.
QString NotATemplate(const QString& path)
{
    if (const QString why = NotASetFile(path); !why.isEmpty())
        return why;
    if (!QFileInfo::exists(path))
        return QString();
    const QString name = QStringLiteral("template_check");
    bool tables = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            tables = !q.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and name='userinfo'")) || !q.next()
                || q.value(0).toInt() > 0;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return tables ? QString() : QStringLiteral("没有帐套的数据表");
}

// Renames the file at path to a name of its own beside it; that name, or
// empty when it cannot be renamed. A log beside it belongs to no database
// afterwards.
QString SetAside(const QString& path)
{
    const QString stamp = path + QStringLiteral(".unusable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString aside = stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        return QString();
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return aside;
}

// A template that cannot make a set (a copy of it that failed) is set
// aside, so that the sets made from it are made from the shipped tables:
// the notice, empty when it was usable.
QString SetAsideUnusableTemplate()
{
    const QString path = TemplatePath();
    const QString why = NotATemplate(path);
    if (why.isEmpty())
        return QString();
    const QString aside = SetAside(path);
    if (aside.isEmpty())
        return QStringLiteral("帐套模板文件“%1”不是可用的帐套（%2），也不能改名放在一边，请检查此文件。").arg(QDir::toNativeSeparators(path), why);
    return QStringLiteral("帐套模板文件“%1”不是可用的帐套（%2），已改名为“%3”放在一边，并已用系统自带的数据表重新建立。")
        .arg(QDir::toNativeSeparators(path), why, QFileInfo(aside).fileName());
}

// Sets the unusable files of the registered sets aside under a name of
// their own: a notice per file; *emptyDefault when the default set's file
// was an empty one (nothing of it is lost when it is made anew).
QStringList SetAsideUnusableFiles(const QList<AccountSets::Row>& rows, bool* emptyDefault)
{
    QStringList notices;
    for (const AccountSets::Row& row : rows) {
        if (!IsSafeDbName(row.db))
            continue;
        const QString path = BusinessDbPath(row.db);
        const QString why = NotASetFile(path);
        if (why.isEmpty())
            continue;
        const QString aside = SetAside(path);
        if (aside.isEmpty()) {
            notices << QStringLiteral("帐套“%1”的数据库文件“%2”不是可用的帐套（%3），也不能改名放在一边，请检查此文件。")
                           .arg(row.name, QDir::toNativeSeparators(path), why);
            continue;
        }
        QString notice = QStringLiteral("帐套“%1”的数据库文件“%2”不是可用的帐套（%3），已改名为“%4”放在一边。")
                             .arg(row.name, QDir::toNativeSeparators(path), why, QFileInfo(aside).fileName());
        if (row.db == AccountSets::kDefaultDb && QFileInfo(aside).size() == 0) {
            *emptyDefault = true;
            notice += QStringLiteral("默认帐套已重新建立。");
        }
        notices << notice;
    }
    return notices;
}

} // namespace

QString DbServerPathFor(const QString& serverAddress)
{
    if (serverAddress == QLatin1String("127.0.0.1"))
        return DataDir();
    return QStringLiteral("\\\\") + serverAddress + QLatin1Char('\\') + DataDir();
}

QString GetLocalIP()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return QString();
}

QString ServerStartup::LockFilePath()
{
    return QDir(DataDir()).absoluteFilePath(QStringLiteral("server.lock"));
}

ServerStartup::ServerStartup() = default;

ServerStartup::~ServerStartup()
{
    m_cardMarks.reset();
    m_data.Close();
    if (m_lock)
        m_lock->unlock();
}

QString StartFailureText(const QString& why)
{
    const QString lower = why.toLower();
    if (lower.contains(QLatin1String("disk is full")) || lower.contains(QLatin1String("no space left")) || why.contains(QStringLiteral("磁盘已满")))
        return QStringLiteral("数据文件夹所在的磁盘已满，应用服务器不能写入它的数据文件，没有启动。请腾出磁盘空间后再启动应用服务器。");
    if (lower.contains(QLatin1String("readonly")) || lower.contains(QLatin1String("read-only")) || lower.contains(QLatin1String("permission denied")))
        return QStringLiteral("应用服务器不能写入它的数据文件，没有启动。请检查数据文件夹是否允许写入后再启动应用服务器。");
    // Said as it is when it is the server's own words: Chinese, no path.
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{3,}"));
    if (!why.isEmpty() && !why.contains(QLatin1Char('/')) && !why.contains(QLatin1Char('\\')) && !latinWord.match(why).hasMatch())
        return why;
    return QStringLiteral("应用服务器不能建立或打开它的数据文件，没有启动。请检查数据文件夹所在的磁盘是否已满、是否允许写入，然后再启动应用服务器；"
                          "仍不能启动时，请把应用服务器的日志文件 server.log 交给维护人员。");
}

void ServerStartup::SweepUnfinishedBuilds()
{
    // "<file>.<pid>-<n>.building" and its journal files; a database being
    // built by a process that is still alive is left to it.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.(\\d+)-\\d+\\.building(-journal|-wal|-shm)?$"));
    const QDir dir(DataDir());
    for (const QString& name : dir.entryList({ QStringLiteral("*.building*") }, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        if (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM))
            continue;
        QFile::remove(dir.absoluteFilePath(name));
    }
}

StartupReport ServerStartup::Run(const ListenFn& listen, int portOverride, const QString& addressOverride)
{
    StartupReport report;

    // One server per data folder; a second one leaves without touching
    // anything. A lock whose process is gone is taken over.
    QDir().mkpath(DataDir());
    m_lock = std::make_unique<QLockFile>(LockFilePath());
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            report.status = StartupReport::AlreadyRunning;
            report.error = QStringLiteral("已有一个应用服务器在使用数据文件夹“%1”。").arg(QDir::toNativeSeparators(DataDir()));
        } else {
            report.status = StartupReport::Failed;
            report.error = QStringLiteral("应用服务器不能在数据文件夹“%1”中写入文件，无法启动。请检查此文件夹是否存在、是否允许写入以及磁盘是否已满。")
                               .arg(QDir::toNativeSeparators(DataDir()));
        }
        m_lock.reset();
        return report;
    }

    SweepUnfinishedBuilds();

    // A table that has never had a good start has no safety copy yet.
    const bool firstStart = !QFile::exists(Tdata::SafetyCopyPath());
    QString why;
    if (const QString notice = SetAsideUnusableTemplate(); !notice.isEmpty())
        report.notices << notice;
    if (!m_data.Open(&why) || !EnsureTemplate(&why)) {
        report.error = StartFailureText(why);
        if (report.error != why)
            ServerLog::Write(QStringLiteral("启动失败的详细原因：") + why);
        return report;
    }
    report.settings = m_data.ReadConnectionSettings();
    ServerState::SetAdmin(QString(), QString());

    AccountSets::Row active;
    bool madeDefault = false;
    if (!AccountSets::EnsureActiveSet(m_data, &active, &why, &madeDefault)) {
        report.error = StartFailureText(why);
        if (report.error != why)
            ServerLog::Write(QStringLiteral("启动失败的详细原因：") + why);
        return report;
    }
    // The default set's database is made from the template when the default
    // set had to be registered now, or on the installation's first start
    // (the shipped table registers it). Later, a lost file is reported as
    // one that cannot be opened instead of being replaced by an empty one.
    bool emptyDefault = false;
    report.notices += SetAsideUnusableFiles(AccountSets::Load(m_data), &emptyDefault);
    if (active.db == AccountSets::kDefaultDb && (madeDefault || firstStart || emptyDefault)
        && !QFile::exists(BusinessDbPath(active.db)))
        AccountSets::CopyTemplate(active.db);
    ServerState::SetActiveSet(active.name, active.db);
    ServerState::SetDbServerPath(DbServerPathFor(report.settings.serverAddress));

    QString newsId;
    report.databaseReady = IsSafeDbName(active.db) && ConnectionTest(active.db, &newsId);
    if (report.databaseReady) {
        ServerState::SetNewsId(active.name, newsId);
        ServerState::SetAdmin(report.settings.adminName, report.settings.adminPassword);
    }

    report.accountSets = AccountSets::Reload(m_data);
    // A server that was killed left the card moves of its clients' open
    // windows under marks no session owns now: they go back before the
    // first session opens, or, when there are many, the rest while the
    // counters work.
    QStringList sets;
    QList<QPair<QString, QString>> named;
    for (const AccountSets::Row& set : report.accountSets)
        if (IsSafeDbName(set.db) && QFile::exists(BusinessDbPath(set.db)) && !sets.contains(BusinessDbPath(set.db))) {
            sets << BusinessDbPath(set.db);
            named.append({ set.name, BusinessDbPath(set.db) });
        }
    // A set of an older installation is brought up to this server's before
    // anything else changes it, with a copy of it as it was.
    report.notices += SetUpgrade::UpgradeSetFiles(named);
    m_cardMarks = std::make_unique<CardMarksAfterStart>(sets);
    report.notices += m_cardMarks->Said();
    // Passwords kept as typed (a set from before digests, a file put in by
    // hand) become digests before anyone logs in.
    QStringList notConverted;
    Passwords::ConvertSetFiles(sets, &notConverted);
    for (const QString& failure : notConverted)
        ServerLog::Write(QStringLiteral("密码未能转换：") + failure);
    // Wage months typed "03" by older clients are kept as "3" from now on.
    QStringList monthsNotConverted;
    PayRows::NormalizeSetFiles(sets, &monthsNotConverted);
    for (const QString& failure : monthsNotConverted)
        ServerLog::Write(QStringLiteral("工资月份未能转换：") + failure);
    m_data.RefreshSafetyCopy();

    SetSessionLimits(ReadSessionLimits(m_data.Db()));
    if (portOverride <= 0 && !report.settings.badPort.isEmpty()) {
        report.error = QStringLiteral("数据库连接设置中的端口“%1”不是有效的端口号（应为 1 到 65535 之间的整数），应用服务器没有启动。请改正端口设置后再启动。")
                           .arg(report.settings.badPort);
        return report;
    }
    const int port = portOverride > 0 ? portOverride : report.settings.port;
    report.port = quint16(port);
    // Every interface unless an address is set: the counters are other
    // computers of the shop.
    const QString address = addressOverride.isEmpty() ? m_data.ReadListenAddress() : addressOverride;
    report.address = address.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(address);
    if (report.address.isNull()) {
        report.error = QStringLiteral("监听地址“%1”不是有效的 IP 地址。").arg(address);
        return report;
    }
    why.clear();
    if (listen && !listen(report.port, report.address, &why)) {
        report.error = why.isEmpty() ? QStringLiteral("应用服务器无法在端口 %1 上监听。").arg(port) : why;
        return report;
    }
    report.status = StartupReport::Started;
    return report;
}
