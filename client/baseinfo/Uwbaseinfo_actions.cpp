// The record editor's side buttons and popup menus: the reports, lists and
// documents of the record being edited, an SMS to its numbers, the SMS
// signature and name tag, the statement of a stored-value card, and the
// pictures of a picture field.
#include "Uwbaseinfo.h"
#include "baseinfologic.h"
#include "baselist.h"
#include "entry/formbinding.h"
#include "shell/Udialog.h"
#include "pickers/cardstatement.h"
#include "pickers/choosesql.h"
#include "pickers/pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/Usms.h"
#include "shell/bulksms.h"
#include "shell/openers.h"
#include "shell/smsnamemark.h"
#include "textfuncs.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The kind names that EntryKind is compared against; a kind outside this list gets none of the
// kind-specific branches below.
const QString kRetail = QStringLiteral("零售客户录入");
const QString kSalary = QStringLiteral("工资录入");
const QString kSms = QStringLiteral("短信录入");
const QString kCard = QStringLiteral("储值卡录入");
const QString kEmployee = QStringLiteral("员工录入");
// Opener names: HasWindowOpener decides whether a side action is offered, and OpenWindow opens it
// (query reports, base lists, documents).
const QString kQuery = QStringLiteral("TFquery");
const QString kList = QStringLiteral("TFbaseinfo");
const QString kDocument = QStringLiteral("TFwcheck");

// A picture's stored text may not pass what the server takes in one
// request, with room for the rest of the record.
constexpr qsizetype kMaxPictureText = 12 * 1024 * 1024;

// A function-local static that starts empty; while it stays empty, LoadPictureClick shows the file
// dialog instead.
TFwbaseinfo::PictureFileChooser& PictureChooser()
{
    static TFwbaseinfo::PictureFileChooser chooser;
    return chooser;
}

// With no main window (Fmain null) every right is granted; otherwise the answer is
// Fmain->CheckRight(name, true).
bool Right(const QString& name) { return !Fmain || Fmain->CheckRight(name, true); }

// Compares k with each UTF-16 literal in turn; for example "员工录入" matches the four-kind list used
// by SpeedButton7Click and SpeedButton9Click.
bool In(const QString& k, std::initializer_list<const char16_t*> kinds)
{
    for (const char16_t* kind : kinds)
        if (k == QString::fromUtf16(kind))
            return true;
    return false;
}

} // namespace

// Swaps in the new chooser and hands back the old one, so a test can put it back afterwards;
// setting an empty function brings the dialog back.
TFwbaseinfo::PictureFileChooser TFwbaseinfo::SetPictureFileChooser(PictureFileChooser chooser)
{
    PictureFileChooser previous = PictureChooser();
    PictureChooser() = std::move(chooser);
    return previous;
}

void TFwbaseinfo::SetUpSideActions()
{
    // Wraps a handler so it runs through Guarded; the handler is copied into the returned lambda,
    // so the temporaries passed here outlive the call.
    auto guarded = [](auto fn) { return [fn] { Guarded(fn); }; };
    connect(SpeedButton6, &QPushButton::clicked, this, guarded([this] { SpeedButton6Click(); }));
    connect(SpeedButton7, &QPushButton::clicked, this, guarded([this] { SpeedButton7Click(); }));
    connect(SpeedButton8, &QPushButton::clicked, this, guarded([this] { SpeedButton8Click(); }));
    connect(SpeedButton9, &QPushButton::clicked, this, guarded([this] { SpeedButton9Click(); }));
    // Both menus are parented to the editor. EnableSideActions dereferences N1 to N9, so this must
    // run before it.
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("开零售单"));
    N2 = PopupMenu1->addAction(QStringLiteral("开收款单"));
    PopupMenu2 = new QMenu(this);
    N3 = PopupMenu2->addAction(QStringLiteral("积分记录"));
    N4 = PopupMenu2->addAction(QStringLiteral("短信记录"));
    N9 = PopupMenu2->addAction(QStringLiteral("事务记录"));
    PopupMenu2->addSeparator();
    N6 = PopupMenu2->addAction(QStringLiteral("备注记录"));
    N5 = PopupMenu2->addAction(QStringLiteral("病历记录"));
    N7 = PopupMenu2->addAction(QStringLiteral("介绍人数"));
    // Pairs each action with its handler so that every one is connected through guarded in the
    // loop below.
    const QList<QPair<QAction*, std::function<void()>>> items {
        { N1, [this] { N1Click(); } }, { N2, [this] { N2Click(); } }, { N3, [this] { N3Click(); } }, { N4, [this] { N4Click(); } },
        { N5, [this] { N5Click(); } }, { N6, [this] { N6Click(); } }, { N7, [this] { N7Click(); } }, { N9, [this] { N9Click(); } },
    };
    for (const auto& [action, fn] : items)
        connect(action, &QAction::triggered, this, guarded(fn));
}

