#pragma once
// The lens matrix picker: the user enters many lenses of one product at
// once. The product is chosen by its attributes (品名, 折射率, 膜层情况,
// 下加光, 弧度, 含水量, 类别); its lenses show as a matrix of sphere rows by
// cylinder columns in one sign quadrant; the user types a quantity (or a
// quantity "*" a price, a cost price in "镜片期初") into the cells of the
// powers wanted, and OK hands back the goods records of those powers with
// the value of each cell. The grid logic lives in jpmatrix.h.
//
// How a caller uses it
// --------------------
//   TFjpchoose w(this);
//   w.JpMode = "进货";               // "进货", "批发", "镜片期初", "镜片盘点"
//   w.HeaderValues = { "rq=2012-08-28", "djbh=…", "ksqm=…", … }; // or none
//   w.StoreName = …;                 // stock count and opening stock
//   w.exec();
//   if (w.Accepted)
//       for (const Jp::Pick& p : w.Picks) {
//           p.goods["id"], p.goods["name"] …  // the goods record
//           p.quantity, p.price              // the cell: "2" and "85" for 2*85
//           p.sphereIndex, p.cylinderIndex   // qgd / 0.25, sgd / 0.25
//       }
//
// Picks holds one element per goods record of ResultSet, in goods number
// order; every entered cell has at most one goods record (OK refuses a
// product whose choice leaves two goods records at one power, so a
// quantity never goes to several products). Cells entered for powers that
// have no goods record are not in Picks.
//
// The classic results are there too: ResultSet (all goods columns) and
// CellValues, one "sphere index*cylinder index=entry" line per entered cell
// ("5*2=2*85": sphere 1.25, cylinder 0.50; in "镜片期初" a lone quantity is
// written quantity*0). Read them before freeing the window.
//
// AskLensMatrix (below) does the whole opening in one call and can be
// replaced in the caller's tests.
#include "jpmatrix.h"
#include "shell/clientdataset.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class JpGridModel;
class JpCellDelegate;

class TFjpchoose : public QDialog {
public:
    explicit TFjpchoose(QWidget* parent = nullptr);
    ~TFjpchoose() override;

    // ---- public fields, in declaration order
    bool Accepted = false;                    // out: OK found goods
    std::unique_ptr<ClientDataSet> ResultSet; // out: the goods records, owned by the window
    QStringList CellValues;                   // out: one line per entered cell
    QString JpMode;                           // in
    QStringList HeaderValues;                 // in: key=value lines; empty: no header
    QString StoreName;                        // in: store of a stock count or opening stock
    QList<Jp::Pick> Picks;                    // out: each goods record with its cell

    // The texts of the grid (row 0 and column 0 are the labels).
    Jp::Matrix Matrix;

    // ---- controls
    QFrame* HeaderPanel = nullptr;
    QFrame* FooterPanel = nullptr;
    QFrame* ButtonPanel = nullptr;
    QLineEdit *EditRq = nullptr, *EditDjbh = nullptr, *EditKsqm = nullptr, *EditLxdh = nullptr, *EditJsr = nullptr,
              *EditFdck = nullptr, *EditSm = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLineEdit *EditPm = nullptr, *EditZsl = nullptr, *EditMcqk = nullptr, *EditXjg = nullptr, *EditHd = nullptr,
              *EditHsl = nullptr, *EditClass = nullptr, *EditLot = nullptr;
    QLineEdit* EditAccount = nullptr; // 收款帐户 / 付款帐户
    QLineEdit* Edit14 = nullptr;      // 成交金额
    QLineEdit* EditPaid = nullptr;    // 实收金额 / 实付金额
    QLabel* AccountLabel = nullptr;
    QLabel* PaidLabel = nullptr;
    QLabel* QuantityTotal = nullptr;  // beside "合计数量："
    QLabel* AmountTotal = nullptr;    // beside "合计金额："
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr, *RadioButton4 = nullptr;
    QTableView* StringGrid1 = nullptr;
    // attribute pickers
    QPushButton *SpeedButton1 = nullptr, *SpeedButton3 = nullptr, *SpeedButton2 = nullptr, *SpeedButton20 = nullptr,
                *SpeedButton10 = nullptr, *SpeedButton9 = nullptr, *SpeedButton18 = nullptr;
    // header pickers
    QPushButton *CustomerButton = nullptr, *HandlerButton = nullptr, *StoreButton = nullptr, *AccountButton = nullptr;
    // bottom row
    QPushButton *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr, *SpeedButton11 = nullptr,
                *SpeedButton12 = nullptr, *SpeedButton17 = nullptr, *SpeedButton19 = nullptr, *SpeedButton21 = nullptr,
                *PrintButton = nullptr, *SpeedButton5 = nullptr;

