#pragma once
#include "browser/stringgrid.h"
#include "reports/framework/chosenconditions.h"
#include "reports/framework/classwalk.h"
#include "reports/framework/computedhost.h"
#include "reports/framework/reportnames.h"
#include "reports/framework/resultgrid.h"
#include "reports/framework/standardquery.h"
#include "shell/clientdataset.h"
#include "shell/metadata.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The report window: every report of the client that one window shows,
// laid out from the report's readset rows (rname = ReportName). The opener
// sets ReportName (and optionally ReportParam and the custom condition
// text) and shows it modally.
class TFquery : public QDialog, public ComputedHost {
public:
    explicit TFquery(QWidget* parent = nullptr);
    ~TFquery() override;

    // What a computed report's run reads and fills (Uquery_computedhost.cpp).
    QString HostReportName() const override;
    QString HostClassFilter() const override;
    StandardQuery::ControlValue HostConditionValue(int ord) const override;
    ClientDataSet& HostResultData() override;
    ClientDataSet& HostLookUpData() override;
    QList<ReadsetRow>& HostResultRows() override;
    void HostLayOutHeader() override;
    void HostSetLastWhere(const QString& where) override;
    void HostClearRows() override;
    void HostShowRows(const Wire::RowSet& rows) override;
    void HostProgress(const QString& text) override;

    // ---- opening fields
    QString ReportName;
    QString ReportParam;

    // ---- state shared by the report's parts
    QString QueryMode;
    QString PriceMode;
    QString LastWhere;
    QString ClassFilter;
    QTreeWidget* ClassTree = nullptr;
    QTreeWidgetItem* ClassNode = nullptr;
    QString LargeFont;
    QString StatementByClass = QStringLiteral("false");
    bool CanSeeCost = false;
    bool CanSeeReceivables = false;
    bool CanSeePayables = false;
    bool TodayOnlySales = false;
    bool SingleCustomerOnly = false;
    bool OneTraderOnly = false;
    bool ShowZeroBalance = true;
    bool IncludeReversed = true;
    QString PeriodStart, PeriodEnd;
    QString CommissionTarget, CommissionRate;
    int FillRow = 1;
    QString StocktakeStore;
    QString OperatingStore;
    QString StatementFromDate, StatementToDate;
    QString EnvelopeContinuous;
    int GridWidthSum = 0;
    // 迟到早退查询: caption of the count -> (employee id -> count).
    QHash<QString, QHash<QString, QString>> AttendanceCounters;

    // ---- the form
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QScrollArea* ScrollBox1;
    QWidget* ScrollContents;
    QToolButton* SpeedButton1;  // 查询
    QToolButton* SpeedButton7;  // 按类查询
    QToolButton* SpeedButton19; // 条件设置
    QToolButton* SpeedButton3;  // 条件重置
    QPlainTextEdit* Memo1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QToolButton *SpeedButton4, *SpeedButton5, *SpeedButton6, *SpeedButton2, *SpeedButton12, *SpeedButton13, *SpeedButton8;
    QFrame* Bevel1;
    QLabel *Label1, *Label2, *Label3;
    TStringGrid* StringGrid1;
    QStatusBar* StatusBar1;
    QStatusBar* StatusBar2;
    QWidget* Panel2;
    QLabel* ProgressLabel;
    ClientDataSet ClientDataSet1; // the result of the standard query
    ClientDataSet ClientDataSet2; // settings, trees, scopes, look-ups
    ClientDataSet ClientDataSet3;
    StringMatrix& Grid() { return StringGrid1->Matrix(); }

    // ---- window (Uquery.cpp)
    void FormShow();
    void FormClose();
    void FormResize();
    // The query button of the common tab.
    void SpeedButton1Click();
    // Runs the report again the way it last ran (QueryMode), as the action
    // handlers and the sorting do after changing data or settings.
    void Rerun(bool showTotals = true);
    // The nineteen computed reports; their issues fill it.
    void BuildComputedReport(const QString& mode);
    // The custom query of the custom tab (Uquery_custom.cpp): mode
    // "一般查询" or "按类查询"; the reruns call it whenever QueryMode starts
    // with "自定义".
    void RunCustomQuery(const QString& mode);
    // ---- action bar (Uquery_actionbar.cpp)
    // The buttons of the report in Panel2 from (left, top); variant "按类"
    // while browsing by class.
    void BuildActionBar(int top, int left, const QString& variant);
    // Takes every button off Panel2; they are freed once their click ends.
    void ClearActionBar();

    // ---- sorting and column settings (Uquery_sort.cpp)
    void SortResults(QWidget* sender);
    void ShowResultColumnSettings();
    // 库存查询 under a price basis other than 成本均价: the price column from
    // the goods' price of that kind, the amount recomputed.
    void RepriceStock();

    // ---- printing (Uquery_print.cpp)
    void PrintResult();

    // ---- chart (Uquery_chart.cpp) and drawing
    void ShowResultChart();
    // Grid drawing (Uquery_draw.cpp): the whole visible part of the
    // current row shows selected; reversed documents of 经营历程查询 red.
    void InstallGridDrawing();
    void HighlightCurrentRow();
    // Called each time the rows so far are drawn, with their number (a
    // watcher such as a benchmark; nothing when not set).
    std::function<void(qint64 rows)> RowsDrawn;
    // A result read in frames is drawn when its first frame is in, then at
    // most once in this many milliseconds, and when its last is in.
    int RedrawMs = 250;
    // Progress text under the grid ("正在查询……", "已读取N行"), painted now.
    void ShowProgress(const QString& text);

