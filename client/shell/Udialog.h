#pragma once
#include "shell/clientdataset.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QCalendarWidget;
class QPlainTextEdit;
class QRadioButton;

// A run-time date picker: only its drop-down button shows; the chosen date
// is written into its field as yyyy-MM-dd.
class TDropDate : public QToolButton {
public:
    explicit TDropDate(QWidget* parent = nullptr);
    QDate date() const { return m_date; }
    // Sets the date and reports the change (as a pick in the calendar does).
    void setDate(const QDate& date);
    std::function<void(const QDate&)> onChange;

private:
    QDate m_date;
    QMenu* m_menu;
    QCalendarWidget* m_calendar;
};

// The client's multi-purpose modal input window. The opener sets DialogMode
// and Inputs, shows it modally, then reads Accepted and Results. The window
// builds the controls of its mode when it is first shown; OK evaluates the
// mode and either shows a message and stays, or fills Results and closes.
// Each family of modes lives in a file of its own (Udialog_<family>.cpp) and
// registers its block of modes with RegisterDialogModeBlock.
class TFdialog : public QDialog {
public:
    explicit TFdialog(QWidget* parent = nullptr);
    ~TFdialog() override;

    int FailedLogins = 0;   // wrong passwords of mode "用户登录"
    QString DialogMode;
    QStringList Results;    // empty after Cancel, Esc or the close box
    QStringList Inputs;
    bool Accepted = false;

    QGroupBox* GroupBox1;   // the prompt group; labels and fields live here
    QToolButton* OkButton = nullptr;
    QToolButton* CancelButton = nullptr;
    QTimer Timer1;          // disabled, 1 s: the clock of the sign-in mode
    ClientDataSet ClientDataSet1;
    ClientDataSet ClientDataSet2;
    ClientDataSet qjm;

    // ---- operations
    void BuildDialogLayout();
    void AcceptDialog();
    void CancelDialog();
    // The picker named by tag writes its pick into the first control whose
    // Tag is tag.
    void PickIntoDialogField(QWidget* sender, int tag);

    // ---- run-time controls, found by name without regard to letter case
    QWidget* Control(const QString& name) const;
    template <class T> T* Find(const QString& name) const { return dynamic_cast<T*>(Control(name)); }
    // The text of a field, a combo box, a label or a memo (lines joined by
    // CR LF) by name; "" when none.
    QString Text(const QString& name) const;
    // Every control the mode made, in creation order (the tab order).
    QList<QWidget*> Created() const;
    // Item i of Inputs; a missing item raises the list's index error.
    QString Input(int i) const;

    // ---- building blocks for the modes (positions inside the group)
    QLabel* AddLabel(const QString& text, int left, int top, const QString& name = {});
    QLineEdit* AddEdit(const QString& name, int left, int top, int width = 150);
    // A masked field: the typed text shows as "*".
    QLineEdit* AddMaskEdit(const QString& name, int left, int top, int width = 150);
    QComboBox* AddCombo(const QString& name, int left, int top, int width = 150);
    QCheckBox* AddCheckBox(const QString& name, const QString& text, int left, int top, int width);
    // A bottom-line bevel, 7 high.
    QFrame* AddBevel(int left, int top, int width);
    // A radio button in group (the prompt group when none).
    QRadioButton* AddRadio(const QString& name, const QString& caption, int left, int top, int width, QWidget* group = nullptr);
    // A further group box of the window, beside the prompt group.
    QGroupBox* AddGroup(const QString& title, const QRect& geometry);
    // A multi-line field with a vertical scroll bar; Enter starts a new line.
    QPlainTextEdit* AddMemo(const QString& name, int left, int top, int width, int height);
    // A date picker directly right of its field, writing into the field
    // named by DatePickerChange.
    TDropDate* AddDatePicker(const QString& name, QWidget* field);
    // A picker button right of field carrying the field's Tag.
    QToolButton* AddPickerButton(QWidget* field, int tag);
    // A button under the group, outside it.
    QToolButton* AddButton(const QString& caption, int left, int top, int width = 65, int height = 22);
    // A standard row at RowTop: the label at left 10, the field at label
    // right + 3, four higher, with its width. RowTop moves to the field's
    // bottom + gap.
    template <class W> W* Row(const QString& label, W* field, int gap = 10)
    {
        PlaceRow(label, field, gap);
        return field;
    }
    void PlaceRow(const QString& label, QWidget* field, int gap = 10);
    int RowTop = 30;

