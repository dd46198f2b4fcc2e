/*
 * Runs the category tree dialog: the tree is read from the t_blob row named for TreeKind, then
 * nodes are added, renamed, deleted and moved in place, and the picked node's path goes to
 * ChosenPath on 确定. Every edit also records itself in RenamedPaths, DeletedPaths, AddedNames or
 * TreeMoved, and TreeChanged reads those four to decide whether 保存类别树 acts and whether a close
 * offers a save. Buttons, menu items, double-clicks and keys all lead into the same SpeedButton
 * handlers through Guarded. In-place edits end in TreeView1Edited through the delegate, and
 * FinishEditing forces that commit before handlers that read node texts.
 */
#include "Ucchoose.h"

#include "pickerlinks.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "sqltext.h"
#include "treetext.h"
#include "classpaths.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Appended to the window title after seven blanks by FormShow.
const QString kHint = QStringLiteral("【提示:选中某一节点后，可点击右边的按纽进行相应的操作。按下左右箭头可以收缩和伸展节点。】");

// Hands the text of a finished in-place edit to the window, which decides
// whether the node takes it.
class EditDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the tree, so it goes with it; edited receives the item and the
    // editor's raw text.
    EditDelegate(QTreeWidget* tree, std::function<void(QTreeWidgetItem*, const QString&)> edited)
        : QStyledItemDelegate(tree), m_tree(tree), m_edited(std::move(edited))
    {
    }
    // Replaces the default write into the model: the item's text is not set here, so a refused
    // name leaves the node as it was and only TreeView1Edited sets the text.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        // Only a line-edit editor on a live item is passed on; any other editor is ignored.
        if (line && item)
            m_edited(item, line->text());
    }

private:
    QTreeWidget* m_tree;
    std::function<void(QTreeWidgetItem*, const QString&)> m_edited;
};

// QTreeWidget::itemFromIndex is protected; the delegate needs it.
class TreeView : public QTreeWidget {
public:
    using QTreeWidget::itemFromIndex;
    using QTreeWidget::QTreeWidget;

    // A node still being named takes its text before a button acts on it
    // (the buttons take no focus, so the editor would stay open).
    void FinishEditing()
    {
        // Outside editing there is no editor to commit.
        if (state() != QAbstractItemView::EditingState)
            return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            // commitData runs setModelData of EditDelegate, hence TreeView1Edited, before the
            // editor closes; closing alone would drop the typed text.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// The closed folder shows normally and the open one while the node is selected; AddNode and
// RefreshIcons both use it.
QIcon NodeIcon(const QWidget* w)
{
    QIcon icon;
    icon.addPixmap(w->style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    icon.addPixmap(w->style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    return icon;
}

} // namespace

TFcchoose::TFcchoose(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fcchoose"));
    // Created as TreeView so that FinishEditing can later be reached by a static_cast on
    // TreeView1.
    auto* tree = new TreeView(this);
    TreeView1 = tree;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // No click or key opens an editor by itself: editing starts only through AddNode and
    // SpeedButton2Click, after TreeView1Editing has checked the node.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setItemDelegate(new EditDelegate(TreeView1, [this](QTreeWidgetItem* item, const QString& text) {
        Guarded([&] { TreeView1Edited(item, text); });
    }));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Keys are watched on the tree itself and mouse presses on its viewport, where they arrive;
    // see eventFilter.
    TreeView1->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The box is filled only by 选中, 确定 and 清除; its Return key means 确定 through the event filter.
    Edit1->setReadOnly(true);
    Edit1->installEventFilter(this);

