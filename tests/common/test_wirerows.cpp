// The bulk coding of an open's rows: what the fast writer and reader make of
// each kind of value agrees with the general CBOR coding of the link, frames
// of any other coding are read the general way, and texts kept in shared
// blocks behave as any QString.
#include "stringblock.h"
#include "wire.h"
#include "wirerows.h"

#include <QCborArray>
#include <QtEndian>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The cells cover NULL, integers at small and 64-bit edges, doubles, and texts that are empty,
// carry a byte order mark, hold a zero, or run to 5000 characters. Byte arrays and a boolean
// complete the set. Every row of the fast writer holds all of them.
const QVariantList kCells = {
    QVariant(),
    QVariant(qlonglong(0)),
    QVariant(qlonglong(23)),
    QVariant(qlonglong(-24)),
    QVariant(qlonglong(70000)),
    QVariant(qlonglong(std::numeric_limits<qint64>::max())),
    QVariant(qlonglong(std::numeric_limits<qint64>::min())),
    QVariant(1.5),
    QVariant(-0.125),
    QVariant(1e300),
    QVariant(QString()),
    QVariant(QStringLiteral("明光眼镜店")),
    QVariant(QString::fromUtf8("\xef\xbb\xbf" "bom")),
    QVariant(QString::fromUtf8("a\0b", 3)),
    QVariant(QString(5000, QChar(0x4e2d))),
    QVariant(QByteArray("\x00\xff", 2)),
    QVariant(QByteArray()),
    QVariant(true),
};

// The body of a frame (without its length).
QByteArray Body(const QByteArray& frame)
{
    // The first four bytes must be a big-endian length equal to the rest of the frame; mid(4) then
    // leaves the body alone.
    EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
    return frame.mid(4);
}

// What the general reading of the link makes of a body.
bool ReadTheGeneralWay(const QByteArray& body, Wire::RowsReply* reply, QList<QVariantList>* rows)
{
    // Decodes the whole body as one CBOR map and fills reply and rows from its keys. This is the
    // reference the fast reader must match. Missing keys read as false, empty text or no columns.
    QCborMap map;
    if (!Wire::ReadMessage(body, &map))
        return false;
    reply->ok = map.value(QStringLiteral("ok")).toBool();
    reply->more = map.value(QStringLiteral("more")).toBool();
    reply->error = map.value(QStringLiteral("error")).toString();
    reply->columns = Wire::ColumnsFromCbor(map.value(QStringLiteral("columns")).toArray());
    for (const QCborValue& r : map.value(QStringLiteral("rows")).toArray()) {
        QVariantList row;
        for (const QCborValue& c : r.toArray())
            row.append(Wire::ValueFromCbor(c));
        rows->append(row);
    }
    return true;
}

// Besides comparing values, validity and type id are checked, so a difference in NULLness or type
// fails even where the QVariants compare equal.
void ExpectSameRows(const QList<QVariantList>& a, const QList<QVariantList>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype r = 0; r < a.size(); ++r) {
        ASSERT_EQ(a[r].size(), b[r].size()) << r;
        for (qsizetype c = 0; c < a[r].size(); ++c) {
            EXPECT_EQ(a[r][c], b[r][c]) << r << "," << c;
            EXPECT_EQ(a[r][c].isValid(), b[r][c].isValid()) << r << "," << c;
            EXPECT_EQ(a[r][c].typeId(), b[r][c].typeId()) << r << "," << c;
        }
    }
}

