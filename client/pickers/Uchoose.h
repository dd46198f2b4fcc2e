#pragma once
#include "shell/clientdataset.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

class QPushButton;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The record picker: the user picks one record, or several goods, of the
// business database. The listed table and its columns come from the readset
// rows of the chooser name (ChooseMode); a category tree on the left
// filters the list.
//
// Opening: set ChooseMode (and the caption), the in fields it needs,
// exec(), read Picked and, when true, ResultSet, PickedIds or PickedPrice.
class TFchoose : public QDialog {
public:
    explicit TFchoose(QWidget* parent = nullptr);
    ~TFchoose() override;

    // ---- fields, in declaration order
    QString BaseSql;
    QString TableName;
    int ColumnWidthSum = 0;
    QString PickCountOrder = QStringLiteral("false");
    QString ChooseMode;       // in
    bool Picked = false;      // out
    QString ExtraCondition;   // in and out
    QString ChooseParam;      // in
    std::unique_ptr<ClientDataSet> ResultSet; // out, owned by the window
    QString PickStyle;        // in
    QString GoodsId;          // in ("价格选择")
    QString PickedPrice;      // out ("价格选择")
    QStringList PickedIds;    // out, ticked goods in ticking order
    QString StockStoreId;     // in ("商品选择")

    // ---- controls
    QTreeWidget* TreeView1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QPushButton* SpeedButton4 = nullptr;  // 选中
    QPushButton* SpeedButton2 = nullptr;  // 添加
    QPushButton* SpeedButton1 = nullptr;  // 选 / 修改
    QPushButton* SpeedButton5 = nullptr;  // 不选 / 删除
    QPushButton* SpeedButton8 = nullptr;  // 查询 / 上移
    QPushButton* SpeedButton6 = nullptr;  // 详细资料 / 下移
    QPushButton* SpeedButton7 = nullptr;  // 库存分布
    QPushButton* SpeedButton9 = nullptr;  // 全选
    QPushButton* SpeedButton10 = nullptr; // 全清
    QPushButton* SpeedButton3 = nullptr;  // 退出

    // The list (provider 1) and the single reads and statements (provider 2).
    std::unique_ptr<ClientDataSet> ClientDataSet1;
    std::unique_ptr<ClientDataSet> ClientDataSet2;

    // ---- handlers
    void FormShow();
    void TreeView1Change();
    void FillChooseGrid();
    void SpeedButton1Click();  // tick, or modify
    void SpeedButton5Click();  // untick, or delete
    void SpeedButton9Click();  // tick all
    void SpeedButton10Click(); // untick all
    void SpeedButton4Click();  // pick
    void SpeedButton2Click();  // add
    void SpeedButton6Click();  // details, or move down
    void SpeedButton7Click();  // stock per store
    void SpeedButton8Click();  // query, or move up
    void SpeedButton3Click();  // close
    void StringGrid1DblClick();

    // ---- grid access; rows count from 1 as the list's records do
    int RowCount() const; // the data rows shown (an empty list shows one blank row)
    int CurrentRow() const;
    void SetCurrentRow(int row);
    QString Cell(int row, int column) const;
    int ColumnCount() const;
    QString Header(int column) const;
    int HiddenCount() const { return m_hidden; }
    // The tree node selected; null when none.
    QTreeWidgetItem* SelectedNode() const;

    // The chooser's list is defined: its table and its columns in the
    // local metadata ("价格选择" needs none).
    bool DefinitionFound() const;
    // A chooser without its definition says so and opens no window.
    int exec() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs a handler: a statement the server refuses is told in the
    // picker's own words, every other error goes to the handler of all.
    void Run(const std::function<void()>& fn);
    void Say(std::exception_ptr error);
    void OpenList(const QString& sql);
    void ReopenList(int keepRow);
    void SetCell(int row, int column, const QString& text);
    void TickRow(int row);
    void UntickRow(int row);
    void RunPickCounter(const QString& id, bool ticked);
    void Tick();
    void Untick();
    void ModifyRecord();
    void DeleteRecords();
    void MoveValue(bool up);
    void ShowDetails();
    void QueryList();
    void FormClose();
    void ShowPrices();
    int WidthSum() const;
    bool IsDictionary() const;
    bool IsGoodsMulti() const;

    QStringList m_headers;
    int m_hidden = 0;
    bool m_shown = false;
    bool m_filling = false;
    // The list's statement holds a condition from outside the picker (the
    // opener's or the query's), not only its own.
    bool m_outsideCondition = false;
    QString m_caption;
};
