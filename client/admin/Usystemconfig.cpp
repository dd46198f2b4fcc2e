/*
 * Builds the system settings dialog: eight tab pages of line edits, spin boxes, check boxes, time
 * pickers, memos and a discount grid. Each control is named and entered in m_controls under its
 * lowercased name, so Control() finds it regardless of case. Check boxes are named CheckBox plus a
 * number from the tables below; other controls get fixed names such as Edit7 or SpinEdit6. The
 * constructor builds every page, each show runs FormShow through Guarded, OK runs
 * SpeedButton1Click, and the SMS buttons run ChooseSmsText with their memo's name. keyPressEvent
 * turns Enter into moving on instead of pressing a button.
 */
#include "Usystemconfig.h"

#include "shell/Udata.h"
#include "shell/Uerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <climits>

namespace {

// Check boxes of a page: name number and caption.
struct Check {
    // Gives the object name CheckBox<number>. The numbers follow no order and only name the box;
    // its place in the array decides its grid cell.
    int number;
    const char* caption;
};

// Captions are UTF-8 literals, turned into QString by the check helper.
const Check kStartChecks[] = {
    { 1, "启动时显示库存上限报警" }, { 2, "启动时显示库存下限报警" }, { 3, "启动时显示超期应收应付款" },
    { 4, "启动时显示超额应收应付款" }, { 5, "启动时显示需回访的客户" }, { 10, "启动时显示今天过生日的客户" },
    { 12, "启动时显示需复查的客户" }, { 17, "启动时显示应收单据" }, { 18, "启动时显示需提醒的批发客户" },
    { 27, "启动时显示需提醒的供货商" }, { 56, "启动时显示到期的事务" },
};
const Check kPrintChecks[] = {
    { 6, "零售单打印后审核入帐" }, { 7, "批发单打印后审核入帐" }, { 8, "零售单打印时直接打印" }, { 9, "批发单打印时直接打印" },
    { 21, "打印单据时先保存单据" }, { 28, "打印信封时使用连续打印" }, { 36, "批发单打印时将商品按品名和价格进行统计" },
    { 37, "销售单打印时可选择打印类型" }, { 47, "商品统计打印时同时打印光度的范围" }, { 48, "进货退货单打印时将商品按品名和价格进行统计" },
    { 52, "销售退货单打印时将商品按品名和价格进行统计" }, { 54, "调拨单打印后审核入帐" }, { 55, "调拨单打印时直接打印" },
    { 58, "调拨单打印时将商品按品名和价格进行统计" }, { 59, "进货单打印时将商品按品名和价格进行统计" }, { 61, "批发单打印时按商品全名进行排序" },
};
// Listed 26 before 25, so box 26 takes the first row of its one-column page.
const Check kQueryChecks[] = { { 26, "应收应付明细不显示应收应付为零的单据" }, { 25, "往来对帐中按商品类别显示对帐明细" } };
const Check kOtherChecks[] = {
    { 13, "单据编号不可以修改" }, { 14, "操作界面使用大字体" }, { 15, "单据中的分店仓库不可以修改" }, { 16, "模仿超市收银" },
    { 19, "允许负库存" }, { 20, "零售单中的价格不可以修改" }, { 22, "启用客户价格跟踪" }, { 23, "录入进货单时不自动弹出商品的最近进价" },
    { 24, "单据中的数值保留小数后两位" }, { 29, "零售单中的积分不可以修改" }, { 30, "零售单中的折扣不可以修改" },
    { 45, "当前日期及零售单的日期不可以修改" }, { 60, "录入调拨单时必须录入发货人和收货人" }, { 34, "期初库存录入时直接录入库存金额" },
    { 35, "不允许成本单价为负数" }, { 40, "选择商品时不显示库存数量为零的商品" }, { 42, "更换帐套时需手动输入帐套名称" },
    { 43, "不显示更换帐套菜单" }, { 44, "录单选商品时将商品按被选次数排序" }, { 46, "没有会员卡不积分" },
    { 49, "自动备份时备份所有的帐套" }, { 50, "录入零售单时必须录入经手人" }, { 51, "不符合条件的商品不允许退货" },
};

} // namespace

