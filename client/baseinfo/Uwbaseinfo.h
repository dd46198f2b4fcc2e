#pragma once
// The record editor: one window in which a record of every base kind
// (customers with their prescriptions, goods, suppliers, employees, stores,
// accounts, cards, notes, affairs, messages, salary rows, dictionary values,
// opening loans) is added, changed or viewed. It has no fixed fields: each
// time it is shown it lays out the writeset rows of its entry kind over a
// one-row record buffer, and saves through the server's record writers.
#include "entry/docsave.h"
#include "entry/formbinding.h"
#include "shell/clientdataset.h"
#include "shell/metadata.h"
#include "shell/openers.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// What the record editor asks of the list window of the base lists (the
// window comes with its own issue and registers itself in Fbaseinfo).
class BaseListSeam {
public:
    virtual ~BaseListSeam() = default;
    // Shows the row of the record id after an action ("添加").
    virtual void ReloadGridRow(qint64 id, const QString& action) = 0;
};
// The open list window; empty while none is open.
extern BaseListSeam* Fbaseinfo;

class TFwbaseinfo : public QDialog {
public:
    explicit TFwbaseinfo(QWidget* parent = nullptr);
    ~TFwbaseinfo() override;

    // ---- the opening contract
    QString EntryKind;       // kind name + "录入"
    QString EntryAction;     // "添加", "修改", "查看"
    qint64 RecordId = 0;     // in: the record; out: the record saved last
    QString PayYear, PayMonth;
    QString CustomerContext; // "id:number:name", or a message's receiver
    QString PickMode;
    bool RecordSaved = false;

    // ---- state
    QString EntryTable;
    bool HasAutoNumber = false;
    qint64 AutoNumberCounter = 0;
    QString AutoNumberPrefix;
    // The field of the automatic number and the number proposed in it; a
    // number the user typed over the proposal is saved as typed.
    QString AutoNumberField, ProposedNumber;
    double OpeningQtyBefore = 0, OpeningMoneyBefore = 0;
    bool BatchEntryActive = false;

    // The record buffer (never posted) and whether it holds a row.
    DocSave::RecordBuffer Qbaseinfo;
    bool BufferOpen = false;
    // The visible field rows of the kind, by ord.
    QList<WritesetRow> Qgetset;

    // ---- fixed components
    QFrame* Panel1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr, *SpeedButton8 = nullptr,
                *SpeedButton9 = nullptr;
    std::unique_ptr<ClientDataSet> ClientDataSet1, ClientDataSet2, ClientDataSet3;

    // ---- building
    void FormShow();
    void BuildEditForm();
    // Frees the field controls and shows the window again with the current
    // action and record.
    void Rebuild();
    // The field area (the scroll box's content).
    QWidget* FieldArea() const { return m_work; }
    // The first control carrying the row's ord as tag.
    QWidget* ControlOfOrd(int ord) const;
    QWidget* NamedControl(const QString& name) const;
    // A buffer field changed by the program: its controls show it.
    void SetFieldText(const QString& field, const QString& text);
    bool MessageView() const { return m_messageView; }

    // ---- saving (存盘退出, 存盘继续 and the Enter walk)
    bool SaveRecord();
    // The record is numbered by the server: its number field holds the
    // proposal (or nothing), not a number of the user's.
    bool TakesAutoNumber() const;
    // ProposedNumber: the next automatic number that no record holds.
    void ProposeFreeNumber();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

    // ---- field input
    void ChooseFieldValue(int tag, QWidget* control);
    // Enter in a field control; true when the key was taken.
    bool FieldEditKeyDown(QWidget* control);
    void ChooserEditExit(QWidget* control);
    // The record picker of a chooser field opened with a condition; the
    // pick goes into the field and the focus moves on.
    void PickIntoField(const WritesetRow& row, QWidget* edit, const QString& condition);
    void FillCostPrice(QLineEdit* edit);
    void ComposeGoodsFullName(QLineEdit* edit);

    // ---- messages and the one-record print
    void PreviousMessage();
    void NextMessage();
    void ReplyMessage();
    void PrintRecord();

    // ---- batch goods entry
    void BatchEntry();

