#pragma once
// A head office and a branch on one real server: the head office's account
// set and a branch's, packages written into outtemp by dcalldata and fdtozb,
// carried into intemp as the client does, read by dralldata and drfddata.
#include "maintenancefixture.h"

namespace exchangetest {

const QString kBranchDb = QStringLiteral("branch");
const QString kBranchSet = QStringLiteral("分店帐套");

// Every key of the head-office export window, all off.
inline QString HeadOfficeChoices(const QStringList& on, const QString& dates = QString())
{
    QStringList items;
    for (const char* key : { "CheckBox1", "RadioButton1", "RadioButton2", "CheckBox2", "RadioButton3", "RadioButton4", "CheckBox3",
                             "RadioButton5", "RadioButton6", "CheckBox4", "RadioButton7", "RadioButton8", "CheckBox5", "CheckBox6",
                             "RadioButton12", "RadioButton13", "RadioButton14", "RadioButton9", "RadioButton10", "RadioButton11" })
        items << QStringLiteral("%1=%2").arg(QLatin1String(key), on.contains(QLatin1String(key)) ? QStringLiteral("true") : QStringLiteral("false"));
    items << (dates.isEmpty() ? QStringLiteral("edit1=2024-01-01|edit2=2024-12-31|edit3=2024-01-01|edit4=2024-12-31") : dates);
    return items.join(QLatin1Char('|'));
}

inline QString BranchChoices(const QStringList& on)
{
    QStringList items { QString() };
    for (const char* key : { "CheckBox1", "RadioButton4", "RadioButton5", "CheckBox6", "RadioButton12", "RadioButton13", "RadioButton14",
                             "RadioButton1", "RadioButton2", "RadioButton3" })
        items << QStringLiteral("%1=%2").arg(QLatin1String(key), on.contains(QLatin1String(key)) ? QStringLiteral("true") : QStringLiteral("false"));
    items << QStringLiteral("edit1=2024-01-01|edit2=2024-12-31|edit4=2024-01-01|edit5=2024-12-31");
    return items.join(QLatin1Char('|'));
}

class ExchangeTest : public MaintenanceFixture {
protected:
    void beforeStart() override
    {
        MaintenanceFixture::beforeStart();
        AddSet(kBranchSet, kBranchDb);
        // Head office: two stores, three goods with stock, a customer with
        // an opening receivable, and documents.
        Exec(kDb, QStringLiteral("insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店')"));
        for (int g = 1; g <= 3; ++g) {
            Exec(kDb, QStringLiteral("insert into goods (id, number, name, class) values (?, ?, ?, '/镜片')"),
                 { g, QStringLiteral("G%1").arg(g), QStringLiteral("商品%1").arg(g) });
            Exec(kDb, QStringLiteral("insert into storegoods (id, storeid, goodsid, qckcnumber, qckcmoney, kcnumber, kcmoney) values (?, 2, ?, 10, 100, 7, 70)"),
                 { g, g });
        }
        Exec(kDb, QStringLiteral("insert into customer (id, number, name, qcysmoney, ysmoney, pjrq, description) values "
                                 "(5, 'K001', '张三', 100, 180, '2024-02-01', '老客户'), (6, 'K002', '李四', 0, 0, '2024-02-01', '')"));
        AddDocument(kDb, 1, QStringLiteral("HX1"), QStringLiteral("零售单"), 5, QStringLiteral("true"), QStringLiteral("false"), 80);
        AddDocument(kDb, 2, QStringLiteral("HX2"), QStringLiteral("销售订单"), 6, QStringLiteral("true"), QStringLiteral("false"), 50);
        AddDocument(kDb, 3, QStringLiteral("HX3"), QStringLiteral("零售单"), 5, QStringLiteral("true"), QStringLiteral("true"), 20);
        RaiseCounters(kDb);
        // Branch: a customer of its own first, so ids differ between sites.
        Exec(kBranchDb, QStringLiteral("insert or replace into store (id, number, name) values (1, '001', '总店'), (2, '02', '东门分店')"));
        Exec(kBranchDb, QStringLiteral("insert into customer (id, number, name, description) values (1, 'B900', '王五', '分店备注'), (2, 'K002', '李四', '分店的话')"));
        RaiseCounters(kBranchDb);
    }

