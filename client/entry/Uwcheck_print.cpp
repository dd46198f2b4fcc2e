// Printing a document through its print layout, and printing then auditing.
#include "Uwcheck.h"

#include "docprint.h"
#include "formbinding.h"
#include "printing/printlayout.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/openers.h"
#include "shell/rights.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

// DocAction is compared against these two mode texts, and kTrue against the "true" texts of
// options and server replies.
const QString kModify = QStringLiteral("修改");
const QString kView = QStringLiteral("查看");
const QString kTrue = QStringLiteral("true");
// The same window name is used twice: ShowPrintButtons enables the print buttons only if it has an
// opener, and PrintDocument opens it with the staged fields.
const QString kPrintWindow = QStringLiteral("TFprintset");
using FormBinding::EntryIn;

// A column without a header item gives an empty caption, so captions stay index-aligned with the
// cells that Lines reads from the same grid.
QStringList Captions(const QTableWidget* grid)
{
    QStringList captions;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* h = grid->horizontalHeaderItem(c);
        captions << (h ? h->text() : QString());
    }
    return captions;
}

// By the captions of the line grid: whether a column holds figures, the
// number fields of the detail table's catalogue (a chosen record shows a
// name), for the export of the print.
QList<bool> FigureColumns(QSqlDatabase db, const QString& detailTable, const QList<WritesetRow>& rows, const QStringList& captions)
{
    // Keys are lower-cased here and at lookup, so a catalogue field matches a line field whatever
    // its case.
    QHash<QString, QString> types;
    for (const DatabasesetRow& c : FormMetadata::Catalogue(db, detailTable))
        types.insert(c.efname.toLower(), c.ftype);
    QList<bool> figures;
    for (const QString& caption : captions) {
        const WritesetRow* r = DocLines::RowOfCaption(rows, caption);
        // A caption with no line row, or a row whose efname holds a comma (a chosen record shown
        // by name), gets an empty type and so counts as no figure.
        const QString type = r && !r->efname.contains(QLatin1Char(',')) ? types.value(r->efname.toLower()) : QString();
        // The result has one entry per caption, in caption order, and is true only for the three
        // numeric catalogue types.
        figures << (type == QStringLiteral("实型") || type == QStringLiteral("货币型") || type == QStringLiteral("整型"));
    }
    return figures;
}

// A null grid gives an empty list; a missing item gives an empty cell, so every row has exactly
// columnCount entries.
QList<QStringList> Lines(const QTableWidget* grid)
{
    QList<QStringList> lines;
    if (!grid)
        return lines;
    lines.reserve(grid->rowCount());
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        cells.reserve(grid->columnCount());
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* it = grid->item(r, c);
            cells << (it ? it->text() : QString());
        }
        lines << cells;
    }
    return lines;
}

} // namespace

