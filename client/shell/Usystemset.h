#pragma once
#include "systemsetdata.h"

#include <QDialog>
#include <QList>
#include <QSqlRecord>

class QComboBox;
class QPushButton;
class QTabWidget;
class RowGrid;

// The metadata editor: the rows of the field catalogue, the entry forms,
// the reports and pickers and the print layouts of local.db, edited row by
// row, one tab per table; the twin tables of the catalogue are made from
// its first tab.
class TFsystemset : public QDialog {
public:
    explicit TFsystemset(QWidget* parent = nullptr);

    // The controls of one tab. SetBox, CopyButton and PasteButton are null
    // on the catalogue tab, CreateButton on the others.
    struct Page {
        MetaEdit::Tab tab;
        QComboBox* NameBox = nullptr;
        QComboBox* SetBox = nullptr;
        QPushButton* OpenButton = nullptr;
        RowGrid* Grid = nullptr;
        QPushButton* AddButton = nullptr;
        QPushButton* InsertButton = nullptr;
        QPushButton* DeleteButton = nullptr;
        QPushButton* ClearButton = nullptr;
        QPushButton* CopyButton = nullptr;
        QPushButton* PasteButton = nullptr;
        QPushButton* CreateButton = nullptr;
        QList<QSqlRecord> copied;
    };

    QTabWidget* PageControl1 = nullptr;
    QPushButton* ExitButton = nullptr;
    Page& PageOf(MetaEdit::Tab tab) { return m_pages[int(tab)]; }

    // The actions of the buttons, for the tests as for the clicks.
    void OpenRows(MetaEdit::Tab tab);
    void AddRow(MetaEdit::Tab tab);
    void InsertRow(MetaEdit::Tab tab);
    void DeleteRow(MetaEdit::Tab tab);
    void ClearRows(MetaEdit::Tab tab);
    void CopyRows(MetaEdit::Tab tab);
    void PasteRows(MetaEdit::Tab tab);
    void CreateTwins();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage(MetaEdit::Tab tab, const QString& caption);
    void FillSelectors();
    void PostAll();
    bool NeedName(Page& p, const QString& text);

    Page m_pages[4];
};

// Registers "TFsystemset" and "TFset" with the window registry.
void RegisterSettingsOpeners();
