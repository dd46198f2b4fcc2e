#pragma once
// The opening-balances window: before an account set starts business, the
// opening stock per store, the receivables and payables, the customers'
// spending and points, cash and bank, fixed assets, prepaid expenses and
// the goods borrowed in or lent out are listed here and changed row by row
// through writebegininfo. The opener sets OpeningMode and shows it modally.
#include "browser/openingsql.h"
#include "browser/stringgrid.h"
#include "shell/clientdataset.h"
#include "shell/metadata.h"

#include <QDialog>
#include <QList>
#include <QString>

class QFrame;
class QLabel;
class QToolButton;

class TFbegininfo : public QDialog {
public:
    explicit TFbegininfo(QWidget* parent = nullptr);
    ~TFbegininfo() override;

    // ---- opening field
    QString OpeningMode;

    // ---- state
    QString CurrentStoreId;
    QString DirectAmount = QStringLiteral("false");
    QString OpeningQueryCondition;
    bool OpeningQueried = false;
    double LastOpeningPrice = 0;
    int OpeningWidthTotal = 0;

    QFrame* Panel1;
    TStringGrid* StringGrid1;
    QFrame* StatusBar1;
    QList<QLabel*> Panels;          // the status-bar panels shown
    ClientDataSet ClientDataSet1;   // options, stores, the rows
    ClientDataSet ClientDataSet2;   // the operator's userinfo row

    Opening::Kind OpeningKind() const { return Opening::KindOf(OpeningMode); }
    // A button of the strip by its caption ("修改期初(&E)"); null when none.
    QToolButton* Button(const QString& caption) const;

    // ---- the list (Ubegininfo.cpp)
    void FormShow();
    void FormClose();
    void BuildOpeningGrid();
    void LayoutOpeningColumns(const QList<WritesetRow>& fields);
    void FillOpeningRows(const QList<WritesetRow>& fields, Opening::Fill fill, bool keyed = true);
    void ShowOpeningTotals();
    void ChooseOpeningStore();
    void QueryOpeningRows();
    QString OpeningStoreScope();
    // The mode's "主表字段" rows in ord order; onlyUsed: those with ifw.
    QList<WritesetRow> FieldRows(bool onlyUsed) const;
    // Column of a caption from column 2 on; -1 when the grid has none.
    int ColumnOf(const QString& caption) const;
    QString Cell(const QString& caption, int row) const;
    void SetCell(const QString& caption, int row, const QString& text);
    QString Key(int row) const;
    // Data rows that hold a line number.
    int FilledRows() const;

    // ---- editing (Ubegininfo_edit.cpp)
    void EditOpeningValue();
    void BatchEditOpeningStock();
    void ScanOpeningBarcode();
    void EnterLensOpeningStock();
    void AddBorrowedOpening();
    void DeleteBorrowedOpening();

    // ---- printing (Ubegininfo_print.cpp)
    void PrintOpeningGrid();
    static bool PrintAvailable();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeButtons();
    void SetStore(const QString& id, const QString& name);
    // writebegininfo "修改" for a key; true on "true", else "操作失败。".
    bool Write(const QString& key, const QString& pstring);
    // The stock edit of one row from its step 3; false when the dialog was
    // cancelled (*failed: the write was refused).
    bool EditStockRow(int row, bool* failed);
    // The stock dialog for a row's values (a cost of 0 proposes the last
    // price); empty when cancelled.
    QStringList AskStockValues(int row);
    // Sends the values typed for a row and shows them; false when refused.
    bool WriteStockRow(int row, const QString& quantity, const QString& value);
    void EditPairRow(int row);
    void ReloadBorrowed(bool afterAdd);
    void FinishRow(int row);
    QList<QToolButton*> m_buttons;
    bool m_loaded = false;
    Opening::Fill m_lastFill = Opening::Fill::First;
};

// The innermost open opening-balances window (null when none).
extern TFbegininfo* Fbegininfo;

// Registers TFbegininfo with the window registry (field OpeningMode).
void RegisterOpeningOpener();
