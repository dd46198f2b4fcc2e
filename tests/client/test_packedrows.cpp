// The compact rows a long list keeps, and a data set opened in frames that
// keeps them: every value comes back as it came (type and value), across
// the chunks, after the texts' source is gone.
#include "clientfixture.h"
#include "shell/clientdataset.h"
#include "shell/packedrows.h"
#include "stringblock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Two values are the same when their types and contents are (a NaN equals
// a NaN, and a null text differs from an empty one).
void ExpectSame(const QVariant& got, const QVariant& want, const std::string& where)
{
    ASSERT_EQ(got.typeId(), want.typeId()) << where;
    ASSERT_EQ(got.isValid(), want.isValid()) << where;
    if (want.typeId() == QMetaType::Double) {
        const double g = got.toDouble(), w = want.toDouble();
        if (std::isnan(w))
            ASSERT_TRUE(std::isnan(g)) << where;
        else
            ASSERT_EQ(std::memcmp(&g, &w, sizeof g), 0) << where << ' ' << g << " != " << w;
        return;
    }
    if (want.typeId() == QMetaType::QString)
        ASSERT_EQ(got.toString().isNull(), want.toString().isNull()) << where;
    ASSERT_EQ(got, want) << where;
}

// Rows of every kind of value a list can hold: texts from a block of text
// (as the link decodes them), long, static, empty and null texts, bytes,
// integers and reals at their bounds, NULLs and a value of a type the link
// never sends.
QList<QVariantList> RowsOfEveryKind(int count, StringBlock& texts)
{
    const QString longText(70000, QChar(u'镜'));
    QList<QVariantList> rows;
    for (int r = 0; r < count; ++r) {
        const QString name = QStringLiteral("镜架%1号").arg(r);
        rows.append({ QVariant(qlonglong(r)), QVariant(texts.copy(name)), QVariant(r * 0.25 - 7),
                      r % 3 ? QVariant() : QVariant(texts.copy(QStringLiteral("备注"))),
                      QVariant(QString(QLatin1String(""))), QVariant(QString()),
                      QVariant(std::numeric_limits<qlonglong>::min() + r), QVariant(-0.0),
                      r % 1000 ? QVariant(QStringLiteral("现金")) : QVariant(longText),
                      r % 500 ? QVariant(std::nan("")) : QVariant(QByteArray("\x00\x01", 2)),
                      QVariant(int(r)), QVariant(std::numeric_limits<double>::max()) });
    }
    return rows;
}

QList<Wire::Column> Columns(int count)
{
    QList<Wire::Column> columns;
    for (int c = 0; c < count; ++c)
        columns.append({ QStringLiteral("c%1").arg(c), Wire::ColumnType::Text });
    return columns;
}

} // namespace