TEST(WireRows, EachValueReadsBackAsTheGeneralCodingGivesIt)
{
    Wire::RowFrame frame;
    for (int r = 0; r < 3; ++r) {
        // beginRow is given the cell count up front; three identical rows let rowCount be checked.
        frame.beginRow(int(kCells.size()));
        for (const QVariant& v : kCells)
            frame.addValue(v);
    }
    EXPECT_EQ(frame.rowCount(), 3);
    const QList<Wire::Column> columns { { QStringLiteral("id"), Wire::ColumnType::Integer },
                                        { QStringLiteral("名称"), Wire::ColumnType::Text } };
    // finish writes the extra entries, columns and more, beside the rows and resets the writer.
    const QByteArray body = Body(frame.finish({ { QStringLiteral("columns"), Wire::ColumnsToCbor(columns) },
                                                { QStringLiteral("more"), true } }));
    EXPECT_EQ(frame.rowCount(), 0) << "the writer starts over";

    Wire::RowsReply fast, general;
    QList<QVariantList> fastRows, generalRows;
    StringBlock texts;
    // The same body goes through the fast reader, with its texts in a StringBlock, and through the
    // general reading; the two must agree.
    ASSERT_TRUE(Wire::ReadRowsReply(body, &fast, &fastRows, &texts));
    ASSERT_TRUE(ReadTheGeneralWay(body, &general, &generalRows));
    EXPECT_TRUE(fast.ok);
    EXPECT_TRUE(fast.more);
    EXPECT_TRUE(fast.hasColumns);
    ASSERT_EQ(fast.columns.size(), 2);
    EXPECT_EQ(fast.columns[1].name, QStringLiteral("名称"));
    EXPECT_EQ(fast.columns[1].type, Wire::ColumnType::Text);
    ExpectSameRows(fastRows, generalRows);
    // And each cell is what ValueToCbor and ValueFromCbor make of it.
    for (qsizetype c = 0; c < kCells.size(); ++c)
        EXPECT_EQ(fastRows[0][c], Wire::ValueFromCbor(Wire::ValueToCbor(kCells[c]))) << c;
    EXPECT_FALSE(fastRows[0][0].isValid()) << "NULL stays NULL";
    EXPECT_TRUE(fastRows[0][10].isValid()) << "empty text is not NULL";
}

TEST(WireRows, FramesOfAnyOtherCodingAreReadTheGeneralWay)
{
    // Rows as the general encoder writes them, with a tag and an integer
    // beyond 64 bits the fast reader leaves to it.
    QCborArray row { qint64(7), QStringLiteral("x"), QCborValue(QCborKnownTags::Signature, 5) };
    QCborMap map;
    map.insert(QStringLiteral("ok"), true);
    map.insert(QStringLiteral("rows"), QCborArray { row, QCborArray { QCborValue(QCborValue::Undefined), 2.5, false } });
    map.insert(QStringLiteral("columns"), QCborArray());
    const QByteArray body = Body(Wire::EncodeFrame(map));
    Wire::RowsReply fast, general;
    // Both lists already hold one row, so the two decoded rows are appended to make 3.
    QList<QVariantList> fastRows { { QVariant(1) } }, generalRows { { QVariant(1) } };
    StringBlock texts;
    ASSERT_TRUE(Wire::ReadRowsReply(body, &fast, &fastRows, &texts));
    ASSERT_TRUE(ReadTheGeneralWay(body, &general, &generalRows));
    ExpectSameRows(fastRows, generalRows);
    EXPECT_EQ(fastRows.size(), 3) << "rows are appended";

    // An error reply, and bodies that are no map or have bytes after it.
    Wire::RowsReply error;
    QList<QVariantList> none;
    ASSERT_TRUE(Wire::ReadRowsReply(Body(Wire::EncodeFrame(Wire::ErrorReply(QStringLiteral("没有表")))), &error, &none, &texts));
    EXPECT_FALSE(error.ok);
    EXPECT_EQ(error.error, QStringLiteral("没有表"));
    QList<QVariantList> kept { { QVariant(1) } };
    Wire::RowFrame frame;
    frame.beginRow(1);
    frame.addInteger(1);
    const QByteArray whole = Body(frame.finish());
    // A body that is not a map, one with a trailing byte, and one cut short by a byte must all
    // fail without touching kept.
    for (const QByteArray& bad : { QByteArray("abc"), whole + QByteArray(1, '\0'), whole.left(whole.size() - 1) }) {
        Wire::RowsReply reply;
        EXPECT_FALSE(Wire::ReadRowsReply(bad, &reply, &kept, &texts));
        EXPECT_EQ(kept.size(), 1) << "rows as they were";
    }
}