void TFwcheck::AttachPrintButtons()
{
    // One menu is built here and reused by both print buttons whenever ChoosePrintType asks the
    // clerk to pick plain or special printing.
    PopupMenu4 = new QMenu(this);
    N6 = PopupMenu4->addAction(QStringLiteral("普通打印"));
    N7 = PopupMenu4->addAction(QStringLiteral("特殊打印"));
    connect(N6, &QAction::triggered, this, [this] { Guarded([this] { PrintPlainClick(); }); });
    connect(N7, &QAction::triggered, this, [this] { Guarded([this] { PrintSpecialClick(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { Guarded([this] { PrintEnteredClick(); }); });
    connect(SpeedButton10, &QPushButton::clicked, this, [this] { Guarded([this] { PrintViewedClick(); }); });
    connect(SpeedButton12, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton12Click(); }); });
    // All three start enabled; ShowPrintButtons later narrows that by the openers and by the
    // entry.
    for (QPushButton* b : { SpeedButton3, SpeedButton10, SpeedButton12 })
        b->setEnabled(true);
}

void TFwcheck::ShowPrintButtons()
{
    const QString entry = DocEntryName;
    // Both print buttons depend on the one print window that PrintDocument opens.
    SpeedButton3->setEnabled(HasWindowOpener(kPrintWindow));
    SpeedButton10->setEnabled(HasWindowOpener(kPrintWindow));
    // SpeedButton12 takes a different role per entry; for any other entry its text, place and
    // visibility are left untouched here.
    if (EntryIn(entry, { u"进货单录入", u"批发单录入", u"同价调拨单录入", u"变价调拨单录入" })) {
        SpeedButton12->setText(QStringLiteral("打印标签(&X)"));
        SpeedButton12->setGeometry(606, SpeedButton12->y(), 77, SpeedButton12->height());
        // Label printing depends on its own window's opener, not on the document print window.
        SpeedButton12->setEnabled(HasWindowOpener(QStringLiteral("TFtmprintset")));
        SpeedButton12->show();
    } else if (entry == QStringLiteral("零售单录入")) {
        SpeedButton12->setText(QStringLiteral("刷卡消费(&W)"));
        // Placed 80 pixels right of SpeedButton13, rather than at the fixed x of the other two
        // roles.
        SpeedButton12->setGeometry(SpeedButton13->x() + 80, SpeedButton12->y(), 80, SpeedButton12->height());
        SpeedButton12->setEnabled(true);
        SpeedButton12->show();
    } else if (entry == QStringLiteral("其它收入单录入")) {
        SpeedButton12->setText(QStringLiteral("储值卡充值(&W)"));
        SpeedButton12->setGeometry(606, SpeedButton12->y(), 90, SpeedButton12->height());
        SpeedButton12->setEnabled(true);
        SpeedButton12->show();
    }
}

void TFwcheck::PrintEnteredClick()
{
    // Without a choice of print type every click is a plain print.
    if (!ChoosePrintType) {
        PrintDocument(false);
        return;
    }
    SpeedButton3->setDown(false);
    // The menu opens just below and right of the button's centre. For a 75×25 button the local
    // point is (37+5, 12+20) = (42, 32), mapped to screen coordinates.
    PopupMenu4->popup(SpeedButton3->mapToGlobal(QPoint(SpeedButton3->width() / 2 + 5, SpeedButton3->height() / 2 + 20)));
}

void TFwcheck::PrintViewedClick()
{
    if (!ChoosePrintType) {
        PrintDocument(false);
        return;
    }
    SpeedButton10->setDown(false);
    PopupMenu4->popup(SpeedButton10->mapToGlobal(QPoint(SpeedButton10->width() / 2 + 5, SpeedButton10->height() / 2 + 20)));
}

void TFwcheck::PrintPlainClick() { PrintDocument(false); }

void TFwcheck::PrintSpecialClick() { PrintDocument(true); }

QString TFwcheck::PrintLayoutName(bool special) const
{
    // The document type plus a suffix names the layout. The same name goes to UpdateLayout and to
    // the print window as PrintName, so both must agree.
    return DocLines::DocTypeOf(DocEntryName) + (special ? QStringLiteral("特殊打印") : QStringLiteral("打印"));
}

void TFwcheck::PrintDocument(bool special)
{
    // 1.-3. Supermarket mode prints at once and audits; saved first.
    if (SupermarketMode) {
        // These are member flags, and this method never clears them, so they stay set for later
        // prints from the same window.
        DirectPrint = true;
        AuditAfterPrint = true;
    }
    Panel1->setFocus();
    // With no runtime loaded, nothing is saved, audited or printed.
    if (m_runtime.isEmpty())
        return;
    // A print that audits prints the stored document: the save fills the
    // deal amount and recomputes what was received, the window shows the
    // stored header again, and only then is the page staged.
    const bool audits = AuditAfterPrint && DocAction != kView;
    // A sale is saved and audited by one call, then shown as stored. A
    // clerk without the audit's right has it saved as a draft, and is told.
    bool audited = false;
    // The combined save and audit is used only when the operator holds the audit right, checked
    // here without a message. Otherwise the code falls through to a plain save, and the audit
    // below checks the right again and does report it.
    if (audits && AuditsWithSave()
        && CheckRightOn(*ClientDataSet4, FormBinding::Op(), DocRightName(DocLines::DocTypeOf(DocEntryName), QStringLiteral("审核权限")), false)) {
        const QString type = DocLines::DocTypeOf(DocEntryName);
        bool messages = true, refused = false, sent = false;
        const QString reply = SaveAndAudit(type, &messages, &refused, &sent);
        // Anything but "true" stops the print. The reply is shown only if the request went out,
        // messages are wanted and the server did not refuse.
        if (reply != kTrue) {
            if (sent && messages && !refused)
                ShowMessage(reply);
            return;
        }
        DocSaved = true;
        DocAction = kModify;
        // Modify mode and a rebuilt layout make the window show the stored header, which the print
        // below reads.
        RebuildLayout();
        audited = true;
    }
    // This runs only when the combined call did not store the document, and a view never saves. A
    // failed save ends the print.
    if (!audited && (SaveBeforePrint || DirectPrint || audits) && DocAction != kView) {
        if (!SaveDocument())
            return;
        DocSaved = true;
        DocAction = kModify;
        RebuildLayout();
    }

    // 21. Printing audits first when the options say so.
    bool closeAfter = audited;
    if (audited && SmsAfterAudit) {
        SendAuditSms();
        if (!isVisible()) // no SMS account: the window closed, nothing printed
            return;
    }
    // This is the separate audit, taken when the combined save and audit was not used.
    if (audits && !audited) {
        const QString type = DocLines::DocTypeOf(DocEntryName);
        // The same right and store scope as 审核入帐.
        if (!CheckRightOn(*ClientDataSet4, FormBinding::Op(), DocRightName(type, QStringLiteral("审核权限")), true) || !AuditScopeAllows()) {
            DocAction = kModify;
            RebuildLayout();
            return;
        }
        bool messages = true, refused = false;
        const QString reply = RequestAudit(type, QString::number(DocId), &messages, &refused);
        // A refused audit shows nothing here. Either way, a failed audit leaves the saved document
        // in modify mode and stops before any print.
        if (refused || reply != kTrue) {
            if (!refused && messages)
                ShowMessage(reply);
            DocAction = kModify;
            RebuildLayout();
            return;
        }
        DocSaved = true;
        if (SmsAfterAudit) {
            SendAuditSms();
            if (!isVisible()) // no SMS account: the window closed, nothing printed
                return;
        }
        closeAfter = true;
    }

    // 4.-20. The layout's items and the staged lines.
    QSqlDatabase db = ::data->Dbsetdata;
    // A dismantling document has a second grid. Its captions come from Grid(true), while the lines
    // are still read from Grid(false).
    const bool dismantling = DocEntryName == QStringLiteral("拆装/生产单录入");
    QTableWidget* defining = Grid(dismantling);
    DocPrint::LayoutInput layout;
    layout.entry = DocEntryName;
    layout.layout = PrintLayoutName(special);
    {
        // Header items are the entry's shown main-table fields that have a caption, in site order.
        QSqlQuery q = FormMetadata::RunLocal(db, QStringLiteral("select cfname,ord,site,efname from writeset where wname=? and ifw='true' "
                                                                "and setname='主表字段' and cfname<>'' order by site"),
                                             { DocEntryName });
        while (q.next()) {
            DocPrint::HeaderField f;
            f.caption = q.value(0).toString();
            f.ord = q.value(1).toInt();
            f.site = q.value(2).toString();
            // A typed amount of the header; a chosen record shows a name.
            const QString field = q.value(3).toString();
            // A header item is a figure only when its field is a plain (comma-free) field that the
            // header buffer holds as a float or an integer.
            f.figure = !field.contains(QLatin1Char(',')) && Qmcheck.Has(field) && (Qmcheck.IsFloat(field) || Qmcheck.IsInteger(field));
            // Text is taken only from line edits, plain-text edits (also marked memo) and combo
            // boxes. Any other control leaves hasText false.
            if (QWidget* w = ControlOfOrd(f.ord)) {
                f.hasControl = true;
                if (auto* e = qobject_cast<QLineEdit*>(w)) {
                    f.hasText = true;
                    f.text = e->text();
                } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
                    f.hasText = f.memo = true;
                    f.text = m->toPlainText();
                } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                    f.hasText = true;
                    f.text = c->currentText();
                }
            }
            layout.header << f;
        }
    }
    // Only totals whose labels exist are passed, each as its name paired with the label's text.
    for (const char* name : { "hjnumber", "hjmoney", "hjnumber1", "hjmoney1", "jfhj", "dfhj" })
        if (const QLabel* l = TotalLabel(QLatin1String(name)))
            layout.totals << qMakePair(QLatin1String(name), l->text());
    layout.cjmoney = Qmcheck.Text(QStringLiteral("cjmoney"));
    if (DocEntryName == QStringLiteral("零售单录入"))
        layout.cardSpend = DocLines::NumText(DocumentCardSpend());
    layout.ldsj = Qmcheck.Has(QStringLiteral("ldsj")) ? Qmcheck.Text(QStringLiteral("ldsj")) : QString();
    layout.runner = Qmcheck.Text(QStringLiteral("runner"));
    layout.operatorName = FormBinding::Op();
    layout.captions = defining ? Captions(defining) : QStringList();
    layout.group = PrintGroupByNamePrice;
    // ClientDataSet4 is shared with the rights and scope checks, so it is closed before and after
    // reading the company rows.
    ClientDataSet4->Close();
    ClientDataSet4->Open(QStringLiteral("select * from systemset where mkey='本单位信息'"));
    for (int r = 0; r < ClientDataSet4->RecordCount(); ++r)
        layout.company << qMakePair(ClientDataSet4->Text(r, QStringLiteral("name")), ClientDataSet4->Text(r, QStringLiteral("f_value")));
    ClientDataSet4->Close();
    // Any memo lines returned here reach the print window as PrintMemo.
    const QStringList memo = DocPrint::UpdateLayout(db, layout);

    PrintLayout::StagedTable staged(db), lens(db, PrintLayout::kLensTemp);
    // Without a defining grid no lines are staged, and the window prints the header alone.
    if (defining) {
        DocPrint::StageInput stage;
        stage.entry = DocEntryName;
        stage.captions = layout.captions;
        // Figure flags are derived from the same captions as the layout, so the two lists line up
        // column by column.
        stage.figures = FigureColumns(db, DetailTable, Qgetset1, layout.captions);
        stage.lines = Lines(Grid(false));
        if (dismantling)
            stage.products = Lines(Grid(true));
        stage.group = PrintGroupByNamePrice;
        // Only the exact text "true" turns the range on.
        stage.range = PrintPowerRange == kTrue;
        stage.sort = PrintSortByFullName;
        const DocPrint::Staged lines = DocPrint::StageLines(stage);
        DocPrint::WriteStaged(db, lines);
    }

    // 22. The print window.
    WindowFields fields { { QStringLiteral("PrintName"), layout.layout }, { QStringLiteral("PrintTable"), PrintLayout::kPrintTemp } };
    // Figure items are joined with newlines into one window field.
    fields.set(QStringLiteral("FigureItems"), DocPrint::FigureItems(layout).join(QLatin1Char('\n')));
    if (!memo.isEmpty())
        fields.set(QStringLiteral("PrintMemo"), memo.join(QLatin1Char('\n')));
    if (DirectPrint)
        fields.set(QStringLiteral("DirectPrint"), kTrue);
    OpenWindow(kPrintWindow, fields);
    // The window is closed only after the print window is open, and only when this call audited
    // the document.
    if (closeAfter)
        close();
}
