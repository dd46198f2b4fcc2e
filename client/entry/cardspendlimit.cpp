#include "cardspendlimit.h"

#include "cents.h"
#include "numtext.h"

#include <algorithm>
#include <cmath>

namespace CardSpendLimit {

double Remaining(double deal, bool dealSet, double total, double spent) { return dealSet ? deal : total - spent; }

double Payable(double remaining, double goodsLeft, double cash)
{
    const double payable = std::round((std::min(remaining, goodsLeft) - cash) * 1e8) / 1e8;
    return payable > 0 ? payable : 0.0;
}

double After(double remaining, double amount)
{
    // Amounts carry a few decimals at most: anything past the eighth is
    // noise, and a zero is never "-0".
    const double left = std::round((remaining - amount) * 1e8) / 1e8;
    return left == 0 ? 0.0 : left;
}

QString Refusal(const QString& amount, double remaining)
{
    if (std::llround(TextNumber(amount) * 100) <= std::llround(remaining * 100))
        return QString();
    return QStringLiteral("消费金额【") + amount + QStringLiteral("】大于此单尚未支付的金额【") + NumberText(HalfUpCents(remaining))
        + QStringLiteral("】，不能进行此次消费。");
}

} // namespace CardSpendLimit
