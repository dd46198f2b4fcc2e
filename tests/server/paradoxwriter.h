/*
 * Writes small Paradox tables for the tests through pxlib. WriteParadoxTable turns the
 * ParadoxField list into pxlib field descriptors and creates the file. When any field is a memo,
 * it attaches a blob file. It then packs each row into one zeroed record buffer and appends it.
 * Alpha and memo texts both pass through Gb18030 first. WriteOldText writes a plain GB18030 text
 * file.
 */
#pragma once
// Small Paradox tables for the tests, written with pxlib's own functions:
// texts as GB18030, memo texts in the table's blob file.
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QTime>
#include <QVariant>

extern "C" {
#include <paradox.h>
}

#include <cstring>
#include <vector>

// Long, date and time fields are always 4 bytes wide, numbers 8 and logicals 1; length is read
// only for alpha and memo fields.
struct ParadoxField {
    const char* name;
    char type; // pxfAlpha, pxfLong, pxfNumber, pxfDate, pxfTime, pxfLogical, pxfMemoBLOb
    int length = 0; // alpha: characters; memo: bytes kept in the record
};

inline QByteArray Gb18030(const QString& text)
{
    QStringEncoder encode("GB18030");
    return encode.encode(text);
}

// Writes path (and path's ".mb" blob file when a memo field is present);
// a null QVariant leaves the field blank. False when pxlib refuses.
inline bool WriteParadoxTable(const QString& path, const QList<ParadoxField>& fields, const QList<QVariantList>& rows)
{
    PX_boot();
    pxdoc_t* doc = PX_new();
    if (!doc)
        return false;
    auto* pxf = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * size_t(fields.size()), "fields"));
    int recordSize = 0;
    bool memo = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ParadoxField& f = fields.at(i);
        pxf[i].px_fname = static_cast<char*>(doc->malloc(doc, std::strlen(f.name) + 1, "name"));
        std::strcpy(pxf[i].px_fname, f.name);
        pxf[i].px_ftype = f.type;
        switch (f.type) {
        case pxfLong:
        case pxfDate:
        case pxfTime:
            pxf[i].px_flen = 4;
            break;
        case pxfNumber:
            pxf[i].px_flen = 8;
            break;
        case pxfLogical:
            pxf[i].px_flen = 1;
            break;
        case pxfMemoBLOb:
            // A memo keeps at least 11 bytes in the record: length 5 gives 11, length 20 gives 20.
            // An alpha of length 0 gets 40.
            pxf[i].px_flen = f.length > 10 ? f.length : 11;
            memo = true;
            break;
        default:
            pxf[i].px_flen = f.length > 0 ? f.length : 40;
        }
        pxf[i].px_fdc = 0;
        // The record width is the sum of the field widths. A long, a number and a 10-character
        // alpha give 4+8+10=22.
        recordSize += pxf[i].px_flen;
    }
    const QByteArray file = QFile::encodeName(path);
    if (PX_create_file(doc, pxf, int(fields.size()), file.constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    if (memo) {
        QByteArray blob = file;
        // chop(3) drops the last three bytes before ".mb" is added, so "t.db" becomes "t.mb".
        blob.chop(3);
        blob += ".mb";
        if (PX_set_blob_file(doc, blob.constData()) < 0) {
            PX_close(doc);
            PX_delete(doc);
            return false;
        }
    }
    bool ok = true;
    std::vector<char> data(size_t(recordSize) + 8);
    for (const QVariantList& row : rows) {
        // Zeroing each row leaves null fields blank and clears the bytes of the previous row.
        std::memset(data.data(), 0, data.size());
        int offset = 0;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            char* at = data.data() + offset;
            const int len = pxf[i].px_flen;
            // The offset moves before the null check, so a skipped field keeps later fields at
            // their places.
            offset += len;
            // A row shorter than the field list yields null QVariants, so its missing trailing
            // fields stay blank.
            const QVariant v = row.value(i);
            if (v.isNull())
                continue;
            switch (fields.at(i).type) {
            case pxfLong:
                PX_put_data_long(doc, at, len, int(v.toLongLong()));
                break;
            case pxfNumber:
                PX_put_data_double(doc, at, len, v.toDouble());
                break;
            case pxfDate: {
                const QDate d = QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd"));
                PX_put_data_long(doc, at, len, int(PX_GregorianToSdn(d.year(), d.month(), d.day()) - 1721425));
                break;
            }
            case pxfTime:
                // Times are stored as milliseconds since midnight: "08:30:00" gives 30600000.
                PX_put_data_long(doc, at, len, QTime::fromString(v.toString(), QStringLiteral("hh:mm:ss")).msecsSinceStartOfDay());
                break;
            case pxfLogical:
                PX_put_data_byte(doc, at, len, v.toBool() ? 1 : 0);
                break;
            case pxfMemoBLOb: {
                QByteArray bytes = Gb18030(v.toString());
                if (PX_put_data_blob(doc, at, len, bytes.data(), int(bytes.size())) < 0)
                    ok = false;
                break;
            }
            default: {
                QByteArray bytes = Gb18030(v.toString());
                // The text is handed over as a zero-terminated byte string.
                bytes.append('\0');
                PX_put_data_alpha(doc, at, len, bytes.data());
            }
            }
        }
        if (PX_put_record(doc, data.data()) < 0)
            ok = false;
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

// A text file of the older installation, GB18030.
inline bool WriteOldText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(Gb18030(text));
    // True once the file opened; the result of the write is not looked at.
    return true;
}
