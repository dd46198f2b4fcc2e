/*
 * Builds the input dialog's controls on its first show and checks what was entered. The
 * constructor only sets the title and makes the dialog modal. setVisible builds the controls once,
 * and only in the mode "创建帐套", so DialogMode and Inputs must be set before the dialog shows.
 * OkClick trims the name and passes both entries to AccountSets::CheckDialogEntries; only when no
 * message comes back does it fill Results and accept.
 */
#include "Udialog.h"

#include "startup/accountsets.h"
#include "messagebox.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

TFdialog::TFdialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("对话框"));
    setModal(true);
}

// Building here lets the opener set DialogMode and Inputs after construction; m_built keeps a
// second show from adding a second set of controls.
void TFdialog::setVisible(bool visible)
{
    if (visible && !m_built)
        BuildDialog();
    QDialog::setVisible(visible);
}

void TFdialog::BuildDialog()
{
    m_built = true;
    // In any other mode the dialog stays empty, and m_built is already set, so a later change of
    // DialogMode builds nothing.
    if (DialogMode != QStringLiteral("创建帐套"))
        return;
    setWindowTitle(QStringLiteral("创建帐套"));

    m_group = new QGroupBox(QStringLiteral("请输入帐套名称和数据库名称"), this);
    m_group->move(10, 10);

    auto* label1 = new QLabel(QStringLiteral("帐套名称"), m_group);
    label1->adjustSize();
    label1->move(10, 30);
    m_edit1 = new QLineEdit(m_group);
    m_edit1->setObjectName(QStringLiteral("edit1"));
    m_edit1->setGeometry(label1->x() + label1->width() + 3, label1->y() - 4, 200, m_edit1->sizeHint().height());

    auto* label2 = new QLabel(QStringLiteral("数据库名称(不能使用中文)"), m_group);
    label2->adjustSize();
    label2->move(10, m_edit1->y() + m_edit1->height() + 15);
    m_edit2 = new QLineEdit(m_group);
    m_edit2->setObjectName(QStringLiteral("edit2"));
    // The database name becomes a file name: letters, digits and "_".
    m_edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), m_edit2));
    m_edit2->setGeometry(label2->x() + label2->width() + 3, label2->y() - 4, 200, m_edit2->sizeHint().height());

    // The group fits its contents with 10 pixels to spare.
    int right = 0, bottom = 0;
    for (QWidget* w : { static_cast<QWidget*>(label1), static_cast<QWidget*>(m_edit1), static_cast<QWidget*>(label2), static_cast<QWidget*>(m_edit2) }) {
        right = qMax(right, w->x() + w->width());
        bottom = qMax(bottom, w->y() + w->height());
    }
    m_group->resize(right + 10, bottom + 10);

    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setGeometry(m_group->x(), m_group->y() + m_group->height() + 5, 65, 22);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setGeometry(ok->x() + ok->width() + 3, ok->y(), 65, 22);
    // With neither button default, Enter presses no button and is left to the returnPressed
    // connections below.
    for (QPushButton* b : { ok, cancel }) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ok, &QPushButton::clicked, this, &TFdialog::OkClick);
    connect(cancel, &QPushButton::clicked, this, &TFdialog::reject);
    // Enter in the name moves on; Enter in the database name confirms.
    connect(m_edit1, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(m_edit2, &QLineEdit::returnPressed, this, &TFdialog::OkClick);

    // value() returns an empty string for a missing entry, so an empty Inputs starts both fields
    // empty.
    m_edit1->setText(Inputs.value(0));
    m_edit2->setText(Inputs.value(1));
    setFixedSize(m_group->x() + m_group->width() + 10, ok->y() + ok->height() + 10);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_edit1->setFocus();
}

void TFdialog::OkClick()
{
    // Without the controls (another mode, or a call before the first show) there is nothing to
    // read.
    if (DialogMode != QStringLiteral("创建帐套") || !m_edit1)
        return;
    // A name is taken without the spaces around it: a name of spaces is no name.
    const QString name = m_edit1->text().trimmed();
    const QString message = AccountSets::CheckDialogEntries(name, m_edit2->text());
    if (!message.isEmpty()) {
        ShowMessage(this, message, QStringLiteral("提示"));
        (name.isEmpty() ? m_edit1 : m_edit2)->setFocus();
        return;
    }
    // Results is replaced, not added to, so it holds exactly the trimmed name and the database
    // name as typed.
    Results.clear();
    Results << name << m_edit2->text();
    accept();
}
