/*
 * Edits which rights one user holds. Each right in the rightinfo table becomes a check box on one
 * of six tab pages, ticked from that user's rows in userright, and the whole set is sent back in
 * one userright call on OK. The boxes are built once, on the first show, after the window has been
 * sized to the screen, because their row wrapping depends on the dialog's width. RightControls
 * keeps every check box, label and value box in creation order, and saving relies on that order to
 * find each value box. RightsUserId must be set before the dialog is shown.
 */
#include "Uqxdefine.h"

#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "encodings.h"
#include "numtext.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Tab titles in page order. Each title is also the rightinfo.class value whose rights fill that
// page, so the text must match the table exactly.
const QStringList kGroups = { QStringLiteral("基本信息权限"), QStringLiteral("期初信息权限"), QStringLiteral("业务录入权限"),
                              QStringLiteral("业务审核权限"), QStringLiteral("业务查询权限"), QStringLiteral("其它权限") };
// The two rights that carry a value box. A check box's text is compared with these both when
// building and when saving.
const QString kDiscount = QStringLiteral("销售打折权限");
const QString kRounding = QStringLiteral("收款去零头权限");

// Minimum width of a right's check box, chosen by page index and caption; the box takes the larger
// of this and its size hint. Pages 0 to 3 use 170, page 4 widens captions with two phrases to 193,
// and page 5 sets widths per caption, 173 otherwise.
int BoxWidth(int page, const QString& name)
{
    if (page < 4)
        return 170;
    if (page == 4)
        return name.contains(QStringLiteral("经营情况")) || name.contains(QStringLiteral("资产负债")) ? 193 : 170;
    if (name == kDiscount)
        return 92;
    if (name == kRounding)
        return 104;
    if (name == QStringLiteral("只能修改和删除自己录入的单据"))
        return 187;
    if (name == QStringLiteral("一次只能查询一个客商的应收应付") || name == QStringLiteral("允许审核有超额应收款的批发单"))
        return 197;
    return 173;
}
} // namespace

