// The table of what sets a report apart names reports that exist: a name
// misspelt there would silently take a report's traits away, as a
// misspelt comparison did.
#include "reports/framework/reporttraits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// Every report the shipped definitions (the readset seeds) name.
QSet<QString> DefinedReports()
{
    QSet<QString> names;
    const QDir seeds(QStringLiteral(PQ_SOURCE_DIR "/data/seed/local"));
    for (const QString& file : seeds.entryList({ QStringLiteral("*-readset-*.tsv") }, QDir::Files)) {
        QFile f(seeds.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine());
            if (!line.startsWith(QLatin1Char('#')))
                names.insert(line.section(QLatin1Char('\t'), 0, 0));
        }
    }
    return names;
}

TEST(ReportTraits, EveryReportOfTheTableIsDefinedAndNamedOnce)
{
    const QSet<QString> defined = DefinedReports();
    ASSERT_GT(defined.size(), 50);
    const QStringList reports = ReportTraitTable::Reports();
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(QSet<QString>(reports.begin(), reports.end()).size(), reports.size());
    for (const QString& report : reports) {
        EXPECT_TRUE(defined.contains(report)) << report.toStdString();
    }
}

TEST(ReportTraits, AReportTheTableLeavesOutHasNone)
{
    const ReportTraits& none = ReportTraitTable::Of(QStringLiteral("进货查询"));
    EXPECT_FALSE(none.oneCustomer || none.customerPrintRight || none.receivablesRights || none.singleCustomerRight
                 || none.rowRecordChanges);
}

} // namespace
