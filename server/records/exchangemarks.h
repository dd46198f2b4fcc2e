#pragma once
// The settings rows (systemset: group, name) the exchange keeps its marks
// and names in, each named once here and read through one reader each.
//
// Groups: each export window and each import keeps its rows under the
// name of its right. Head office's export ("导出公司数据") keeps the
// watermarks of its export window and its count of exports; a branch's
// export ("分店导出数据到总部") keeps the store it names as its own, its
// watermarks and its count; a branch's import of head-office packages
// ("导入总部的数据") keeps per table the highest id taken in from head
// office (the mark) and the branch's own ids under it (exchangerecords.cpp),
// with the stamp of the last package it applied; head office's import of
// branch packages ("导入分店的数据") keeps a stamp per branch.
#include <QSqlDatabase>
#include <QString>

namespace exchangemarks {
const QString kOfficeExport = QStringLiteral("导出公司数据");
const QString kBranchExport = QStringLiteral("分店导出数据到总部");
const QString kTakenIn = QStringLiteral("导入总部的数据");
const QString kBranchesTakenIn = QStringLiteral("导入分店的数据");

// Under kBranchExport: the head-office store the branch named as its own.
const QString kBranchStore = QStringLiteral("本分店标识");
// Under kOfficeExport and kBranchExport: the count of exports; under
// kTakenIn: the stamp of the last head-office package applied.
const QString kPackageNumber = QStringLiteral("数据包序号");

// Watermarks of the export windows (under kOfficeExport, kBranchExport).
const QString kLastCustomer = QStringLiteral("最后一个客商的标识");
const QString kLastRecord = QStringLiteral("最后一个客户病历的标识");
const QString kLastGoods = QStringLiteral("最后一个商品的标识");
const QString kLastStock = QStringLiteral("最后一个库存商品的标识");
const QString kLastEmployee = QStringLiteral("最后一个职员的标识");
const QString kLastSubject = QStringLiteral("最后一个科目的标识");
const QString kLastStore = QStringLiteral("最后一个仓库的标识");
const QString kLastDocument = QStringLiteral("最后一张业务单据的标识");

// What each side holds of the other's documents (exchangetaken.h). Under
// kBranchExport and kOfficeExport: from which id a package of documents
// offers every one; under kBranchExport: how far head office holds the
// branch's documents, as head office last said; under kTakenIn: how far the
// branch holds head office's, which its packages tell head office; head
// office keeps per branch what it was told (under kOfficeExport) and what
// it holds of that branch's documents (under kBranchesTakenIn).
const QString kFirstOffered = QStringLiteral("本数据包起始单据");
const QString kHeldAtHeadOffice = QStringLiteral("总部已收到的单据");
const QString kHeldOfHeadOffice = QStringLiteral("本店已收到的总部单据");
// Under kOfficeExport: the highest document id head office held when it
// last made a backup; a branch made from that backup holds those documents
// as head office's, and those above it as its own.
const QString kDocumentsOfBackup = QStringLiteral("备份时最后一张单据");
// The rows per branch end so: "分店<store>" + the ending.
const QString kHeldOfBranchEnding = QStringLiteral("已收到的单据");
const QString kHeldAtBranchEnding = QStringLiteral("已收到的总部单据");
inline QString HeldOfBranchName(qint64 branch) { return QStringLiteral("分店%1").arg(branch) + kHeldOfBranchEnding; }
inline QString HeldAtBranchName(qint64 branch) { return QStringLiteral("分店%1").arg(branch) + kHeldAtBranchEnding; }

// Which set sends under a branch's store. Under the chain's group ("连锁"),
// the set's own key as a branch; under kBranchesTakenIn at head office, the
// key of the set it took in under each store, which head office's packages
// carry and a branch keeps under kTakenIn (maintenance/chainidentity.h).
const QString kKeysGroup = QStringLiteral("连锁");
const QString kBranchKey = QStringLiteral("本分店标识码");
inline QString BranchKeyName(qint64 branch) { return QStringLiteral("分店%1的标识码").arg(branch); }
const QString kAnyBranchKey = QStringLiteral("分店%的标识码"); // (a LIKE pattern)
// Under kBranchesTakenIn at head office: the store a set (by its key) that
// head office took in under store from was moved to (exchange/storemove.h);
// a package that set made before under from is refused.
inline QString MovedBranchName(qint64 from, const QString& key) { return QStringLiteral("已改仓库的分店%1的标识码%2").arg(from).arg(key); }

// The site number whose range a branch's own records take their ids from
// (records/siteranges.h): the branch's own under the chain's group, and at
// head office per branch (by its store) under kBranchesTakenIn, as its
// packages carry it.
const QString kBranchSite = QStringLiteral("本分店标识段");
inline QString BranchSiteName(qint64 branch) { return QStringLiteral("分店%1的标识段").arg(branch); }
// The branch a row so named is of; -1 when the name is none of them.
inline qint64 BranchOfSiteName(const QString& name)
{
    const QString head = QStringLiteral("分店"), tail = QStringLiteral("的标识段");
    bool ok = false;
    const qint64 branch = name.startsWith(head) && name.endsWith(tail) ? name.mid(head.size(), name.size() - head.size() - tail.size()).toLongLong(&ok) : -1;
    return ok ? branch : -1;
}
const QString kAnyBranchSite = QStringLiteral("分店%的标识段"); // (a LIKE pattern)

// Under kTakenIn, per table: the highest id taken in is the watermark row
// of that table (kLastGoods …), the branch's own ids under it this one; for
// stock rows (kLastStock) the highest of head office's a package carried,
// taken in or passed over (those of the branch's own goods).
inline QString OwnRecordsName(const QString& label) { return QStringLiteral("本分店自己录入的") + label; }

// The store a branch named as its own; -1 when it has named none (a head
// office, or a branch before its first export).
qint64 BranchStore(QSqlDatabase& db);
// A branch: a set that named its store or applied a head-office package
// that carried a stamp. Any other set is taken for a head office.
bool IsBranch(QSqlDatabase& db);
// This site as its packages name it: head office kHeadOfficeSite, a branch
// its store (kOwnSite while it has named none).
qint64 ThisSite(QSqlDatabase& db);
} // namespace exchangemarks

// Documents taken in from another site are kept with where they came from:
// the site (a branch by the id of its store, the head office as 0) and the
// document's id there. That pair, not the number, tells whether a document
// has come before.
constexpr qint64 kHeadOfficeSite = 0;
const QString kCheckOrigins = QStringLiteral("checkorigin");
// The site of a document a site made itself, in the tables that keep
// documents by their origin (chainclosed, chaindropped).
constexpr qint64 kOwnSite = -2;