// A side action is offered only while the window it opens is there.
void TFwbaseinfo::EnableSideActions()
{
    const QString k = EntryKind;
    // Batch entry is offered only while adding, and only for kinds that BaseInfo::HasBatchEntry
    // accepts.
    const bool batch = BaseInfo::HasBatchEntry(k) && EntryAction == QStringLiteral("添加");
    const bool reports = HasWindowOpener(kQuery);
    const bool salary = k == kSalary;
    // A button the form left disabled (a record deleted meanwhile) stays so.
    auto offer = [](QPushButton* b, bool available) { b->setEnabled(b->isEnabled() && available); };
    // These are the kinds SideButton5Click serves: batch adding, the SMS signature tag, and the
    // retail or salary reports, the last two only when report windows can be opened.
    offer(SpeedButton5, batch || k == kSms || ((k == kRetail || salary) && reports));
    // For salary, buttons 6 to 8 open reports. Otherwise 6 pops the document menu and 7 the list
    // menu, and each needs the window behind it.
    offer(SpeedButton6, salary ? reports : HasWindowOpener(kDocument));
    offer(SpeedButton7, salary ? reports : (reports || HasWindowOpener(kList)));
    offer(SpeedButton8, salary && reports);
    // Only the card kind depends on CardStatementAvailable; for every other kind button 9 is
    // offered.
    offer(SpeedButton9, k != kCard || CardStatementAvailable());
    N1->setEnabled(HasWindowOpener(kDocument));
    N2->setEnabled(HasWindowOpener(kDocument));
    for (QAction* a : { N3, N4, N7 })
        a->setEnabled(reports);
    for (QAction* a : { N5, N6, N9 })
        a->setEnabled(HasWindowOpener(kList));
    // The case-history and notes entries are shown only for retail customers, but they are enabled
    // by the list opener for every kind.
    N5->setVisible(k == kRetail);
    N6->setVisible(k == kRetail);
}

void TFwbaseinfo::PopUp(QMenu* menu, QPushButton* button)
{
    // Releases the button's pressed look before the menu takes the mouse.
    button->setDown(false);
    TFwbaseinfo* editor = Fwbaseinfo ? Fwbaseinfo : this;
    // Aims 20 px below the button's centre in the coordinates of the innermost editor. A button at
    // x=100, width 40, y=10, height 20 gives the point (120, 40) before it is mapped to the
    // screen.
    const QPoint at = editor->mapToGlobal(QPoint(button->x() + button->width() / 2, button->y() + button->height() / 2 + 20));
    menu->popup(at);
}

// ---------------------------------------------------------------- buttons

