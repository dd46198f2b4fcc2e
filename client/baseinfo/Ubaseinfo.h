#pragma once
// The list window of one base kind: customers, suppliers, employees, the
// records of one customer, templates, cards, stores, accounts, a month's
// salaries and the goods of every kind, listed in a grid from which they
// are queried, sorted, added, changed, deleted, changed in batches and sent
// SMS. The records themselves are edited in TFwbaseinfo.
#include "Uwbaseinfo.h"
#include "browser/stringgrid.h"
#include "shell/clientdataset.h"
#include "shell/metadata.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QFrame;
class QPushButton;
class QStackedWidget;

class TFbaseinfo : public QDialog, public BaseListSeam {
public:
    explicit TFbaseinfo(QWidget* parent = nullptr);
    ~TFbaseinfo() override;

    // ---- the opening contract
    QString ListKind;
    QString CustomerContext; // "id:number:name[:bp]" of the notes, affairs and medical records
    QString PayYear, PayMonth;

    // ---- state
    QString ListTable;
    QString ListBaseSql;
    QString LastGoodsQuery;
    QString Qbaseinfo; // the list statement last composed or run
    QList<WritesetRow> Qgetset; // the visible field rows, by ord

    // ---- components
    QFrame* Panel1 = nullptr;
    QStackedWidget* Notebook1 = nullptr; // page 0 "baseinfo", page 1 "pay"
    QFrame* Panel2 = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr, *SpeedButton8 = nullptr,
                *SpeedButton16 = nullptr, *SpeedButton17 = nullptr;
    QPushButton *SpeedButton9 = nullptr, *SpeedButton10 = nullptr, *SpeedButton11 = nullptr, *SpeedButton12 = nullptr,
                *SpeedButton13 = nullptr, *SpeedButton14 = nullptr, *SpeedButton15 = nullptr;
    std::unique_ptr<ClientDataSet> ClientDataSet1, ClientDataSet2;

    // The cells (row 0 captions, column 0 ids, column 1 row numbers).
    StringMatrix& Grid() { return StringGrid1->Matrix(); }
    // The current data row (0: none) and the selection's top and bottom.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    int SelectionTop() const;
    int SelectionBottom() const;
    // Repaints the grid after its cells changed.
    void GridChanged();

    // ---- the list
    void FormShow();
    void FillListGrid(const Wire::RowSet& rows);
    void ReloadGridRow(qint64 id, const QString& action) override;
    void SpeedButton1Click(); // 添加
    void SpeedButton2Click(); // 修改
    void SpeedButton3Click(); // 删除
    void SpeedButton4Click(); // 设置
    void SpeedButton5Click(); // 打印
    void SpeedButton7Click(); // the kind's side button
    void SpeedButton8Click(); // 查询
    void SortList();

    // ---- the salary page
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton14Click(); // 打印工资表
    void SpeedButton15Click(); // 打印工资条

    // ---- batch modify and group SMS
    void SpeedButton17Click();
    void SendGroupSms();

    // The prints of the list (打印, 打印信封, 打印标签, 打印工资表, 打印工资条)
    // come with the printing area, which attaches them here; a button whose
    // print is not attached stays disabled.
    using ListAction = std::function<void(TFbaseinfo&)>;
    static void AttachListAction(const QString& name, ListAction action);
    // Runs an attached action on this window; nothing when none is.
    void RunListAction(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetButtons();
    QString ReadScope(const QString& column);
    QStringList SelectColumns() const;
    QList<bool> FloatingColumns(const Wire::RowSet& rows) const;
    Wire::RowSet ShownRows(const Wire::RowSet& stored) const;
    void WidenToCaptions(StringMatrix& m) const;
    void RunList(const QString& sql);
    bool OpenEditor(const QString& action, const QString& id, bool withContext, qint64* savedId);
    bool EditAllowed(const QString& id);
    void DeleteOne(int row);
    void DeleteSelection();
    void GoodsBatch();
    void CustomerBatch();
    bool m_shown = false;
};

// The opener "TFbaseinfo" (in: ListKind, CustomerContext, PayYear,
// PayMonth), which keeps and restores Fbaseinfo around the window.
void RegisterBaseListOpeners();
// Attaches the list's prints (打印, 打印信封, 打印标签, 打印工资表,
// 打印工资条) to the list window.
void AttachBaseListPrints();
