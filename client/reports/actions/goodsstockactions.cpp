/*
 * Calls the five goods and stock action registrations in turn.
 */
#include "reports/actions/goodsstockactions.h"

void RegisterGoodsStockActions()
{
    RegisterStockLimitActions();
    RegisterStocktakeActions();
    RegisterPriceActions();
    RegisterServerDocActions();
    RegisterRowDetailActions();
}
