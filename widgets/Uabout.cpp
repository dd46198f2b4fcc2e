/*
 * Builds a fixed-size about dialog whose group box holds the shipper's text lines, three clickable
 * address labels, a small spinner and the accept button. The dialog filters events on the address
 * labels and the group box: entering or moving over a label turns it blue, and moving over the
 * group box turns every address label black again. A left-button release on a label opens the URL
 * matching its position in m_addresses. A timer calls Step every 120 ms to redraw the spinner.
 */
#include "Uabout.h"

#include "addressopener.h"
#include "shipper.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// The index matches the order in which the constructor appends labels to m_addresses (0 mail, 1
// web, 2 help); any other index gives an empty QUrl.
QUrl TFabout::AddressUrl(int line)
{
    switch (line) {
    case 0:
        return QUrl(QStringLiteral("mailto:") + Shipper::kMail);
    case 1:
        return QUrl(Shipper::kWeb);
    case 2:
        return QUrl(Shipper::kHelpWeb);
    default:
        return {};
    }
}

TFabout::TFabout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Fabout"));
    setWindowTitle(QStringLiteral("关于..."));
    setFixedSize(346, 258);

    GroupBox1 = new QGroupBox(QStringLiteral("关于"), this);
    // Mouse tracking delivers MouseMove without a pressed button, which is how leaving a label for
    // the group box resets the hover colour.
    GroupBox1->setMouseTracking(true);
    GroupBox1->installEventFilter(this);
    auto* inner = new QVBoxLayout(GroupBox1);
    inner->setSpacing(2);

    auto* product = new QLabel(Shipper::kProductLine, GroupBox1);
    product->setAlignment(Qt::AlignCenter);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    inner->addWidget(product);
    inner->addSpacing(4);
    for (const QString& text : Shipper::Lines()) {
        auto* line = new QLabel(text, GroupBox1);
        // These lines pass mouse events through, so moving over them reaches the group box and
        // clears the highlight.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(line);
    }
    inner->addSpacing(4);
    const QString addresses[] = { QStringLiteral("E-mail：") + Shipper::kMail, QStringLiteral("网址：") + Shipper::kWeb,
                                  QStringLiteral("帮助：") + Shipper::kHelpWeb };
    for (const QString& text : addresses) {
        auto* line = new QLabel(text, GroupBox1);
        line->setCursor(Qt::PointingHandCursor);
        line->setMouseTracking(true);
        line->installEventFilter(this);
        // Each address starts black until the filter sees the pointer on it.
        Paint(line, false);
        inner->addWidget(line);
        m_addresses.append(line);
    }
    inner->addStretch(1);

    auto* bottom = new QHBoxLayout;
    Animate1 = new QLabel(GroupBox1);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setFixedSize(16, 16);
    bottom->addWidget(Animate1);
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确认"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(Button1);
    bottom->addStretch(1);
    bottom->addSpacing(16);
    inner->addLayout(bottom);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(GroupBox1);

    m_timer = new QTimer(this);
    m_timer->setInterval(120);
    connect(m_timer, &QTimer::timeout, this, [this] { Step(); });
    // Drawing once before start avoids an empty spinner during the first 120 ms.
    Step();
    m_timer->start();
}

void TFabout::Paint(QLabel* line, bool hot)
{
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, hot ? QColor(Qt::blue) : QColor(Qt::black));
    line->setPalette(palette);
}

void TFabout::Step()
{
    // A dot running round a small circle.
    QPixmap frame(16, 16);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4;
        // The brightest dot is the one at m_frame. For example, with m_frame 3, dot 3 has age 0
        // (alpha 255) and dot 2 has age 7 (alpha 59), so the bright spot advances one step per
        // tick.
        const int age = (i - m_frame + 8) % 8;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 160, 255 - age * 28));
        p.drawEllipse(QPointF(8 + 5.5 * std::cos(angle), 8 + 5.5 * std::sin(angle)), 1.6, 1.6);
    }
    p.end();
    Animate1->setPixmap(frame);
    m_frame = (m_frame + 1) % 8;
}

bool TFabout::eventFilter(QObject* watched, QEvent* event)
{
    // A watched object that is not one of the address labels casts to null or is absent from the
    // list, so line is -1.
    const int line = m_addresses.indexOf(qobject_cast<QLabel*>(watched));
    if (line >= 0) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            Paint(m_addresses[line], true);
        } else if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A failure to open is not reported.
            OpenAddress(AddressUrl(line));
            // Returning true consumes the release, so it goes no further.
            return true;
        }
    } else if (watched == GroupBox1 && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
        for (QLabel* address : m_addresses)
            Paint(address, false);
    }
    return QDialog::eventFilter(watched, event);
}
