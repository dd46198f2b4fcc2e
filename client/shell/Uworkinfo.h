#pragma once
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

// The function navigator: the program's functions by group as one-column
// lists. Its opener sets NavMode ("业务录入", "业务选择", "业务查询",
// "基本信息录入", "期初建帐"), shows it modally and, in "业务选择", reads
// ChosenDocKind (empty when it was closed without a choice).
class TFworkinfo : public QDialog {
public:
    explicit TFworkinfo(QWidget* parent = nullptr);

    QString NavMode;
    QString ChosenDocKind;

    // Shows the page of NavMode, fills its lists and focuses the first.
    void FormShow();
    // "选中(&X)": acts on the chosen row of the page shown.
    void Choose();

    QStackedWidget* Notebook1 = nullptr;
    // The page shown ("wcheck", "read", "wbaseinfo", "qcinfo").
    QString CurrentPage() const;
    QTabWidget* Tabs(const QString& page) const { return m_tabs.value(page); }
    QTableWidget* Grid(const QString& page, int tab) const;
    QPushButton* ChooseButton(const QString& page) const { return m_choose.value(page); }
    // Whether a row is shown grey (its function is not in the client yet).
    static bool RowAvailable(const QString& page, const QString& navMode, const QString& row);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildPage(const QString& page);
    void Fill(const QString& page);
    void ChooseDocument(const QString& row);
    void RunMenuItem(const QString& row);

    bool m_shown = false;
    QHash<QString, int> m_pages;
    QHash<QString, QTabWidget*> m_tabs;
    QHash<QString, QPushButton*> m_choose;
    QList<QTableWidget*> m_grids;
};

void RegisterWorkinfoOpener();
