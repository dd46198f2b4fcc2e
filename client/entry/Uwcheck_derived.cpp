// Documents made from the document in hand: a receipt for a retail sale or
// an order, a processing inspection for a retail sale, a transfer of the
// goods of a purchase. Each first stores the document and shows it again as
// stored, then opens the new document in a window of its own.
#include "Uwcheck.h"

#include "cents.h"
#include "doclines.h"
#include "formbinding.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/rights.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <utility>

void TFwcheck::SetupDerivedMenus()
{
    PopupMenu3 = new QMenu(this);
    N4 = PopupMenu3->addAction(QStringLiteral("生成收款单"));
    N5 = PopupMenu3->addAction(QStringLiteral("生成加工检测单"));
    PopupMenu5 = new QMenu(this);
    N8 = PopupMenu5->addAction(QStringLiteral("生成同价调拨单"));
    N9 = PopupMenu5->addAction(QStringLiteral("生成变价调拨单"));
    connect(SpeedButton13, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton13Click(); }); });
    connect(N4, &QAction::triggered, this, [this] { Guarded([this] { N4Click(); }); });
    connect(N5, &QAction::triggered, this, [this] { Guarded([this] { N5Click(); }); });
    connect(N8, &QAction::triggered, this, [this] { Guarded([this] { N8Click(); }); });
    connect(N9, &QAction::triggered, this, [this] { Guarded([this] { N9Click(); }); });
}

void TFwcheck::SpeedButton13Click()
{
    SpeedButton13->setChecked(false);
    QMenu* menu = nullptr;
    if (DocEntryName == QStringLiteral("零售单录入"))
        menu = PopupMenu3;
    else if (DocEntryName == QStringLiteral("进货单录入"))
        menu = PopupMenu5;
    if (!menu) {
        ReceiptFromDocument(false);
        return;
    }
    menu->popup(SpeedButton13->mapToGlobal(QPoint(SpeedButton13->width() / 2 + 5, SpeedButton13->height() / 2 + 20)));
}

bool TFwcheck::SaveAndReopen(const QString& right)
{
    if (!CheckRightOn(*ClientDataSet4, FormBinding::Op(), right, true))
        return false;
    if (!SaveDocument())
        return false;
    DocAction = QStringLiteral("修改");
    RebuildLayout();
    return true;
}

void TFwcheck::OpenNested(const QString& entry, const QString& action, qint64 id, const QStringList& params, bool* saved,
    qint64* pending)
{
    WindowFields fields { { QStringLiteral("DocEntryName"), entry }, { QStringLiteral("DocAction"), action },
        { QStringLiteral("DocId"), QString::number(id) } };
    if (!params.isEmpty())
        fields.set(QStringLiteral("DocParams"), params.join(QLatin1Char('\n')));
    TFwcheck* kept = Fwcheck;
    OpenWindow(QStringLiteral("TFwcheck"), fields);
    Fwcheck = kept;
    if (saved)
        *saved = fields.value(QStringLiteral("DocSaved")) == QStringLiteral("true");
    if (pending)
        *pending = fields.value(QStringLiteral("LinkedDocPending")).toLongLong();
}

void TFwcheck::ReceiptFromDocument(bool withSource)
{
    if (!SaveAndReopen(QStringLiteral("收款单录入权限")))
        return;
    QStringList params { QStringLiteral("customerid=") + Qmcheck.Text(QStringLiteral("customerid")),
        QStringLiteral("agentid=") + Qmcheck.Text(QStringLiteral("agentid")) };
    if (withSource)
        params << QStringLiteral("checkid=") + Qmcheck.Text(QStringLiteral("id"));
    OpenNested(QStringLiteral("收款单录入"), QStringLiteral("添加"), 0, params, nullptr, nullptr);
}

// A receipt settles audited documents only, so a sale still being entered
// is audited first, once the clerk agrees; the receipt then settles the
// posted sale, and the sale's window shows it as stored.
void TFwcheck::N4Click()
{
    if (!CheckRightOn(*ClientDataSet4, FormBinding::Op(), QStringLiteral("收款单录入权限"), true))
        return;
    bool audited = false;
    if (DocId > 0) {
        ClientDataSet4->Close();
        ClientDataSet4->Open(QStringLiteral("select ifcheck from maincheck where id=") + QString::number(DocId));
        audited = !ClientDataSet4->IsEmpty() && ClientDataSet4->Text(0, QStringLiteral("ifcheck")) == QStringLiteral("true");
        ClientDataSet4->Close();
    }
    if (!audited) {
        const QString type = DocLines::DocTypeOf(DocEntryName);
        if (!CheckRightOn(*ClientDataSet4, FormBinding::Op(), DocRightName(type, QStringLiteral("审核权限")), true))
            return;
        if (Ask(QStringLiteral("收款单只能结算已审核的单据，生成收款单前须先审核入帐此零售单。是否现在审核入帐？")) != 1)
            return;
        // A sale is saved and audited by one call: the save refused,
        // nothing is stored and the window keeps it as typed; the audit
        // refused, the sale is kept as a draft.
        const bool together = AuditsWithSave();
        bool messages = true, refused = false, sent = true, drafted = false;
        QString reply;
        if (together) {
            reply = SaveAndAudit(type, &messages, &refused, &sent, &drafted);
        } else {
            if (!SaveDocument())
                return;
            reply = RequestAudit(type, QString::number(DocId), &messages, &refused);
        }
        if (reply != QStringLiteral("true")) {
            if (sent && messages && !refused)
                for (const QString& piece : SplitString(reply, QStringLiteral("|")))
                    if (!piece.isEmpty())
                        ShowMessage(piece);
            if (together && !drafted)
                return;
            DocAction = QStringLiteral("修改");
            RebuildLayout();
            return;
        }
        DocSaved = true;
        if (SmsAfterAudit) {
            SendAuditSms();
            if (!isVisible())
                return;
        }
        DocAction = QStringLiteral("查看");
        RebuildLayout();
    }
    const QStringList params { QStringLiteral("customerid=") + Qmcheck.Text(QStringLiteral("customerid")),
        QStringLiteral("agentid=") + Qmcheck.Text(QStringLiteral("agentid")), QStringLiteral("checkid=") + Qmcheck.Text(QStringLiteral("id")) };
    OpenNested(QStringLiteral("收款单录入"), QStringLiteral("添加"), 0, params, nullptr, nullptr);
}