TFsystemconfig::TFsystemconfig(QWidget* parent) : QDialog(parent), ClientDataSet1(&::data->SocketConnection1, 4)
{
    setObjectName(QStringLiteral("Fsystemconfig"));
    setWindowTitle(QStringLiteral("系统配置"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    BuildPages();
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    // Neither button is a default, so Enter in a field does not press OK.
    for (QPushButton* b : { SpeedButton1, SpeedButton2 })
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 560);
}

// Lookup uses the lowercased name, so "edit1" and "Edit1" find the same control; an unknown name
// gives nullptr.
QWidget* TFsystemconfig::Control(const QString& name) const { return m_controls.value(name.toLower()); }

void TFsystemconfig::BuildPages()
{
    // Every control made through the helpers below passes here. So m_controls holds them all, both
    // for Control() and for the Enter wiring at the end.
    auto named = [this](QWidget* w, const QString& name) {
        w->setObjectName(name);
        m_controls.insert(name.toLower(), w);
        return w;
    };
    auto edit = [&](const QString& name, QWidget* parent) { return static_cast<QLineEdit*>(named(new QLineEdit(parent), name)); };
    auto spin = [&](const QString& name, QWidget* parent, int low, int high, int value) {
        auto* s = static_cast<QSpinBox*>(named(new QSpinBox(parent), name));
        // The range is set before the value because a QSpinBox starts at 0 to 99, so setting 166
        // first would be clamped to 99.
        s->setRange(low, high);
        s->setValue(value);
        return s;
    };
    auto check = [&](int number, const char* caption, QWidget* parent) {
        return static_cast<QCheckBox*>(named(new QCheckBox(QString::fromUtf8(caption), parent), QStringLiteral("CheckBox%1").arg(number)));
    };
    auto time = [&](const QString& name, QWidget* parent, const QTime& value) {
        auto* t = static_cast<QTimeEdit*>(named(new QTimeEdit(parent), name));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->setTime(value);
        return t;
    };
    auto memo = [&](const QString& name, QWidget* parent) {
        auto* m = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(parent), name));
        m->setFixedHeight(44);
        return m;
    };
    // Lays out the boxes row by row, the given number of columns to a row. It returns the page and
    // grid so a caller can add rows below the boxes.
    auto checkPage = [&](const QString& title, const Check* begin, const Check* end, int columns) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        int i = 0;
        for (const Check* c = begin; c != end; ++c, ++i)
            grid->addWidget(check(c->number, c->caption, page), i / columns, i % columns);
        // An empty stretch row after the last box keeps the rows at the top. E.g. 11 start boxes
        // in 2 columns fill rows 0 to 5, the eleventh at row 5, column 0, and the stretch goes on
        // row 6.
        grid->setRowStretch(i / columns + 1, 1);
        PageControl1->addTab(page, title);
        return std::make_pair(page, grid);
    };

    // 本单位信息
    {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        // Edit numbers are not in caption order; the number, not the position, names each field.
        const QList<QPair<int, const char*>> edits = { { 1, "单位全名" }, { 2, "单位电话" }, { 3, "单位地址" },  { 12, "邮编" }, { 4, "税号" },
                                                       { 5, "开户银行" }, { 6, "帐号" },     { 13, "网址" },     { 14, "电子邮件" } };
        int row = 0;
        for (const auto& [number, caption] : edits) {
            grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
            grid->addWidget(edit(QStringLiteral("Edit%1").arg(number), page), row, 1);
            ++row;
        }
        grid->setRowStretch(row, 1);
        PageControl1->addTab(page, QStringLiteral("本单位信息"));
    }
    // 自动编号配置
    {
        auto* page = new QWidget;
        auto* box = new QVBoxLayout(page);
        const char* titles[] = { "零售客户自动编号配置", "批发客户自动编号配置", "供货商自动编号配置", "商品自动编号配置", "单据自动编号配置" };
        for (int i = 0; i < 5; ++i) {
            auto* group = new QGroupBox(QString::fromUtf8(titles[i]), page);
            auto* row = new QHBoxLayout(group);
            row->addWidget(new QLabel(QStringLiteral("编号前缀"), group));
            row->addWidget(edit(QStringLiteral("Edit%1").arg(7 + i), group));
            row->addWidget(new QLabel(QStringLiteral("当前号码"), group));
            // Prefix boxes are Edit7 to Edit11 and number boxes SpinEdit1 to SpinEdit5, in group
            // order. Each number box spans the full int range.
            row->addWidget(spin(QStringLiteral("SpinEdit%1").arg(1 + i), group, INT_MIN, INT_MAX, 0));
            box->addWidget(group);
        }
        box->addStretch();
        PageControl1->addTab(page, QStringLiteral("自动编号配置"));
    }
    // 启动配置
    {
        auto [page, grid] = checkPage(QStringLiteral("启动配置"), std::begin(kStartChecks), std::end(kStartChecks), 2);
        // Rows 0 to 5 hold the 11 boxes, so the extra fields start below them at row 7.
        const int row = 7;
        grid->addWidget(new QLabel(QStringLiteral("客户生日提前提醒天数"), page), row, 0);
        grid->addWidget(spin(QStringLiteral("SpinEdit6"), page, INT_MIN, INT_MAX, 0), row, 1);
        grid->addWidget(new QLabel(QStringLiteral("提醒未来几天内的事务"), page), row + 1, 0);
        grid->addWidget(spin(QStringLiteral("SpinEdit9"), page, INT_MIN, INT_MAX, 0), row + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("会员级别"), page), row + 2, 0);
        auto* combo = static_cast<QComboBox*>(named(new QComboBox(page), QStringLiteral("ComboBox1")));
        combo->addItems({ QString(), QStringLiteral("一级会员"), QStringLiteral("二级会员"), QStringLiteral("三级会员"), QStringLiteral("四级会员"),
                          QStringLiteral("五级会员"), QStringLiteral("六级会员"), QStringLiteral("七级会员") });
        // The list starts with an empty item, and no item is selected at first.
        combo->setCurrentIndex(-1);
        grid->addWidget(combo, row + 2, 1);
        grid->setRowStretch(row + 3, 1);
    }
    checkPage(QStringLiteral("打印配置"), std::begin(kPrintChecks), std::end(kPrintChecks), 2);
    // 积分打折配置
    {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        // 29 rows by 2 columns, with a points threshold and a discount rate in each row.
        StringGrid1 = new QTableWidget(29, 2, page);
        StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
        StringGrid1->setHorizontalHeaderLabels({ QStringLiteral("客户消费积分大于等于"), QStringLiteral("折扣率(0.00)") });
        QStringList levels;
        for (const char* l : { "一级会员", "二级会员", "三级会员", "四级会员", "五级会员", "六级会员", "七级会员" })
            levels << QString::fromUtf8(l);
        // The header list is padded to 29 with empty labels, so rows past the seventh level show
        // no header text.
        while (levels.size() < 29)
            levels << QString();
        StringGrid1->setVerticalHeaderLabels(levels);
        StringGrid1->setCornerButtonEnabled(false);
        StringGrid1->verticalHeader()->setFixedWidth(70);
        StringGrid1->verticalHeader()->setDefaultSectionSize(20);
        StringGrid1->setColumnWidth(0, 164);
        StringGrid1->setColumnWidth(1, 126);
        // Fixed at the header and column widths (70+164+126=360) plus 22, i.e. 382.
        StringGrid1->setFixedWidth(70 + 164 + 126 + 22);
        grid->addWidget(new QLabel(QStringLiteral("会员级别"), page), 0, 0);
        int row = 1;
        // Puts a caption in column 1 and its control in column 2 of the next row; column 0 is left
        // for the grid.
        auto labelled = [&](const char* caption, QWidget* w) {
            grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 1);
            grid->addWidget(w, row, 2);
            ++row;
        };
        labelled("介绍人能获得所介绍客户积分的比率(0.00)", edit(QStringLiteral("Edit18"), page));
        grid->addWidget(check(39, "零售单中可按介绍人的积分或级别打折", page), row++, 1, 1, 2);
        labelled("客户每购买一次商品所能获得的积分", edit(QStringLiteral("Edit17"), page));
        labelled("积分变为零的条件：折扣小于", edit(QStringLiteral("Edit16"), page));
        grid->addWidget(check(41, "零售或批发时按成交金额的一定比例给客户积分：积分比例(0.00)", page), row++, 1, 1, 2);
        labelled("", edit(QStringLiteral("Edit19"), page));
        grid->addWidget(check(11, "自动打折", page), row++, 1, 1, 2);
        RadioButton1 = static_cast<QRadioButton*>(named(new QRadioButton(QStringLiteral("按消费积分打折"), page), QStringLiteral("RadioButton1")));
        RadioButton2 = static_cast<QRadioButton*>(named(new QRadioButton(QStringLiteral("按会员级别打折"), page), QStringLiteral("RadioButton2")));
        // Both radio buttons share a parent and are auto-exclusive; discounting by consumption
        // points is the starting choice.
        RadioButton1->setChecked(true);
        grid->addWidget(RadioButton1, row++, 1, 1, 2);
        grid->addWidget(RadioButton2, row++, 1, 1, 2);
        // The grid is added last so it can span from row 1 down through every row used on its
        // right.
        grid->addWidget(StringGrid1, 1, 0, row, 1);
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(2, 1);
        PageControl1->addTab(page, QStringLiteral("积分打折配置"));
    }
    checkPage(QStringLiteral("查询配置"), std::begin(kQueryChecks), std::end(kQueryChecks), 1);
    {
        auto [page, grid] = checkPage(QStringLiteral("其它配置"), std::begin(kOtherChecks), std::end(kOtherChecks), 2);
        // 23 boxes in 2 columns fill rows 0 to 11, so the height field goes on row 12.
        const int row = 12;
        grid->addWidget(new QLabel(QStringLiteral("进货单细表的高度"), page), row, 0);
        // Range 166 to 60000, starting at the minimum.
        grid->addWidget(spin(QStringLiteral("SpinEdit8"), page, 166, 60000, 166), row, 1);
        grid->setRowStretch(row + 1, 1);
    }
    // 短信配置
    {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        grid->setVerticalSpacing(3);
        auto smsButton = [&](const QString& name, const QString& caption, const QString& memoName, QWidget* parent) {
            auto* b = static_cast<QPushButton*>(named(new QPushButton(caption, parent), name));
            b->setAutoDefault(false);
            // memoName is captured by value, so each button later passes its own memo's name to
            // ChooseSmsText.
            connect(b, &QPushButton::clicked, this, [this, memoName] { Guarded([this, memoName] { ChooseSmsText(memoName); }); });
            return b;
        };
        int row = 0;
        grid->addWidget(check(31, "自动接收短信", page), row, 0);
        grid->addWidget(new QLabel(QStringLiteral("自动接收短信的时间间隔"), page), row, 1);
        grid->addWidget(spin(QStringLiteral("SpinEdit7"), page, 5, 60000, 5), row, 2);
        grid->addWidget(new QLabel(QStringLiteral("分钟"), page), row++, 3);
        // One row: a check box, a send-time label and a time picker in HH:mm:ss.
        auto timed = [&](int number, const char* caption, const QString& picker, const QTime& at) {
            grid->addWidget(check(number, caption, page), row, 0);
            grid->addWidget(new QLabel(QStringLiteral("发送时间"), page), row, 1);
            grid->addWidget(time(picker, page, at), row++, 2);
        };
        // One row: a memo 44 pixels high across columns 1 to 3, and a button in column 4 that
        // chooses text for that memo.
        auto text = [&](const QString& memoName, const QString& button, const QString& buttonCaption) {
            grid->addWidget(new QLabel(QStringLiteral("短信内容"), page), row, 0, Qt::AlignRight | Qt::AlignTop);
            grid->addWidget(memo(memoName, page), row, 1, 1, 3);
            grid->addWidget(smsButton(button, buttonCaption, memoName, page), row++, 4, Qt::AlignTop);
        };
        timed(32, "客户生日定时自动发送", QStringLiteral("DateTimePicker1"), QTime(10, 0));
        text(QStringLiteral("Memo1"), QStringLiteral("SpeedButton9"), QStringLiteral("选择短信(&X)"));
        timed(33, "客户复查定时自动发送", QStringLiteral("DateTimePicker2"), QTime(10, 30));
        text(QStringLiteral("Memo2"), QStringLiteral("SpeedButton3"), QStringLiteral("选择短信(&D)"));
        // The due-task and return-visit rows have a time but no memo row of their own.
        timed(57, "事务到期定时自动发送", QStringLiteral("DateTimePicker4"), QTime(9, 0));
        timed(53, "客户回访定时自动发送", QStringLiteral("DateTimePicker3"), QTime(11, 0));
        // Three interval rows, Edit20 to Edit22. Each is followed by its memo, Memo4 to Memo6, and
        // its button, SpeedButton5 to SpeedButton7.
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(new QLabel(QStringLiteral("间隔天数"), page), row, 0, Qt::AlignRight);
            grid->addWidget(edit(QStringLiteral("Edit%1").arg(20 + i), page), row++, 1);
            text(QStringLiteral("Memo%1").arg(4 + i), QStringLiteral("SpeedButton%1").arg(5 + i), QStringLiteral("选择短信(&D)"));
        }
        grid->addWidget(check(38, "零售单审核后自动发送", page), row++, 0);
        text(QStringLiteral("Memo3"), QStringLiteral("SpeedButton4"), QStringLiteral("选择短信(&D)"));
        grid->addWidget(check(62, "支持长短信", page), row, 0);
        grid->addWidget(new QLabel(QStringLiteral("短信签名"), page), row, 1);
        grid->addWidget(edit(QStringLiteral("Edit15"), page), row++, 2, 1, 2);
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(3, 1);
        PageControl1->addTab(page, QStringLiteral("短信配置"));
    }
    // Enter moves on as Tab does in the single-line boxes.
    for (QWidget* w : m_controls) {
        // Runs after every page is built, so it reaches each line edit; a line edit made later
        // would not get this connection.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
}

void TFsystemconfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on every show, not only the first.
    Guarded([this] { FormShow(); });
}

void TFsystemconfig::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter walks the grid: from column 0 to column 1 of the same row, and from column 1 to
        // column 0 of the next row, stopping on the last row. With no current cell, row and column
        // are -1, so Enter goes to cell (0, 0).
        if (StringGrid1->hasFocus()) {
            const int row = StringGrid1->currentRow();
            const int column = StringGrid1->currentColumn();
            if (column == 0)
                StringGrid1->setCurrentCell(row, 1);
            else if (row + 1 < StringGrid1->rowCount())
                StringGrid1->setCurrentCell(row + 1, 0);
            return;
        }
        // QTimeEdit is a QAbstractSpinBox too, so the time pickers move on just like the spin
        // boxes.
        if (qobject_cast<QSpinBox*>(focusWidget()) || qobject_cast<QAbstractSpinBox*>(focusWidget()))
            focusNextChild();
        // With any other focus Enter is swallowed, so it never reaches the base handler or a
        // button.
        return;
    }
    QDialog::keyPressEvent(event);
}
