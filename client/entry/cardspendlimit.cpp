#include "cardspendlimit.h"

#include "numtext.h"

#include <cmath>

namespace CardSpendLimit {

double Remaining(double deal, double total, double spent) { return deal != 0 ? deal : total - spent; }

QString Refusal(const QString& amount, double remaining)
{
    if (std::llround(TextNumber(amount) * 100) <= std::llround(remaining * 100))
        return QString();
    return QStringLiteral("消费金额【") + amount + QStringLiteral("】大于此单尚未支付的金额【") + NumberText(std::round(remaining * 100) / 100)
        + QStringLiteral("】，不能进行此次消费。");
}

} // namespace CardSpendLimit