    static void AddDocument(const QString& db, int id, const QString& number, const QString& type, int customer, const QString& audited,
                            const QString& reversed, double amount, const QString& date = QStringLiteral("2024-03-01"))
    {
        Exec(db, QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, sfmoney, description) "
                                "values (?, ?, ?, ?, ?, ?, ?, 2, ?, '单据备注')"),
             { id, number, type, date, audited, reversed, customer, amount });
        for (int line = 1; line <= 2; ++line)
            Exec(db, QStringLiteral("insert into detailcheck (id, checkid, goodsid, number, price, je) values (?, ?, ?, 1, ?, ?)"),
                 { id * 10 + line, id, line, amount / 2, amount / 2 });
    }

    static void RaiseCounters(const QString& db)
    {
        for (const char* table : { "store", "goods", "storegoods", "customer", "maincheck", "detailcheck", "customerbl" })
            Exec(db, QStringLiteral("update systemset set f_value=(select coalesce(max(id),0) from %1) where mkey='标识' and name='%1'").arg(QLatin1String(table)));
    }

    // What a branch of an older version made before it kept a site number
    // or had named its store: its own records took ids of the shared space.
    // make runs with the set so (its store, site number and stamp of head
    // office's package set aside, its counters in the shared space); its
    // result.
    template <typename Make>
    static auto AsOlderBranch(const QString& db, Make make)
    {
        for (const char* table : { "goods", "storegoods", "employee", "store", "subject" })
            Exec(db, QStringLiteral("update systemset set f_value=(select coalesce(max(id), 0) from %1 where id<1000000000) "
                                    "where mkey='标识' and name='%1'")
                         .arg(QLatin1String(table)));
        const QString marks = QStringLiteral("(mkey='分店导出数据到总部' and name='本分店标识') or (mkey='连锁' and name='本分店标识段') "
                                             "or (mkey='导入总部的数据' and name='数据包序号')");
        QList<QVariantList> rows;
        Direct(db, [&](QSqlDatabase& d) {
            QSqlQuery q(d);
            q.exec(QStringLiteral("select id, mkey, name, f_value from systemset where %1").arg(marks));
            while (q.next())
                rows << QVariantList { q.value(0), q.value(1), q.value(2), q.value(3) };
        });
        Exec(db, QStringLiteral("delete from systemset where %1").arg(marks));
        const auto made = make();
        for (const QVariantList& row : std::as_const(rows))
            Exec(db, "insert into systemset (id, mkey, name, f_value) values (?, ?, ?, ?)", row);
        return made;
    }

    std::unique_ptr<WireClient> Branch()
    {
        return LoggedInOn(kBranchSet);
    }

    // What the client does between the sites: outtemp's files into an
    // emptied intemp.
    void Carry()
    {
        QDir in(Intemp());
        for (const QString& name : in.entryList(QDir::Files))
            in.remove(name);
        QDir out(Outtemp());
        for (const QString& name : out.entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(out.filePath(name), in.filePath(name)));
            out.remove(name);
        }
    }

    // Head office sends every medical record (counters raised at both
    // sites first) and the branch takes the package.
    void CarryEveryRecord()
    {
        RaiseCounters(kDb);
        RaiseCounters(kBranchDb);
        auto office = LoggedIn();
        ASSERT_EQ(office->call(QStringLiteral("dcalldata"), { HeadOfficeChoices({ "CheckBox6", "RadioButton12", "RadioButton11" }, "edit1=2030-01-01|edit2=2030-01-01|edit3=|edit4=") }),
                  QStringLiteral("true"));
        Carry();
        ASSERT_EQ(Branch()->call(QStringLiteral("dralldata")), QStringLiteral("true"));
    }

    // The package in folder as an earlier version wrote it: its settings
    // file lists none of its files.
    static void Unseal(const QString& folder)
    {
        const QString name = QStringLiteral("unseal");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(QDir(folder).filePath(QStringLiteral("systemset.db")));
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("delete from systemset where mkey='数据包文件'")));
        }
        QSqlDatabase::removeDatabase(name);
    }

    QStringList Files(const QString& folder) const
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    static QString SetOf(const QString& db)
    {
        QString out;
        for (const QString& table : BackupTables())
            out += table + QLatin1Char('\n') + TableText(BusinessDbPath(db), table);
        return out;
    }
};

} // namespace exchangetest
