/*
 * Builds the dialog frame the exchange windows share. The dial-up panel drives DialUp1 through the
 * entry list, each button handler runs under Guarded, and SpeedButton4 calls the subclass's Run.
 * The step helpers wrap a server call or an archive operation in scope objects that disable the
 * window and show a hint while they live, so the work ends before the window is usable again.
 * Packing and unpacking also hold LocalClosedScope and report progress through the main window's
 * BackupFile1.
 */
#include "exchangewindow.h"

#include "exchangefiles.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/workscope.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The entry list runs its drop-down handler before it opens.
class EntryList : public QComboBox {
public:
    EntryList(QWidget* parent, std::function<void()> dropDown) : QComboBox(parent), m_dropDown(std::move(dropDown)) { }
    void showPopup() override
    {
        // The handler reloads the entries before Qt opens the popup, so the list opens on the
        // entries just loaded.
        Guarded(m_dropDown);
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_dropDown;
};

QPushButton* Button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // With auto-default off, a button that takes focus does not become the dialog's default, so
    // pressing Enter does not fire it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

ExchangeWindow::ExchangeWindow(QWidget* parent, const QString& formName, const QString& caption, const QString& actionCaption,
                               const QString& firstStatus, const QString& connectedStatus)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_connectedStatus(connectedStatus)
{
    setObjectName(formName);
    setWindowTitle(caption);
    auto* whole = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    whole->addLayout(m_body);

    Label1 = new QLabel(QStringLiteral("已有的连接："), this);
    ComboBox1 = new EntryList(this, [this] { ComboBox1DropDown(); });
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    SpeedButton1 = Button(QStringLiteral("SpeedButton1"), QStringLiteral("新建连接(&N)"), this);
    SpeedButton2 = Button(QStringLiteral("SpeedButton2"), QStringLiteral("编辑连接(&E)"), this);
    SpeedButton7 = Button(QStringLiteral("SpeedButton7"), QStringLiteral("删除连接(&S)"), this);
    SpeedButton3 = Button(QStringLiteral("SpeedButton3"), QStringLiteral("拨号连接(&D)"), this);
    SpeedButton4 = Button(QStringLiteral("SpeedButton4"), actionCaption, this);
    SpeedButton5 = Button(QStringLiteral("SpeedButton5"), QStringLiteral("退出(&Q)"), this);
    Label2 = new QLabel(firstStatus, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: blue"));
    Label2->setWordWrap(true);

    auto* panel = new QHBoxLayout;
    panel->addWidget(Label1);
    panel->addWidget(ComboBox1, 1);
    panel->addWidget(SpeedButton1);
    panel->addWidget(SpeedButton2);
    panel->addWidget(SpeedButton7);
    whole->addLayout(panel);
    whole->addWidget(Label2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(SpeedButton3);
    bottom->addStretch();
    bottom->addWidget(SpeedButton4);
    bottom->addWidget(SpeedButton5);
    whole->addLayout(bottom);

    // Every handler runs inside Guarded; only the quit button goes straight to reject.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton2Click(); }); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton7Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton3Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { Guarded([this] { Run(); }); });
    connect(SpeedButton5, &QPushButton::clicked, this, &QDialog::reject);
}

// The size hint is grown to at least the given size: a hint of 400×300 with FixSize(500, 250)
// gives a fixed 500×300.
void ExchangeWindow::FixSize(int width, int height) { setFixedSize(sizeHint().expandedTo(QSize(width, height))); }

void ExchangeWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape always closes through reject, so subclasses that override done see it as they see the
    // quit button.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExchangeWindow::ComboBox1DropDown()
{
    // Opening the list hangs up every line of the machine first.
    DialUp1.HangUpActiveConnections();
    DialUp1.ListEntries();
    // After rebuilding the list, the first entry is selected; with an empty phone book the index
    // stays -1, and TakeSelectedEntry then refuses.
    ComboBox1->clear();
    ComboBox1->addItems(DialUp1.Entries);
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

void ExchangeWindow::SpeedButton1Click()
{
    // Reloads the list as the drop-down does, but without hanging up first.
    DialUp1.CreateEntry(this);
    DialUp1.ListEntries();
    ComboBox1->clear();
    ComboBox1->addItems(DialUp1.Entries);
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

bool ExchangeWindow::TakeSelectedEntry()
{
    if (ComboBox1->currentIndex() < 0) {
        ShowMessage(QStringLiteral("请先选择一个连接。"));
        ComboBox1->setFocus();
        return false;
    }
    // Only the name is copied; EditEntry and DeleteEntry read it from DialUp1.Entry.
    DialUp1.Entry = ComboBox1->currentText();
    return true;
}

void ExchangeWindow::SpeedButton2Click()
{
    if (TakeSelectedEntry())
        DialUp1.EditEntry(this);
}

void ExchangeWindow::SpeedButton7Click()
{
    // The name stays in the list until it is opened again.
    if (TakeSelectedEntry())
        DialUp1.DeleteEntry();
}

void ExchangeWindow::SpeedButton3Click()
{
    // Active lines are hung up even when no entry is chosen and the dial is then refused.
    DialUp1.HangUpActiveConnections();
    if (ComboBox1->currentText().isEmpty()) {
        ShowMessage(QStringLiteral("请先选中一个已有的连接。"));
        return;
    }
    DialUp1.Entry = ComboBox1->currentText();
    DialUp1.SetUserName(QString());
    DialUp1.SetPassword(QString());
    Label2->setText(QStringLiteral("正在拨号..."));
    // repaint draws the status line at once, before Dial returns.
    repaint();
    QString error;
    if (DialUp1.Dial(&error))
        Label2->setText(m_connectedStatus);
    else
        Label2->setText(QStringLiteral("发生如下错误：") + error);
    repaint();
}

bool ExchangeWindow::RefuseUnaudited()
{
    ClientDataSet documents(&::data->SocketConnection1, 4);
    // Any row at all refuses the export; an empty result lets it go on.
    documents.Open(kUnauditedDocumentsSql);
    if (documents.IsEmpty())
        return false;
    ShowMessage(QStringLiteral("还有些单据没有审核，请审核所有单据后再进行数据导出。"));
    return true;
}

QString ExchangeWindow::CallWaiting(const QString& caption, const QString& mode, const QString& method, const QStringList& args)
{
    // The scopes end in reverse order when the call returns, so the hint closes before the window
    // is enabled again.
    DisabledScope disabled(this);
    HintScope hint(this, caption, mode);
    return ::data->Call(method, args);
}

bool ExchangeWindow::PackFolder(const QString& folder, const QString& archive, const QString& caption,
                                const std::function<QString()>& afterPack)
{
    DisabledScope disabled(this);
    LocalClosedScope closed;
    // The hint is given BackupFile1 to follow its progress; the local databases stay closed until
    // the pack ends.
    HintScope hint(this, caption, kBackupHintMode, &Fmain->BackupFile1);
    // Archives already in the folder are left out by CollectExchangeFolder. On failure afterPack
    // never runs.
    if (!Fmain->BackupFile1.PackArchive(CollectExchangeFolder(folder), archive))
        return false;
    // afterPack runs while the hint still shows, and the text it returns becomes the hint's
    // closing words.
    hint.Done(afterPack());
    return true;
}

bool ExchangeWindow::UnpackInto(const QString& archive, const QString& folder)
{
    DisabledScope disabled(this);
    LocalClosedScope closed;
    HintScope hint(this, QStringLiteral("数据导入"), kBackupHintMode, &Fmain->BackupFile1);
    // Same scopes as packing; the unpack result is passed on unchanged.
    return Fmain->BackupFile1.UnpackArchive(archive, folder);
}