    // Sizes the group (width and height < 0: from the controls it holds,
    // + 10), lays out the button row under it and sizes and centres the
    // window. okOnlyRight: only OK, right-aligned under the group.
    void FinishLayout(int groupWidth = -1, int groupHeight = -1, int outerExtra = 27, bool okOnlyRight = false,
                      const QString& okCaption = QStringLiteral("确定(&A)"), const QString& cancelCaption = QStringLiteral("取消(&C)"));
    void SetPrompt(const QString& text);

    // Moves the focus to the next control, as the Tab key does.
    using QDialog::focusNextChild;

    // ---- shared field handlers
    void EnterNext(QWidget* field);
    void EnterAccepts(QWidget* field);
    void ComboEnterSearch(QComboBox* box);
    void DatePickerChange(const QString& pickerName, const QDate& date);
    // Any other key-down handler of a field; true when the key was handled.
    void OnKey(QWidget* field, std::function<bool(int key)> handler);

    // The field that gets the focus when the window is first shown (the
    // first field in creation order when not set).
    QPointer<QWidget> FocusOnShow;
    // An information box "提示" with OK.
    void Message(const QString& text) const;
    // Closes with the results the mode set.
    void CloseWithResults();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Adopt(QWidget* control, const QString& name);
    QList<QPointer<QWidget>> m_created;
    QHash<QObject*, std::function<bool(int)>> m_keys;
    bool m_built = false;
    bool m_closing = false;
};

// The window variable of the open input dialog (null when none).
extern TFdialog* Fdialog;

// One block of modes: the texts it serves, how it builds its controls, how
// OK evaluates them, and (optional) what it does at every closing.
struct DialogModeBlock {
    QStringList modes;
    std::function<void(TFdialog&)> build;
    std::function<void(TFdialog&)> accept;
    std::function<void(TFdialog&)> close;
};
void RegisterDialogModeBlock(DialogModeBlock block);
const DialogModeBlock* FindDialogModeBlock(const QString& mode);
bool DialogModeAvailable(const QString& mode);
// Every mode the dialog serves, in the order the families registered them.
QStringList DialogModeNames();

// The families of modes; each adds its register function here and one line
// in the table of every window and mode (registry/registry.cpp).
void RegisterLoginDialogModes(); // 用户登录, 修改密码, 用户密码, 日期录入, 当前日期, 选择帐套
void RegisterSignInDialogModes(); // 职员签到
void RegisterSortDialogModes();   // the sort and ranking modes
void RegisterBasisDialogModes();  // 价格方式, 毛利方式
void RegisterDueDateDialogModes(); // 往来期限, 单据应收期限, 单据应付期限
void RegisterGoodsDialogModes();  // 修改商品价格, 修改零售折扣, 修改商品折扣, 商品批量修改
void RegisterStockDialogModes();  // 盘点数量, 条码盘点, 期初条码扫描, 期初库存商品, 设置库存上下限, 设置单个仓库上下限
void RegisterCustomerDialogModes(); // 往来限额, 客商批量修改, 期初应收应付款, 期初客户消费金额, 其它科目期初, 权限范围
void RegisterValueDialogModes();  // 工资录入, 眼镜状态, 修改单据编号, 打印项目名称, 修改单据
void RegisterSmsDialogModes();    // 短信用户注册, 短信用户密码修改, 发送短信, 短信群发内容
void RegisterCardDialogModes();   // 储值卡充值, 储值卡消费, 刷卡
void RegisterLensDialogModes();   // 型号颜色范围录入, 度数范围录入, 镜片数量价格录入

// Shows the dialog modally (exec). Tests replace the runner to drive the
// dialog instead; Set* answers the previous one.
using DialogRunner = std::function<void(TFdialog&)>;
DialogRunner SetDialogRunner(DialogRunner runner);
void RunDialog(TFdialog& dialog);

// The opening contract in one call: create into Fdialog (the previous value
// kept and restored), set the mode and Inputs, show modally, read the
// outcome, free.
struct DialogOutcome {
    QStringList results;
    bool accepted = false;
};
DialogOutcome AskDialog(const QString& mode, const QStringList& inputs = {}, QWidget* parent = nullptr);

// The texts the dialog shows.
inline const QString kDialogCaption = QStringLiteral("对话框");
