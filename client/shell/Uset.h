#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class RowGrid;

// The field layout window: which fields a form shows and how (order,
// sizes, position, default, cursor start), or which conditions and result
// columns a report offers. The opener sets SetKind, SetName and
// SetTablePart or SetQueryPart, shows it modally and rebuilds itself when
// SetChanged comes back true.
class TFset : public QDialog {
public:
    explicit TFset(QWidget* parent = nullptr);

    QString PartTable;
    QString SetKind;      // "录入" or "查询"
    QString SetName;      // wname or rname
    QString SetQueryPart; // "查询条件" or "查询结果"
    QString SetTablePart; // "主表" or "细表"
    bool SetChanged = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    RowGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // 确定(&O)
    QPushButton* BitBtn2 = nullptr; // 取消(&C)
    QPushButton* BitBtn3 = nullptr; // 全选(&A)
    QPushButton* BitBtn4 = nullptr; // 全清(&E)

    // Fills the list and the working rows; showing the window does it once.
    void FormShow();
    void SelectAll();
    void ClearAll();
    void Save();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ItemChanged(QListWidgetItem* item);
    QString RowKind() const;
    bool m_shown = false;
    bool m_filling = false;
};
