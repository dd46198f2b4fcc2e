#pragma once
// The label window "条码打印设置": goods labels with a barcode on sheets,
// one kind of goods filling a sheet or one line of labels per goods record.
// Opened by the goods list (a client data set of goods) and by the purchase
// document (its lines staged in printtemp, each labelled as often as bought).

#include "printing/Umybarcode.h"
#include "printing/Uprintset.h"

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QSpinBox;
class QSqlTableModel;
class QTabWidget;
class QTableView;
class QToolButton;

inline const QString kPurchaseLabels = QStringLiteral("进货标签打印");

class TFtmprintset : public PrintWindowBase {
public:
    explicit TFtmprintset(QWidget* parent = nullptr);
    ~TFtmprintset() override;

    // ---- opening contract
    QString LabelPrintName;
    std::shared_ptr<RowSource> LabelGoodsSet; // the goods records (many kinds)
    QString LabelDocSet;                      // the staged purchase lines; empty: none
    int BarcodeLength = 0;
    QString LabelTitle;

    // ---- handlers
    void FormShow() override;
    void FormClose() override;
    void ComboBox1Change();
    void CheckListBox2ClickCheck(QListWidgetItem* item);
    void SpeedButton3Click();  // 添加项目
    void SpeedButton4Click();  // 删除项目
    void SpeedButton10Click(); // 预览
    void SpeedButton11Click(); // 打印
    void SpeedButton5Click();  // 电子表格
    bool BuildLabelReport();
    std::unique_ptr<Tfmybarcode> fmybarcode;
    // Labels per line of the purchase copies (set by the last build).
    int LabelsPerLine = 1;

    // ---- controls
    QTabWidget* PageControl1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QSpinBox* SpinEdit[17] = {}; // SpinEdit[1] ... SpinEdit[16]
    QCheckBox *CheckBox1, *CheckBox2;
    QComboBox* ComboBox2;
    QRadioButton* RadioButton[7] = {}; // RadioButton[1] ... RadioButton[6]
    QListWidget* CheckListBox2;
    QTableView* DBGrid2;
    QSqlTableModel* Quptemp = nullptr;
    LayoutFontChoice FontDialog[4]; // FontDialog[1] ... FontDialog[3]

    QList<PrintsetRow> Qprintset;
    QSqlDatabase Db() const;

private:
    void BuildControls();
    void Run(Report::Output output);
    void WriteBack(double gx, double gy);
    void MakePurchaseCopies();
};

extern TFtmprintset* Ftmprintset;

// The purchase copies of a line: q = quantity / labels per line, rounded up
// when it has a fraction; none for 0 or less.
int PurchaseCopies(double quantity, int labelsPerLine);
