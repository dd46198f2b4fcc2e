#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The category tree window: the user picks a node of one of the category
// trees (its path goes to ChosenPath) and edits and saves the tree, which
// is stored as tree text in t_blob.
//
// Opening: set TreeKind, exec(), read Picked and, when true, ChosenPath.
class TFcchoose : public QDialog {
public:
    explicit TFcchoose(QWidget* parent = nullptr);
    ~TFcchoose() override;

    // ---- public fields, in declaration order
    QStringList RenamedPaths; // "old path=new path" of every rename
    QStringList DeletedPaths;
    QStringList AddedNames;   // texts given to new nodes
    QString EditOldPath;      // path of the node whose editing began last
    bool TreeMoved = false;
    QString ChosenPath;
    QString TreeKind;
    bool Picked = false;

    // ---- controls
    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* Edit1 = nullptr; // "所选类别", read-only
    QPushButton* SpeedButton19 = nullptr; // 添加同级节点
    QPushButton* SpeedButton1 = nullptr;  // 添加下级节点
    QPushButton* SpeedButton2 = nullptr;  // 编辑
    QPushButton* SpeedButton3 = nullptr;  // 删除
    QPushButton* SpeedButton4 = nullptr;  // 选中
    QPushButton* SpeedButton10 = nullptr; // 上移
    QPushButton* SpeedButton11 = nullptr; // 下移
    QPushButton* SpeedButton12 = nullptr; // 左移
    QPushButton* SpeedButton13 = nullptr; // 右移
    QPushButton* SpeedButton8 = nullptr;  // 保存类别树
    QPushButton* SpeedButton7 = nullptr;  // 清除
    QPushButton* SpeedButton5 = nullptr;  // 确定
    QPushButton* SpeedButton6 = nullptr;  // 取消
    QMenu* PopupMenu1 = nullptr;

    // ---- handlers
    void FormShow();
    void SpeedButton19Click(); // add a sibling
    void SpeedButton1Click();  // add a child
    void SpeedButton2Click();  // begin editing
    void SpeedButton3Click();  // delete
    void SpeedButton4Click();  // pick the selected node's path
    void SpeedButton10Click(); // up
    void SpeedButton11Click(); // down
    void SpeedButton12Click(); // left
    void SpeedButton13Click(); // right
    void SpeedButton8Click();  // save
    void SpeedButton7Click();  // clear the box
    void SpeedButton5Click();  // OK
    void SpeedButton6Click();  // cancel

    // Begins the in-place editing of item; false (and the box "此节点不能修改。")
    // for a fixed node.
    bool TreeView1Editing(QTreeWidgetItem* item);
    // Ends an edit of item with the entered text.
    void TreeView1Edited(QTreeWidgetItem* item, const QString& text);

    // The tree counts as changed.
    bool TreeChanged() const;
    // The tree text failed to load at show (invalid text).
    QString LoadError;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    QString ReadTreeRow(bool* exists);
    // Ucchoose_save.cpp: every node remembers the path it was read with, so
    // that the save can tell the server where each class went.
    void MarkReadPaths();
    QStringList MovedPaths() const;
    // The records kept under the node and its descendants (the places they
    // were read with); 0 for nodes added here.
    qint64 RecordsUnder(QTreeWidgetItem* item) const;
    // The refusal of a move that would shift a fixed root or carry a class
    // to another root; empty when the move may stay.
    QString MoveRefusal(const QStringList& rootsBefore, const QString& rootBefore, QTreeWidgetItem* item) const;
    // The first node without a name a path can hold, and its refusal.
    QTreeWidgetItem* BadlyNamedNode(QString* refusal) const;
    bool SaveTree();
    QString m_readText; // the tree text as read at show and after each save
    void AddNode(QTreeWidgetItem* parent, int index);
    void Move(bool (*move)(QTreeWidget*, QTreeWidgetItem*));
    void RefreshIcons();
    // Offers to save a changed tree as the window closes; false when a
    // close is under way already.
    bool BeginClose();
    bool m_shown = false;
    bool m_closing = false;
    // The clerk highlighted a node since the tree was read, 选中 or 清除: 确定 takes it.
    bool m_nodeHighlighted = false;
};
