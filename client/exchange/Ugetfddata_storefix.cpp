// Head office's import window: a branch taken in under the wrong store goes
// under its own. The clerk picks the store it was taken in under and the
// store it should have had, confirms what moves, and the server moves it
// (fdgck) or says in words why not.
#include "Ugetfddata.h"

#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/Umyhint.h"
#include "shell/clientdataset.h"
#include "shell/openers.h"
#include "shell/prompts.h"
#include "sqltext.h"

QString StoreFixQuestion(const QString& fromName, const QString& toName, int documents)
{
    return QStringLiteral("把总部以“%1”的名义收到的分店数据改到“%2”名下吗？\n\n"
                          "要改的：该分店的单据%3张及其库存、分店的标识和数据交换的记录，都改到“%2”；\n"
                          "不改的：总部自己的单据仍用“%1”。\n\n"
                          "该分店导入总部下一个数据包后即改用“%2”；之后真正用“%1”的分店导出的数据总部可以照常导入。")
        .arg(fromName, toName)
        .arg(documents);
}

void TFgetfddata::StoreFixClick()
{
    if (!Fmain->CheckRight(QStringLiteral("导入分店的数据"), true))
        return;
    ShowMessage(QStringLiteral("请先选择总部收这个分店的数据时用的（选错的）仓库。"));
    const WindowFields from = PickRecord(QStringLiteral("分店仓库选择"));
    const QString fromId = from.value(QStringLiteral("ResultSet.id"));
    if (fromId.isEmpty())
        return;
    ShowMessage(QStringLiteral("再选择这个分店本来应该用的仓库。"));
    const WindowFields to = PickRecord(QStringLiteral("分店仓库选择"));
    const QString toId = to.value(QStringLiteral("ResultSet.id"));
    if (toId.isEmpty())
        return;
    // What the server refuses is said before anything is asked.
    if (const QString check = ::data->Call(QStringLiteral("fdgck"), { fromId, toId, QStringLiteral("check") }); check != QLatin1String("true")) {
        ShowMessage(check == QLatin1String("false") ? kExchangeFailedText : check);
        return;
    }
    int documents = 0;
    {
        ClientDataSet count(&::data->SocketConnection1, 4);
        count.Open(QStringLiteral("select count(*) as n from checkorigin where storeid=") + SqlQuote(fromId));
        if (!count.IsEmpty())
            documents = count.Text(0, QStringLiteral("n")).toInt();
    }
    if (!AskYesNo(StoreFixQuestion(from.value(QStringLiteral("ResultSet.name")), to.value(QStringLiteral("ResultSet.name")), documents),
                  QStringLiteral("改分店的仓库")))
        return;
    const QString reply = CallWaiting(QStringLiteral("改分店的仓库"), kVerifyHintMode, QStringLiteral("fdgck"), { fromId, toId, QString() });
    if (reply.startsWith(QLatin1String("true")))
        ShowMessage(reply.mid(4).trimmed().isEmpty() ? QStringLiteral("已改好。") : reply.mid(4).trimmed());
    else
        ShowMessage(reply == QLatin1String("false") ? kExchangeFailedText : reply);
    setFocus();
}
