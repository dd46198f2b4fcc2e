/*
 * Runs the shared behaviour of the print windows. FormShow runs on the first showEvent only, and
 * FormClose is reached from both closeEvent and done, so one close can call it more than once;
 * MarkLoaded and MarkClosed report whether the state really changed, which lets FormClose act
 * once. The Build helpers create the widgets and store them in the public members (SpeedButton*,
 * ComboBox1, Portrait, Landscape), which the windows read afterwards. Every button action and the
 * paper choice run through Guarded.
 */
#include "printing/printwindow.h"

#include "shell/Udialog.h"
#include "printing/printlayout.h"
#include "shell/Uerror.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

QString PrintWindowBase::Way() const
{
    // The null checks cover a window whose paper group has not been built yet; the texts returned
    // are the ones ShowWay and ApplyPaper compare against.
    if (Portrait && Portrait->isChecked())
        return QStringLiteral("纵向");
    if (Landscape && Landscape->isChecked())
        return QStringLiteral("横向");
    return {};
}

void PrintWindowBase::ShowWay(const QString& way)
{
    // Auto-exclusivity is off while the checks are set, because an exclusive radio button cannot
    // be unchecked directly; without this, a way that is neither text would leave the old choice
    // checked.
    Portrait->setAutoExclusive(false);
    Landscape->setAutoExclusive(false);
    Portrait->setChecked(way == QStringLiteral("纵向"));
    Landscape->setChecked(way == QStringLiteral("横向"));
    Portrait->setAutoExclusive(true);
    Landscape->setAutoExclusive(true);
}

void PrintWindowBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // MarkLoaded also sets m_shown, so a window whose opener already called FormShow does not load
    // a second time when it is shown.
    if (!m_shown) {
        m_shown = true;
        Guarded([this] { FormShow(); });
    }
}

void PrintWindowBase::closeEvent(QCloseEvent* event)
{
    // Closing through the title bar or close() arrives here; accept, reject and Escape arrive at
    // done.
    Guarded([this] { FormClose(); });
    QDialog::closeEvent(event);
}

void PrintWindowBase::done(int result)
{
    Guarded([this] { FormClose(); });
    QDialog::done(result);
}

bool PrintWindowBase::MarkLoaded()
{
    m_shown = true;
    // Returns the previous m_closed: true when the window was not loaded before, false when
    // FormShow had already run.
    const bool was = m_closed;
    m_closed = false;
    return was;
}

bool PrintWindowBase::MarkClosed()
{
    const bool was = !m_closed;
    m_closed = true;
    return was;
}

QToolButton* PrintWindowBase::Button(const QString& text, std::function<void()> action)
{
    auto* b = new QToolButton;
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The action is captured by value, so the button keeps its own copy after BuildButtonBar
    // returns.
    connect(b, &QToolButton::clicked, this, [action] { Guarded(action); });
    return b;
}

void PrintWindowBase::BuildButtonBar(QVBoxLayout* outer, std::function<void()> preview, std::function<void()> print,
                                     std::function<void()> spreadsheet, std::function<void()> add, std::function<void()> remove)
{
    auto* bar = new QHBoxLayout;
    SpeedButton10 = Button(QStringLiteral("预览(&V)"), std::move(preview));
    SpeedButton11 = Button(QStringLiteral("打印(&P)"), std::move(print));
    SpeedButton5 = Button(QStringLiteral("电子表格(&E)"), std::move(spreadsheet));
    // Exit goes through close(), and so through closeEvent and FormClose like any other way of
    // closing.
    SpeedButton12 = Button(QStringLiteral("退出(&Q)"), [this] { close(); });
    SpeedButton3 = Button(QStringLiteral("添加项目(&I)"), std::move(add));
    SpeedButton4 = Button(QStringLiteral("删除项目(&D)"), std::move(remove));
    SpeedButton6 = Button(QStringLiteral("帮助(&H)"), [] { });
    SpeedButton6->setVisible(false);
    for (QToolButton* b : { SpeedButton10, SpeedButton11, SpeedButton5, SpeedButton12, SpeedButton3, SpeedButton4, SpeedButton6 }) {
        b->setMinimumWidth(90);
        bar->addWidget(b);
    }
    bar->addStretch();
    outer->addLayout(bar);
    // Adding waits for the input dialog's item-name mode.
    SpeedButton3->setEnabled(DialogModeAvailable(QStringLiteral("打印项目名称")));
}

QGroupBox* PrintWindowBase::BuildPaperGroup(QSpinBox* length, QSpinBox* width, std::function<void()> paperChosen)
{
    auto* paper = new QGroupBox(QStringLiteral("打印纸"));
    auto* pf = new QGridLayout(paper);
    ComboBox1 = new QComboBox;
    ComboBox1->addItems(PrintLayout::PaperNames());
    // No paper is shown until a layout fills it in; activated fires only on a user's choice, so a
    // layout setting the index does not call paperChosen.
    ComboBox1->setCurrentIndex(-1);
    connect(ComboBox1, &QComboBox::activated, this, [paperChosen] { Guarded(paperChosen); });
    width->setSingleStep(10);
    pf->addWidget(new QLabel(QStringLiteral("纸张大小：")), 0, 0);
    pf->addWidget(ComboBox1, 0, 1, 1, 3);
    pf->addWidget(new QLabel(QStringLiteral("长度(毫米)：")), 1, 0);
    pf->addWidget(length, 1, 1);
    pf->addWidget(new QLabel(QStringLiteral("宽度(毫米)：")), 1, 2);
    pf->addWidget(width, 1, 3);
    auto* way = new QGroupBox(QStringLiteral("打印方向"));
    auto* wl = new QHBoxLayout(way);
    Portrait = new QRadioButton(QStringLiteral("纵向"));
    Landscape = new QRadioButton(QStringLiteral("横向"));
    Portrait->setChecked(true);
    wl->addWidget(Portrait);
    wl->addWidget(Landscape);
    pf->addWidget(way, 2, 0, 1, 4);
    return paper;
}

QGroupBox* PrintWindowBase::BuildMarginGroup(QSpinBox* top, QSpinBox* bottom, QSpinBox* left, QSpinBox* right)
{
    auto* margins = new QGroupBox(QStringLiteral("页边距"));
    auto* mf = new QGridLayout(margins);
    const QList<QPair<const char*, QSpinBox*>> boxes = {
        { "上边距(毫米)：", top }, { "下边距(毫米)：", bottom }, { "左边距(毫米)：", left }, { "右边距(毫米)：", right } };
    for (int i = 0; i < boxes.size(); ++i) {
        // Two boxes per row: top and bottom on row 0, left and right on row 1, each label in
        // column 0 or 2 with its box to the right.
        mf->addWidget(new QLabel(QString::fromUtf8(boxes[i].first)), i / 2, (i % 2) * 2);
        mf->addWidget(boxes[i].second, i / 2, (i % 2) * 2 + 1);
    }
    return margins;
}