    // ---- condition panel (Uquery_panel.cpp)
    void BuildConditionPanel();
    QString PanelReportName() const;
    // The first control of the window, in creation order, whose tag is ord.
    QWidget* ControlByTag(int ord) const;
    void SpeedButton3Click();  // reset
    void SpeedButton19Click(); // condition settings, common tab
    void SpeedButton8Click();  // condition settings, custom tab
    void PanelEditKeyDown(QWidget* sender);
    // A store condition holding a store's number: the field takes that
    // store's name; false when no store has that number.
    bool TypedStoreFound(const ReadsetRow& row, QLineEdit* edit);
    // The label-preceded edit of a caption (pre-fill from ReportParam).
    QLineEdit* EditAfterLabel(const QString& caption) const;
    QList<DefinitionRow> PanelRows;  // editable condition rows of the panel
    QList<DefinitionRow> CustomRows; // editable condition rows of the custom tab

    // ---- standard query (Uquery_standard.cpp)
    void RunStandardQuery(const QString& mode);
    // BuildGridHeader over the current result rows; answers the select list.
    QString BuildGridHeader();
    // The value of a condition row's control: the first control whose tag
    // is ord (exists false when there is none).
    StandardQuery::ControlValue ConditionValue(int ord) const;
    // Fills from ClientDataSet1's rows (or rows handed in) at FillRow.
    void FillResultGrid(const QString& className);
    // The same from rows handed in (a computed report's staged rows).
    void FillResultRows(const Wire::RowSet& rows, const QString& className);
    QList<ReadsetRow> ResultRows; // "查询结果" rows in use, by ord

    // ---- custom tab (Uquery_custom.cpp)
    void ComboBox1Change();     // the value control of the chosen item
    void ComboBox2Change();     // no value control for 为空 / 不为空
    void SpeedButton4Click();   // add the condition to the memo
    void Memo1Change();         // the connectors follow whether the memo is empty
    void SpeedButton5Click();   // reset
    void SpeedButton6Click();   // query
    void Speedutton2Click();    // save the condition text
    void SpeedButton13Click();  // load a condition text
    void CustomValueKeyDown(QWidget* sender);
    void CustomChooserClick(QWidget* sender);
    // The condition file's path: save true for the save dialog; empty when
    // cancelled. Tests put their own in its place.
    std::function<QString(bool save, const QString& folder)> ChooseConditionFile;

    // ---- by-class walk (Uquery_byclass.cpp)
    // The common tab's and the custom tab's "按类查询(&T)" and the walking
    // buttons "上一层(&U)" / "下一层(&N)" they create, by the sender's caption.
    void SpeedButton7Click(QWidget* sender);
    void SpeedButton12Click(QWidget* sender);
    // The categories of the level ClassNode shows (the roots with none).
    QList<ClassWalk::Category> ClassCategories() const;
    // A level runs one statement per category instead of one grouped
    // statement for all: the reference the grouped run gives the same as.
    bool LiteralClassLoop = false;

    // ---- totals (Uquery_totals.cpp)
    void ShowReportTotals();

    // ---- choosers (Uquery_choosers.cpp)
    void ChooseConditionValue(int ord, QWidget* sender);
    void ChooseCustomValue(int ord, QWidget* sender);

    // The registry of tagged controls in creation order.
    void RegisterControl(QWidget* w, int tag);
    QList<QPair<QPointer<QWidget>, int>> TaggedControls;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    ResultGrid::Context GridContext() const;
    // Runs the statement, streaming the rows into the grid through filler.
    void OpenInto(const QString& sql, ResultGrid::Filler& filler);
    void StageAndFill(const QString& stagedSelect, const QString& table);
    void SaveWidths();
    void ApplyLayout(const ReportNames::Layout& layout);
    void ApplyReportParam();
    void WireCustomTab();
    void WireClassWalk();
    // Runs work with the hourglass and the window disabled, restored also
    // when work throws.
    void RunBusy(const std::function<void()>& work);
    void ClassWalkClick(ClassWalk::Tab tab, const QString& caption);
    void RerunByClass(ClassWalk::Tab tab);
    void RunLimitedToClass(ClassWalk::Tab tab, const QString& path);
    void RunCustomByClass(const QList<ReadsetRow>& results, const QString& having);
    // The rows of each category of the level from one grouped statement
    // (Uquery_byclass.cpp), nothing for a category that needs its own; no
    // list at all when the level runs category by category. groupTerm and
    // having: what the statements per category group and filter by.
    std::optional<QList<std::optional<Wire::RowSet>>> FoldedClassLevel(const QList<ClassWalk::Category>& categories,
                                                                        const QString& groupTerm, const QString& having);
    // The common tab's by-class level, block by block under the categories.
    void FillClassLevel(const ResultGrid::Context& ctx);
    // One batch of a statement's rows into the grid through filler, drawn
    // now; read counts the rows so far.
    void DrawBatch(ResultGrid::Filler& filler, const Wire::RowSet& batch, qint64* read);
    // The rows read so far shown: the progress and the grid painted now.
    void ShowRowsRead(qint64 read);
    // The operator's scopes (none for the super user).
    StandardQuery::UserScope OperatorScope();
    bool m_shown = false;
};

// The rows of a result sorted by order ("order by …") in a local staged
// copy, with the result's column types.
Wire::RowSet SortedLocally(const Wire::RowSet& rows, const QString& order);
// The same through the staged table spxscx, whatever the order clause.
Wire::RowSet SortedByStaging(const Wire::RowSet& rows, const QString& order);
// The names the columns of rows are staged under (duplicates renamed).
QStringList StagedNames(const Wire::RowSet& rows);

// Registers the handlers the report window brings itself: column
// settings, sorting, printing, chart and closing.
void RegisterQueryFrameworkHandlers();

// Registers TFquery with the window registry (fields ReportName,
// ReportParam, Memo1).
void RegisterReportOpeners();