void TFwbaseinfo::SideButton5Click()
{
    if (EntryKind == kRetail) {
        // The parameter is number|^|name|^|bp. Number "1001", an empty name and bp "138" give
        // "1001|^||^|138".
        OpenReport(QStringLiteral("客户销售查询权限"), QStringLiteral("配镜记录查询"),
                   Qbaseinfo.Text(QStringLiteral("number")) + QStringLiteral("|^|") + Qbaseinfo.Text(QStringLiteral("name")) + QStringLiteral("|^|")
                       + Qbaseinfo.Text(QStringLiteral("bp")));
    } else if (EntryKind == kSalary) {
        OpenReport(QStringLiteral("职员销售统计权限"), QStringLiteral("职员提成查询"),
                   BaseList::SalaryReportParam(Qbaseinfo.Text(QStringLiteral("employeename")), Qbaseinfo.Text(QStringLiteral("nf")),
                                               Qbaseinfo.Text(QStringLiteral("yf"))));
    } else if (EntryKind == kSms) {
        // For the SMS kind, the name tag as SmsTextShown renders "<xm>" is appended to the end of
        // the dxnr memo, if that memo exists.
        if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("dxnr")))
            memo->setPlainText(memo->toPlainText() + SmsTextShown(QStringLiteral("<xm>")));
    }
}

void TFwbaseinfo::SpeedButton6Click()
{
    // Retail pops the document menu, salary opens a report, and any other kind does nothing.
    if (EntryKind == kRetail)
        PopUp(PopupMenu1, SpeedButton6);
    else if (EntryKind == kSalary)
        OpenReport(QStringLiteral("职员制镜数量查询权限"), QStringLiteral("职员制镜数量查询"),
                   BaseList::SalaryReportParam(Qbaseinfo.Text(QStringLiteral("employeename")), Qbaseinfo.Text(QStringLiteral("nf")),
                                               Qbaseinfo.Text(QStringLiteral("yf"))));
}

void TFwbaseinfo::SpeedButton7Click()
{
    if (EntryKind == kSalary)
        OpenReport(QStringLiteral("职员验光次数查询权限"), QStringLiteral("职员验光次数查询"),
                   BaseList::SalaryReportParam(Qbaseinfo.Text(QStringLiteral("employeename")), Qbaseinfo.Text(QStringLiteral("nf")),
                                               Qbaseinfo.Text(QStringLiteral("yf"))));
    else if (In(EntryKind, { u"零售客户录入", u"批发客户录入", u"供货商录入", u"员工录入" }))
        PopUp(PopupMenu2, SpeedButton7);
}

void TFwbaseinfo::SpeedButton8Click()
{
    // keepList is true here, so Fbaseinfo is restored along with Fwbaseinfo once the report window
    // returns.
    if (EntryKind == kSalary)
        OpenReport(QStringLiteral("迟到早退查询权限"), QStringLiteral("迟到早退查询"), QString(), true);
}

void TFwbaseinfo::SpeedButton9Click()
{
    Panel1->setFocus();
    if (EntryKind == kSms) {
        // The signature is appended only when the setting row exists; a missing row leaves the
        // memo unchanged. The value is read before Close.
        ClientDataSet2->Open(QStringLiteral("select * from systemset where mkey='短信配置' and name='短信签名'"));
        const bool found = !ClientDataSet2->IsEmpty();
        const QString signature = ClientDataSet2->Text(0, QStringLiteral("f_value"));
        ClientDataSet2->Close();
        if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("dxnr")); memo && found) {
            memo->setFocus();
            memo->setPlainText(memo->toPlainText() + signature);
        }
    } else if (EntryKind == kCard) {
        ShowCardStatement();
    } else if (In(EntryKind, { u"零售客户录入", u"批发客户录入", u"供货商录入", u"员工录入" })) {
        SendRecordSms();
    }
}

void TFwbaseinfo::SmsTextChange()
{
    auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("dxnr"));
    auto* count = findChild<QLabel*>(QStringLiteral("dxzs"));
    if (memo && count) {
        // The count comes from SmsCharCount rather than the string length; adjustSize lets the
        // label grow with the number.
        count->setText(QStringLiteral("当前短信的字数是：") + QString::number(SmsCharCount(memo->toPlainText())));
        count->adjustSize();
    }
}

// ---------------------------------------------------------------- reports, lists, documents