TEST(PackedRows, ValuesComeBackAsTheyCameAcrossChunks)
{
    // Rows in frames of the link's sizes (200 first, then 5,000), past the
    // first small chunk and several whole ones.
    for (const int frames : { 1, 3 }) {
        QList<QVariantList> want;
        PackedRows packed;
        {
            StringBlock texts(64);
            const QList<QVariantList> rows = RowsOfEveryKind(frames == 1 ? 200 : 10'300, texts);
            packed.SetColumns(Columns(int(rows.first().size())));
            ASSERT_TRUE(packed.Append(rows.mid(0, 200)));
            if (frames > 1) {
                ASSERT_TRUE(packed.Append(rows.mid(200, 5000)));
                ASSERT_TRUE(packed.Append(rows.mid(5200)));
            }
            for (const QVariantList& row : rows) {
                QVariantList copy;
                for (const QVariant& v : row)
                    copy.append(v.typeId() == QMetaType::QString && !v.toString().isEmpty() ? QVariant(QString(v.toString().data(), v.toString().size())) : v);
                want.append(copy);
            }
        } // the rows and the block of text are gone: the packed rows hold their texts
        ASSERT_EQ(packed.RowCount(), want.size());
        for (qsizetype r = 0; r < want.size(); ++r)
            for (int c = 0; c < want.at(r).size(); ++c)
                ExpectSame(packed.Value(r, c), want.at(r).at(c), "row " + std::to_string(r) + " column " + std::to_string(c));
        const Wire::RowSet set = packed.ToRowSet();
        ASSERT_EQ(set.rows.size(), want.size());
        for (const qsizetype r : { qsizetype(0), qsizetype(255), qsizetype(256), want.size() - 1 })
            for (int c = 0; c < want.at(r).size(); ++c)
                ExpectSame(set.rows.at(r).at(c), want.at(r).at(c), "unpacked row " + std::to_string(r));
        EXPECT_FALSE(packed.Value(want.size(), 0).isValid());
        EXPECT_FALSE(packed.Value(0, int(want.first().size())).isValid());
    }
}

TEST(PackedRows, ARowOfAnotherWidthIsRefusedAndNothingAppended)
{
    PackedRows packed;
    packed.SetColumns(Columns(2));
    ASSERT_TRUE(packed.Append({ { 1LL, QStringLiteral("a") } }));
    EXPECT_FALSE(packed.Append({ { 2LL, QStringLiteral("b") }, { 3LL } }));
    EXPECT_FALSE(packed.Append({ { 4LL, QStringLiteral("c"), QVariant() } }));
    EXPECT_EQ(packed.RowCount(), 1);
    ExpectSame(packed.Value(0, 1), QStringLiteral("a"), "kept row");
}

// A data set opened in frames holds what a plain open of the same statement
// holds: the count, each value by name, the rows found and every row.
class StreamedDataSet : public ServerFixture {
};

TEST_F(StreamedDataSet, HoldsWhatAPlainOpenHolds)
{
    Connect();
    const QString sql = QStringLiteral(
        "select a.id*1000+b.id as n, a.name, a.f_value, (a.id+b.id)*0.5 as half, null as empty_field, '' as blank, "
        "x'00ff' as raw from systemset a, systemset b order by n limit 6000");
    ClientDataSet plain(&m_module->SocketConnection1, 1), streamed(&m_module->SocketConnection1, 1);
    plain.Open(sql);
    ASSERT_GT(plain.RecordCount(), 5200) << "the statement must take more than two frames";
    int frames = 0;
    streamed.CommandText = sql;
    streamed.OpenStreamed([&](const Wire::RowSet&) { ++frames; });
    EXPECT_GE(frames, 3);
    ASSERT_EQ(streamed.RecordCount(), plain.RecordCount());
    ASSERT_EQ(streamed.Columns().size(), plain.Columns().size());
    for (int r = 0; r < plain.RecordCount(); ++r)
        for (const Wire::Column& c : plain.Columns()) {
            ExpectSame(streamed.Value(r, c.name), plain.Value(r, c.name), "row " + std::to_string(r) + ' ' + c.name.toStdString());
            ASSERT_EQ(streamed.Text(r, c.name), plain.Text(r, c.name));
        }
    const QString last = plain.Text(plain.RecordCount() - 1, QStringLiteral("n"));
    EXPECT_EQ(streamed.Locate(QStringLiteral("N"), last), plain.Locate(QStringLiteral("N"), last));
    EXPECT_EQ(streamed.Locate(QStringLiteral("name"), QStringLiteral("没有这一行")), -1);
    const Wire::RowSet& all = streamed.Rows();
    ASSERT_EQ(all.rows.size(), plain.Rows().rows.size());
    for (int r = 0; r < all.rows.size(); r += 997)
        for (int c = 0; c < all.columns.size(); ++c)
            ExpectSame(all.rows.at(r).at(c), plain.Rows().rows.at(r).at(c), "row " + std::to_string(r));
    streamed.Close();
    EXPECT_EQ(streamed.RecordCount(), 0);
    EXPECT_TRUE(streamed.Columns().isEmpty());
}