    auto button = [this](const char* name, const QString& caption, void (TFcchoose::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the default, so Return is left to the event filter instead of pressing
        // a button.
        b->setAutoDefault(false);
        // With no focus taken by a button, a node editor stays open when one is clicked; handlers
        // that read node texts call FinishEditing first.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        return b;
    };
    SpeedButton19 = button("SpeedButton19", QStringLiteral("添加同级节点(&T)"), &TFcchoose::SpeedButton19Click);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("添加下级节点(&X)"), &TFcchoose::SpeedButton1Click);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("编辑(&I)"), &TFcchoose::SpeedButton2Click);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("删除(&D)"), &TFcchoose::SpeedButton3Click);
    SpeedButton4 = button("SpeedButton4", QStringLiteral("选中(&Z)"), &TFcchoose::SpeedButton4Click);
    SpeedButton10 = button("SpeedButton10", QStringLiteral("上移(&U)"), &TFcchoose::SpeedButton10Click);
    SpeedButton11 = button("SpeedButton11", QStringLiteral("下移(&N)"), &TFcchoose::SpeedButton11Click);
    SpeedButton12 = button("SpeedButton12", QStringLiteral("左移(&L)"), &TFcchoose::SpeedButton12Click);
    SpeedButton13 = button("SpeedButton13", QStringLiteral("右移(&R)"), &TFcchoose::SpeedButton13Click);
    SpeedButton8 = button("SpeedButton8", QStringLiteral("保存类别树(&S)"), &TFcchoose::SpeedButton8Click);
    SpeedButton7 = button("SpeedButton7", QStringLiteral("清除(&E)"), &TFcchoose::SpeedButton7Click);
    SpeedButton5 = button("SpeedButton5", QStringLiteral("确定(&O)"), &TFcchoose::SpeedButton5Click);
    SpeedButton6 = button("SpeedButton6", QStringLiteral("取消(&C)"), &TFcchoose::SpeedButton6Click);

    // The context menu offers the first five button actions; the node they act on is the one made
    // current by the mouse press in eventFilter.
    PopupMenu1 = new QMenu(this);
    auto item = [this](const QString& caption, void (TFcchoose::*handler)()) {
        PopupMenu1->addAction(caption, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    item(QStringLiteral("添加同级节点"), &TFcchoose::SpeedButton19Click);
    item(QStringLiteral("添加下级节点"), &TFcchoose::SpeedButton1Click);
    item(QStringLiteral("编辑"), &TFcchoose::SpeedButton2Click);
    item(QStringLiteral("删除"), &TFcchoose::SpeedButton3Click);
    item(QStringLiteral("选中"), &TFcchoose::SpeedButton4Click);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(TreeView1->viewport()->mapToGlobal(pos)); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { Guarded([this] { SpeedButton4Click(); }); });
    // Any change to a real current item counts as the clerk's highlight for 确定; FormShow, 选中 and
    // 清除 reset it.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) { m_nodeHighlighted = now != nullptr; });

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("类别："), this));
    left->addWidget(TreeView1, 1);
    auto* chosen = new QHBoxLayout;
    chosen->addWidget(new QLabel(QStringLiteral("所选类别："), this));
    chosen->addWidget(Edit1, 1);
    chosen->addWidget(SpeedButton7);
    left->addLayout(chosen);

    auto* right = new QVBoxLayout;
    for (QPushButton* b : { SpeedButton19, SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4 })
        right->addWidget(b);
    right->addSpacing(12);
    for (QPushButton* b : { SpeedButton10, SpeedButton11, SpeedButton12, SpeedButton13 })
        right->addWidget(b);
    right->addSpacing(12);
    right->addWidget(SpeedButton8);
    right->addStretch(1);
    right->addWidget(SpeedButton5);
    right->addWidget(SpeedButton6);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    setWindowTitle(QStringLiteral("类别选择"));
    resize(721, 499);
}

TFcchoose::~TFcchoose() = default;

// Centring and FormShow run only on the first show, not when the dialog is shown again.
void TFcchoose::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres the dialog in the available area, e.g. an area of 1920×1040 at the origin and a
        // 721×499 dialog put the top-left at (599,270).
        move(area.center() - rect().center());
    }
    Guarded([this] { FormShow(); });
}

// exists is set only when the t_blob row is found; an empty name or no data module gives an empty
// text as well as false.
QString TFcchoose::ReadTreeRow(bool* exists)
{
    *exists = false;
    const QString name = TreeBlobName(TreeKind);
    if (name.isEmpty() || !::data)
        return {};
    ClientDataSet qjm(&::data->SocketConnection1, 3);
    qjm.Open(QStringLiteral("select * from t_blob where f_name=") + SqlQuote(name));
    if (qjm.IsEmpty())
        return {};
    *exists = true;
    return qjm.Text(0, QStringLiteral("f_value"));
}