bool TFwbaseinfo::OpenReport(const QString& right, const QString& report, const QString& param, bool keepList)
{
    // Without the right, no window opens and the answer is false.
    if (!Right(right))
        return false;
    // Opening the query window can change both globals. The editor pointer is always restored, but
    // the list pointer only when keepList is true.
    TFwbaseinfo* keptEditor = Fwbaseinfo;
    BaseListSeam* keptList = Fbaseinfo;
    WindowFields fields { { QStringLiteral("ReportName"), report } };
    // An empty param means no ReportParam field is passed at all.
    if (!param.isEmpty())
        fields.set(QStringLiteral("ReportParam"), param);
    const bool opened = OpenWindow(kQuery, fields);
    Fwbaseinfo = keptEditor;
    if (keepList)
        Fbaseinfo = keptList;
    return opened;
}

// Unlike OpenReport, this restores both globals every time.
void TFwbaseinfo::OpenCustomerList(const QString& kind, const QString& context)
{
    TFwbaseinfo* keptEditor = Fwbaseinfo;
    BaseListSeam* keptList = Fbaseinfo;
    WindowFields fields { { QStringLiteral("ListKind"), kind }, { QStringLiteral("CustomerContext"), context } };
    OpenWindow(kList, fields);
    Fwbaseinfo = keptEditor;
    Fbaseinfo = keptList;
}

void TFwbaseinfo::OpenDocument(const QString& entryName)
{
    TFwbaseinfo* keptEditor = Fwbaseinfo;
    // The document opens in add mode, bound to this record: id 42 gives "customerid=42".
    WindowFields fields { { QStringLiteral("DocEntryName"), entryName },
                          { QStringLiteral("DocAction"), QStringLiteral("添加") },
                          { QStringLiteral("DocParams"), QStringLiteral("customerid=") + Qbaseinfo.Text(QStringLiteral("id")) } };
    OpenWindow(kDocument, fields);
    Fwbaseinfo = keptEditor;
}

void TFwbaseinfo::N1Click()
{
    // From here the record is saved only through 存盘继续 or not at all.
    SpeedButton1->setEnabled(false);
    // SpeedButton1 stays disabled even when the right is missing and nothing opens.
    if (Right(QStringLiteral("销售单录入权限")))
        OpenDocument(QStringLiteral("零售单录入"));
}

void TFwbaseinfo::N2Click()
{
    if (Right(QStringLiteral("收款单录入权限")))
        OpenDocument(QStringLiteral("收款单录入"));
}

void TFwbaseinfo::N3Click()
{
    OpenReport(QStringLiteral("客户销售查询权限"), QStringLiteral("积分变化查询"),
               Qbaseinfo.Text(QStringLiteral("number")) + QStringLiteral("|^|") + Qbaseinfo.Text(QStringLiteral("name")) + QStringLiteral("|^|")
                   + Qbaseinfo.Text(QStringLiteral("bp")));
}

void TFwbaseinfo::N4Click()
{
    // The parameter is built before the right is checked. Only Fwbaseinfo is restored afterwards;
    // Fbaseinfo is not.
    const QString param = BaseList::SmsRecordParam(EntryKind, Qbaseinfo.Text(QStringLiteral("number")), Qbaseinfo.Text(QStringLiteral("name")),
                                                   Qbaseinfo.Text(QStringLiteral("bp")));
    if (!Right(QStringLiteral("短信管理权限")))
        return;
    // The parameter "|^||^|" fills no condition, yet it is passed as given.
    TFwbaseinfo* keptEditor = Fwbaseinfo;
    WindowFields fields { { QStringLiteral("ReportName"), QStringLiteral("短信收发记录查询") }, { QStringLiteral("ReportParam"), param } };
    OpenWindow(kQuery, fields);
    Fwbaseinfo = keptEditor;
}

