// The price and margin basis modes of the input dialog: which price values
// stock and from which amount the gross margin is computed. OK returns the
// caption of the checked button; the first is checked at every opening.
#include "shell/Udialog.h"
#include "radiomodes.h"

void RegisterBasisDialogModes()
{
    RegisterRadioModes({
        { { QStringLiteral("价格方式") }, "选择",
          { "请选择价格方式",
            { { "r1", "成本均价", nullptr, 0, true }, { "r2", "进货价" }, { "r3", "零售价" }, { "r4", "批发价" }, { "r5", "调拨价" } } } },
        { { QStringLiteral("毛利方式") }, "选择",
          { "请选择毛利的计算方式",
            { { "r1", "按销售金额计算毛利", nullptr, 200, true }, { "r2", "按成交金额计算毛利", nullptr, 200 },
              { "r3", "按实收金额计算毛利", nullptr, 200 } } },
          250 },
    });
}
