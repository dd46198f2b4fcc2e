/*
 * Converts a Paradox table file into a new SQLite table. CopyParadoxTable opens the file through
 * pxlib, checks its header, creates one column per field and inserts every record field by field.
 * Field names and text are decoded from GB18030. Memo and blob fields are read from the table's
 * .mb file by MemoFile, and blank number, date and time fields get fixed per-kind values.
 * FindFileNoCase and ReadOldTextFile also serve OldImport for mima and the tree files.
 */
#include "paradox.h"

#include "records/Urecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTime>
#include <QVariant>

extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

QString Decode(const char* data, int length)
{
    // A fresh decoder on each call carries no state from one text to the next.
    QStringDecoder decoder("GB18030");
    return decoder.decode(QByteArrayView(data, length));
}

QString DateText(long sdnDays)
{
    int year = 0, month = 0, day = 0;
    PX_SdnToGregorian(sdnDays + 1721425, &year, &month, &day);
    // The day number is formatted as zero-padded year-month-day, e.g. year 5, month 3, day 7 gives
    // 0005-03-07.
    return QStringLiteral("%1-%2-%3").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

QString TimeText(long milliseconds)
{
    // Wraps to one day, so 90061000 ms, one day plus 1 h 1 min 1 s, gives 01:01:01.
    return QTime::fromMSecsSinceStartOfDay(int(milliseconds % 86400000)).toString(QStringLiteral("hh:mm:ss"));
}

// Error handler given to PX_new2 that discards every library message.
void Quiet(pxdoc_t*, int, const char*, void*) { }

// A field left blank is all zero bytes: every value the table holds has its
// sign bit set (a zero is 0x80 followed by zeros), so nothing else looks
// like that. The library reads such a field as its smallest value.
bool Blank(const char* data, int len)
{
    for (int i = 0; i < len; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// What the account set holds for a blank field: 0 for a number (an id of
// no record, an amount not entered), an empty text for a date or a time.
QVariant BlankValue(char type)
{
    // Kinds outside these lists return an invalid QVariant, which turns the blank check off. An
    // all-zero alpha or logical field therefore goes through normal decoding.
    switch (type) {
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return qint64(0);
    case pxfCurrency:
    case pxfNumber:
    case pxfBCD:
        return 0.0;
    case pxfDate:
    case pxfTime:
    case pxfTimestamp:
        return QStringLiteral("");
    default:
        return QVariant();
    }
}

// Owns a pxlib document. The destructor closes it only when Open succeeded and always deletes it.
class Doc {
public:
    Doc() : m_doc(PX_new2(Quiet, nullptr, nullptr, nullptr)) { }
    ~Doc()
    {
        if (m_open)
            PX_close(m_doc);
        PX_delete(m_doc);
    }
    pxdoc_t* get() const { return m_doc; }
    bool Open(const QString& path)
    {
        m_open = PX_open_file(m_doc, QFile::encodeName(path).constData()) >= 0;
        return m_open;
    }
    // Memory handed out by pxlib's get functions is freed with the document's own free function.
    void Free(void* p) const { m_doc->free(m_doc, p); }

private:
    pxdoc_t* m_doc;
    bool m_open = false;
};

const char* SqlType(char type)
{
    // Any kind not listed, such as alpha, memo, date, time or logical, becomes a TEXT column.
    switch (type) {
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return "INTEGER";
    case pxfCurrency:
    case pxfNumber:
    case pxfBCD:
        return "REAL";
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic:
    case pxfBytes:
        return "BLOB";
    default:
        return "TEXT";
    }
}

// Makes PX_boot run once per process, even when several imports run at the same time.
std::once_flag g_boot;

// What is wrong with a field of a table's header: a length its kind never
// has (empty when none).
QString FieldFault(const pxfield_t& field)
{
    // expected stays 0 for kinds of any length, such as alpha. A short field of length 4 fails
    // against its kind's length of 2.
    int expected = 0;
    switch (field.px_ftype) {
    case pxfShort:
        expected = 2;
        break;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
        expected = 4;
        break;
    case pxfCurrency:
    case pxfNumber:
    case pxfTimestamp:
        expected = 8;
        break;
    case pxfLogical:
        expected = 1;
        break;
    case pxfBCD:
        expected = 17;
        break;
    default:
        break;
    }
    // Every field must be 1 to 4096 bytes long.
    if (field.px_flen <= 0 || field.px_flen > 4096)
        return QStringLiteral("长度（%1）不正确").arg(field.px_flen);
    if (expected != 0 && field.px_flen != expected)
        return QStringLiteral("长度（%1）不是它的类型的长度（%2）").arg(field.px_flen).arg(expected);
    // Memo and blob fields need room for the 10-byte tail that MemoFile::Read decodes.
    if ((field.px_ftype == pxfMemoBLOb || field.px_ftype == pxfFmtMemoBLOb || field.px_ftype == pxfBLOb || field.px_ftype == pxfOLE
         || field.px_ftype == pxfGraphic)
        && field.px_flen < 10)
        return QStringLiteral("长度（%1）容不下备注的位置").arg(field.px_flen);
    return QString();
}

// Reads a little-endian 32-bit value, e.g. bytes 03 12 00 00 give 0x1203.
quint32 Le32(const unsigned char* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

// The memo file of a table (".mb"), read here rather than by pxlib, whose
// reader of these files is not safe to run inside the server. A memo field
// ends with 10 bytes: the place of its text in the memo file (block offset,
// and in the low byte the index within a block of small texts, 0xff for a
// text of its own block), the text's length and a change count; the bytes
// before them repeat the beginning of the text.
class MemoFile {
public:
    bool Open(const QString& path)
    {
        m_file.setFileName(path);
        return m_file.open(QIODevice::ReadOnly);
    }
    bool IsOpen() const { return m_file.isOpen(); }

    // The text of a memo field; false when it cannot be read.
    bool Read(const char* field, int len, QByteArray* text)
    {
        text->clear();
        if (len < 10)
            return false;
        const auto* tail = reinterpret_cast<const unsigned char*>(field + len - 10);
        const quint32 offset = Le32(tail);
        const quint32 length = Le32(tail + 4);
        // A zero length is an empty memo and needs no memo file.
        if (length == 0)
            return true;
        const int lead = len - 10;
        // A text no longer than the bytes before the tail is taken from the field itself, e.g. a
        // 20-byte field holds up to 10 such bytes.
        if (length <= quint32(lead)) {
            *text = QByteArray(field, int(length));
            return true;
        }
        if (!m_file.isOpen())
            return false;
        // Example: offset 0x1203 gives block 0x1200 and index 3. The 5-byte entry is read at
        // 0x1200+12+15, and an entry whose first byte is 2 puts the text at 0x1200+32.
        const qint64 block = qint64(offset & 0xffffff00u);
        const quint32 index = offset & 0xffu;
        qint64 start = 0;
        if (index == 0xff) {
            start = block + 9;
        } else {
            if (!m_file.seek(block + 12 + qint64(index) * 5))
                return false;
            const QByteArray entry = m_file.read(5);
            if (entry.size() != 5)
                return false;
            start = block + qint64(quint8(entry[0])) * 16;
        }
        if (!m_file.seek(start))
            return false;
        *text = m_file.read(length);
        // A short read counts as failure.
        return text->size() == qsizetype(length);
    }

private:
    QFile m_file;
};

} // namespace

QString FindFileNoCase(const QString& folder, const QString& name)
{
    // Only files are listed. The first name that matches regardless of case wins, and an empty
    // string means no match.
    const QFileInfoList list = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& info : list)
        if (info.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return info.absoluteFilePath();
    return QString();
}

QString ReadOldTextFile(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return QString();
    const QByteArray bytes = file.readAll();
    return Decode(bytes.constData(), int(bytes.size()));
}

void CopyParadoxTable(const QString& paradoxFile, QSqlDatabase& db, const QString& table)
{
    std::call_once(g_boot, [] { PX_boot(); });
    Doc doc;
    if (!doc.Open(paradoxFile))
        throw RecordError(QStringLiteral("不能读取文件：%1").arg(paradoxFile));
    const QFileInfo info(paradoxFile);
    // The memo file shares the table's base name with the extension .mb. When there is none,
    // memoFile stays closed and only memos held within their field can be read.
    const QString memo = FindFileNoCase(info.absolutePath(), info.completeBaseName() + QStringLiteral(".mb"));
    MemoFile memoFile;
    if (!memo.isEmpty() && !memoFile.Open(memo))
        throw RecordError(QStringLiteral("不能读取文件：%1").arg(memo));

    const int fieldCount = PX_get_num_fields(doc.get());
    pxfield_t* fields = PX_get_fields(doc.get());
    if (fieldCount <= 0 || !fields)
        throw RecordError(QStringLiteral("不能读取文件：%1").arg(paradoxFile));
    // The header is believed only where it agrees with itself: every field
    // of its kind's length, and together exactly one record. Nothing is read
    // from outside the record's buffer whatever a header says.
    const int recordSize = PX_get_recordsize(doc.get());
    int fieldBytes = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const QString why = FieldFault(fields[i]);
        if (!why.isEmpty())
            throw RecordError(QStringLiteral("文件“%1”的第%2个字段%3").arg(info.fileName()).arg(i + 1).arg(why));
        fieldBytes += fields[i].px_flen;
    }
    if (recordSize <= 0 || fieldBytes != recordSize)
        throw RecordError(QStringLiteral("文件“%1”的记录长度（%2字节）与它的字段（共%3字节）不符").arg(info.fileName()).arg(recordSize).arg(fieldBytes));
    QStringList columns, marks;
    std::vector<int> offsets;
    int offset = 0;
    // Offsets are running sums of lengths, e.g. lengths 4, 20 and 8 give offsets 0, 4 and 24 in a
    // 32-byte record. The check above keeps them inside the buffer.
    for (int i = 0; i < fieldCount; ++i) {
        const QString name = Decode(fields[i].px_fname, int(qstrlen(fields[i].px_fname)));
        columns << QStringLiteral("\"%1\" %2").arg(name, QLatin1String(SqlType(fields[i].px_ftype)));
        marks << QStringLiteral("?");
        offsets.push_back(offset);
        offset += fields[i].px_flen;
    }
    // CREATE TABLE fails when a table of that name already exists.
    RunSql(db, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, columns.join(QLatin1Char(','))));
    QSqlQuery insert(db);
    // One prepared insert is reused for every record, with values bound by position.
    if (!insert.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(QLatin1Char(',')))))
        throw RecordError(QStringLiteral("不能写入表：%1").arg(table));

    const int records = PX_get_num_records(doc.get());
    std::vector<char> buffer(size_t(recordSize) + 16);
    for (int recno = 0; recno < records; ++recno) {
        // An unreadable record or a failed insert aborts the copy with an error naming the file or
        // the table.
        if (!PX_get_record(doc.get(), recno, buffer.data()))
            throw RecordError(QStringLiteral("不能读取记录：%1").arg(paradoxFile));
        for (int i = 0; i < fieldCount; ++i) {
            char* data = buffer.data() + offsets[size_t(i)];
            const int len = fields[i].px_flen;
            QVariant value;
            const QVariant blank = BlankValue(fields[i].px_ftype);
            // An all-zero field of a number, date or time kind is stored as its blank value
            // instead of what pxlib would decode.
            if (blank.isValid() && Blank(data, len)) {
                insert.bindValue(i, blank);
                continue;
            }
            switch (fields[i].px_ftype) {
            case pxfAlpha: {
                char* text = nullptr;
                // Alpha text that pxlib cannot return becomes empty text rather than NULL.
                if (PX_get_data_alpha(doc.get(), data, len, &text) > 0 && text) {
                    value = Decode(text, int(qstrlen(text)));
                    doc.Free(text);
                } else {
                    value = QStringLiteral("");
                }
                break;
            }
            case pxfMemoBLOb:
            case pxfFmtMemoBLOb: {
                QByteArray text;
                // An unreadable memo aborts the copy, whereas an unreadable blob further down is
                // stored as NULL.
                if (!memoFile.Read(data, len, &text))
                    throw RecordError(QStringLiteral("不能读取备注：%1").arg(paradoxFile));
                value = text.isEmpty() ? QStringLiteral("") : Decode(text.constData(), int(text.size()));
                break;
            }
            case pxfBLOb:
            case pxfOLE:
            case pxfGraphic: {
                QByteArray bytes;
                if (memoFile.Read(data, len, &bytes) && !bytes.isEmpty())
                    value = bytes;
                break;
            }
            case pxfBytes: {
                char* bytes = nullptr;
                if (PX_get_data_bytes(doc.get(), data, len, &bytes) > 0 && bytes) {
                    value = QByteArray(bytes, len);
                    doc.Free(bytes);
                }
                break;
            }
            case pxfDate: {
                long v = 0;
                if (PX_get_data_long(doc.get(), data, len, &v) > 0)
                    value = DateText(v);
                break;
            }
            case pxfTime: {
                long v = 0;
                if (PX_get_data_long(doc.get(), data, len, &v) > 0)
                    value = TimeText(v);
                break;
            }
            case pxfTimestamp: {
                double v = 0;
                if (PX_get_data_double(doc.get(), data, len, &v) > 0) {
                    // The milliseconds are split into whole days and the rest of the day, each
                    // formatted as above.
                    const qint64 ms = qint64(v);
                    value = DateText(long(ms / 86400000)) + QLatin1Char(' ') + TimeText(long(ms % 86400000));
                }
                break;
            }
            case pxfShort: {
                short v = 0;
                if (PX_get_data_short(doc.get(), data, len, &v) > 0)
                    value = qint64(v);
                break;
            }
            case pxfLong:
            case pxfAutoInc: {
                long v = 0;
                if (PX_get_data_long(doc.get(), data, len, &v) > 0)
                    value = qint64(v);
                break;
            }
            case pxfCurrency:
            case pxfNumber: {
                double v = 0;
                if (PX_get_data_double(doc.get(), data, len, &v) > 0)
                    value = v;
                break;
            }
            case pxfLogical: {
                char v = 0;
                if (PX_get_data_byte(doc.get(), data, len, &v) > 0)
                    value = v ? QStringLiteral("true") : QStringLiteral("false");
                break;
            }
            case pxfBCD: {
                char* text = nullptr;
                // pxlib formats the BCD value as text using the field's decimal count, and that
                // text is parsed as a double.
                if (PX_get_data_bcd(doc.get(), reinterpret_cast<unsigned char*>(data), fields[i].px_fdc, &text) > 0 && text) {
                    value = QString::fromLatin1(text).toDouble();
                    doc.Free(text);
                }
                break;
            }
            default:
                break;
            }
            // A field whose decoding fails, or whose kind is unlisted, is bound as NULL.
            insert.bindValue(i, value);
        }
        if (!insert.exec())
            throw RecordError(QStringLiteral("不能写入表：%1").arg(table));
    }
}
