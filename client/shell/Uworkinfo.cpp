/*
 * A modal navigator that shows one of four stacked pages, chosen by NavMode on the first show.
 * Each page has a choose/exit strip and a tab widget of one-column grids, filled from
 * WorkinfoPageTabs, with unavailable rows greyed. The choose button, a double-click or Enter hands
 * the current row to Choose. On the wcheck page it either records ChosenDocKind and accepts, or
 * opens a TFwcheck entry window. On the other pages it runs the main window's matching menu
 * caption. RegisterWorkinfoOpener passes NavMode in and ChosenDocKind back out.
 */
#include "Uworkinfo.h"

#include "Uerror.h"
#include "Umain.h"
#include "openers.h"
#include "workinfo_lists.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each key is both a page widget's objectName and the key of m_pages, m_tabs and m_choose;
// CurrentPage reads it back from the objectName.
const char* const kPages[] = { "wcheck", "read", "wbaseinfo", "qcinfo" };

} // namespace

TFworkinfo::TFworkinfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"Fworkinfo"_s);
    setModal(true);
    resize(658, 479);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(u"Notebook1"_s);
    for (const char* page : kPages)
        m_pages.insert(QString::fromLatin1(page), Notebook1->addWidget(BuildPage(QString::fromLatin1(page))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Notebook1);
}

QWidget* TFworkinfo::BuildPage(const QString& page)
{
    auto* widget = new QWidget;
    widget->setObjectName(page);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(2, 2, 2, 2);
    auto* strip = new QHBoxLayout;
    auto* choose = new QPushButton(u"选中(&X)"_s, widget);
    auto* quit = new QPushButton(u"退出(&C)"_s, widget);
    choose->setAutoDefault(false);
    quit->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] { Guarded([this] { Choose(); }); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    strip->addWidget(choose);
    strip->addWidget(quit);
    strip->addStretch(1);
    column->addLayout(strip);
    m_choose.insert(page, choose);

    auto* tabs = new QTabWidget(widget);
    tabs->setObjectName(u"PageControl_"_s + page);
    // One grid per tab of the page. Every grid goes into m_grids, which eventFilter and Choose use
    // to recognise this dialog's own grids.
    for (const WorkinfoTab& tab : WorkinfoPageTabs(page)) {
        auto* grid = new QTableWidget(0, 1, tabs);
        grid->setColumnWidth(0, 426);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(18);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setHorizontalHeaderLabels({ page == u"wcheck"_s ? u"单据名称"_s : u"查询名称"_s });
        if (page == u"wbaseinfo"_s || page == u"qcinfo"_s)
            grid->horizontalHeader()->hide();
        grid->installEventFilter(this);
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { Guarded([this] { Choose(); }); });
        tabs->addTab(grid, tab.tab);
        m_grids.append(grid);
    }
    column->addWidget(tabs, 1);
    m_tabs.insert(page, tabs);
    return widget;
}

QTableWidget* TFworkinfo::Grid(const QString& page, int tab) const
{
    QTabWidget* tabs = m_tabs.value(page);
    return tabs ? qobject_cast<QTableWidget*>(tabs->widget(tab)) : nullptr;
}

QString TFworkinfo::CurrentPage() const
{
    return Notebook1->currentWidget() ? Notebook1->currentWidget()->objectName() : QString();
}

// wcheck rows are available in 业务选择 mode or when a TFwcheck opener is registered. Other rows
// depend on whether the main window offers their menu caption; without a main window they count as
// unavailable.
bool TFworkinfo::RowAvailable(const QString& page, const QString& navMode, const QString& row)
{
    if (page == u"wcheck"_s)
        return navMode == u"业务选择"_s || HasWindowOpener(u"TFwcheck"_s);
    return Fmain && Fmain->MenuCaptionAvailable(WorkinfoMenuCaption(row));
}

