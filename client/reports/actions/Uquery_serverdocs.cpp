// Documents the server makes from a report: drafts of purchases, transfers,
// returns and price adjustments from the result's statement, and one order,
// receipt or payment that opens at once in the document window.
#include "reports/actions/goodsstockactions.h"

#include "pickers/pickerlinks.h"
#include "reports/drill/actionsupport.h"
#include "reports/drill/drilldowns.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportactions.h"
#include "reports/framework/reportnames.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "sqltext.h"

namespace {

// Eight report actions, one per ServerDocs entry, each ask the server to make a document and then
// act on its answer. RunServerDoc builds the arguments: either the selected row's key, or the
// result's statement, optionally followed by the report name. It then finds the question for the
// report, checks the entry right and asks for confirmation. On the stock report it adds the single
// store to the statement. After calling the server method it shows the answer as a message or
// opens the new document in the document window. Everything that differs between the actions lives
// in the table.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The literal text the server answers with when it makes nothing.
const QString kFalse = QStringLiteral("false");
const QString StockReport = QStringLiteral("库存查询");
const QString kFailed = QStringLiteral("操作失败。");

// Message shows any answer except kFalse. MessageOrFailed shows kFailed instead of kFalse.
// Document expects a numeric id.
enum class Answer { Message, MessageOrFailed, Document };

struct ServerDoc {
    const char* handler;
    const char* method;
    // Question per report ("" report: any); the report name is passed when set.
    QList<QPair<const char*, const char*>> questions;
    bool passReport = false;
    bool byRowKey = false;      // the selected document's id instead of the result
    bool needsRows = false;     // a result that is not empty
    Answer answer = Answer::Message;
    const char* entryName = ""; // the document window's entry
};

const QList<ServerDoc>& ServerDocs()
{
    // Fields are positional: handler, method, questions, passReport, byRowKey, needsRows, answer,
    // entryName. For example, the price-adjust entry sets only needsRows, with a MessageOrFailed
    // answer.
    static const QList<ServerDoc> docs = {
        { "MakePurchaseFromQuery", "makejhd_query",
          { { "库存下限报警", "系统将根据库存下限报警的商品及商品的类别自动生成进货单。请确认是否让系统自动生成进货单？" },
            { "商品销售查询", "系统将根据商品的销售数量自动生成进货单。请确认是否让系统自动生成进货单？" } },
          true },
        { "MakeTransferFromQuery", "makedbd_query",
          { { "库存下限报警", "系统将根据库存下限报警的商品自动生成同价调拨单。请确认是否让系统自动生成同价调拨单？" },
            { "库存上限报警", "系统将根据库存上限报警的商品自动生成同价调拨单。请确认是否让系统自动生成同价调拨单？" },
            { "商品销售查询", "系统将根据商品的销售数量自动生成同价调拨单。请确认是否让系统自动生成同价调拨单？" },
            { "库存查询", "系统将根据商品的库存数量自动生成同价调拨单。请确认是否让系统自动生成同价调拨单？" } },
          true },
        { "MakeReturnFromQuery", "makejhthd_query",
          { { "", "系统将根据所查商品的库存数量自动生成进货退货单。请确认是否让系统自动生成进货退货单？" } }, true },
        { "MakePriceAdjustFromQuery", "maketjd_query",
          { { "", "系统将用成本异常报警的商品自动生成商品调价单，请确认是否让系统自动生成商品调价单？" } }, false, false, true,
          Answer::MessageOrFailed },
        { "MakeSalesOrderFromQuery", "makexsdd_query",
          { { "", "系统将根据未给货数量生成销售订单。请确认是否让系统自动生成销售订单？" } }, false, false, false, Answer::Document,
          "销售订单录入" },
        { "MakePurchaseOrderFromQuery", "makejhdd_query",
          { { "", "系统将根据未到货数量生成进货订单。请确认是否让系统自动生成进货订单？" } }, false, false, false, Answer::Document,
          "进货订单录入" },
        { "MakeReceiptFromDocument", "makeskd_query",
          { { "", "请确认是否让系统根据当前选中的应收单据自动生成相应的收款单？" } }, false, true, false, Answer::Document, "收款单录入" },
        { "MakePaymentFromDocument", "makefkd_query",
          { { "", "请确认是否让系统根据当前选中的应付单据自动生成相应的付款单？" } }, false, true, false, Answer::Document, "付款单录入" },
    };
    // The list is a function-level static, so the references the registered lambdas capture stay
    // valid.
    return docs;
}

// The right to enter the documents a generator makes from a report; "" when
// the report's own right is enough.
QString DocumentRight(const ServerDoc& doc)
{
    // Only the four draft generators have a right of their own. The order and receipt or payment
    // handlers return an empty string.
    const QString handler = QLatin1String(doc.handler);
    if (handler == QStringLiteral("MakeReturnFromQuery"))
        return QStringLiteral("进货退货单录入权限");
    if (handler == QStringLiteral("MakeTransferFromQuery"))
        return QStringLiteral("同价调拨单录入权限");
    if (handler == QStringLiteral("MakePurchaseFromQuery"))
        return QStringLiteral("进货单录入权限");
    if (handler == QStringLiteral("MakePriceAdjustFromQuery"))
        return QStringLiteral("商品调价单录入权限");
    return QString();
}

// The one store the stock report's rows can come from: its 分店仓库
// condition as the report matched it, within the operator's stores; 0 when
// the rows may be several stores' sums.
qint64 ReportStore(TFquery& w)
{
    // If the condition appears more than once, the last row wins.
    QString chosen;
    for (const Drill::ConditionRow& r : Drill::ReadConditions(Drill::ParentConditionSet(w.ReportName, w.QueryMode)))
        if (r.cfname == QStringLiteral("分店仓库"))
            chosen = r.content;
    // "1=1" lets every later filter start with " and ".
    QString sql = QStringLiteral("select id from store where 1=1");
    if (!chosen.isEmpty())
        sql += ReportNames::ComparesExactly(w.ReportName) ? QStringLiteral(" and name=") + SqlQuote(chosen)
                                                          : QStringLiteral(" and name like ") + SqlQuote(QLatin1Char('%') + chosen + QLatin1Char('%'));
    QStringList quoted;
    for (const QString& store : ActionSupport::OperatorStores(w))
        quoted << SqlQuote(store);
    if (!quoted.isEmpty())
        sql += QStringLiteral(" and name in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    // With neither a chosen store nor operator stores, the rows may come from any store.
    if (chosen.isEmpty() && quoted.isEmpty())
        return 0;
    // Two rows are enough to tell one match from several. Only a single match gives an id.
    ActionSupport::Read(w, sql + QStringLiteral(" limit 2"));
    return w.ClientDataSet3.RecordCount() == 1 ? w.ClientDataSet3.Value(0, QStringLiteral("id")).toLongLong() : 0;
}

// The stock report's statement naming the store of its rows (a storeid
// column first), for the drafts to carry it.
QString WithStore(const QString& sql, qint64 store)
{
    static const QString head = QStringLiteral("select ");
    // A store of 0 or less, or a statement not starting with "select ", is returned unchanged.
    // "select a from x" with store 7 becomes "select 7 as storeid,a from x".
    if (store <= 0 || !sql.startsWith(head, Qt::CaseInsensitive))
        return sql;
    return head + QString::number(store) + QStringLiteral(" as storeid,") + sql.mid(head.size());
}

QString QuestionFor(const ServerDoc& doc, const QString& reportName)
{
    for (const auto& [report, question] : doc.questions)
        if (!*report || reportName == S(report))
            return S(question);
    return QString();
}

void RunServerDoc(const ServerDoc& doc, TFquery& w)
{
    QStringList args;
    if (doc.byRowKey) {
        const QString key = ActionSupport::CurrentKey(w);
        if (key.isEmpty())
            return;
        args << key;
    } else {
        const QString sql = w.ClientDataSet1.CommandText;
        // needsRows checks the key of row 1, the first data row.
        if (sql.isEmpty() || (doc.needsRows && ReportConventions::RowKey(w.Grid(), 1).isEmpty()))
            return;
        args << sql;
        if (doc.passReport)
            args << w.ReportName;
    }
    const QString question = QuestionFor(doc, w.ReportName);
    if (question.isEmpty())
        return;
    // The right is checked before the question, so a refused user is never asked to confirm.
    if (const QString right = DocumentRight(doc); !right.isEmpty() && !PickerCheckRight(right, true))
        return;
    if (!AskYesNo(question, S("确认")))
        return;
    // Only generators with a right reach this point. They are not byRowKey, so args[0] is the
    // statement here.
    if (!DocumentRight(doc).isEmpty() && w.ReportName == StockReport)
        args[0] = WithStore(args.at(0), ReportStore(w));
    const QString answer = ::data->Call(QLatin1String(doc.method), args);
    switch (doc.answer) {
    case Answer::Message:
        if (answer != kFalse)
            ShowMessage(answer);
        return;
    case Answer::MessageOrFailed:
        ShowMessage(answer != kFalse ? answer : kFailed);
        return;
    case Answer::Document: {
        bool ok = false;
        // The answer is trimmed before parsing. Any non-numeric answer is reported as failed.
        const qlonglong id = answer.trimmed().toLongLong(&ok);
        if (answer == kFalse || !ok) {
            ShowMessage(kFailed);
            return;
        }
        WindowFields fields { { QStringLiteral("DocEntryName"), S(doc.entryName) }, { QStringLiteral("DocId"), QString::number(id) },
                              { QStringLiteral("DocAction"), QStringLiteral("修改") } };
        OpenWindow(QStringLiteral("TFwcheck"), fields);
        return;
    }
    }
}

} // namespace

void RegisterServerDocActions()
{
    for (const ServerDoc& doc : ServerDocs())
        ReportActions::Register(QLatin1String(doc.handler), [&doc](TFquery& w, QWidget*) { RunServerDoc(doc, w); });
}
