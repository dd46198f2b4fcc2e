// Every window, input-dialog mode and report handler of the client, one
// line each. An area that brings a window, a family of modes or report
// handlers adds its register function to its own header and one line here.
#include "registry/registry.h"

#include "baseinfo/Ubaseinfo.h"
#include "pickers/pickerlinks.h"
#include "pickers/queryconditions.h"
#include "printing/Uprintset.h"
#include "reports/actions/documentaccountactions.h"
#include "reports/actions/goodsstockactions.h"
#include "reports/computed/computedrun.h"
#include "reports/computed/drillbranches.h"
#include "reports/drill/drilldowns.h"
#include "reports/framework/Uquery.h"
#include "shell/Udialog.h"
#include "shell/Usystemset.h"
#include "shell/openers.h"

void RegisterAllWindowOpeners()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The windows and commands, by the area that brings them.
    RegisterShellOpeners();    // login commands and the main window's maintenance commands
    RegisterEntryOpeners();    // TFwcheck, the document window of every document kind
    RegisterPickerOpeners();   // TFchoose, TFcchoose: the record pickers
    RegisterGuideOpeners();    // navigator, flow pages, reminders, backups, about box
    RegisterSmsOpeners();      // the commands of the menu 短信管理
    RegisterBaseinfoOpeners(); // TFwbaseinfo, the record editor of every base kind
    RegisterBaseListOpeners(); // TFbaseinfo, the list window of every base kind
    RegisterSettingsOpeners(); // system settings and field layouts
    RegisterPrintingOpeners(); // the print window, print set-up and labels
    RegisterBrowserOpeners();  // TFcheckinfo, the document browser; the opening stock
    RegisterDetailOpeners();   // TFqdetail, the detail window; TFchart, the chart window
    RegisterReportOpeners();   // TFquery, the report window
    RegisterAdminOpeners();    // configuration, users and month end
    RegisterExchangeOpeners(); // head office and branch exchange
    RegisterAllDialogModes();
    RegisterReportHandlers();
}

void RegisterAllDialogModes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The input dialog (TFdialog), one family of modes a line.
    RegisterLoginDialogModes();    // 用户登录, 修改密码, 用户密码, 日期录入, 当前日期, 选择帐套
    RegisterQueryDialogModes();    // the query conditions of the reports
    RegisterSignInDialogModes();   // 职员签到
    RegisterSortDialogModes();     // the sort and ranking modes
    RegisterBasisDialogModes();    // 价格方式, 毛利方式
    RegisterDueDateDialogModes();  // 往来期限, 单据应收期限, 单据应付期限
    RegisterGoodsDialogModes();    // 修改商品价格, 修改零售折扣, 修改商品折扣, 商品批量修改
    RegisterStockDialogModes();    // 盘点数量, 条码盘点, 期初条码扫描, 期初库存商品, 设置库存上下限, 设置单个仓库上下限
    RegisterCustomerDialogModes(); // 往来限额, 客商批量修改, 期初应收应付款, 期初客户消费金额, 其它科目期初, 权限范围
    RegisterValueDialogModes();    // 工资录入, 眼镜状态, 修改单据编号, 打印项目名称, 修改单据
    RegisterSmsDialogModes();      // 短信用户注册, 短信用户密码修改, 发送短信, 短信群发内容
    RegisterCardDialogModes();     // 储值卡充值, 储值卡消费, 刷卡
    RegisterLensDialogModes();     // 型号颜色范围录入, 度数范围录入, 镜片数量价格录入
}

void RegisterReportHandlers()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The report window (TFquery): its buttons' and rows' handlers by name
    // and the computed reports' branches by report name.
    RegisterQueryFrameworkHandlers(); // the framework's own buttons
    RegisterComputedReports();        // the reports computed in the client
    RegisterLedgerReports();          // the computed reports of the subject tree, attendance, follow-ups, cover, reconciliation
    RegisterDrillDowns();             // detail ledger, monthly comparison, single-goods analysis, the row's document
    RegisterGoodsStockActions();      // prices, stock limits, stocktake, server documents, row details
    RegisterDocumentAccountActions(); // history, drafts, statements, terms, record lists, envelopes, SMS
}
