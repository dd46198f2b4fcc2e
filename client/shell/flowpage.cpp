/*
 * Builds the shared base dialog of the flow pages. It has a fixed-size white canvas inside a
 * frameless scroll area, picture buttons that subclasses place on it, and connecting lines and
 * group frames that the canvas paints under those buttons. Subclasses call AddButton first and
 * then Connect and AddGroup with the returned buttons, because Connect reads their geometry. On
 * the first show, FormShow reads the start-up flag from systemset and decides whether the tutorial
 * link appears. done writes the flag back through the server exactly once. The event filter on the
 * link and the canvas recolours the link on hover and opens the tutorial address on a left click.
 */
#include "flowpage.h"

#include "Udata.h"
#include "Uerror.h"
#include "Umain.h"
#include "addressopener.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The canvas draws the lines between the buttons under them.
class FlowCanvas : public QWidget {
public:
    using QWidget::QWidget;
    // Each line is stored with a flag saying whether it ends in an arrow picture; paintEvent draws
    // every line the same way.
    QList<QPair<QLine, bool>> lines;
    // Group titles and frames are stored in canvas coordinates.
    QList<QPair<QString, QRect>> groups;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Group frames are painted first so they lie under the lines. Both lie under the child
        // buttons, which Qt draws after the parent's paintEvent.
        for (const auto& [title, area] : groups) {
            p.setPen(QPen(QColor(150, 180, 210), 1, Qt::DashLine));
            p.setBrush(QColor(240, 246, 252));
            p.drawRoundedRect(area, 8, 8);
            p.setPen(QColor(40, 80, 140));
            p.drawText(area.adjusted(8, 4, -8, -4), Qt::AlignTop | Qt::AlignLeft, title);
        }
        p.setPen(QPen(QColor(30, 90, 190), 2));
        for (const auto& line : lines)
            p.drawLine(line.first);
    }
};

} // namespace

