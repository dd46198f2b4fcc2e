// drbeforedata: the business data of an older installation brought into the
// account set, with what changed between the versions adapted. The older
// data, in one of the server's folders, is a folder of Paradox tables (read
// into a work file first) or an account-set SQLite file converted outside
// the system. The whole import is one transaction; each guarded step runs
// in a savepoint of its own.
#include "documents/orderlinks.h"
#include "users/setusers.h"
#include "exchange/exchange.h"
#include "exchange/exchangecustomers.h"
#include "exchange/exchangeimport.h"
#include "backups/keptusers.h"
#include "maintenance/maintenance.h"
#include "oldimport.h"
#include "exchange/packagecheck.h"
#include "paradox.h"
#include "maintenance/serverfolders.h"
#include "maintenance/tablefiles.h"

#include "users/loggedinuser.h"
#include "documents/searchcodes.h"
#include "records/Urecord.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {

enum class Copy { Sliced, Whole, Systemset, Userinfo };

struct Step {
    const char* table;
    Copy copy;
    bool guarded;
};

const Step kSteps[] = {
    { "customer", Copy::Sliced, false }, // own fallback
    { "customerbl", Copy::Whole, true },
    { "customerbz", Copy::Whole, true },
    { "customersw", Copy::Whole, true },
    { "customergoods", Copy::Whole, true },
    { "detailcheck", Copy::Sliced, false },
    { "employee", Copy::Whole, false },
    { "goods", Copy::Sliced, false },
    { "goodsinout", Copy::Whole, false },
    { "maincheck", Copy::Sliced, false },
    { "monthtable", Copy::Whole, false },
    { "pay", Copy::Whole, false },
    { "store", Copy::Whole, false },
    { "storegoods", Copy::Sliced, false },
    { "subchange", Copy::Sliced, false },
    { "subject", Copy::Whole, false },
    { "submonth", Copy::Whole, false },
    { "systemparam", Copy::Whole, false },
    { "systemset", Copy::Systemset, false },
    { "timebook", Copy::Whole, false },
    { "news", Copy::Whole, true },
    { "userinfo", Copy::Userinfo, false },
    { "userright", Copy::Whole, false },
    { "noteinout", Copy::Whole, true },
    { "note", Copy::Whole, true },
    { "cardinout", Copy::Whole, true },
    { "card", Copy::Whole, true },
    { "workmb", Copy::Whole, true },
};

// The guarded tables whose rows name customers, cards or documents: when
// the older data does not bring them, what they held named records the
// import replaced (a new customer would take an old customer's id, and with
// it a card, its balance and its notes), so they are emptied. The message
// templates and texts name no record and keep their rows.
bool NamesReplacedRecords(const QString& table)
{
    static const QStringList tables = { QStringLiteral("customerbl"), QStringLiteral("customerbz"), QStringLiteral("customersw"),
                                        QStringLiteral("customergoods"), QStringLiteral("noteinout"), QStringLiteral("cardinout"),
                                        QStringLiteral("card") };
    return tables.contains(table);
}

// The statements that adapt a table after its copy.
QStringList FollowUps(const QString& table)
{
    if (table == QLatin1String("customer"))
        return { QStringLiteral("update customer set ifhf='是' where ifhf=''") };
    if (table == QLatin1String("goods"))
        return { QStringLiteral("update goods set ifdz='是' where ifdz=''") };
    if (table == QLatin1String("maincheck"))
        return { QStringLiteral("update maincheck set djtype='批发单' where djtype='销售单'"),
                 QStringLiteral("update maincheck set skje=sfmoney where (djtype='批发单' or djtype='零售单') and skje=0") };
    if (table == QLatin1String("storegoods"))
        return { QStringLiteral("update storegoods set ifcheck=' ' where ifcheck=''"),
                 QStringLiteral("update storegoods set reallynumber=0 where reallynumber is null") };
    if (table == QLatin1String("subject"))
        return { QStringLiteral("update subject set name='其它待摊费用',class='/资产类/待摊费用合计' where name='待摊费用'") };
    return {};
}