void TFworkinfo::Fill(const QString& page)
{
    const QList<WorkinfoTab> tabs = WorkinfoPageTabs(page);
    for (int t = 0; t < tabs.size(); ++t) {
        QTableWidget* grid = Grid(page, t);
        grid->setRowCount(int(tabs[t].rows.size()));
        for (int r = 0; r < tabs[t].rows.size(); ++r) {
            auto* cell = new QTableWidgetItem(tabs[t].rows[r]);
            // Unavailable rows are only greyed and stay selectable; the checks in ChooseDocument
            // and RunMenuCaption decide what a choice actually does.
            if (!RowAvailable(page, NavMode, tabs[t].rows[r]))
                cell->setForeground(QApplication::palette().color(QPalette::Disabled, QPalette::Text));
            grid->setItem(r, 0, cell);
        }
        if (grid->rowCount() > 0)
            grid->setCurrentCell(0, 0);
    }
}

void TFworkinfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs once, on the first show, so NavMode must be set before exec, as the registered
    // opener does.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFworkinfo::FormShow()
{
    const WorkinfoFace face = WorkinfoFaceOf(NavMode);
    // A NavMode with no page leaves the dialog untitled, and no page is filled.
    if (face.page.isEmpty())
        return;
    setWindowTitle(face.caption);
    Notebook1->setCurrentIndex(m_pages.value(face.page));
    Fill(face.page);
    m_tabs.value(face.page)->setCurrentIndex(0);
    if (QTableWidget* grid = Grid(face.page, 0))
        grid->setFocus();
}

void TFworkinfo::Choose()
{
    const QString page = CurrentPage();
    QTabWidget* tabs = m_tabs.value(page);
    if (!tabs)
        return;
    QTableWidget* grid = nullptr;
    // On the read page, Choose acts only when the focus widget is one of this dialog's grids.
    if (page == u"read"_s) {
        // The grid that holds the focus, or none.
        grid = qobject_cast<QTableWidget*>(QApplication::focusWidget());
        if (!grid || !m_grids.contains(grid) || grid->window() != this)
            return;
    } else {
        grid = qobject_cast<QTableWidget*>(tabs->currentWidget());
    }
    // Without a current row, or with an empty cell there, nothing happens.
    if (!grid || grid->currentRow() < 0 || !grid->item(grid->currentRow(), 0))
        return;
    const QString row = grid->item(grid->currentRow(), 0)->text();
    if (page == u"wcheck"_s)
        ChooseDocument(row);
    else
        RunMenuItem(row);
}

void TFworkinfo::ChooseDocument(const QString& row)
{
    // In selection mode the row's kind is stored for the caller and the dialog closes as accepted.
    if (NavMode == u"业务选择"_s) {
        ChosenDocKind = WorkinfoChosenKind(row);
        accept();
        return;
    }
    if (NavMode != u"业务录入"_s || !Fmain || !HasWindowOpener(u"TFwcheck"_s))
        return;
    const WorkinfoEntry entry = WorkinfoEntryOf(row);
    if (!Fmain->CheckRight(entry.right, true))
        return;
    // The sales scope is taken from the entry's flags, and retail is checked before wholesale.
    if (!Fmain->SalesScopeAllows(entry.retail ? NavScope::Retail : entry.wholesale ? NavScope::Wholesale : NavScope::None))
        return;
    // The entry window opens with the 添加 action, while this navigator stays open.
    WindowFields fields { { u"DocEntryName"_s, entry.docEntryName }, { u"DocAction"_s, u"添加"_s } };
    OpenWindow(u"TFwcheck"_s, fields);
}

void TFworkinfo::RunMenuItem(const QString& row)
{
    if (Fmain)
        Fmain->RunMenuCaption(WorkinfoMenuCaption(row));
}

bool TFworkinfo::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in any of this dialog's grids chooses the row and is consumed. Other keys and other
    // widgets pass through.
    if (event->type() == QEvent::KeyPress && m_grids.contains(qobject_cast<QTableWidget*>(watched))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { Choose(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterWorkinfoOpener()
{
    // The dialog lives on the stack for the duration of exec(). ChosenDocKind is written back
    // after any close, accepted or not.
    RegisterWindowOpener(u"TFworkinfo"_s, [](WindowFields& fields) {
        TFworkinfo navigator(Fmain);
        navigator.NavMode = fields.value(u"NavMode"_s);
        navigator.exec();
        fields.set(u"ChosenDocKind"_s, navigator.ChosenDocKind);
    });
}
