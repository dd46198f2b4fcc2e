#include "exchange.h"
#include "exchangecustomers.h"
#include "exchangeimport.h"
#include "exchangedropped.h"
#include "exchangerecords.h"
#include "exchangeorder.h"
#include "exchangetaken.h"
#include "exchangebranch.h"
#include "records/exchangemarks.h"
#include "maintenance/maintenance.h"
#include "maintenance/tablefiles.h"

#include <algorithm>

namespace {
using namespace exchangemarks;
const QString& kGroup = kOfficeExport;
const QString& kCustomers = kLastCustomer;
const QString& kRecords = kLastRecord;
const QString& kGoods = kLastGoods;
const QString& kStock = kLastStock;
const QString& kEmployees = kLastEmployee;
const QString& kSubjects = kLastSubject;
const QString& kDocuments = kLastDocument;

// A whole table, or its rows from a watermark on.
void WriteAllOrNew(QSqlDatabase& db, const QString& table, const QString& folder, bool all, bool recent, const QString& watermark)
{
    if (all)
        WriteTableFile(db, table, folder);
    if (recent)
        WriteTableFile(db, table, folder, QStringLiteral("id>=?"), { WatermarkId(watermark) });
}
} // namespace

QString dcalldata(Session& s, const QStringList& args)
{
    const ExportChoices choices(Arg(args, 0));
    ExchangeFolderLock hold;
    const QString folder = ExchangeFolder(QStringLiteral("outtemp"));
    if (!FolderWritable(folder))
        return QStringLiteral("false");
    QHash<QString, QString> marks;
    try {
        marks = SeedWatermarks(s.db, kGroup, { kCustomers, kRecords, kGoods, kStock, kEmployees, kSubjects, kDocuments });
        EnsureCheckOrigins(s.db);
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
    try {
        if (choices.On(QStringLiteral("CheckBox1")))
            WriteAllOrNew(s.db, QStringLiteral("customer"), folder, choices.On(QStringLiteral("RadioButton1")),
                          choices.On(QStringLiteral("RadioButton2")), marks.value(kCustomers));
        if (choices.On(QStringLiteral("CheckBox2"))) {
            // The stores it keeps for the branches stay theirs: a branch
            // would take its own back room as a new store of head office's.
            WriteTableFile(s.db, QStringLiteral("store"), folder, NotBranchesStores(QStringLiteral("id")));
            const bool all = choices.On(QStringLiteral("RadioButton3"));
            const bool recent = choices.On(QStringLiteral("RadioButton4"));
            WriteAllOrNew(s.db, QStringLiteral("goods"), folder, all, false, QString());
            WriteAllOrNew(s.db, QStringLiteral("goods"), folder, false, recent, marks.value(kGoods));
            // Nor their stock rows, but for the first one, which tells the
            // branch the rows join its own.
            for (const bool part : { all, recent }) {
                if (!part)
                    continue;
                const QString from = QStringLiteral("id>=%1").arg(all ? 0 : WatermarkId(marks.value(kStock)));
                WriteTableFile(s.db, QStringLiteral("storegoods"), folder,
                               QStringLiteral("%1 and (%2 or id=(select min(id) from storegoods where %1))")
                                   .arg(from, NotBranchesStores(QStringLiteral("storeid"))));
            }
        }
        if (choices.On(QStringLiteral("CheckBox3")))
            WriteAllOrNew(s.db, QStringLiteral("employee"), folder, choices.On(QStringLiteral("RadioButton5")),
                          choices.On(QStringLiteral("RadioButton6")), marks.value(kEmployees));
        if (choices.On(QStringLiteral("CheckBox4")))
            WriteAllOrNew(s.db, QStringLiteral("subject"), folder, choices.On(QStringLiteral("RadioButton7")),
                          choices.On(QStringLiteral("RadioButton8")), marks.value(kSubjects));
        // Users and rights are never sent: who logs in at a branch is the
        // branch's own (an older client's 用户权限及密码 choice is passed over).
        // From which id on it offers every document: one package serves
        // every branch, so it starts where the one furthest behind is.
        const qint64 first = choices.On(QStringLiteral("RadioButton9")) ? FirstNewOfficeDocument(s.db, WatermarkId(marks.value(kDocuments)))
                           : choices.On(QStringLiteral("RadioButton10")) ? 0
                                                                          : -1;
        KeepFirstOffered(s.db, first, kGroup);
        ExportRecordsAndDocuments(s.db, folder, choices, { QStringLiteral("edit3"), QStringLiteral("edit4") }, marks.value(kRecords),
                                  { QStringLiteral("RadioButton9"), QStringLiteral("RadioButton10"), QStringLiteral("RadioButton11"),
                                    QStringLiteral("edit1"), QStringLiteral("edit2") },
                                  QString::number(std::max<qint64>(first, 0)),
                                  // Its own documents only: a branch's go back to no branch,
                                  // so the package follows head office's day, not the chain's.
                                  OwnDocumentsOnly());
        WriteTableFile(s.db, QStringLiteral("t_blob"), folder);
        QStringList records;
        if (choices.On(QStringLiteral("CheckBox2")))
            records << QStringLiteral("goods") << QStringLiteral("store");
        if (choices.On(QStringLiteral("CheckBox3")))
            records << QStringLiteral("employee");
        if (choices.On(QStringLiteral("CheckBox4")))
            records << QStringLiteral("subject");
        MarkHeadOfficeRecords(s.db, records);
        ExportCustomerOrigins(s.db, folder);
        ExportDroppedDocuments(s.db, folder);
        StampHeadOfficePackage(s.db, folder);
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
    return QStringLiteral("true");
}