// The tables the version check compares and the rights an installation of
// the current version holds.
const char* const kCheckedTables[] = { "note", "noteinout", "card", "cardinout", "detailcheck", "customer", "maincheck",
                                       "pay", "goods", "news", "userinfo", "customerbz", "customersw", "workmb" };
const char* const kCurrentRights[] = { "允许审核有超额应收款的批发单", "储值卡充值权限", "储值卡消费权限",
                                       "红字反冲权限", "事务录入权限", "事务删除权限",
                                       "事务查询权限", "只能查看自己录入的单据", "商品批号跟踪查询权限" };

bool SameVersion(OldImport& import)
{
    try {
        for (const char* table : kCheckedTables) {
            if (!import.HasOldTable(QLatin1String(table)))
                return false;
            const QStringList old = import.OldColumns(QLatin1String(table));
            for (const QString& column : import.CurrentColumns(QLatin1String(table)))
                if (!old.contains(column))
                    return false;
        }
        if (!import.HasOldTable(QStringLiteral("rightinfo")))
            return false;
        for (const char* right : kCurrentRights)
            if (!import.OldHasRow(QStringLiteral("rightinfo"), QStringLiteral("name"), QString::fromUtf8(right)))
                return false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The Paradox tables of the folder that the import reads, as one work file;
// what could not be read, empty when every table was.
QString ReadParadoxFolder(const QString& folder, const QString& workFile)
{
    const QString connection = QStringLiteral("paradox-") + QUuid::createUuid().toString(QUuid::Id128);
    QString fault;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(workFile);
        if (!db.open()) {
            fault = QStringLiteral("不能建立临时文件");
        } else {
            try {
                RunSql(db, QStringLiteral("PRAGMA journal_mode=OFF"));
                RunSql(db, QStringLiteral("PRAGMA synchronous=OFF"));
                RunSql(db, QStringLiteral("BEGIN"));
                QStringList tables;
                for (const Step& step : kSteps)
                    tables << QLatin1String(step.table);
                tables << QStringLiteral("t_blob");
                for (const QString& table : tables) {
                    const QString file = FindFileNoCase(folder, table + QStringLiteral(".db"));
                    if (!file.isEmpty())
                        CopyParadoxTable(file, db, table);
                }
                RunSql(db, QStringLiteral("COMMIT"));
            } catch (const RecordError& e) {
                fault = e.text();
            } catch (const std::exception&) {
                fault = QStringLiteral("不能读取");
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return fault;
}

const QString kNotImported = QStringLiteral("没有导入任何数据：");

// The older data checked before anything is written: the tables the import
// cannot do without present, every value of its column's kind, every row
// with an id and each id once, and, in the tables copied by ranges of ids,
// every id above 0: no row is left out without a word. The refusal, empty
// when sound.
QString OlderDataFaults(QSqlDatabase& db, const QString& oldFile)
{
    const QString alias = QStringLiteral("olderchk_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    RunSql(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), { SqliteFileUri(oldFile, true) });
    QStringList missing;
    QStringList faults;
    try {
        QHash<QString, QString> tables;
        QSqlQuery q = RunSql(db, QStringLiteral("select name from %1.sqlite_master where type='table'").arg(alias));
        while (q.next())
            tables.insert(q.value(0).toString().toLower(), q.value(0).toString());
        q.finish();
        for (const Step& step : kSteps) {
            const QString table = QLatin1String(step.table);
            if (!tables.contains(table)) {
                if (!step.guarded)
                    missing << table + QStringLiteral(".db");
                continue;
            }
            if (faults.size() < kRefusalNamesAtMost)
                faults << RowFaults(db, alias, tables.value(table), table, table + QStringLiteral(".db"),
                                    step.copy == Copy::Sliced ? IdRule::OlderFromOne : IdRule::Older);
        }
    } catch (...) {
        QSqlQuery d(db);
        d.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
        throw;
    }
    QSqlQuery d(db);
    d.exec(QStringLiteral("DETACH DATABASE %1").arg(alias));
    if (!missing.isEmpty())
        return kNotImported + QStringLiteral("低版本数据中没有这些数据文件：") + missing.join(QStringLiteral("、"))
            + QStringLiteral("。请选择低版本数据所在的文件夹（或文件）。");
    return FaultRefusal(kNotImported + QStringLiteral("低版本数据中有不能导入的数据："), faults,
                        QStringLiteral("请在低版本中改正这些数据后再导入。"));
}

} // namespace

QString drbeforedata(Session& s, const QStringList& args)
{
    const QString backuptype = Arg(args, 1);
    const bool paradox = backuptype == QLatin1String("paradox");
    if (!paradox && backuptype != QLatin1String("interbase"))
        return QStringLiteral("false"); // "sqlserver" and anything else: nothing here reads them
    const QString pstring = ServerFolderPath(Arg(args, 0));

    ExchangeFolderLock hold;
    // Like a restore, the import replaces the set under the others' windows.
    SetUsers::Hold alone(s.SessionDb, 1);
    if (!s.SessionDb.isEmpty() && !alone.held())
        return SetUsers::InUseText(qMax(1, alone.others()), QStringLiteral("导入低版本数据"), alone.users());
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("oldimport-XXXXXX")));
    QString oldFile;
    QString folder;
    if (paradox) {
        folder = pstring;
        if (pstring.isEmpty() || !QFileInfo(pstring).isDir() || !work.isValid())
            return QStringLiteral("false");
        oldFile = QDir(work.path()).filePath(QStringLiteral("older.db"));
        if (const QString fault = ReadParadoxFolder(folder, oldFile); !fault.isEmpty())
            return kNotImported + QStringLiteral("不能读取低版本数据：") + fault + QStringLiteral("。");
    } else {
        if (!QFileInfo(pstring).isFile())
            return QStringLiteral("false");
        oldFile = pstring;
        folder = QFileInfo(pstring).absolutePath();
    }

    try {
        if (const QString faults = OlderDataFaults(s.db, oldFile); !faults.isEmpty())
            return faults;
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
    try {
        OldImport import(s.db, oldFile, folder, paradox);
        if (!paradox && SameVersion(import))
            return QStringLiteral("相同版本");
        LargeCache cache(s.db);
        WriteTransaction tx(s.db);
        const QString superPassword = KeptUsers::SuperUserPassword(s.db);
        for (const Step& step : kSteps) {
            const QString table = QLatin1String(step.table);
            if (table == QLatin1String("customer")) {
                import.CopyCustomers();
                continue;
            }
            auto run = [&] {
                switch (step.copy) {
                case Copy::Sliced:
                case Copy::Whole:
                    import.CopyTable(table, step.copy == Copy::Sliced);
                    break;
                case Copy::Systemset:
                    import.CopySystemset();
                    break;
                case Copy::Userinfo:
                    import.CopyUsers();
                    break;
                }
                for (const QString& sql : FollowUps(table))
                    RunSql(s.db, sql);
                if (table == QLatin1String("goods"))
                    import.FillSpelling(QStringLiteral("goods"));
            };
            if (step.guarded) {
                if (!import.Guarded(table, run) && NamesReplacedRecords(table))
                    RunSql(s.db, QStringLiteral("delete from %1").arg(table));
            } else
                run();
        }
        import.CopyTrees();
        // The older installation's users come in, only as digests, and
        // 超级用户 keeps the password he has here.
        KeptUsers::SecureImportedUsers(s.db, superPassword);
        import.RaiseCounters();
        UpperSearchCodes(s.db);
        // The older installation's documents come with no record of where
        // those it took in came from.
        ResetCheckOrigins(s.db);
        // Nor of the customers it took from other sites: they are matched
        // again by number and name.
        ResetCustomerOrigins(s.db);
        // Its deliveries named their orders by number only.
        OrderLinks::LinkStoredDocuments(s.db);
        tx.Commit();
        LoggedInUser::UsersChanged();
        return QStringLiteral("true");
    } catch (const RecordError& e) {
        if (QString::fromStdString(e.what()) == kNoPasswordFile)
            return kNotImported + kNoPasswordFile;
        return QStringLiteral("false");
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
}