void TFwbaseinfo::N5Click()
{
    // The context has the "id:number:name" form that CustomerContext takes, for example "42:1001:"
    // when the name is empty.
    OpenCustomerList(QStringLiteral("客户病历录入"), Qbaseinfo.Text(QStringLiteral("id")) + QLatin1Char(':') + Qbaseinfo.Text(QStringLiteral("number"))
                                                       + QLatin1Char(':') + Qbaseinfo.Text(QStringLiteral("name")));
}

void TFwbaseinfo::N6Click()
{
    // Notes take only "id:name".
    OpenCustomerList(QStringLiteral("客户备注录入"), Qbaseinfo.Text(QStringLiteral("id")) + QLatin1Char(':') + Qbaseinfo.Text(QStringLiteral("name")));
}

void TFwbaseinfo::N7Click()
{
    OpenReport(QStringLiteral("客户销售查询权限"), QStringLiteral("客户介绍人数查询"),
               Qbaseinfo.Text(QStringLiteral("number")) + QLatin1Char(':') + Qbaseinfo.Text(QStringLiteral("name")));
}

void TFwbaseinfo::N9Click()
{
    // Affairs check their own right first; N5 and N6 open their lists without one.
    if (!Right(QStringLiteral("事务查询权限")))
        return;
    // Four parts: id:number:name:bp.
    OpenCustomerList(QStringLiteral("事务录入"), Qbaseinfo.Text(QStringLiteral("id")) + QLatin1Char(':') + Qbaseinfo.Text(QStringLiteral("number"))
                                                 + QLatin1Char(':') + Qbaseinfo.Text(QStringLiteral("name")) + QLatin1Char(':')
                                                 + Qbaseinfo.Text(QStringLiteral("bp")));
}

// ---------------------------------------------------------------- SMS

void TFwbaseinfo::SendRecordSms()
{
    if (!Right(QStringLiteral("短信管理权限")))
        return;
    // The account is read first but checked only after the user has entered the text, so a missing
    // registration is reported after typing.
    const SmsAccount account = ::data->ReadSmsAccount();
    const DialogOutcome entered = AskDialog(QStringLiteral("短信群发内容"), { SmsSetting(QStringLiteral("一般短信")) }, this);
    // An empty result means the dialog was cancelled, and nothing is sent.
    if (entered.results.isEmpty())
        return;
    const QString typed = entered.results.value(0);
    if (account.user.isEmpty() || account.password.isEmpty()) {
        ShowMessage(QStringLiteral("请先注册用户。"));
        return;
    }
    const QString bp = Qbaseinfo.Text(QStringLiteral("bp"));
    // bp may hold several numbers separated by commas; each one goes to SendSmsToNumbers.
    if (bp.isEmpty()) {
        ShowMessage(QStringLiteral("手机号码不正确。"));
        return;
    }
    // The "<xm>" tag is replaced by the record's name in the sent text.
    const QString text = ReplaceAll(typed, QStringLiteral("<xm>"), Qbaseinfo.Text(QStringLiteral("name")));
    // Employee messages are sent with an empty id; every other kind passes the record id.
    const QString id = EntryKind == kEmployee ? QString() : Qbaseinfo.Text(QStringLiteral("id"));
    const BulkSmsCounts counts = SendSmsToNumbers(text, SplitString(bp, QStringLiteral(",")), account, id);
    // The typed text, with its "<xm>" tag still in place, is remembered only when at least one
    // message was sent.
    if (counts.sent > 0)
        RememberSmsText(typed);
    ShowMessage(SmsOutcomeText(counts.sent, counts.failed) + SmsLogNote(counts));
}

// ---------------------------------------------------------------- card statement