    // ---- handlers
    void FormShow();
    void RadioButton1Click();   // the quadrant changed
    void SpeedButton1Click();   // 品名
    void SpeedButton3Click();   // 折射率
    void SpeedButton2Click();   // 膜层情况
    void SpeedButton20Click();  // 下加光
    void SpeedButton10Click();  // 弧度
    void SpeedButton9Click();   // 含水量
    void SpeedButton18Click();  // 类别 (tree)
    void CustomerPick();        // 客商全名
    void HandlerPick();         // 经手人
    void StorePick();           // 分店仓库
    void AccountPick();         // 收款帐户 / 付款帐户
    void SpeedButton11Click();  // single entry style
    void SpeedButton12Click();  // batch style
    void SpeedButton6Click();   // range entry
    void SpeedButton7Click();   // clear
    void StringGrid1SelectCell(); // running totals
    void SpeedButton19Click();  // totals row and column
    void SpeedButton17Click();  // stock display
    void SpeedButton21Click();  // replenishment
    void Edit14Enter();         // deal amount
    void SpeedButton4Click();   // OK
    void SpeedButton5Click();   // cancel
    void PrintButtonClick();    // the matrix or the selected block printed
    static bool PrintAvailable();

    // ---- state read by the handlers
    QString Quadrant() const;
    Jp::Attributes CurrentAttributes() const;
    bool BatchStyle() const { return m_batch; }
    // The selected rectangle (the current cell in single style).
    Jp::Block SelectedBlock() const;
    void SelectBlock(const Jp::Block& block);
    Jp::Cell CurrentCell() const;
    void SetCurrentCell(int row, int col);
    // Cell texts through the grid (as a user's edit would set them).
    QString CellText(int row, int col) const { return Matrix.at(row, col); }
    void SetCellText(int row, int col, const QString& text);
    // Ends an open cell edit, keeping what was typed.
    void EndCellEdit();

    // ---- the pickers the window opens; tests replace them. A record
    // picker answers the picked record's columns; a tree picker the path.
    using RecordPicker = std::function<bool(const QString& chooseMode, const QString& caption,
                                            const QString& extraCondition, QHash<QString, QString>* row)>;
    static RecordPicker SetRecordPicker(RecordPicker picker);
    using TreePicker = std::function<bool(const QString& treeKind, QString* path)>;
    static TreePicker SetTreePicker(TreePicker picker);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void RefreshGrid();
    void ShowTotals(const Jp::Totals& totals);
    void FocusCell(const Jp::Cell& cell);
    void Refuse(const QString& text, const Jp::Cell& cell);
    void AttributePick(const QString& chooseMode, QLineEdit* field, const QString& column);
    bool PickRecord(const QString& chooseMode, const QString& caption, const QString& extra,
                    QHash<QString, QString>* row);
    QList<Jp::PowerValue> ReadPowers(const QString& sql, const QString& column);
    void OnEnter(QWidget* field);
    QLineEdit* HeaderField(const QString& key) const;

    JpGridModel* m_model = nullptr;
    JpCellDelegate* m_delegate = nullptr;
    bool m_batch = false;
    bool m_shown = false;
};

// The innermost open lens matrix picker (null when none).
extern TFjpchoose* Fjpchoose;

// The opening contract in one call: the window made, given its fields,
// shown modally, read and freed.
struct JpRequest {
    QString mode;
    QStringList headerValues;
    QString storeName;
};
struct JpOutcome {
    bool accepted = false;
    QStringList cellValues;
    QList<Jp::Pick> picks;
};
using LensMatrixRunner = std::function<JpOutcome(const JpRequest&)>;
LensMatrixRunner SetLensMatrixRunner(LensMatrixRunner runner);
JpOutcome AskLensMatrix(const JpRequest& request, QWidget* parent = nullptr);
