/*
 * Holds the configuration window's control table and the discount group's list of fixed row names.
 * Each is built once in a function-local static and handed out by const reference. A row's
 * position is the order the rows are written in, and its group and name pick the systemset row, so
 * reordering rows or editing a group or name changes what is written or where it goes. The table
 * runs in blocks: 本单位信息 has 9 rows, 自动编号配置 10, 启动配置 14, 单据打印配置 16, 查询配置 2, 其它配置 24, 短信配置 22 and
 * 打折配置 7, which makes 104 in all. The two functions share no state; only the literal names tie the
 * fixed-name list to the table's discount rows.
 */
#include "configcontrolmap.h"

// Returns the same list on every call. The static below is built only on the first call, and C++
// runs that first build once even when several threads arrive together. The rows are neither
// sorted nor keyed, so finding a control by its key means scanning them and comparing without
// case, because the keys mix spellings such as "edit1", "Edit15", "SpinEdit1" and "RadioButton1".
// The trailing number on each row is its position counted from 1. Adding or removing a row changes
// the count of 104 that the declaration promises.
const QList<ConfigControl>& ConfigControlMap()
{
    // The kind decides how a value is stored, and it does not follow from the control's name. Only
    // SpinEdit1 to SpinEdit5, the five current numbers, are Counter; SpinEdit6 to SpinEdit9 are
    // Text, as is every DateTimePicker, memo, ComboBox and edit row. Each numbering pair is a Text
    // prefix followed directly by its Counter. Exactly one row is SwitchWithParam (checkbox41) and
    // one is Choice (RadioButton1, the last row); every other checkbox is Switch. The keys are not
    // in numeric order (edit12 is fourth, before edit4), so the write order cannot be rebuilt by
    // sorting the keys.
    static const QList<ConfigControl> rows = {
        { QStringLiteral("edit1"), QStringLiteral("本单位信息"), QStringLiteral("单位全名"), ConfigKind::Text }, // 1
        { QStringLiteral("edit2"), QStringLiteral("本单位信息"), QStringLiteral("单位电话"), ConfigKind::Text }, // 2
        { QStringLiteral("edit3"), QStringLiteral("本单位信息"), QStringLiteral("单位地址"), ConfigKind::Text }, // 3
        { QStringLiteral("edit12"), QStringLiteral("本单位信息"), QStringLiteral("邮编"), ConfigKind::Text }, // 4
        { QStringLiteral("edit4"), QStringLiteral("本单位信息"), QStringLiteral("税号"), ConfigKind::Text }, // 5
        { QStringLiteral("edit5"), QStringLiteral("本单位信息"), QStringLiteral("开户银行"), ConfigKind::Text }, // 6
        { QStringLiteral("edit6"), QStringLiteral("本单位信息"), QStringLiteral("帐号"), ConfigKind::Text }, // 7
        { QStringLiteral("edit13"), QStringLiteral("本单位信息"), QStringLiteral("网址"), ConfigKind::Text }, // 8
        { QStringLiteral("edit14"), QStringLiteral("本单位信息"), QStringLiteral("电子邮件"), ConfigKind::Text }, // 9
        { QStringLiteral("edit7"), QStringLiteral("自动编号配置"), QStringLiteral("零售客户自动编号前缀"), ConfigKind::Text }, // 10
        { QStringLiteral("SpinEdit1"), QStringLiteral("自动编号配置"), QStringLiteral("零售客户自动编号当前号码"), ConfigKind::Counter }, // 11
        { QStringLiteral("edit8"), QStringLiteral("自动编号配置"), QStringLiteral("批发客户自动编号前缀"), ConfigKind::Text }, // 12
        { QStringLiteral("SpinEdit2"), QStringLiteral("自动编号配置"), QStringLiteral("批发客户自动编号当前号码"), ConfigKind::Counter }, // 13
        { QStringLiteral("edit9"), QStringLiteral("自动编号配置"), QStringLiteral("供货商自动编号前缀"), ConfigKind::Text }, // 14
        { QStringLiteral("SpinEdit3"), QStringLiteral("自动编号配置"), QStringLiteral("供货商自动编号当前号码"), ConfigKind::Counter }, // 15
        { QStringLiteral("edit10"), QStringLiteral("自动编号配置"), QStringLiteral("商品自动编号前缀"), ConfigKind::Text }, // 16
        { QStringLiteral("SpinEdit4"), QStringLiteral("自动编号配置"), QStringLiteral("商品自动编号当前号码"), ConfigKind::Counter }, // 17
        { QStringLiteral("edit11"), QStringLiteral("自动编号配置"), QStringLiteral("单据自动编号前缀"), ConfigKind::Text }, // 18
        { QStringLiteral("SpinEdit5"), QStringLiteral("自动编号配置"), QStringLiteral("单据自动编号当前号码"), ConfigKind::Counter }, // 19
        { QStringLiteral("checkbox1"), QStringLiteral("启动配置"), QStringLiteral("是否显示库存上限报警"), ConfigKind::Switch }, // 20
        { QStringLiteral("checkbox27"), QStringLiteral("启动配置"), QStringLiteral("是否显示需提醒的供货商"), ConfigKind::Switch }, // 21
        { QStringLiteral("checkbox2"), QStringLiteral("启动配置"), QStringLiteral("是否显示库存下限报警"), ConfigKind::Switch }, // 22
        { QStringLiteral("checkbox3"), QStringLiteral("启动配置"), QStringLiteral("是否显示超期应收应付款"), ConfigKind::Switch }, // 23
        { QStringLiteral("checkbox18"), QStringLiteral("启动配置"), QStringLiteral("是否显示需提醒的批发客户"), ConfigKind::Switch }, // 24
        { QStringLiteral("checkbox17"), QStringLiteral("启动配置"), QStringLiteral("是否显示应收单据"), ConfigKind::Switch }, // 25
        { QStringLiteral("checkbox4"), QStringLiteral("启动配置"), QStringLiteral("是否显示超额应收应付款"), ConfigKind::Switch }, // 26
        { QStringLiteral("checkbox5"), QStringLiteral("启动配置"), QStringLiteral("是否显示需回访的客户"), ConfigKind::Switch }, // 27
        { QStringLiteral("checkbox12"), QStringLiteral("启动配置"), QStringLiteral("是否显示需复查的客户"), ConfigKind::Switch }, // 28
        { QStringLiteral("checkbox10"), QStringLiteral("启动配置"), QStringLiteral("是否显示今天过生日的客户"), ConfigKind::Switch }, // 29
        { QStringLiteral("SpinEdit6"), QStringLiteral("启动配置"), QStringLiteral("客户生日提前提醒天数"), ConfigKind::Text }, // 30
        { QStringLiteral("ComboBox1"), QStringLiteral("启动配置"), QStringLiteral("会员级别"), ConfigKind::Text }, // 31
        { QStringLiteral("checkbox56"), QStringLiteral("启动配置"), QStringLiteral("是否显示到期的事务"), ConfigKind::Switch }, // 32
        { QStringLiteral("SpinEdit9"), QStringLiteral("启动配置"), QStringLiteral("事务到期提前提醒天数"), ConfigKind::Text }, // 33
        { QStringLiteral("checkbox6"), QStringLiteral("单据打印配置"), QStringLiteral("零售单打印后审核入帐"), ConfigKind::Switch }, // 34
        { QStringLiteral("checkbox7"), QStringLiteral("单据打印配置"), QStringLiteral("批发单打印后审核入帐"), ConfigKind::Switch }, // 35
        { QStringLiteral("checkbox8"), QStringLiteral("单据打印配置"), QStringLiteral("零售单打印时直接打印"), ConfigKind::Switch }, // 36
        { QStringLiteral("checkbox9"), QStringLiteral("单据打印配置"), QStringLiteral("批发单打印时直接打印"), ConfigKind::Switch }, // 37
        { QStringLiteral("checkbox21"), QStringLiteral("单据打印配置"), QStringLiteral("打印单据时先保存单据"), ConfigKind::Switch }, // 38
        { QStringLiteral("checkbox28"), QStringLiteral("单据打印配置"), QStringLiteral("打印信封时使用连续打印"), ConfigKind::Switch }, // 39
        { QStringLiteral("checkbox36"), QStringLiteral("单据打印配置"), QStringLiteral("批发单打印时将商品按品名和价格进行统计"), ConfigKind::Switch }, // 40
        { QStringLiteral("checkbox48"), QStringLiteral("单据打印配置"), QStringLiteral("进货退货单打印时将商品按品名和价格进行统计"), ConfigKind::Switch }, // 41
        { QStringLiteral("checkbox52"), QStringLiteral("单据打印配置"), QStringLiteral("销售退货单打印时将商品按品名和价格进行统计"), ConfigKind::Switch }, // 42
        { QStringLiteral("checkbox37"), QStringLiteral("单据打印配置"), QStringLiteral("零售单打印时可选择打印类型"), ConfigKind::Switch }, // 43
        { QStringLiteral("checkbox47"), QStringLiteral("单据打印配置"), QStringLiteral("商品统计打印时同时打印光度的范围"), ConfigKind::Switch }, // 44
        { QStringLiteral("checkbox54"), QStringLiteral("单据打印配置"), QStringLiteral("调拨单打印后审核入帐"), ConfigKind::Switch }, // 45
        { QStringLiteral("checkbox55"), QStringLiteral("单据打印配置"), QStringLiteral("调拨单打印时直接打印"), ConfigKind::Switch }, // 46
        { QStringLiteral("checkbox58"), QStringLiteral("单据打印配置"), QStringLiteral("调拨单打印时将商品按品名和价格进行统计"), ConfigKind::Switch }, // 47
        { QStringLiteral("checkbox59"), QStringLiteral("单据打印配置"), QStringLiteral("进货单打印时将商品按品名和价格进行统计"), ConfigKind::Switch }, // 48
        { QStringLiteral("checkbox61"), QStringLiteral("单据打印配置"), QStringLiteral("批发单打印时按商品全名进行排序"), ConfigKind::Switch }, // 49
        { QStringLiteral("checkbox26"), QStringLiteral("查询配置"), QStringLiteral("不显示应收应付为零的单据"), ConfigKind::Switch }, // 50
        { QStringLiteral("checkbox25"), QStringLiteral("查询配置"), QStringLiteral("往来对帐中按商品类别显示对帐明细"), ConfigKind::Switch }, // 51
        { QStringLiteral("checkbox13"), QStringLiteral("其它配置"), QStringLiteral("单据编号不可以修改"), ConfigKind::Switch }, // 52
        { QStringLiteral("checkbox20"), QStringLiteral("其它配置"), QStringLiteral("零售单中的价格不可以修改"), ConfigKind::Switch }, // 53
        { QStringLiteral("checkbox29"), QStringLiteral("其它配置"), QStringLiteral("零售单中的积分不可以修改"), ConfigKind::Switch }, // 54
        { QStringLiteral("checkbox30"), QStringLiteral("其它配置"), QStringLiteral("零售单中的折扣不可以修改"), ConfigKind::Switch }, // 55
        { QStringLiteral("checkbox45"), QStringLiteral("其它配置"), QStringLiteral("当前日期及零售单的日期不可以修改"), ConfigKind::Switch }, // 56
        { QStringLiteral("checkbox14"), QStringLiteral("其它配置"), QStringLiteral("操作界面使用大字体"), ConfigKind::Switch }, // 57
        { QStringLiteral("checkbox15"), QStringLiteral("其它配置"), QStringLiteral("单据中的分店仓库不可以修改"), ConfigKind::Switch }, // 58
        { QStringLiteral("checkbox16"), QStringLiteral("其它配置"), QStringLiteral("模仿超市收银"), ConfigKind::Switch }, // 59
        { QStringLiteral("checkbox19"), QStringLiteral("其它配置"), QStringLiteral("允许负库存"), ConfigKind::Switch }, // 60
        { QStringLiteral("checkbox22"), QStringLiteral("其它配置"), QStringLiteral("启用客户价格跟踪"), ConfigKind::Switch }, // 61
        { QStringLiteral("checkbox23"), QStringLiteral("其它配置"), QStringLiteral("录入进货单时不自动弹出商品的最近进价"), ConfigKind::Switch }, // 62
        { QStringLiteral("checkbox24"), QStringLiteral("其它配置"), QStringLiteral("单据中的数值保留小数后两位"), ConfigKind::Switch }, // 63
        { QStringLiteral("checkbox34"), QStringLiteral("其它配置"), QStringLiteral("期初库存录入时直接录入库存金额"), ConfigKind::Switch }, // 64
        { QStringLiteral("checkbox35"), QStringLiteral("其它配置"), QStringLiteral("不允许成本单价为负数"), ConfigKind::Switch }, // 65
        { QStringLiteral("checkbox40"), QStringLiteral("其它配置"), QStringLiteral("选择商品时不显示库存数量为零的商品"), ConfigKind::Switch }, // 66
        { QStringLiteral("checkbox42"), QStringLiteral("其它配置"), QStringLiteral("更换帐套时需手动输入帐套名称"), ConfigKind::Switch }, // 67
        { QStringLiteral("checkbox43"), QStringLiteral("其它配置"), QStringLiteral("不显示更换帐套菜单"), ConfigKind::Switch }, // 68
        { QStringLiteral("checkbox44"), QStringLiteral("其它配置"), QStringLiteral("录单选商品时将商品按被选次数排序"), ConfigKind::Switch }, // 69
        { QStringLiteral("checkbox46"), QStringLiteral("其它配置"), QStringLiteral("没有会员卡不积分"), ConfigKind::Switch }, // 70
        { QStringLiteral("checkbox49"), QStringLiteral("其它配置"), QStringLiteral("自动备份时备份所有的帐套"), ConfigKind::Switch }, // 71
        { QStringLiteral("checkbox50"), QStringLiteral("其它配置"), QStringLiteral("录入零售单时必须录入经手人"), ConfigKind::Switch }, // 72
        { QStringLiteral("checkbox60"), QStringLiteral("其它配置"), QStringLiteral("录入调拨单时必须录入发货人和收货人"), ConfigKind::Switch }, // 73
        { QStringLiteral("checkbox51"), QStringLiteral("其它配置"), QStringLiteral("不符合条件的商品不允许退货"), ConfigKind::Switch }, // 74
        { QStringLiteral("SpinEdit8"), QStringLiteral("其它配置"), QStringLiteral("进货单细表的高度"), ConfigKind::Text }, // 75
        { QStringLiteral("checkbox31"), QStringLiteral("短信配置"), QStringLiteral("是否自动接收短信"), ConfigKind::Switch }, // 76
        { QStringLiteral("SpinEdit7"), QStringLiteral("短信配置"), QStringLiteral("自动接收短信的时间间隔"), ConfigKind::Text }, // 77
        { QStringLiteral("checkbox32"), QStringLiteral("短信配置"), QStringLiteral("客户生日是否定时自动发送"), ConfigKind::Switch }, // 78
        { QStringLiteral("DateTimePicker1"), QStringLiteral("短信配置"), QStringLiteral("客户生日定时发送时间"), ConfigKind::Text }, // 79
        { QStringLiteral("memo1"), QStringLiteral("短信配置"), QStringLiteral("客户生日定时发送内容"), ConfigKind::Text }, // 80
        { QStringLiteral("checkbox57"), QStringLiteral("短信配置"), QStringLiteral("事务到期是否定时自动发送"), ConfigKind::Switch }, // 81
        { QStringLiteral("DateTimePicker4"), QStringLiteral("短信配置"), QStringLiteral("事务到期定时发送时间"), ConfigKind::Text }, // 82
        { QStringLiteral("checkbox33"), QStringLiteral("短信配置"), QStringLiteral("客户复查是否定时自动发送"), ConfigKind::Switch }, // 83
        { QStringLiteral("DateTimePicker2"), QStringLiteral("短信配置"), QStringLiteral("客户复查定时发送时间"), ConfigKind::Text }, // 84
        { QStringLiteral("memo2"), QStringLiteral("短信配置"), QStringLiteral("客户复查定时发送内容"), ConfigKind::Text }, // 85
        { QStringLiteral("checkbox53"), QStringLiteral("短信配置"), QStringLiteral("客户回访是否定时自动发送"), ConfigKind::Switch }, // 86
        { QStringLiteral("DateTimePicker3"), QStringLiteral("短信配置"), QStringLiteral("客户回访定时发送时间"), ConfigKind::Text }, // 87
        { QStringLiteral("edit20"), QStringLiteral("短信配置"), QStringLiteral("客户回访间隔天数1"), ConfigKind::Text }, // 88
        { QStringLiteral("edit21"), QStringLiteral("短信配置"), QStringLiteral("客户回访间隔天数2"), ConfigKind::Text }, // 89
        { QStringLiteral("edit22"), QStringLiteral("短信配置"), QStringLiteral("客户回访间隔天数3"), ConfigKind::Text }, // 90
        { QStringLiteral("memo4"), QStringLiteral("短信配置"), QStringLiteral("客户回访定时发送内容1"), ConfigKind::Text }, // 91
        { QStringLiteral("memo5"), QStringLiteral("短信配置"), QStringLiteral("客户回访定时发送内容2"), ConfigKind::Text }, // 92
        { QStringLiteral("memo6"), QStringLiteral("短信配置"), QStringLiteral("客户回访定时发送内容3"), ConfigKind::Text }, // 93
        { QStringLiteral("checkbox38"), QStringLiteral("短信配置"), QStringLiteral("零售单审核后是否自动发送"), ConfigKind::Switch }, // 94
        { QStringLiteral("memo3"), QStringLiteral("短信配置"), QStringLiteral("零售单审核后的发送内容"), ConfigKind::Text }, // 95
        { QStringLiteral("Edit15"), QStringLiteral("短信配置"), QStringLiteral("短信签名"), ConfigKind::Text }, // 96
        { QStringLiteral("checkbox62"), QStringLiteral("短信配置"), QStringLiteral("支持长短信"), ConfigKind::Switch }, // 97
        { QStringLiteral("checkbox11"), QStringLiteral("打折配置"), QStringLiteral("自动打折"), ConfigKind::Switch }, // 98
        { QStringLiteral("checkbox39"), QStringLiteral("打折配置"), QStringLiteral("可按介绍人打折"), ConfigKind::Switch }, // 99
        { QStringLiteral("checkbox41"), QStringLiteral("打折配置"), QStringLiteral("销售时按成交金额积分"), ConfigKind::SwitchWithParam }, // 100
        { QStringLiteral("edit17"), QStringLiteral("打折配置"), QStringLiteral("购买次数积分率"), ConfigKind::Text }, // 101
        { QStringLiteral("edit16"), QStringLiteral("打折配置"), QStringLiteral("积分变为零的条件：折扣小于"), ConfigKind::Text }, // 102
        { QStringLiteral("edit18"), QStringLiteral("打折配置"), QStringLiteral("介绍人的积分比率"), ConfigKind::Text }, // 103
        { QStringLiteral("RadioButton1"), QStringLiteral("打折配置"), QStringLiteral("打折依据"), ConfigKind::Choice }, // 104
    };
    // The list is const and lives in a function-local static, so the reference stays valid for the
    // whole run and its rows never change after the first build. The seven 打折配置 rows close the
    // table, so the discount group is always the last one in write order. The 短信配置 rows just
    // before them keep each setting beside its time and content, for example the three 客户回访
    // intervals followed by the three contents.
    return rows;
}

// Names the rows of the discount group that are settings rather than ladder levels. A 打折配置 row
// whose name is one of these seven is fixed, and any other name in that group is read as a level's
// threshold. The seven are exactly the names of the table's last seven rows but in a different
// order, so this list serves a membership test and not the write order.
const QStringList& DiscountFixedNames()
{
    // Adding or removing a discount row in the table must be mirrored here. A fixed row left out
    // of this list would be taken for a ladder level: a row named 自动打折 with f_value "true" would
    // read as a level with threshold 自动打折 and rate "true".
    static const QStringList names = {
        QStringLiteral("自动打折"), QStringLiteral("购买次数积分率"), QStringLiteral("打折依据"),
        QStringLiteral("积分变为零的条件：折扣小于"), QStringLiteral("介绍人的积分比率"),
        QStringLiteral("可按介绍人打折"), QStringLiteral("销售时按成交金额积分"),
    };
    // Built once on the first call, like the table, and shared with every caller by const
    // reference.
    return names;
}