void TFwbaseinfo::ShowCardStatement()
{
    // The statement is staged empty before the period dialog is shown.
    StageEmptyCardStatement();
    const DialogOutcome period = AskDialog(QStringLiteral("日期录入"), {}, this);
    // Fewer than two answers, for example after a cancel, ends the action; the first two answers
    // are passed on as the period.
    if (period.results.size() < 2)
        return;
    // The card is the innermost editor's record when one is registered; otherwise it is this
    // editor's own.
    const qint64 cardId = Fwbaseinfo ? Fwbaseinfo->RecordId : RecordId;
    ClientDataSet2->Open(QStringLiteral("select * from card where id=") + QString::number(cardId));
    // The opening money and number are read, and the dataset is closed before the same dataset is
    // handed to RunCardStatement.
    const double qcmoney = ClientDataSet2->Value(0, QStringLiteral("qcmoney")).toDouble();
    const QString number = ClientDataSet2->Text(0, QStringLiteral("number"));
    ClientDataSet2->Close();
    TFwbaseinfo* keptEditor = Fwbaseinfo;
    RunCardStatement(*ClientDataSet2, QString::number(cardId), number, qcmoney, period.results.at(0), period.results.at(1));
    Fwbaseinfo = keptEditor;
}

// ---------------------------------------------------------------- pictures

QLabel* TFwbaseinfo::PictureOfTag(int tag) const
{
    // The picture label is the one with this tag and a Box frame, which sets it apart from other
    // labels carrying the same tag.
    for (QLabel* l : m_work->findChildren<QLabel*>())
        if (l->property("tag").isValid() && l->property("tag").toInt() == tag && l->frameShape() == QFrame::Box)
            return l;
    return nullptr;
}

void TFwbaseinfo::ShowStoredPicture(QLabel* picture, const QString& stored)
{
    QPixmap pixmap;
    // An empty stored text leaves a null pixmap, which clears the label. Stored text is base64
    // held as Latin-1.
    if (!stored.isEmpty())
        pixmap.loadFromData(QByteArray::fromBase64(stored.toLatin1()));
    picture->setPixmap(pixmap);
}

void TFwbaseinfo::LoadPictureClick(QWidget* button)
{
    // The button's tag is the row's ord, shared with its picture label and with RowOfTag.
    const int tag = button->property("tag").toInt();
    QLabel* picture = PictureOfTag(tag);
    const WritesetRow* row = RowOfTag(tag);
    if (!picture || !row)
        return;
    QString file;
    // A chooser installed by a test takes the place of the dialog.
    if (PictureChooser()) {
        file = PictureChooser()();
    } else {
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("图片 (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    if (file.isEmpty())
        return;
    QFile in(file);
    QByteArray bytes;
    // A file that cannot be opened leaves bytes empty and gets the same refusal as an image that
    // cannot be decoded.
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    QPixmap pixmap;
    if (bytes.isEmpty() || !pixmap.loadFromData(bytes)) {
        ShowMessage(QStringLiteral("不能识别此图片文件。"));
        return;
    }
    const QByteArray text = bytes.toBase64();
    // The limit applies to the base64 text, about 4/3 of the file. 12 MiB of text, 12,582,912
    // characters, allows a file of up to 9,437,184 bytes.
    if (text.size() > kMaxPictureText) {
        ShowMessage(QStringLiteral("图片太大，请选择一张较小的图片。"));
        return;
    }
    picture->setPixmap(pixmap);
    // The label is updated first, then the text goes into the buffer field named by the first part
    // of the row's efname triple.
    Qbaseinfo.SetText(FormBinding::Triple(row->efname).value(0), QString::fromLatin1(text));
}

void TFwbaseinfo::DeletePictureClick(QWidget* button)
{
    const int tag = button->property("tag").toInt();
    QLabel* picture = PictureOfTag(tag);
    const WritesetRow* row = RowOfTag(tag);
    // Read-only rows and labels that show no picture are left alone.
    if (!picture || !row || row->readonly == QLatin1String("true") || picture->pixmap().isNull())
        return;
    // The removed picture is placed on the clipboard before the label and the buffer field are
    // cleared.
    QApplication::clipboard()->setPixmap(picture->pixmap());
    picture->setPixmap(QPixmap());
    Qbaseinfo.SetText(FormBinding::Triple(row->efname).value(0), QString());
}
