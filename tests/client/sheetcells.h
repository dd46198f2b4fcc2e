#pragma once
// A written workbook read back (a zip of XML): the cells of its first sheet
// by reference ("A1"), each with its value, whether it is in the text format
// "@" and whether it was written as a number.
#include "zipentry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

struct SheetCell {
    QString value;
    bool text = false;   // in the "@" format
    bool number = false; // a number cell, not a string
};

// Cells by reference ("A1") of the first sheet.
inline QHash<QString, SheetCell> ReadSheet(const QString& path)
{
    QStringList shared;
    QXmlStreamReader strings(ZipEntry(path, "xl/sharedStrings.xml"));
    QString current;
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            current.clear();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            current += strings.readElementText();
        else if (strings.isEndElement() && strings.name() == QLatin1String("si"))
            shared << current;
    }
    // The cell formats whose number format is text ("@", id 49).
    QList<bool> textStyles;
    QXmlStreamReader styles(ZipEntry(path, "xl/styles.xml"));
    bool inXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.name() == QLatin1String("cellXfs"))
            inXfs = styles.isStartElement();
        else if (inXfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            textStyles << (styles.attributes().value(QLatin1String("numFmtId")) == QLatin1String("49"));
    }
    QHash<QString, SheetCell> cells;
    QXmlStreamReader sheet(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement() || sheet.name() != QLatin1String("c"))
            continue;
        const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
        const QString type = sheet.attributes().value(QLatin1String("t")).toString();
        const int style = sheet.attributes().value(QLatin1String("s")).toInt();
        SheetCell cell;
        cell.text = textStyles.value(style);
        while (!(sheet.isEndElement() && sheet.name() == QLatin1String("c")) && !sheet.atEnd()) {
            sheet.readNext();
            if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
                const QString v = sheet.readElementText();
                cell.value = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
                cell.number = type.isEmpty() || type == QLatin1String("n");
            }
        }
        cells.insert(ref, cell);
    }
    return cells;
}

inline QString Ref(int row, int column) { return QString(QChar(u'A' + column - 1)) + QString::number(row); }