FlowPage::FlowPage(const QString& caption, const QString& flagName, const QString& tutorialKey, QSize client, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_flag(flagName)
    , m_tutorialKey(tutorialKey)
{
    setWindowTitle(caption);
    setFixedSize(client);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* canvas = new FlowCanvas;
    canvas->setObjectName(u"ScrollBox1"_s);
    canvas->setAutoFillBackground(true);
    QPalette white = canvas->palette();
    white.setColor(QPalette::Window, Qt::white);
    canvas->setPalette(white);
    canvas->setMouseTracking(true);
    // The canvas is filtered so that a mouse move over bare canvas turns the link blue again (see
    // eventFilter).
    canvas->installEventFilter(this);
    canvas->setFixedSize(client);
    Canvas = canvas;
    m_scroll->setWidget(canvas);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    CheckBox1 = new QCheckBox(u"启动时显示"_s, canvas);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    // Both widgets are placed from the client size: the check box 30 pixels above the bottom at
    // the left, and the link 16 pixels in from the right once adjustSize has given it its width.
    CheckBox1->move(12, client.height() - 30);
    Label1 = new QLabel(u"下载视频教程"_s, canvas);
    Label1->setObjectName(u"Label1"_s);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setMouseTracking(true);
    Label1->installEventFilter(this);
    Label1->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    Label1->adjustSize();
    Label1->move(client.width() - Label1->width() - 16, client.height() - 28);
}

// The closing button, captioned 关闭, is a 56×56 icon-only button with its caption as its tooltip.
// Every other button is 80×72 with its text under a 48-pixel icon loaded from
// :/flow/<picture>.png. Each button is kept in m_buttons so that Button can find it by caption.
QToolButton* FlowPage::AddButton(const QString& caption, const QString& picture, QPoint at, std::function<void()> action, bool available)
{
    auto* button = new QToolButton(Canvas);
    button->setObjectName(caption);
    button->setText(caption);
    button->setIcon(QIcon(u":/flow/"_s + picture + u".png"_s));
    button->setIconSize(QSize(48, 48));
    button->setToolButtonStyle(caption == u"关闭"_s ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    if (caption == u"关闭"_s)
        button->setToolTip(u"关闭"_s);
    button->setAutoRaise(true);
    button->setFixedSize(caption == u"关闭"_s ? QSize(56, 56) : QSize(80, 72));
    button->move(at);
    button->setEnabled(available);
    connect(button, &QToolButton::clicked, this, [action] { Guarded(action); });
    m_buttons.append(button);
    return button;
}

void FlowPage::Connect(QToolButton* from, QToolButton* to, bool arrow)
{
    auto* canvas = static_cast<FlowCanvas*>(Canvas);
    const QRect a = from->geometry();
    const QRect b = to->geometry();
    QLine line;
    bool down = false;
    // The direction is chosen from the two rectangles: to the right when the target starts past
    // the source's right edge, downward when it starts past the bottom edge, otherwise straight
    // from centre to centre. Example: the source spans x 0..79 and the target x 120..199, so the
    // line runs from x 81 to x 118 between their vertical centres.
    if (b.left() > a.right()) { // to the right
        line = QLine(a.right() + 2, a.center().y(), b.left() - 2, b.center().y());
    } else if (b.top() > a.bottom()) { // below
        line = QLine(a.center().x(), a.bottom() + 2, b.center().x(), b.top() - 2);
        down = true;
    } else {
        // In this centre-to-centre case, a requested arrow uses the right-pointing picture.
        line = QLine(a.center(), b.center());
    }
    if (!arrow) {
        canvas->lines.append({ line, false });
        return;
    }
    // The line stops where the arrow picture begins.
    auto* head = new QLabel(Canvas);
    head->setPixmap(QPixmap(down ? u":/flow/arrow_down.png"_s : u":/flow/arrow_right.png"_s));
    head->adjustSize();
    // The picture's tip sits at the line's end, and the line is shortened by the picture's size
    // less 2, so the two overlap by two pixels. Example: a down arrow 16 pixels high ending at y
    // 200 is placed at y 184, and the line now ends at y 186.
    if (down) {
        head->move(line.x2() - head->width() / 2, line.y2() - head->height());
        line.setP2(QPoint(line.x2(), line.y2() - head->height() + 2));
    } else {
        head->move(line.x2() - head->width(), line.y2() - head->height() / 2);
        line.setP2(QPoint(line.x2() - head->width() + 2, line.y2()));
    }
    // lower stacks the picture beneath the sibling buttons, so an arrow that overlaps a button
    // does not cover it.
    head->lower();
    canvas->lines.append({ line, true });
}

void FlowPage::AddGroup(const QString& title, QRect area)
{
    static_cast<FlowCanvas*>(Canvas)->groups.append({ title, area });
}

// Returns the first button whose text matches, or null when none does. The text equals the object
// name set in AddButton.
QToolButton* FlowPage::Button(const QString& caption) const
{
    for (QToolButton* button : m_buttons)
        if (button->text() == caption)
            return button;
    return nullptr;
}

QString FlowPage::TutorialAddress(const QString& key)
{
    // The address is read from a user-scope INI file. A missing key gives an empty string, which
    // keeps the link hidden in FormShow.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, u"Zeqa"_s).value(key).toString().trimmed();
}

void FlowPage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs only on the first show, so showing the dialog again keeps the check box as the
    // user left it.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void FlowPage::FormShow()
{
    bool ticked = false;
    // Without the data module the box stays unticked. The flag counts as ticked only when its
    // systemset row exists and f_value is exactly "true".
    if (::data) {
        ClientDataSet& ds = ::data->ClientDataSet1;
        ds.Open(u"select * from systemset where mkey='启动显示' and name='"_s + m_flag + u"'"_s);
        ticked = !ds.IsEmpty() && ds.Text(0, u"f_value"_s) == u"true"_s;
        ds.Close();
    }
    CheckBox1->setChecked(ticked);
    // The link is shown only when the main window's title contains that name and a tutorial
    // address is set.
    const bool product = Fmain && Fmain->windowTitle().contains(u"Brivant"_s);
    Label1->setVisible(product && !TutorialAddress(m_tutorialKey).isEmpty());
}

void FlowPage::FormClose()
{
    if (!::data)
        return;
    // The server updates the row or makes it with an id of its own, in one
    // transaction; a failed write is not reported.
    try {
        ::data->Call(u"writeinfo"_s, { u"系统配置信息录入"_s, QString(),
                                       u"启动显示|"_s + m_flag + (CheckBox1->isChecked() ? u"|true"_s : u"|false"_s) });
    } catch (const std::exception&) {
    }
}

void FlowPage::done(int result)
{
    // done runs for accept, reject and the close button alike. m_closed makes sure the flag is
    // written only once, even if done is called again.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

bool FlowPage::eventFilter(QObject* watched, QEvent* event)
{
    // Entering or moving over the link turns it red, and a left-button release opens the tutorial
    // address. A move over the bare canvas turns it blue again, which is why the canvas is watched
    // too.
    if (watched == Label1) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            Label1->setStyleSheet(u"color: red; text-decoration: underline;"_s);
        else if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            OpenAddress(QUrl::fromUserInput(TutorialAddress(m_tutorialKey)));
    } else if (watched == Canvas && event->type() == QEvent::MouseMove) {
        Label1->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    }
    // Nothing is consumed here; every event goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}
