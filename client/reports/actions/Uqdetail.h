#pragma once
#include "browser/stringgrid.h"
#include "detaildataset.h"
#include "detailgrid.h"
#include "shell/clientdataset.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QStatusBar;

// The detail window: one drill-down, ledger, comparison or distribution,
// read only, from the detail's readset rows. The opener sets DetailName
// (and ParentWhere, DetailPriceMode, DetailKey where the detail takes
// them) and shows it modally; showing it builds the condition strip, the
// columns and the buttons and runs the query.
// The stocktaking differences, and the mark the name of goods takes there
// when its stock moved after the sheet was made.
inline const QString kStocktakeDifferences = QStringLiteral("盘盈盘亏");
inline const QString kMovedSinceSheetMark = QStringLiteral("（盘点表生成后有进出库，未生成盘盈盘亏单）");

class TFqdetail : public QDialog {
public:
    explicit TFqdetail(QWidget* parent = nullptr);
    ~TFqdetail() override;

    // ---- opening fields
    QString DetailName;
    QString ParentWhere;
    QString DetailPriceMode;
    QString DetailKey;

    // ---- state
    bool DetailCanSeeCost = false;
    long double DetailOpeningAmount = 0;
    QString LastConditionValue;
    int ShownWidthSum = 0;

    QWidget* ScrollBox1;       // the condition strip, read only
    TStringGrid* StringGrid1;
    QWidget* Panel2;           // the button bar
    QStatusBar* StatusBar1;    // the totals
    ClientDataSet ClientDataSet1; // the detail's rows from the server
    ClientDataSet ClientDataSet2; // look-ups and statements
    DetailDataSet DetailData;     // the set that ran the detail

    // A button by its caption ("打印(&P)" …); null when none.
    QPushButton* Button(const QString& caption) const;
    // The texts of the status bar's panels.
    QStringList StatusTexts() const;
    // The texts of the condition strip: "caption=value" per condition.
    QStringList ConditionTexts() const;

    // ---- the window (Uqdetail.cpp)
    void FormShow();
    void FormClose();
    void BuildDetailConditions();
    // The grid's columns from the result rows; false after the message.
    bool BuildGridColumns();
    void StringGrid1DblClick();

    // ---- the query (Uqdetail_query.cpp)
    // Runs the detail, its rows drawn as they arrive: the first part at
    // once, then at most every RedrawMs, and at the end.
    void RunDetailQuery();
    // Called at each draw with the rows drawn so far.
    std::function<void(qint64 rows)> RowsDrawn;
    int RedrawMs = 250;
    void ShowDetailTotals();
    void MarkMovedSinceSheet(StringMatrix& m);

    // ---- the actions (Uqdetail_actions.cpp)
    void OpenDetailDocument();
    void ShowDetailColumnSettings();
    void DrillDetailFurther();
    void SortDetail();
    void SetDetailStoreLimits();
    void SetDetailGoodsLimits();
    void OpenCustomerCard();
    void RunAutoStockTakeAdjust();

    // ---- print and chart (Uqdetail_print.cpp)
    void PrintDetail();
    void ShowDetailChart();

    // The current row's key (column 0); "" when none.
    QString CurrentKey() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildButtons();
    QPushButton* AddButton(const QString& caption, int width, void (TFqdetail::*handler)());
    QString CurrentCell(const QString& caption) const;
    bool MayOpenDocument(const QString& entry, const QString& key);
    Detail::Definition m_definition;
    QList<int> m_shownOrder;
    QList<QPushButton*> m_buttons;
    int m_buttonX = 5;
    bool m_shown = false;
};

// RegisterDetailOpeners (openers.h) registers TFqdetail (fields
// DetailName, ParentWhere, DetailPriceMode, DetailKey) and TFchart.
