// The lens matrix's shipped print layouts: each has its titles, landscape
// A4 paper, and the sphere column with the 25 cylinder columns AB1 to AB26
// fitting between the margins.
#include "clientfixture.h"
#include "shell/metadata.h"

namespace {

using LensLayouts = ClientFixture;

TEST_F(LensLayouts, EachFitsItsMatrixOnLandscapeA4)
{
    for (const char* name : { "镜片进货订货打印", "镜片批发订货打印", "镜片批量选择打印" }) {
        SCOPED_TRACE(name);
        const QString pname = QString::fromUtf8(name);
        QSqlDatabase db = m_module->Dbsetdata;
        const auto one = [&](const char* set) {
            const QList<PrintsetRow> rows = FormMetadata::Printset(db, pname, QString::fromUtf8(set));
            EXPECT_EQ(rows.size(), 1) << set;
            return rows.value(0);
        };
        EXPECT_FALSE(one("大标题").cfname.isEmpty());
        const PrintsetRow paper = one("打印纸");
        EXPECT_EQ(paper.pagesize, QStringLiteral("A4"));
        EXPECT_EQ(paper.way, QStringLiteral("横向"));
        const PrintsetRow margins = one("页边距");
        const QList<PrintsetRow> columns = FormMetadata::Printset(db, pname, QStringLiteral("表格"));
        ASSERT_EQ(columns.size(), 26);
        int width = 0;
        for (int i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns.at(i).efname, QStringLiteral("AB%1").arg(i + 1));
            EXPECT_EQ(columns.at(i).idstring, columns.at(i).efname);
            EXPECT_EQ(columns.at(i).ord, i + 1);
            EXPECT_GE(columns.at(i).width, 10);
            width += columns.at(i).width;
        }
        EXPECT_EQ(columns.at(0).cfname, QStringLiteral("球/柱"));
        EXPECT_LE(width, paper.height - margins.lft - margins.width); // landscape: the length runs across
    }
}

} // namespace