TFqxdefine::TFqxdefine(QWidget* parent)
    : QDialog(parent), ClientDataSet1(&::data->SocketConnection1, 4), ClientDataSet2(&::data->SocketConnection1, 4)
{
    setObjectName(QStringLiteral("Fqxdefine"));
    setWindowTitle(QStringLiteral("权限定义"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    // Each page is a scroll area over a plain box. ScrollBoxes keeps the boxes in tab order, which
    // BuildRightCheckBoxes and TickPage index by page number.
    for (int i = 0; i < kGroups.size(); ++i) {
        auto* area = new QScrollArea;
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("ScrollBox%1").arg(i + 1));
        area->setWidget(box);
        // Not resizable, so the box keeps the size set in BuildRightCheckBoxes and the scroll area
        // can reach rows beyond the visible height.
        area->setWidgetResizable(false);
        ScrollBoxes << box;
        PageControl1->addTab(area, kGroups[i]);
    }
    layout->addWidget(PageControl1);
    auto* bar = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("全选(&A)"), this);
    SpeedButton3 = new QPushButton(QStringLiteral("全清(&E)"), this);
    SpeedButton12 = new QPushButton(QStringLiteral("确定(&O)"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("取消(&C)"), this);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton3);
    bar->addStretch();
    bar->addWidget(SpeedButton12);
    bar->addWidget(SpeedButton1);
    // No button becomes the default, so Enter never presses OK; keyPressEvent also drops Enter.
    for (QPushButton* b : { SpeedButton2, SpeedButton3, SpeedButton12, SpeedButton1 })
        b->setAutoDefault(false);
    layout->addLayout(bar);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { TickPage(true); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { TickPage(false); });
    connect(SpeedButton12, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton12Click(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
}

void TFqxdefine::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Built only on the first show, so later shows keep the boxes and their current ticks.
    if (m_built)
        return;
    m_built = true;
    // Without a screen a 1024×768 area is assumed. The dialog fills the available area less 10 by
    // 30 pixels, e.g. 1920×1040 gives 1910×1010. Sizing comes before building because the wrap
    // width is taken from width().
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(screen.width() - 10, screen.height() - 30);
    move(screen.topLeft());
    PageControl1->setCurrentIndex(0);
    Guarded([this] { BuildRightCheckBoxes(); });
}

void TFqxdefine::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter and Return are swallowed, so they neither accept the dialog nor reach the base
    // handler.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// Returns the first check box in RightControls whose caption equals name, or nullptr. Labels and
// value boxes fail the cast and are skipped.
QCheckBox* TFqxdefine::RightBox(const QString& name) const
{
    for (QWidget* w : RightControls)
        if (auto* box = qobject_cast<QCheckBox*>(w); box && box->text() == name)
            return box;
    return nullptr;
}

void TFqxdefine::BuildRightCheckBoxes()
{
    // All of the user's grants are read once, then searched for each right below.
    ClientDataSet2.Open(QStringLiteral("select * from userright where userid=") + QString::number(RightsUserId));
    // Wrap width, never under 400 even when the dialog is narrower.
    const int available = qMax(400, width() - 40);
    for (int page = 0; page < kGroups.size(); ++page) {
        QWidget* box = ScrollBoxes[page];
        box->resize(available, 10);
        // Rights of this page in ord, then id order; ClientDataSet1 is reopened for each page.
        ClientDataSet1.Open(QStringLiteral("select * from rightinfo where rightinfo.class=") + SqlQuote(kGroups[page]) + QStringLiteral(" order by ord,id"));
        int left = 7;
        int top = 12;
        for (int r = 0; r < ClientDataSet1.RecordCount(); ++r) {
            const QString name = ClientDataSet1.Text(r, QStringLiteral("name"));
            const QString rightId = ClientDataSet1.Text(r, QStringLiteral("id"));
            // The first page is already on screen when the boxes are made:
            // each is shown itself, or it would stay hidden on that page.
            auto* check = new QCheckBox(name, box);
            check->show();
            // The larger of the table width and what the caption needs, so a long caption is not
            // clipped.
            const int w = qMax(BoxWidth(page, name), check->sizeHint().width());
            check->resize(w, 20);
            int grant = -1;
            // Linear search for the first grant row of this right. With no row the box stays
            // unticked and any value box stays empty.
            for (int g = 0; g < ClientDataSet2.RecordCount(); ++g)
                if (ClientDataSet2.Text(g, QStringLiteral("rightid")) == rightId) {
                    grant = g;
                    break;
                }
            // Ticked only when ifhave reads exactly "true".
            check->setChecked(grant >= 0 && ClientDataSet2.Text(grant, QStringLiteral("ifhave")) == QLatin1String("true"));
            // Row wrap: on page 4 the box's own width plus 10 must fit, elsewhere a fixed 180
            // slot. E.g. with available 400 and 170-wide boxes, the first sits at left 7 and the
            // next at 207 (207+180=387 fits). Left then becomes 407, and 587 exceeds 400, so the
            // third starts a new row at left 7, top 42.
            const int need = page == 4 ? left + w + 10 : left + 180;
            if (available < need) {
                left = 7;
                top += 30;
            }
            check->move(left, top);
            left = left + w + 30;
            RightControls << check;
            if (page == 5 && (name == kDiscount || name == kRounding)) {
                // The label starts at the check box's right edge, and the line edit sits 3 pixels
                // after the label.
                auto* label = new QLabel(name == kDiscount ? QStringLiteral("：所能打的最低折扣率(0.00)") : QStringLiteral("：收款去零头上限"), box);
                label->adjustSize();
                label->move(check->x() + w, top + 2);
                label->show();
                auto* value = new QLineEdit(box);
                value->resize(37, 20);
                value->show();
                value->move(label->x() + label->width() + 3, top - 2);
                if (grant >= 0)
                    value->setText(ClientDataSet2.Text(grant, QStringLiteral("f_param")));
                // Label and value box follow their check box in RightControls, so
                // SpeedButton12Click finds the value box at index i+2.
                RightControls << label << value;
                (name == kDiscount ? DiscountBox : RoundingBox) = value;
                left = value->x() + value->width() + 30;
            }
        }
        // The box height covers the last row plus 40, so the scroll area can scroll down to it.
        box->resize(available, top + 40);
    }
}

void TFqxdefine::TickPage(bool on)
{
    // value() gives nullptr for an index outside the list. That matches no box's parent, so
    // nothing changes then.
    QWidget* box = ScrollBoxes.value(PageControl1->currentIndex());
    for (QWidget* w : RightControls)
        if (auto* check = qobject_cast<QCheckBox*>(w); check && check->parentWidget() == box)
            check->setChecked(on);
}

void TFqxdefine::SpeedButton12Click()
{
    QStringList items;
    QString discount, rounding;
    // Every check box adds name=true or name=false in creation order. An unticked value right
    // skips the check below and sends its value as empty.
    for (qsizetype i = 0; i < RightControls.size(); ++i) {
        auto* check = qobject_cast<QCheckBox*>(RightControls[i]);
        if (!check)
            continue;
        if (!check->isChecked()) {
            items << check->text() + QStringLiteral("=false");
            continue;
        }
        if (check->text() == kDiscount || check->text() == kRounding) {
            auto* value = i + 2 < RightControls.size() ? qobject_cast<QLineEdit*>(RightControls[i + 2]) : nullptr;
            const QString text = value ? value->text().trimmed() : QString();
            // A limit is a finite number: "nan" or "inf" would pass every
            // check that compares with it.
            double number = 0;
            const bool ok = FiniteNumber(text, &number);
            if (check->text() == kDiscount) {
                // The discount must be a finite number from 0 to 1, while the rounding limit only
                // needs to be finite. On a bad value a message shows and nothing is sent.
                if (!ok || number < 0 || number > 1) {
                    ShowMessage(QStringLiteral("折扣率输入不正确。"));
                    return;
                }
                discount = text;
            } else {
                if (!ok) {
                    ShowMessage(QStringLiteral("收款去零头上限输入不正确。"));
                    return;
                }
                rounding = text;
            }
        }
        items << check->text() + QStringLiteral("=true");
    }
    // One call carries the user id, the items joined by |, and the two values. Only a reply of
    // exactly "true" closes the dialog with accept.
    const QString reply = ::data->Call(QStringLiteral("userright"), { QString::number(RightsUserId), items.join(QLatin1Char('|')), discount, rounding });
    if (reply == QLatin1String("true"))
        accept();
    else
        ShowMessage(QStringLiteral("操作失败。"));
}