void TFcchoose::FormShow()
{
    // The big-font option of the business settings enlarges only the tree here.
    if (::data) {
        ClientDataSet options(&::data->SocketConnection1, 3);
        options.Open(QStringLiteral("select * from systemset where mkey='其它配置' and name='操作界面使用大字体'"));
        if (!options.IsEmpty() && options.Text(0, QStringLiteral("f_value")) == QStringLiteral("true")) {
            QFont font = TreeView1->font();
            font.setPointSize(12);
            TreeView1->setFont(font);
        }
    }
    bool exists = false;
    const QString text = ReadTreeRow(&exists);
    LoadError.clear();
    // A failed load keeps its message in LoadError, which later blocks saving; the read text is
    // kept as m_readText all the same.
    if (!LoadTreeText(TreeView1, text, &LoadError))
        ShowMessage(QStringLiteral("类别树的内容有错，不能载入。") + LoadError);
    m_readText = text;
    // Every node read now records its path, so later moves, deletes and record counts refer to
    // where each class stood at read time.
    MarkReadPaths();

    const QString caption = IsCustomerTreeKind(TreeKind) ? QStringLiteral("往来客商类别选择") : TreeKind + QStringLiteral("选择");
    Edit1->clear();
    RefreshIcons();
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    m_nodeHighlighted = false; // the tree just read has its current node by itself
    setWindowTitle(caption + QString(7, QLatin1Char(' ')) + kHint);
    TreeView1->setFocus();
}

// After a load every node gets the same folder icon; nodes added later get it in AddNode.
void TFcchoose::RefreshIcons()
{
    const QIcon icon = NodeIcon(this);
    for (QTreeWidgetItem* item : TreeItemsInOrder(TreeView1))
        item->setIcon(0, icon);
}

// A new node starts with empty text, so TreeView1Editing sets EditOldPath empty and the finished
// edit lists the name in AddedNames; an abandoned editor leaves the empty node in the tree.
void TFcchoose::AddNode(QTreeWidgetItem* parent, int index)
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setIcon(0, NodeIcon(this));
    if (parent) {
        parent->insertChild(index, item);
        // The parent is expanded so the new child and its editor are visible.
        parent->setExpanded(true);
    } else {
        TreeView1->insertTopLevelItem(index, item);
    }
    TreeView1->setCurrentItem(item);
    if (TreeView1Editing(item))
        TreeView1->editItem(item, 0);
}

// An empty tree gets its first top node; otherwise the new sibling goes after the last child of
// the current node's parent, or after the last top node.
void TFcchoose::SpeedButton19Click()
{
    if (TreeView1->topLevelItemCount() == 0) {
        AddNode(nullptr, 0);
        return;
    }
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected)
        return;
    // The top nodes of the account and customer trees are fixed in number, so no sibling is added
    // beside them; lower levels are free.
    if (!selected->parent()) {
        if (TreeKind == QStringLiteral("科目类别")) {
            ShowMessage(QStringLiteral("会计科目共分五大类，不能再添加新的类别。"));
            return;
        }
        if (IsCustomerTreeKind(TreeKind)) {
            ShowMessage(QStringLiteral("往来客商共分三大类，不能再添加新的类别。"));
            return;
        }
    }
    QTreeWidgetItem* parent = selected->parent();
    // E.g. the current node is the second of three children of P: the new node is inserted at
    // index 3, the end of P's children.
    AddNode(parent, parent ? parent->childCount() : TreeView1->topLevelItemCount());
}

void TFcchoose::SpeedButton1Click()
{
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected)
        return;
    // The child goes at the end of the current node's children, and the parent is expanded in
    // AddNode.
    AddNode(selected, selected->childCount());
}

void TFcchoose::SpeedButton2Click()
{
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected)
        return;
    if (TreeView1Editing(selected)) {
        // editItem opens an editor only on an item with ItemIsEditable, so the flag is added in
        // case the node lacks it.
        selected->setFlags(selected->flags() | Qt::ItemIsEditable);
        TreeView1->editItem(selected, 0);
    }
}

bool TFcchoose::TreeView1Editing(QTreeWidgetItem* item)
{
    // A fixed node is refused before any editor opens.
    if (IsUneditableNode(item->text(0), TreeKind)) {
        ShowMessage(QStringLiteral("此节点不能修改。"));
        return false;
    }
    // An empty EditOldPath marks a node still without a name, which TreeView1Edited treats as new;
    // otherwise it holds the node's full path before the rename.
    EditOldPath = item->text(0).isEmpty() ? QString() : ClassPath(item);
    return true;
}

// Runs once per finished in-place edit, through the delegate or FinishEditing.
void TFcchoose::TreeView1Edited(QTreeWidgetItem* item, const QString& typed)
{
    // Blanks around a name would be read back as depth: the name is kept
    // without them.
    const QString text = typed.trimmed();
    // A refused name leaves the node's text unchanged, since setModelData does not write it.
    const QString refusal = ClassNameRefusal(text);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    if (EditOldPath.isEmpty())
        AddedNames.append(text);
    QTreeWidgetItem* parent = item->parent();
    const int count = parent ? parent->childCount() : TreeView1->topLevelItemCount();
    // Names must differ only among siblings; the same name may stand on other levels.
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* other = parent ? parent->child(i) : TreeView1->topLevelItem(i);
        if (other != item && other->text(0) == text) {
            ShowMessage(QStringLiteral("同一层的节点名称不能相同。"));
            return;
        }
    }
    // E.g. a top node typed as X gives /X, and under a parent with path P it gives P/X. An
    // unchanged path records no rename, and a new node's entry has an empty left side.
    const QString newPath = (parent ? ClassPath(parent) : QString()) + QLatin1Char('/') + text;
    if (newPath != EditOldPath)
        RenamedPaths.append(EditOldPath + QLatin1Char('=') + newPath);
    item->setText(0, text);
}

