#pragma once
// A page of a report as the preview paints it, on white, at a resolution.
#include "printing/umyReport.h"

#include <QImage>
#include <QPainter>

inline QImage PageImage(TfmyReport& report, double dpi, int page = 0)
{
    report.Prepare();
    QImage image(int(report.PageWidth() / 25.4 * dpi), int(report.PageLength() / 25.4 * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254));
    image.setDotsPerMeterY(int(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    report.PaintPage(painter, page, dpi);
    painter.end();
    return image;
}
