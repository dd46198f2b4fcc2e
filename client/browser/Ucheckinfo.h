#pragma once
#include "browser/stringgrid.h"
#include "shell/clientdataset.h"
#include "shell/metadata.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

class QStackedWidget;
class QToolButton;

// The document browser: one of eight lists of business documents (drafts,
// templates, the business history, open and executed orders) with the
// actions of each list above the grid. The opener sets BrowseMode (and the
// dates and the type filter where the list takes them) and shows it
// modally; showing it loads the list.
class TFcheckinfo : public QDialog {
public:
    explicit TFcheckinfo(QWidget* parent = nullptr);
    ~TFcheckinfo() override;

    // ---- opening fields
    QString BrowseMode;
    QString StartDate;
    QString EndDate;
    QString DocKindFilter;

    // ---- state
    bool ShowReversed = true;
    int ShownWidthTotal = 0;
    QString BaseQuery;

    TStringGrid* StringGrid1;
    QStackedWidget* Notebook1;
    ClientDataSet ClientDataSet1;   // the list
    ClientDataSet ClientDataSet2;   // look-ups and statements

    // A button by its object name ("SpeedButton2" …); null when none.
    QToolButton* Button(const QString& name) const;

    // ---- the list (Ucheckinfo.cpp)
    // The mode load; also the refresh. Errors travel to the caller.
    void FormShow();
    // Writes changed column widths back into the definitions.
    void FormClose();
    QString CurrentDocId() const;
    QString CurrentDocType();
    // The current row's cell under a caption; "" when no column has it.
    QString CurrentCell(const QString& caption) const;
    int ColumnOf(const QString& caption, int from = 0) const;
    void StringGrid1DblClick();
    void SpeedButton30Click();  // draft sort
    void SpeedButton29Click();  // history sort and reversal filter
    void SpeedButton33Click();  // order query
    // Called each time the list's rows so far are drawn, with their number
    // (a watcher such as a benchmark; nothing when not set).
    std::function<void(qint64 rows)> RowsDrawn;
    // The list is drawn when the first frame of its rows is in, then at
    // most once in this many milliseconds, and when the last is in.
    int RedrawMs = 250;

    // ---- shared steps of the actions (Ucheckinfo_steps.cpp)
    void RefreshKeepRow();
    void RemoveCurrentRow();
    bool CheckSellScope(const QString& entry);
    bool CheckOwnDocument(const QString& restriction, const QString& refusal);
    // Opens the document window; true when it saved the document.
    // *linked gets the pending linked sale of a processing document.
    bool OpenDocument(const QString& entry, const QString& action, const QString& id, qint64* linked = nullptr);
    // Asks the question, deletes the listed document on the server and takes
    // its row out; a refusal of the server ("false") says so and refreshes.
    void DeleteListed(const QString& question, const QString& id);
    // Asks, calls the generator with the current id and opens the new
    // draft in the entry; "false" shows the failure.
    void ConvertAndOpen(const QString& question, const QString& method, const QString& entry);
    // One text field of a look-up; "" when no row.
    QString LookUp(const QString& sql, const QString& field);

    // ---- drafts and history (Ucheckinfo_actions.cpp)
    void SpeedButton2Click();   // modify a draft
    void SpeedButton3Click();   // delete a draft
    void SpeedButton4Click();   // batch audit
    void SpeedButton7Click();   // view a document
    void SpeedButton8Click();   // red-letter reversal
    void SpeedButton28Click();  // correct header columns
    void SpeedButton27Click();  // make a template

    // ---- orders and templates (Ucheckinfo_orders.cpp)
    void ModifyOrder();         // SpeedButton10Click, SpeedButton14Click
    void DeleteOrder();         // SpeedButton18Click, SpeedButton19Click
    void MarkExecuted();        // SpeedButton12Click, SpeedButton16Click
    void SpeedButton11Click();  // purchase from a purchase order
    void SpeedButton15Click();  // sale from a sales or retail order
    void SpeedButton34Click();  // purchase order from a sales order
    void SpeedButton25Click();  // view an executed order
    void SpeedButton22Click();  // modify a template
    void SpeedButton23Click();  // delete a template
    void SpeedButton24Click();  // document from a template

    // ---- printing (Ucheckinfo_print.cpp)
    // The layout a list prints through; "" for the templates.
    static QString PrintLayoutName(const QString& mode);
    void PrintList();
    // Whether the print window is there to print with.
    static bool PrintAvailable();
    // The history's rows that are red-letter copies of reversed documents.
    QSet<int> RedLetterRows();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    QToolButton* AddButton(QWidget* page, const QString& name, const QString& caption, void (TFcheckinfo::*handler)());
    // Runs sql into the list under the columns of results, the grid
    // filled and drawn as the rows arrive (Ucheckinfo_rows.cpp); a
    // statement the server refuses leaves the grid as it was.
    void OpenRows(const QString& sql, const QList<ReadsetRow>& results);
    void SaveSortChoice(const QString& rname, const QString& order);
    // The current sorted choice of the stored "排序" row; "" when none.
    QString StoredOrder(const QString& rname) const;
    QHash<QString, QToolButton*> m_buttons;
    QList<ReadsetRow> m_results;
    bool m_loaded = false;
};

// The right of a document type: type + suffix, the two sales kinds both
// as "销售单" + suffix.
QString DocRightName(const QString& type, const QString& suffix);

// Registers TFcheckinfo with the window registry (fields BrowseMode,
// StartDate, EndDate, DocKindFilter).
void RegisterBrowserOpeners();
