#pragma once
// One file of a zip archive (a workbook's sheet, its shared strings) read
// back whole; empty when the archive or the file is not there.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <zip.h>

inline QByteArray ZipEntry(const QString& path, const char* name)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        zip_file_t* file = zip_fopen(archive, name, 0);
        bytes.resize(qsizetype(st.size));
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
    }
    zip_close(archive);
    return bytes;
}
