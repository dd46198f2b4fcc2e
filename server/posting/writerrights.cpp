#include "writerrights.h"

#include "users/rights.h"

#include "storage/statementcache.h"

#include <QHash>

namespace WriterRights {

namespace {

const QString Template = QStringLiteral("模板");
const QString TemplateRight = QStringLiteral("业务模板管理权限");

// The stored type of document id; empty when there is none.
QString StoredType(Session& s, const QString& id)
{
    bool isKey = false;
    const qint64 key = id.trimmed().toLongLong(&isKey);
    if (!isKey)
        return QString();
    DirectQuery q(s.db, QStringLiteral("select djtype from maincheck where id=?"));
    if (!q.exec({ key }))
        throw MethodError(q.lastError());
    return q.next() ? q.value(0).toString() : QString();
}

QStringList One(const QString& right) { return right.isEmpty() ? QStringList() : QStringList { right }; }

} // namespace

QString EntryRightOf(const QString& djtype)
{
    const QString type = djtype.trimmed();
    if (type.isEmpty())
        return QString();
    if (type.endsWith(Template))
        return TemplateRight;
    if (type == QStringLiteral("零售单") || type == QStringLiteral("批发单"))
        return QStringLiteral("销售单录入权限");
    return type + QStringLiteral("录入权限");
}

QStringList BaseListRights(const QString& wname, const QString& dotype)
{
    const QString goods = QStringLiteral("商品录入权限");
    // The right the list window opens with.
    static const QHash<QString, QString> lists {
        { QStringLiteral("零售客户录入"), QStringLiteral("零售客户录入权限") },
        { QStringLiteral("批发客户录入"), QStringLiteral("批发客户录入权限") },
        { QStringLiteral("供货商录入"), QStringLiteral("供货商录入权限") },
        { QStringLiteral("商品录入"), goods },
        { QStringLiteral("镜架录入"), goods },
        { QStringLiteral("镜片录入"), goods },
        { QStringLiteral("隐形眼镜录入"), goods },
        { QStringLiteral("护理产品录入"), goods },
        { QStringLiteral("太阳镜录入"), goods },
        { QStringLiteral("老花镜录入"), goods },
        { QStringLiteral("其它商品录入"), goods },
        { QStringLiteral("设备录入"), goods },
        { QStringLiteral("服务项目录入"), goods },
        { QStringLiteral("分店仓库录入"), QStringLiteral("分店仓库录入权限") },
        { QStringLiteral("员工录入"), QStringLiteral("职员录入权限") },
        { QStringLiteral("银行帐户录入"), QStringLiteral("银行帐户录入权限") },
        { QStringLiteral("费用类型录入"), QStringLiteral("费用类型录入权限") },
        { QStringLiteral("其它收入录入"), QStringLiteral("其它收入录入权限") },
        { QStringLiteral("固定资产录入"), QStringLiteral("固定资产录入权限") },
        { QStringLiteral("待摊费用录入"), QStringLiteral("待摊费用录入权限") },
        { QStringLiteral("科目录入"), QStringLiteral("会计科目录入权限") },
        { QStringLiteral("短信录入"), QStringLiteral("短信管理权限") },
        { QStringLiteral("储值卡录入"), QStringLiteral("储值卡充值权限") },
        { QStringLiteral("工资录入"), QStringLiteral("工资管理权限") },
        { QStringLiteral("消息录入"), QStringLiteral("消息发布权限") },
    };
    const QString kind = wname.trimmed();
    const bool deleting = dotype == QStringLiteral("删除");
    QStringList rights = One(lists.value(kind));
    // The action's own right where its window asks one.
    if (kind == QStringLiteral("零售客户录入") && dotype == QStringLiteral("修改"))
        rights << QStringLiteral("零售客户修改权限");
    else if (kind == QStringLiteral("零售客户录入") && deleting)
        rights << QStringLiteral("零售客户删除权限");
    else if (kind == QStringLiteral("事务录入"))
        rights << (deleting ? QStringLiteral("事务删除权限") : QStringLiteral("事务录入权限"));
    else if (kind == QStringLiteral("客户备注录入"))
        rights << (deleting ? QStringLiteral("客户备注删除权限") : QStringLiteral("客户备注修改权限"));
    return rights;
}

QStringList DocumentWriterRights(Session& s, const QStringList& args)
{
    const QString dotype = args.value(1);
    if (dotype == QStringLiteral("删除"))
        return One(EntryRightOf(StoredType(s, args.value(2))));
    // A save names its entry window: "零售单录入" and the like.
    QString kind = args.value(0).trimmed();
    if (!kind.endsWith(QStringLiteral("录入")))
        return {};
    kind.chop(2);
    QStringList rights = One(EntryRightOf(kind));
    // A template is saved through the window of its kind.
    if (dotype == QStringLiteral("修改") && StoredType(s, args.value(2)).endsWith(Template))
        rights << TemplateRight;
    return rights;
}

MethodFn Needing(std::function<QStringList(Session&, const QStringList&)> rights, MethodFn fn)
{
    return [rights = std::move(rights), fn = std::move(fn)](Session& s, const QStringList& args) {
        for (const QString& right : rights(s, args))
            if (!HasRight(s, right))
                throw MethodError(QStringLiteral("对不起，您没有此项操作的权限（%1）。").arg(right));
        return fn(s, args);
    };
}

MethodFn ForDraftMaker(const QString& method, MethodFn fn)
{
    using Rights = std::function<QStringList(Session&, const QStringList&)>;
    const auto fixed = [](QStringList rights) -> Rights { return [rights](Session&, const QStringList&) { return rights; }; };
    static const QHash<QString, QStringList> made {
        { QStringLiteral("makexsdd_query"), { QStringLiteral("销售订单录入权限") } },
        { QStringLiteral("makejhdd_query"), { QStringLiteral("进货订单录入权限") } },
        { QStringLiteral("makeskd_query"), { QStringLiteral("收款单录入权限") } },
        { QStringLiteral("makefkd_query"), { QStringLiteral("付款单录入权限") } },
        // The stocktake's gains and losses.
        { QStringLiteral("pypk_qdetail"), { QStringLiteral("报损单录入权限"), QStringLiteral("报溢单录入权限") } },
        // The sale made from a sales or retail order.
        { QStringLiteral("makexsd_checkinfo"), { QStringLiteral("销售单录入权限") } },
        { QStringLiteral("xsddtojhdd_checkinfo"), { QStringLiteral("进货订单录入权限") } },
        { QStringLiteral("makemb_query"), { TemplateRight } },
    };
    if (made.contains(method))
        return Needing(fixed(made.value(method)), std::move(fn));
    if (method == QStringLiteral("makeywdj_checkinfo")) {
        // The document of the template's kind.
        return Needing(
            [](Session& s, const QStringList& args) {
                QString type = StoredType(s, args.value(0));
                type.chop(Template.size());
                return One(EntryRightOf(type));
            },
            std::move(fn));
    }
    if (method == QStringLiteral("copydj"))
        return Needing([](Session&, const QStringList& args) { return One(EntryRightOf(args.value(1))); }, std::move(fn));
    return fn;
}

} // namespace WriterRights
