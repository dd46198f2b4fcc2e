#pragma once
// A shop on its first weeks, as the choosers of the shipped forms meet it:
// two stores, two employees (one filed under a category of the employee
// tree), two retail customers, a wholesale customer and a supplier, goods of
// the frame, lens, contact-lens and service kinds with their attributes
// (a service with an empty 品名, an item without any), the accounts a shop
// adds (a bank, an expense, an income, a fixed asset), a frame model in the
// dictionary, an unpaid sale and purchase, a retail draft, an SMS text and an
// affair template.
#include "documentfixture.h"

#include <QSqlQuery>

namespace choosershop {

struct Ids {
    static constexpr int retail = 1, introducer = 2, wholesale = 3, supplier = 4;
    static constexpr int store = 1, branch = 2;
    static constexpr int employee = 1;
    static constexpr int frame = 1, lens = 2, contact = 3;
    static constexpr int unpaidSale = 1, unpaidPurchase = 2, retailDraft = 3;
};

inline QStringList ShopStatements()
{
    return {
        QStringLiteral("delete from store"), QStringLiteral("delete from employee"), QStringLiteral("delete from customer"),
        QStringLiteral("delete from goods"), QStringLiteral("delete from storegoods"), QStringLiteral("delete from maincheck"),
        QStringLiteral("delete from detailcheck"), QStringLiteral("delete from note"), QStringLiteral("delete from workmb"),
        QStringLiteral("delete from subchange"), QStringLiteral("delete from goodsinout"), QStringLiteral("delete from subject where id>25"),
        QStringLiteral("delete from systemparam where pname='型号'"),
        QStringLiteral("insert into store (id, number, name, class) values (1, '01', '总店', '1'), (2, '02', '城东分店', '1')"),
        QStringLiteral("insert into employee (id, number, name, class) values (1, '0012', '小王', '/验光部'), (2, '0013', '小李', '')"),
        QStringLiteral("update t_blob set f_value='验光部' || char(13) || char(10) where f_name='职员类别'"),
        QStringLiteral("insert into customer (id, number, name, class, spelling, hykh, bp, jf, hyjb) values "
                       "(1, 'C0001', '张三', '/零售客户', 'ZS', 'K001', '13900000001', 120, '三级会员'), "
                       "(2, 'C0002', '李四', '/零售客户', 'LS', 'K002', '13900000002', 10, '一级会员'), "
                       "(3, 'W001', '华东眼镜批发', '/批发客户', 'HDYJPF', '', '13700000003', 0, ''), "
                       "(4, 'S001', '明光镜片厂', '/供货商', 'MGJPC', '', '', 0, '')"),
        QStringLiteral("insert into goods (id, number, name, unit, class, pm, xh, color, zsl, mcqk, xjg, hsl, hd, jplx, qgd, sgd, "
                       "jhprice, lsprice, price2, dbprice, ifdz, jfl, spelling) values "
                       "(1, 'G001', '明月：M8012：黑色', '副', '/镜架', '明月', 'M8012', '黑色', '', '', '', '', '', '', '', '', "
                       "60, 150, 120, 100, '是', 0, 'MY'), "
                       "(2, 'G002', '明月：1.56：加膜：+2.00', '片', '/镜片', '明月', '', '', '1.56', '加膜', '+2.00', '', '', '-/-', '2.00', '0.50', "
                       "30, 80, 60, 50, '是', 0, 'MY'), "
                       "(3, 'G003', '清晰：38%：8.6', '盒', '/隐形眼镜', '清晰', '', '', '', '', '', '38%', '8.6', '-/-', '3.00', '', "
                       "20, 60, 50, 40, '是', 0, 'QX'), "
                       "(4, 'F001', '验光', '次', '/服务项目', '', '', '', '', '', '', '', '', '', '', '', 0, 10, 10, 10, '否', 0, 'YG'), "
                       "(5, 'Q001', '眼镜布', '块', '/其它', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', '', '', 1, 5, 4, 3, '否', 0, 'YJB')"),
        QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values "
                       "(1, 1, 1, 10, 600), (2, 1, 2, 20, 600), (3, 1, 3, 5, 100), (4, 2, 1, 0, 0), (5, 2, 2, 0, 0), (6, 2, 3, 0, 0)"),
        QStringLiteral("insert into subject (id, number, name, class, qcmoney, ljmoney, bymoney) values "
                       "(26, '1006', '工商银行', '/资产类/银行存款合计', 0, 0, 0), (27, '5101', '房租', '/费用成本类/费用合计', 0, 0, 0), "
                       "(28, '4101', '利息收入', '/收入成果类/其它收入合计', 0, 0, 0), (29, '1501', '收银机', '/资产类/固定资产合计', 0, 0, 0)"),
        QStringLiteral("insert into systemparam (mkey, pname, pvalue) values ('数据字典', '型号', 'M8012')"),
        QStringLiteral("insert into maincheck (id, number, djtype, rq, ifcheck, ifrollback, customerid, chstoreid, jhstoreid, cjmoney, skje) values "
                       "(1, 'PF000001', '批发单', '2024-02-20', 'true', 'false', 3, 1, 0, 500, 0), "
                       "(2, 'JH000001', '进货单', '2024-02-21', 'true', 'false', 4, 0, 1, 300, 0), "
                       "(3, 'LS000001', '零售单', '2024-02-22', 'false', 'false', 1, 1, 0, 150, 0)"),
        QStringLiteral("insert into note (id, number, content, class) values (1, 'N001', '生日快乐', '/生日祝福')"),
        QStringLiteral("insert into workmb (id, number, content, class) values (1, 'T001', '三天后回访', '/提醒内容')"),
    };
}

// The shop's rows, and the counters raised past them.
inline void MakeShop(const std::function<void(const QString&)>& exec)
{
    for (const QString& sql : ShopStatements())
        exec(sql);
    for (const char* t : { "store", "employee", "customer", "goods", "storegoods", "maincheck", "detailcheck", "subject", "systemparam",
                           "note", "workmb" })
        exec(QStringLiteral("update systemset set f_value=(select ifnull(max(id), 0) from %1) where mkey='标识' and name='%1'")
                 .arg(QLatin1String(t)));
}

} // namespace choosershop