void TFwcheck::N5Click()
{
    if (!SaveAndReopen(QStringLiteral("加工检测单录入权限")))
        return;
    bool saved = false;
    qint64 pending = 0;
    OpenNested(QStringLiteral("加工检测单录入"), QStringLiteral("添加"), 0, { QStringLiteral("djid=") + Qmcheck.Text(QStringLiteral("id")) },
        &saved, &pending);
    if (!saved)
        pending = 0;
    // An inspection audited while this sale is unaudited leaves the sale
    // open for its audit; otherwise the sale is done.
    if (pending == 0) {
        DocSaved = true;
        close();
        return;
    }
    // The inspection's audit wrote its processor and inspector onto the
    // stored sale: the window shows the sale as stored now, so that its
    // audit keeps them.
    RebuildLayout();
}

void TFwcheck::MakeTransfer(const QString& type)
{
    if (!SaveAndReopen(type + QStringLiteral("录入权限")))
        return;
    const qint64 source = Fwcheck ? Fwcheck->DocId : DocId;
    const QString reply = ::data->Call(QStringLiteral("copydj"), { QString::number(source), type });
    if (reply == QStringLiteral("false")) {
        ShowMessage(QStringLiteral("生成单据失败。"));
        return;
    }
    OpenNested(type + QStringLiteral("录入"), QStringLiteral("修改"), reply.toLongLong(), {}, nullptr, nullptr);
}

void TFwcheck::N8Click() { MakeTransfer(QStringLiteral("同价调拨单")); }

void TFwcheck::N9Click() { MakeTransfer(QStringLiteral("变价调拨单")); }

// A receipt made from a document proposes its first line: what the document
// still has open (its deal amount less what was received and settled), into
// the cash subject, found by its name. The clerk changes the amount or
// takes a bank subject instead; nothing open proposes nothing.
void TFwcheck::ProposeReceiptLine()
{
    const QString source = std::exchange(m_receiptSource, QString());
    QTableWidget* grid = Grid();
    if (source.isEmpty() || DocEntryName != QStringLiteral("收款单录入") || DocAction != QStringLiteral("添加") || !grid)
        return;
    ClientDataSet4->Close();
    ClientDataSet4->Open(QStringLiteral("select cjmoney, skje from maincheck where id=") + SqlQuote(source));
    double deal = 0, settled = 0;
    if (ClientDataSet4->IsEmpty() || !DocLines::ReadNumber(ClientDataSet4->Text(0, QStringLiteral("cjmoney")), &deal))
        return;
    DocLines::ReadNumber(ClientDataSet4->Text(0, QStringLiteral("skje")), &settled);
    const double open = HalfUpCents(deal - settled);
    if (open <= 0)
        return;
    // The clerk's way: the name typed into the first subject column.
    int amount = -1, subject = -1;
    for (int c = grid->columnCount() - 1; c >= 2; --c)
        if (const WritesetRow* r = DocLines::RowOfColumn(Qgetset1, c)) {
            if (r->efname.compare(QStringLiteral("je"), Qt::CaseInsensitive) == 0)
                amount = c;
            else if (r->xzname == QStringLiteral("科目选择"))
                subject = c;
        }
    if (amount < 0 || subject < 0)
        return;
    ClientDataSet4->Close();
    const WritesetRow* offered = DocLines::RowOfColumn(Qgetset1, subject);
    ClientDataSet4->Open(QStringLiteral("select id from subject where name='现金'")
        + (offered->xzparam.isEmpty() ? QString() : QStringLiteral(" and ") + offered->xzparam));
    const bool one = ClientDataSet4->RecordCount() == 1;
    ClientDataSet4->Close();
    if (!one)
        return;
    SetCellText(grid, subject, 1, QStringLiteral("现金"));
    LookupChoice(grid, *offered, subject, 1, false);
    SetCellText(grid, amount, 1, DocLines::NumText(open));
    RecalcDetailRow(grid, amount, 1);
    MoveGridCursor(grid, amount, 1);
    grid->setFocus();
}
