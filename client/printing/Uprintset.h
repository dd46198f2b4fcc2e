#pragma once
// The print window "打印设置": the one door through which the client's
// lists, documents, records and envelopes print. A caller stages its lines
// (printtemp), brings its layout's items up to date (PrintLayout), sets
// PrintName, PrintTable and PrintMemo, and either shows the window modally
// or prints directly: FormShow, SpeedButton11Click, FormClose.

#include "printing/printlayout.h"
#include "printing/printwindow.h"
#include "printing/umyReport.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class QSqlTableModel;

// A font held by one of the window's font dialogs: the face name as the
// layout stores it (a Windows face), its size and styles.
struct LayoutFontChoice {
    QString face = PrintLayout::kDefaultFace;
    int size = PrintLayout::kDefaultSize;
    QString style; // font style words
    QFont font() const { return PrintLayout::LayoutFont(face, size, style); }
};

// Runs a font dialog on a choice; false when cancelled. Tests replace it.
using FontChooser = std::function<bool(LayoutFontChoice& choice, QWidget* parent)>;
FontChooser SetFontChooser(FontChooser chooser);
bool ChooseFont(LayoutFontChoice& choice, QWidget* parent);

// Runs the picture dialog; the chosen file, or empty. Tests replace it.
using PictureChooser = std::function<QString(QWidget* parent)>;
PictureChooser SetPictureChooser(PictureChooser chooser);

// Asks a Yes/No question (caption "确认"); tests replace it.
using QuestionAsker = std::function<bool(const QString& text)>;
QuestionAsker SetQuestionAsker(QuestionAsker asker);
bool AskQuestion(const QString& text);

// The staged table of one item section: its grid and check list.
struct StagedSection {
    QString key;   // "表格", "上部", "下部", "表尾"
    QString table; // "listtemp", ...
    QString page;  // the page's title
    QListWidget* list = nullptr;
    QTableView* grid = nullptr;
    QSqlTableModel* model = nullptr;
};

class TFprintset : public PrintWindowBase {
public:
    explicit TFprintset(QWidget* parent = nullptr);
    ~TFprintset() override;

    // ---- opening contract
    QString PrintName;
    // The big title of a list whose layout has none (a report's name);
    // empty: the layout's name without its closing "打印".
    QString PrintTitle;
    QString PrintTable;     // a staged table of local.db; empty: none
    QStringList PrintMemo;  // the value of "名+多行" items
    // The items (by idstring or caption) whose values are figures: the
    // spreadsheet export writes those as numbers, every other value as text.
    QStringList FigureItems;
    QString Printed;        // "", "false" during a run, "true" after one
    QString BusinessDate;   // printed by "打印日期"; the main window's at creation

    // ---- handlers
    void FormShow() override;
    void FormClose() override;
    void ComboBox1Change();
    void CheckListClickCheck(int section, QListWidgetItem* item);
    void SpeedButton3Click();  // 添加项目
    void SpeedButton4Click();  // 删除项目
    void SpeedButton10Click(); // 预览
    void SpeedButton11Click(); // 打印
    void SpeedButton5Click();  // 电子表格
    void ChooseFontOf(int dialog); // FontDialog1 ... FontDialog5
    void ChoosePicture(QLineEdit* edit);

    // The write-back and the layout of the report; Part of every run.
    bool BuildReport();
    std::unique_ptr<TfmyReport> fmyReport;

    // ---- controls
    QTabWidget* PageControl1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QSpinBox* SpinEdit[24] = {}; // SpinEdit[1] ... SpinEdit[23]
    QCheckBox* CheckBox[10] = {}; // CheckBox[1] ... CheckBox[9]
    LayoutFontChoice FontDialog[6]; // FontDialog[1] ... FontDialog[5]
    StagedSection Sections[4];

    QSqlDatabase Db() const;
    // The rows of the layout as FormShow or the last add or delete read them.
    QList<PrintsetRow> Qprintset;
    void ReopenLayout();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ReloadSection(int section);
    // The controls take the defaults where the layout has no paper, no
    // margins, or, for a list, no big title.
    void SupplyLackingSetup();
    int CurrentSection() const; // -1 on 页面设置 and 其它设置
    void RunPrint(Report::Output output);
    bool WriteBack();
    void LayoutReport(TfmyReport& report, bool* ok);
};

// The window variable while a print window is open (null when none).
extern TFprintset* Fprintset;

// Registers "TFprintset" and "TFtmprintset" with the window openers.
void RegisterPrintingOpeners();
// The label window's opener (Utmprintset).
void RegisterLabelOpener();