void TFcchoose::SpeedButton3Click()
{
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected) {
        ShowMessage(QStringLiteral("请先选择需要删除的节点。"));
        return;
    }
    // Only fixed roots are protected by name; any lower node may go if it holds no records.
    if (!selected->parent() && IsUndeletableRoot(selected->text(0))) {
        ShowMessage(QStringLiteral("此节点不能删除。"));
        return;
    }
    // Records under a deleted class would stand under no node.
    if (const qint64 records = RecordsUnder(selected); records > 0) {
        // E.g. 3 records under a child class block the delete and the message carries the count 3.
        ShowMessage(QStringLiteral("此类别及其下级类别中还有%1个记录，不能删除。请先把这些记录移到其它类别。").arg(records));
        return;
    }
    if (!AskYesNo(QStringLiteral("删除此节点，将同时删除其下级节点，是否真的删除？")))
        return;
    // The path is recorded before delete takes the node and its whole subtree out of the tree.
    DeletedPaths.append(ClassPath(selected));
    delete selected;
}

void TFcchoose::SpeedButton4Click()
{
    // An open editor is committed first, so a name typed and then picked is the one taken.
    static_cast<TreeView*>(TreeView1)->FinishEditing();
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected)
        return;
    // The path goes into the box; 确定 later copies the box into ChosenPath.
    Edit1->setText(ClassPath(selected));
    Edit1->setFocus();
    // Picking consumes the highlight: 确定 now keeps the box unless another node is highlighted
    // after this.
    m_nodeHighlighted = false;
}

// Applies one of the four move functions to the current node, keeping a deep copy of all top nodes
// so that a refused move can be undone.
void TFcchoose::Move(bool (*move)(QTreeWidget*, QTreeWidgetItem*))
{
    QTreeWidgetItem* selected = TreeView1->currentItem();
    if (!selected) {
        ShowMessage(QStringLiteral("请先选中一个节点。"));
        return;
    }
    QList<QTreeWidgetItem*> before;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        before.append(TreeView1->topLevelItem(i)->clone());
    QStringList rootsBefore;
    for (QTreeWidgetItem* root : before)
        rootsBefore.append(root->text(0));
    const QTreeWidgetItem* root = selected;
    while (root->parent())
        root = root->parent();
    const QString rootBefore = root->text(0);
    const QString pathBefore = ClassPath(selected);
    // move tells whether it changed anything; an unmoved node needs no check.
    const bool moved = move(TreeView1, selected);
    const QString refusal = moved ? MoveRefusal(rootsBefore, rootBefore, selected) : QString();
    if (!refusal.isEmpty()) {
        // The tree as it stood before the move.
        TreeView1->clear();
        // clear deletes the moved items, selected included, and the copies take their place; the
        // node is then found again by its path before the move.
        TreeView1->addTopLevelItems(before);
        for (QTreeWidgetItem* item : TreeItemsInOrder(TreeView1))
            if (ClassPath(item) == pathBefore)
                TreeView1->setCurrentItem(item);
        ShowMessage(refusal);
        return;
    }
    // On success the copies are no longer needed.
    qDeleteAll(before);
    if (moved) {
        // TreeMoved alone marks this change; the moved paths themselves are worked out at save
        // from the read paths.
        TreeMoved = true;
        TreeView1->setCurrentItem(selected);
        TreeView1->scrollToItem(selected);
    }
}

void TFcchoose::SpeedButton10Click() { Move(MoveNodeUp); }
void TFcchoose::SpeedButton11Click() { Move(MoveNodeDown); }
void TFcchoose::SpeedButton12Click() { Move(MoveNodeLeft); }
void TFcchoose::SpeedButton13Click() { Move(MoveNodeRight); }

bool TFcchoose::TreeChanged() const
{
    // Any one of the four records being non-empty makes the tree changed, even when a later edit
    // returned it to how it was read.
    return !RenamedPaths.isEmpty() || !DeletedPaths.isEmpty() || !AddedNames.isEmpty() || TreeMoved;
}

