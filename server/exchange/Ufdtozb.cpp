#include "exchange.h"
#include "chainidentity.h"
#include "exchangetaken.h"
#include "exchangecustomers.h"
#include "exchangeimport.h"
#include "exchangedropped.h"
#include "exchangeorder.h"
#include "records/exchangemarks.h"
#include "exchangebranch.h"
#include "exchangerecords.h"
#include "lostrecords.h"
#include "maintenance/maintenance.h"
#include "maintenance/tablefiles.h"

QString fdtozb(Session& s, const QStringList& args)
{
    const QString& group = exchangemarks::kBranchExport;
    const QString& customers = exchangemarks::kLastCustomer;
    const QString& records = exchangemarks::kLastRecord;
    const QString& documents = exchangemarks::kLastDocument;
    const ExportChoices choices(Arg(args, 0));
    ExchangeFolderLock hold;
    const QString folder = ExchangeFolder(QStringLiteral("outtemp"));
    if (!FolderWritable(folder))
        return QStringLiteral("false");
    QHash<QString, QString> marks;
    try {
        marks = SeedWatermarks(s.db, group, { customers, records, documents });
        BranchNumbering(s.db);
        TakeOwnSite(s.db);
        EnsureCheckOrigins(s.db);
        AdoptHeadOfficeDocuments(s.db);
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
    try {
        if (choices.On(QStringLiteral("CheckBox1"))) {
            if (choices.On(QStringLiteral("RadioButton4")))
                WriteTableFile(s.db, QStringLiteral("customer"), folder);
            if (choices.On(QStringLiteral("RadioButton5")))
                WriteTableFile(s.db, QStringLiteral("customer"), folder, QStringLiteral("id>=?"), { WatermarkId(marks.value(customers)) });
        }
        // From which id on it offers every document.
        const qint64 first = choices.On(QStringLiteral("RadioButton1")) ? FirstNewDocument(s.db, WatermarkId(marks.value(documents)))
                           : choices.On(QStringLiteral("RadioButton2"))   ? 0
                                                                         : -1;
        KeepFirstOffered(s.db, first);
        ExportRecordsAndDocuments(s.db, folder, choices, { QStringLiteral("edit4"), QStringLiteral("edit5") }, marks.value(records),
                                  { QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3"),
                                    QStringLiteral("edit1"), QStringLiteral("edit2") },
                                  QString::number(std::max<qint64>(first, 0)),
                                  // Its own documents only: what it took in came from head office.
                                  OwnDocumentsOnly());
        // The goods its documents' lines name, by number and name, so that
        // head office can tell whether they are its own items of those ids.
        ExportLineGoods(s.db, folder);
        // The stores it made itself, which its documents may name.
        ExportOwnStores(s.db, folder);
        // The employees and subjects its documents name, so that head
        // office, restored to before it gave one, takes it back.
        ExportNamedRecords(s.db, folder);
        // The package names its branch, so that the head office can tell
        // its documents from its own when their numbers meet, and says up
        // to which goods id the branch's goods are head office's.
        QVariantList binds;
        QString where = BranchSettingsWhere(&binds);
        where += QStringLiteral(" or ") + FirstOfferedWhere(&binds);
        where += QStringLiteral(" or ") + HeldOfHeadOfficeWhere(&binds);
        // And which set it is: head office never takes two under one store.
        MakeBranchKey(s.db);
        where += QStringLiteral(" or ") + BranchKeyWhere(&binds);
        // And the site number its own records' ids come from.
        where += QStringLiteral(" or ") + BranchSiteWhere(&binds);
        ExportCustomerOrigins(s.db, folder);
        ExportDroppedDocuments(s.db, folder);
        StampBranchPackage(s.db, folder, where, binds);
    } catch (const std::exception&) {
        return QStringLiteral("false");
    }
    return QStringLiteral("true");
}
