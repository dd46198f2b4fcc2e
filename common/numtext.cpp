#include "numtext.h"

#include <QVariant>

#include <cmath>

QString NumberText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // 15 significant digits: every amount typed at a counter reads back the
    // same, and the noise of binary fractions (0.1+0.2) is dropped.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Keep plain decimal notation for the amounts and quantities we write.
        const double mag = std::fabs(value);
        if (mag >= 1e-6 && mag < 1e15) {
            text = QString::number(value, 'f', 15);
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return text;
}

QString NumberText(long double value)
{
    return NumberText(static_cast<double>(value));
}

double TextNumber(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

bool FiniteNumber(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

QString VariantText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return NumberText(value.toDouble());
    return value.toString();
}