// Saves through a fixed order of checks: commit the editor, right, change, load error, names,
// confirmation, then the server call.
void TFcchoose::SpeedButton8Click()
{
    // A name still being typed becomes part of the save.
    static_cast<TreeView*>(TreeView1)->FinishEditing();
    if (!PickerCheckRight(QStringLiteral("类别树管理权限"), true))
        return;
    // An unchanged tree is not saved and no question is asked.
    if (!TreeChanged())
        return;
    // A tree that could not be read shows less than is stored: saving it
    // would put what is shown in place of the whole tree.
    if (!LoadError.isEmpty()) {
        ShowMessage(QStringLiteral("类别树的内容有错，不能保存。") + LoadError);
        return;
    }
    QString refusal;
    // The first badly named node becomes current, so the clerk sees which one to rename.
    if (QTreeWidgetItem* bad = BadlyNamedNode(&refusal)) {
        TreeView1->setCurrentItem(bad);
        ShowMessage(refusal);
        return;
    }
    if (!AskYesNo(QStringLiteral("类别树保存后，将覆盖以前的类别树，是否真的保存？")))
        return;
    // A missing row is made by the server, so that no saved tree is lost
    // (the text and SMS trees are not in every account set).
    if (!TreeBlobName(TreeKind).isEmpty() && !SaveTree())
        return;
    // The change records are emptied only after a successful save, or when the kind has no blob
    // row name; a failed save keeps them, so a close still offers the save.
    RenamedPaths.clear();
    DeletedPaths.clear();
    AddedNames.clear();
    TreeMoved = false;
}

void TFcchoose::SpeedButton7Click()
{
    // 清除 empties the box and drops the highlight, so 确定 returns an empty path unless a node is
    // highlighted afterwards.
    Edit1->clear();
    m_nodeHighlighted = false;
}

void TFcchoose::SpeedButton5Click()
{
    // A node highlighted after the last 选中 or 清除 is the one meant.
    static_cast<TreeView*>(TreeView1)->FinishEditing();
    // E.g. 选中 on A, then a click on B: 确定 returns B's path, since the click set the highlight
    // after 选中.
    if (m_nodeHighlighted && TreeView1->currentItem())
        Edit1->setText(ClassPath(TreeView1->currentItem()));
    // Picked is set even with an empty box; the caller then reads an empty ChosenPath.
    Picked = true;
    ChosenPath = Edit1->text();
    // BeginClose may offer to save a changed tree; a close started while one is under way stops
    // here.
    if (!BeginClose())
        return;
    QDialog::accept();
}

bool TFcchoose::BeginClose()
{
    // The flag stops the save question being asked twice when a close starts again during it.
    if (m_closing)
        return false;
    m_closing = true;
    // The question and the save run under Guarded; the close goes on whatever the answer.
    Guarded([this] {
        if (TreeChanged() && AskYesNo(QStringLiteral("您修改了类别树，但没有保存，现在是否保存?")))
            SpeedButton8Click();
    });
    return true;
}

void TFcchoose::SpeedButton6Click()
{
    // Goes through reject so that 取消 offers the save as Esc does.
    reject();
}

void TFcchoose::reject()
{
    if (!BeginClose())
        return;
    // m_closing is cleared only after QDialog::reject has run, so any close requested meanwhile is
    // turned away.
    QDialog::reject();
    m_closing = false;
}

void TFcchoose::keyPressEvent(QKeyEvent* event)
{
    // Esc goes through reject, so the unsaved-tree question is asked.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFcchoose::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a node makes it current before the view's own handling, so a right-click menu
    // acts on the node under the mouse; the event is passed on.
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (QTreeWidgetItem* item = TreeView1->itemAt(mouse->position().toPoint()))
            TreeView1->setCurrentItem(item);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == TreeView1) { // while a node is edited its editor has the keys
        switch (key->key()) {
        // Left and right collapse or expand the whole tree, not only the current node.
        case Qt::Key_Left:
            TreeView1->collapseAll();
            return true;
        case Qt::Key_Right:
            TreeView1->expandAll();
            return true;
        // Return or Enter on the tree picks the node, as 选中 does.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Guarded([this] { SpeedButton4Click(); });
            return true;
        // F2 begins editing through the same check as 编辑.
        case Qt::Key_F2:
            Guarded([this] { SpeedButton2Click(); });
            return true;
        default:
            break;
        }
    }
    // Return in the path box confirms the dialog.
    if (watched == Edit1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        Guarded([this] { SpeedButton5Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