TEST(WireRows, TextThatIsNotUtf8IsJudgedAsTheGeneralReadingJudgesIt)
{
    // A hand-made frame: {"ok": true, "rows": [["\xc3("]]}
    const QByteArray body = QByteArray::fromHex("a2626f6bf564726f777381816" "2c328");
    QCborMap map;
    Wire::RowsReply reply;
    QList<QVariantList> rows;
    StringBlock texts;
    // Only agreement is required: the fast reader must accept or reject exactly as ReadMessage
    // does.
    EXPECT_EQ(Wire::ReadRowsReply(body, &reply, &rows, &texts), Wire::ReadMessage(body, &map));
}

TEST(WireRows, AByteOrderMarkIsReadAsTheGeneralReadingReadsIt)
{
    Wire::RowFrame frame;
    frame.beginRow(1);
    frame.addText("\xef\xbb\xbf" "bom", 6);
    const QByteArray body = Body(frame.finish());
    Wire::RowsReply fast, general;
    QList<QVariantList> fastRows, generalRows;
    StringBlock texts;
    ASSERT_TRUE(Wire::ReadRowsReply(body, &fast, &fastRows, &texts));
    ASSERT_TRUE(ReadTheGeneralWay(body, &general, &generalRows));
    ExpectSameRows(fastRows, generalRows);
}

TEST(WireRows, Utf8Validity)
{
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        { "plain ascii text, longer than eight", true }, { "\xe6\x98\x8e\xe5\x85\x89", true }, { "\xc2\xa9", true },
        { "\xf0\x9f\x98\x80", true },   { "\xc0\x80", false },          { "\xe0\x80\xaf", false },
        { "\xed\xa0\x80", false },      { "\xf4\x90\x80\x80", false },  { "abc\xe6\x98", false },
        { "\x80", false },              { "\xff", false },             { "", true },
    };
    // strlen gives each length, so no case can hold a zero byte; the empty string counts as valid.
    for (const Case& c : cases)
        EXPECT_EQ(Wire::IsValidUtf8(c.bytes, qsizetype(strlen(c.bytes))), c.valid) << c.bytes;
}

TEST(StringBlocks, TextsAreThoseOfQStringAndOutliveTheirBlocks)
{
    QStringList made;
    // The 40000-byte input is far larger than the block size of 64. The invalid input must still
    // convert as QString::fromUtf8 does, while valid reports false.
    const QList<QByteArray> inputs = { "", "a", "明光眼镜店", "\xef\xbb\xbf" "bom", "bad\xc3(", QByteArray(40000, 'x'), "tail" };
    {
        StringBlock texts(64);
        for (const QByteArray& in : inputs) {
            bool valid = true;
            made.append(texts.fromUtf8(in, &valid));
            EXPECT_EQ(made.last(), QString::fromUtf8(in)) << in.left(20).constData();
            EXPECT_EQ(valid, in != "bad\xc3(") << in.left(20).constData();
        }
        made.append(texts.copy(u"复制"));
        made.append(texts.fromLatin1("-12.5", 5));
    } // the writer is gone; its strings keep their blocks
    // Indexes follow the order of appends: 2 is the third input, 7 the copy and 8 the Latin-1
    // text.
    EXPECT_EQ(made[2], QStringLiteral("明光眼镜店"));
    EXPECT_EQ(made[7], QStringLiteral("复制"));
    EXPECT_EQ(made[8], QStringLiteral("-12.5"));
    // utf16()[size()] reads the terminator, so strings held in blocks must end with a zero, as
    // QString's own do.
    for (const QString& s : made)
        EXPECT_EQ(s.utf16()[s.size()], 0) << "each string ends in a 0";
    // A string changed in place leaves its neighbours in the block alone.
    QString first = made[7];
    first.append(QStringLiteral("之后"));
    first[0] = QChar(u'改');
    // Both the append and the character write must leave made[7] and the string after it in the
    // block unchanged.
    EXPECT_EQ(first, QStringLiteral("改制之后"));
    EXPECT_EQ(made[7], QStringLiteral("复制"));
    EXPECT_EQ(made[8], QStringLiteral("-12.5"));
    // The last owner of a block may grow its string over the dead ones.
    QString last = made.takeLast();
    made.clear();
    last.append(QString(100, QChar(u'9')));
    EXPECT_EQ(last, QStringLiteral("-12.5") + QString(100, QChar(u'9')));
}

} // namespace
