#pragma once
// The retail discount rates of a goods item (默认折扣 and the seven member
// levels) are shares of its price: 0 leaves the rate unset, anything else
// lies above 0 and at most 1. A change that stores a rate outside, by any
// path a connection writes goods through, is refused with RateRefusedText.
#include <QSqlDatabase>
#include <QString>

QString RateRefusedText();

// Sets the check up on the connection (a temporary trigger of its own); true
// when it is set up or the account set keeps no goods.
bool InstallGoodsRateCheck(QSqlDatabase db);