    // ---- side actions (Uwbaseinfo_actions.cpp): reports, lists and
    // documents of the record, SMS, the card statement, pictures
    QMenu* PopupMenu1 = nullptr; // N1 开零售单, N2 开收款单
    QMenu* PopupMenu2 = nullptr; // N3 积分记录, N4 短信记录, N9 事务记录, N6 备注记录, N5 病历记录, N7 介绍人数
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N5 = nullptr, *N6 = nullptr, *N7 = nullptr,
            *N9 = nullptr;
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N9Click();
    void ShowCardStatement();
    void LoadPictureClick(QWidget* button);
    void DeletePictureClick(QWidget* button);
    void SmsTextChange();
    // The picture file chooser; tests replace it. Set* answers the previous one.
    using PictureFileChooser = std::function<QString()>;
    static PictureFileChooser SetPictureFileChooser(PictureFileChooser chooser);

    // The category-tree picker for a tree kind: true and *path when a node
    // was chosen. Tests replace it; Set* answers the previous one.
    using TreePicker = std::function<bool(const QString& treeKind, QString* path)>;
    static TreePicker SetTreePicker(TreePicker picker);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Bound = FormBinding::BoundControl;
    QList<QPair<QString, QString>> ReadGroup(const QString& mkey);
    QString GroupValue(const QList<QPair<QString, QString>>& rows, const QString& name, bool* found = nullptr) const;
    void ClearFieldArea();
    void ApplyDefaults(const QHash<QString, QString>& previous);
    bool LoadStoredRecord();
    void LayoutRow(const WritesetRow& r, int& top, int& left);
    // ---- typed links (Uwbaseinfo_links.cpp): a customer named by typing
    // into a customer chooser field is looked up, and a text that names no
    // customer is not saved.
    enum class LinkLookup { Walk, Stays };
    bool IsTypedLink(const WritesetRow& r) const;
    void WatchTypedLink(QLineEdit* edit, const WritesetRow& r);
    // Enter in a filled field: Walk when the field names its record (found
    // now, or chosen before), Stays when the picker or a box was shown.
    LinkLookup ResolveTypedLink(const WritesetRow& r, QLineEdit* edit);
    // The save's refusal of a linked field whose text names no record.
    QString UnresolvedLink(const WritesetRow& r) const;
    QString OperatorCustomerScope();
    // The width of a row's control: the row's, or more for a goods number
    // to show a 13-digit barcode whole (Uwbaseinfo_fields.cpp).
    int FieldWidth(const WritesetRow& r) const;
    // A balance only posting moves: read-only, greyed, and the hint on
    // where an opening balance goes, shown when a key would type into it.
    void MarkPostedBalance(QLineEdit* edit, const QString& caption);
    void FinishLayout(int top);
    void SetButtons();
    void MakeViewOnly();
    void SetUpMessageView();
    void RefreshBound();
    QString LinkedDisplay(const WritesetRow& r);
    const WritesetRow* RowOfTag(int tag) const;
    bool Refuse(const QString& text, int focusOrd = -1);
    void FocusRow(int ord);
    void AfterBatchSave();
    bool NeedsSavedOnWrap();
    void SaveAndCloseFromWalk();
    void ShowMessageOf(qint64 id);
    void SetUpSideActions();
    void SideButton5Click();
    static void ShowStoredPicture(QLabel* picture, const QString& stored);
    void EnableSideActions();
    void PopUp(QMenu* menu, QPushButton* button);
    bool OpenReport(const QString& right, const QString& report, const QString& param, bool keepList = false);
    void OpenCustomerList(const QString& kind, const QString& context);
    void OpenDocument(const QString& entryName);
    void SendRecordSms();
    QLabel* PictureOfTag(int tag) const;

    QWidget* m_work = nullptr;
    QList<Bound> m_bound;
    QList<QWidget*> m_runtime; // field controls in creation order
    QHash<QString, QString> m_loaded; // lower-case field -> stored text (修改)
    QString m_baseCaption;
    bool m_shown = false;
    bool m_messageView = false;
    bool m_fieldAreaEmpty = true;
    qint64 m_sameNameId = 0;
    bool m_walkSaving = false;
};

// Whether a record picker is open (the list window is then not refreshed).
bool RecordPickerOpen();

// The innermost open record editor.
extern TFwbaseinfo* Fwbaseinfo;

// The opener "TFwbaseinfo" (in: EntryKind, EntryAction, RecordId, PayYear,
// PayMonth, CustomerContext, PickMode; out: RecordSaved, RecordId) is
// registered by RegisterBaseinfoOpeners (shell/openers.h).
