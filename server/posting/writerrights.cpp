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

// Whether wname ("零售单录入" and the like) is an entry window of documents:
// one whose kind has an entry right users can be given.
bool IsDocumentWindow(Session& s, const QString& wname)
{
    QString kind = wname;
    if (!kind.endsWith(QStringLiteral("录入")))
        return false;
    kind.chop(2);
    const QString right = EntryRightOf(kind);
    if (right.isEmpty())
        return false;
    DirectQuery q(s.db, QStringLiteral("select 1 from rightinfo where name=? limit 1"));
    if (!q.exec({ right }))
        throw MethodError(q.lastError());
    return q.next();
}

// The value of item name in a record text ("name=^=value|^|…"), the last
// one when the name is there more than once; empty when it has none.
QString HeaderItem(const QString& text, const QString& name)
{
    const QString head = name + QStringLiteral("=^=");
    const QLatin1StringView between("|^|");
    // The items in turn, as the text's cuts at "|^|" give them, without
    // making a list of them. The items are stored in text order, so the
    // last of a name is the value the record keeps.
    QStringView found;
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(between, from);
        const QStringView item = QStringView(text).mid(from, at < 0 ? -1 : at - from);
        if (item.startsWith(head, Qt::CaseInsensitive))
            found = item.mid(head.size());
        if (at < 0)
            return found.toString();
        from = at + between.size();
    }
}

} // namespace


const QHash<QString, QString>& BaseLists()
{
    const QString goods = QStringLiteral("商品录入权限");
    // The right the list window opens with; every window whose records the
    // base writer writes is here, and no other.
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
        // A retail customer's examinations are kept with his record.
        { QStringLiteral("客户病历录入"), QStringLiteral("零售客户录入权限") },
        // The action's own right follows below.
        { QStringLiteral("事务录入"), QString() },
        { QStringLiteral("事务模板录入"), QStringLiteral("事务录入权限") },
        { QStringLiteral("客户备注录入"), QString() },
        // The dictionaries of the choosers, each with the right of what it
        // describes.
        { QStringLiteral("型号录入"), goods },
        { QStringLiteral("颜色录入"), goods },
        { QStringLiteral("民族录入"), QStringLiteral("零售客户录入权限") },
        { QStringLiteral("职业录入"), QStringLiteral("零售客户录入权限") },
    };
    return lists;
}

const QHash<QString, QString>& OpeningWindows()
{
    static const QHash<QString, QString> rights {
        { QStringLiteral("期初库存商品录入"), QStringLiteral("期初库存商品录入权限") },
        { QStringLiteral("期初应收应付款录入"), QStringLiteral("期初应收应付录入权限") },
        { QStringLiteral("现金银行期初录入"), QStringLiteral("期初现金银行录入权限") },
        { QStringLiteral("固定资产期初录入"), QStringLiteral("期初固定资产录入权限") },
        { QStringLiteral("待摊费用期初录入"), QStringLiteral("期初待摊费用录入权限") },
        { QStringLiteral("期初借进商品录入"), QStringLiteral("期初借进商品录入权限") },
        { QStringLiteral("期初借出商品录入"), QStringLiteral("期初借出商品录入权限") },
        { QStringLiteral("期初客户消费金额录入"), QStringLiteral("期初客户消费金额录入权限") },
    };
    return rights;
}

QString UnknownWindowText(const QString& wname)
{
    return QStringLiteral("对不起，没有“%1”这个录入窗口，不能保存。").arg(wname.trimmed());
}

QString ElsewhereText(const QString& wname)
{
    const QString kind = wname.trimmed();
    if (kind == QStringLiteral("用户信息录入"))
        return QStringLiteral("用户只能在用户管理中添加、修改和删除（用户管理权限）。");
    if (kind.contains(QStringLiteral("期初")))
        return QStringLiteral("期初数据只能在“%1”窗口中录入。").arg(kind);
    return UnknownWindowText(kind);
}

QStringList BaseListRights(const QString& wname, const QString& dotype)
{
    const QString kind = wname.trimmed();
    const auto known = BaseLists().constFind(kind);
    // A window the base writer does not write (the users', the openings',
    // one that does not exist) is refused as such.
    if (known == BaseLists().constEnd())
        throw MethodError(ElsewhereText(kind));
    const bool deleting = dotype == QStringLiteral("删除");
    QStringList rights = One(*known);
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
    // A save names its entry window ("零售单录入" and the like): a window
    // of documents the writer knows, whose kind (or the kind's template) is
    // the header's, and for a change the stored document's too.
    const QString wname = args.value(0).trimmed();
    QString kind = wname;
    if (!IsDocumentWindow(s, wname))
        throw MethodError(UnknownWindowText(wname));
    kind.chop(2);
    const auto ofWindow = [&](const QString& type) { return type == kind || type == kind + Template; };
    const QString sent = HeaderItem(args.value(3), QStringLiteral("djtype")).trimmed();
    if (!sent.isEmpty() && !ofWindow(sent))
        throw MethodError(QStringLiteral("对不起，“%1”窗口不能保存“%2”单据。").arg(wname, sent));
    QStringList rights = One(EntryRightOf(sent.isEmpty() ? kind : sent));
    if (dotype == QStringLiteral("修改")) {
        const QString stored = StoredType(s, args.value(2));
        if (!stored.isEmpty() && !ofWindow(stored))
            throw MethodError(QStringLiteral("对不起，“%1”窗口不能修改“%2”单据。").arg(wname, stored));
        // A template is saved through the window of its kind.
        if (stored.endsWith(Template))
            rights << TemplateRight;
    }
    // One or two rights: a right named twice is asked for once.
    QStringList once;
    for (const QString& right : std::as_const(rights))
        if (!once.contains(right))
            once << right;
    return once;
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
    if (method == QStringLiteral("makexsd_checkinfo")) {
        // The sale made from a sales or retail order; from any other
        // document, a copy of its own kind.
        return Needing(
            [](Session& s, const QStringList& args) {
                const QString type = StoredType(s, args.value(0));
                if (type == QStringLiteral("销售订单") || type == QStringLiteral("零售订单") || type.isEmpty())
                    return QStringList { QStringLiteral("销售单录入权限") };
                return One(EntryRightOf(type));
            },
            std::move(fn));
    }
    if (method == QStringLiteral("copydj")) {
        // A copy is made as a transfer of either kind, and as nothing else.
        return Needing(
            [](Session&, const QStringList& args) {
                const QString type = args.value(1).trimmed();
                if (type != QStringLiteral("同价调拨单") && type != QStringLiteral("变价调拨单"))
                    throw MethodError(QStringLiteral("对不起，不能复制成“%1”单据：只能复制成同价调拨单或变价调拨单。").arg(type));
                return One(EntryRightOf(type));
            },
            std::move(fn));
    }
    return fn;
}

} // namespace WriterRights
