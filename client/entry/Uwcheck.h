#pragma once
// The document window: one window for every document type, laid out from
// the writeset rows of its entry kind, filled with a stored document or the
// defaults of a new one, computed line by line, saved through the server's
// document writer and posted through its audit.
#include "docheader.h"
#include "docsave.h"
#include "formbinding.h"
#include "doclines.h"
#include "lineamounts.h"
#include "shell/clientdataset.h"
#include "shell/metadata.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QPushButton;

// What a document window says when its link broke after a save or an audit
// went out (Uwcheck_linklost.cpp), before the link message.
inline const QString kSaveOutcomeUnknownText = QStringLiteral(
    "与应用服务器的连接在保存此单据时断开，不能确定此单据是否已经保存。请重新进入系统后先在【业务草稿】中查找此单据，找不到时再重新录入。");
inline const QString kSaveAuditOutcomeUnknownText = QStringLiteral(
    "与应用服务器的连接在保存并审核此单据时断开，不能确定此单据是否已经审核入帐。请重新进入系统后先在【经营历程】中查找此单据，找不到时再重新录入。");
inline const QString kAuditOutcomeUnknownText = QStringLiteral(
    "与应用服务器的连接在审核此单据时断开，不能确定此单据是否已经审核。请重新进入系统后先在【业务草稿】中查找此单据：仍在草稿中时此单据没有审核。");
// What Esc says of a card move once a save that carried the window's mark
// went out and its outcome is unknown: nothing is given back or promised.
QString CardMoveOfUnknownSaveText(const QString& card, const QString& amount, bool topUp);

class TFwcheck : public QDialog {
public:
    explicit TFwcheck(QWidget* parent = nullptr);
    ~TFwcheck() override;

    // ---- the opening contract
    QString DocEntryName;          // a document type + "录入"
    QString DocAction;             // "添加", "修改", "查看"
    qint64 DocId = 0;              // maincheck.id; 0 for a new document
    QStringList DocParams;         // name=value presets of a new document
    bool DocParamsGiven = false;   // DocParams hold a list to apply
    bool DocSaved = false;         // something was stored or posted
    qint64 LinkedDocPending = 0;   // processing inspection: the sale to audit next

    // ---- fixed components
    QFrame* Panel1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr, *SpeedButton8 = nullptr,
                *SpeedButton9 = nullptr, *SpeedButton10 = nullptr, *SpeedButton11 = nullptr, *SpeedButton12 = nullptr,
                *SpeedButton13 = nullptr, *BitBtn1 = nullptr;
    QMenu* PopupMenu1 = nullptr; // the layout menu of 设置(&Z)
    QAction *N1 = nullptr, *N2 = nullptr;
    QMenu* PopupMenu2 = nullptr; // the detail grids' menu
    QAction* N3 = nullptr;       // 删除一行
    QMenu* PopupMenu3 = nullptr; // a retail sale's derived documents
    QAction *N4 = nullptr, *N5 = nullptr; // 生成收款单, 生成加工检测单
    QMenu* PopupMenu5 = nullptr; // a purchase's transfers
    QAction *N8 = nullptr, *N9 = nullptr; // 生成同价调拨单, 生成变价调拨单

    std::unique_ptr<ClientDataSet> ClientDataSet1, ClientDataSet2, ClientDataSet3, ClientDataSet4, ClientDataSet5,
        ClientDataSet6;

    // ---- shared window state
    QString MainTable, DetailTable;
    bool CanSeeCost = false;
    double MemberDiscount = 0;
    QString MemberLevel;
    int GridRow = 1, GridCol = 1, GridWidthTotal = 0;
    DocLines::ColumnRoles Roles;
    QMap<QString, QString> RowPointRates, RowDiscountFlags, OrderLineBalances;
    bool AutoDocNumber = false, AutoCustomerNumber = false;
    qint64 DocNumberCounter = 0, CustomerNumberCounter = 0;
    QString NumberPrefix, NewDocNumber, NewCustomerNumber, DocParamsApplied;

    // options (only "true" switches one on)
    QString LargeFont, NoPointsWithoutCard, PriceTracking, AutoLastPurchasePrice, TwoDecimals, RetailAgentRequired,
        TransferPartiesRequired;
    int PurchaseGridHeight = 0;
    bool SupermarketMode = false, SalesSupermarketMode = false;
    QString DocNumberLocked, StoreLocked, RetailDateLocked;
    bool SaveBeforePrint = false, PrintGroupByNamePrice = false, PrintSortByFullName = false, AuditAfterPrint = false,
         DirectPrint = false, ChoosePrintType = false, SmsAfterAudit = false;
    QString PrintPowerRange, SmsAfterAuditText;
    double ZeroPointsBelowDiscount = 0;

    // The header buffer (never posted; a save composes its text from it),
    // and whether it is being edited.
    DocSave::RecordBuffer Qmcheck;
    bool HeaderEditing = false;
    // The visible header and detail rows of the kind, by ord.
    QList<WritesetRow> Qgetset, Qgetset1;
    // The rows of 打折配置 (name, f_value) by id.
    QList<QPair<QString, QString>> DiscountRows;

    // Run-time controls found by name.
    QTableWidget* Grid(bool second = false) const;
    QLabel* TotalLabel(const QString& name) const;
    QLineEdit* NamedEdit(const QString& name) const;
    // The first control whose tag (the ord of its row) is ord.
    QWidget* ControlOfOrd(int ord) const;

    // ---- operations
    void FormShow();
    void RebuildLayout();
    void BuildDocumentForm();
    // A header field's text after a program change: the bound controls show it.
    void SetHeaderText(const QString& field, const QString& text);

    // Lines (the select-cell and exit handlers of both grids).
    void RecalcDetailRow(QTableWidget* grid, int aCol, int aRow);
    void DetailGridExit(QTableWidget* grid);
    // Enter, Ctrl+R, Ctrl+L in a grid (row pickers call it with Enter).
    void DetailGridKeyDown(QTableWidget* grid, int key, Qt::KeyboardModifiers modifiers);
    // The refusal of a text typed into a detail cell (a number cell takes a
    // number); empty when the text is taken.
    QString CellInputRefusal(QTableWidget* grid, int col, const QString& text) const;
    // The first editable column after the chosen ones (数量 in a sale): where
    // the cursor goes once a line has its goods.
    int FirstEntryColumn(QTableWidget* grid) const;
    // A key in a header field. Enter moves on to the next field as Tab does
    // (the date pickers are out of that chain); true when the key was used.
    bool HeaderEditKeyDown(QWidget* field, int key);
    // The lens goods of the header's prescription, for Ctrl+Enter in the
    // goods column of a retail document; empty without a prescription.
    QString PrescriptionLensCondition() const;
    // A goods picker's condition with those lenses joined (a remembered tree
    // node is dropped).
    QString WithPrescriptionLenses(const QString& condition) const;

    // ---- the customer in the header
    enum class CustomerPath { PickedCustomer, PickedIntroducer, TypedNumber, SearchCode, RetailNumber, CardOrMobile, IntroducerCard };
    // The steps a found or picked customer (or introducer) row takes; field:
    // the row of the field it was found through, editor: that field's editor.
    void CustomerLookupPath(CustomerPath path, const QHash<QString, QString>& customer, const WritesetRow* field, QWidget* editor);
    void ReceivableLimitWarning(const QHash<QString, QString>& customer);
    void CustomerHeaderCopy(const QHash<QString, QString>& customer, bool extended);
    void LabelledFill(const QHash<QString, QString>& customer, DocHeader::LabelSet set);
    void LoadDiscountConfiguration();
    // The operator's customer scope as a condition; empty for the super user.
    QString CustomerScope();

    // ---- header choosers and code look-up
    // The chooser button beside a field: the field's chooser, or in 查看
    // the linked record or document.
    void OpenFieldLink(QWidget* button);
    void SelectHeaderField(int ord, QWidget* sender);
    void HeaderEditExit(QWidget* sender);
    // A plain chooser editor whose text the clerk changed: its key goes.
    void HeaderEditTyped(QWidget* sender);
    const WritesetRow* HeaderRowOfOrd(int ord) const;

    // ---- payment fields
    void PaymentEditEnter(QWidget* editor);
    void PaymentEditExit(QWidget* editor);
    void CashDrawerKick();

    // ---- the deal amount (Uwcheck_deal.cpp)
    // A deal amount of the document's own (typed by the clerk, lowered by a
    // card spend, or stored or preset with the document) is kept when its
    // field is entered again; an empty or proposed one gets the proposal:
    // the lines' total less this document's card spends. When the lines
    // bring another total, a deal amount in the field becomes that proposal.
    bool DealAmountKept = false;
    QString ProposedDealAmount() const;
    // What this document's card spends took off its deal amount: the
    // stored ones and those of this window not saved yet.
    double DocumentCardSpend() const;

    // ---- derived documents
    void SpeedButton13Click();
    void N4Click(); // 生成收款单
    void N5Click(); // 生成加工检测单
    void N8Click(); // 生成同价调拨单
    void N9Click(); // 生成变价调拨单

    // Moves the grid's cursor to (col, row): the line left is recomputed.
    void MoveGridCursor(QTableWidget* grid, int col, int row);

    bool SaveDocument();
    // A sale entered in the window is saved and audited by one call: both
    // go through or nothing is stored. SaveDocument sends the audit with
    // its save while m_auditInSave is set, and puts the server's words in
    // it: "true" (or "true|" and notes) when posted, else the refusal or
    // the question of the save or the audit. sent is false when the window
    // refused the save itself (its message shown); byAudit is true when the
    // save went through and the audit refused or asked.
    struct AuditInSave {
        QString type;
        QString answer;
        QString reply;
        bool sent = false;
        bool byAudit = false;
    };
    AuditInSave* m_auditInSave = nullptr;
    // Whether the audit of this window goes with its save.
    bool AuditsWithSave() const;
    // Saves and audits with the audit's questions asked (RequestAudit's):
    // the reply as RequestAudit gives it, and *sent when the call reached
    // the server (false: the window's own refusal, shown). When the audit
    // refused (or a question was declined) after a save that went through,
    // the sale is saved as a draft, as a save then an audit leave it, and
    // *drafted is set: the window holds the draft's DocId.
    QString SaveAndAudit(const QString& type, bool* messages, bool* refused, bool* sent, bool* drafted);
    // The window's goods lines with their quantity, price, discount and
    // amount as typed, numbered as the grid numbers them.
    QList<LineAmounts::PricedLine> PricedLinesShown();
    // The link broke once the save with its audit went out.
    void SaveAuditLinkLost();
    // The buttons' handlers, each beside the button it serves.
    void SaveDraftClick();       // SpeedButton1 存入草稿
    void SaveAndContinueClick(); // SpeedButton2 存盘继续
    void DiscardClick();         // SpeedButton5 放弃退出
    void AuditClick();           // SpeedButton4 审核入帐
    // The audit call with its questions; *messages false when the user
    // declined one; *refused when the over-limit right was missing.
    QString RequestAudit(const QString& type, const QString& key, bool* messages, bool* refused);
    // The questions an audit's answer may put, in turn while the user goes
    // on: ask() asks the one reply holds and sends the audit again with
    // "yes" (reply then holds its answer). *refused when the over-limit
    // right is missing (said to the user).
    void AuditQuestions(const QString& reply, const std::function<void()>& ask, bool* messages, bool* refused);
    void PreviousDocumentClick(); // SpeedButton7 上一单据
    void NextDocumentClick();     // SpeedButton8 下一单据
    void ReverseClick();          // SpeedButton9 红字反冲
    void CloseClick();            // SpeedButton11 退出
    // The layout menu of 设置(&Z): 单据主表设置 (N1), 单据细表设置 (N2).
    void BitBtn1MouseDown();
    void N1Click();
    void N2Click();

    // Whole lines: the lens batch entry (批量选择) or, for the other kinds,
    // the deletion of the current line (删除一行); the row picker with the
    // number n (from 1) beside the grids.
    void SpeedButton6Click();
    void N3Click();
    void RowPickerClick(int number);
    // The header labels' name=value lines handed to the lens matrix picker.
    QStringList LensHeaderValues() const;

    // ---- printing, labels and the stored-value card (Uwcheck_print.cpp,
    // Uwcheck_labels.cpp, Uwcheck_card.cpp)
    QMenu* PopupMenu4 = nullptr; // 普通打印 (N6), 特殊打印 (N7)
    QAction *N6 = nullptr, *N7 = nullptr;
    void PrintEnteredClick(); // SpeedButton3 打印(&L) of the entry page
    void PrintViewedClick();  // SpeedButton10 打印(&P) of the view page
    void PrintPlainClick();   // N6 普通打印
    void PrintSpecialClick(); // N7 特殊打印
    // Prints the document through its layout: type + "打印", or + "特殊打印".
    void PrintDocument(bool special);
    QString PrintLayoutName(bool special) const;
    void SpeedButton12Click(); // 打印标签, 刷卡消费 or 储值卡充值 by kind
    void PrintDocumentLabels();
    void CardSpend();
    void CardTopUp();
    // The right, the card dialog in mode and the server's movement op
    // ("消费", "充值"); the dialog's four answers once the server took it,
    // empty otherwise (a refusal shown word for word). A refusal of the
    // amount the dialog answered (non-empty text) is shown and moves nothing.
    QStringList MoveCard(const QString& right, const QString& mode, const QString& op,
        const std::function<QString(const QString& amount)>& refusal = {});
    // Card spends and top-ups stored on the server that no save has kept
    // yet; undone on their cards when the window is left without a save.
    struct CardMove {
        QString card, amount;
        bool topUp = false;
    };
    QList<CardMove> PendingCardMoves;
    void UndoAbandonedCardMoves();
    // The mark the server keeps this window's card moves under until the
    // save makes them the document's (0 until the first move).
    qint64 CardMark = 0;
    // The header text item that hands the mark to the save; empty without
    // moves.
    QString CardMarkItem() const;
    // The save stored the document: its moves are the document's now.
    void CardMovesSaved();
    // A save or an audit whose link broke after its request went out
    // (Uwcheck_linklost.cpp): the clerk is told the outcome is unknown and
    // where to look for the document once connected again. A save that
    // carried the window's card mark may have made its moves the
    // document's: from then on the window gives none back and promises
    // none.
    void SaveLinkLost();
    void AuditLinkLost();
    bool CardMarkSent = false;

    // A Yes/No question (caption "确认"); Yes/No/Cancel when three is true:
    // 1 Yes, 0 No, -1 Cancel. Tests may replace it.
    using Questioner = std::function<int(const QString& text, bool three)>;
    static Questioner SetQuestioner(Questioner q);
    static int Ask(const QString& text, bool three = false);

    // A record picked for a header field or a line (the record picker):
    // set by the pickers' area; when empty, a lookup that is not unique
    // opens nothing.
    struct PickRequest {
        QString mode, extraCondition, chooseParam, goodsId, stockStoreId, pickStyle;
    };
    struct PickResult {
        bool picked = false;
        QList<QHash<QString, QString>> rows; // the picked records, all columns as text
        bool wholeSet = false;               // rows are the whole list, not ticked ids
        QString extraCondition;
        QString pickedPrice;
    };
    using RecordPicker = std::function<PickResult(const PickRequest&)>;
    static RecordPicker SetRecordPicker(RecordPicker picker);
    // Runs the record picker for a request (the replaced one in tests),
    // keeping Fwcheck; the record editor picks through it too.
    static PickResult PickRecord(const PickRequest& req);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Bound = FormBinding::BoundControl;

    void ReadOptions();
    void RetailReadonlyRewrite();
    void OrderReadonlyRewrite();
    QList<QPair<QString, QString>> ReadGroup(const QString& mkey);
    void LoadStoredHeader();
    void ApplyDefaults();
    void ApplyDocParams();
    void LoadStoredLinesAndTotals(QTableWidget* grid, bool second);
    void LayoutHeaderPass(bool upper, int& top);
    void MakeGrid(int& top, bool second);
    QString LookupText(const WritesetRow& row);
    void RefreshBound();
    void WriteTotals(QTableWidget* grid, const DocLines::LineOutcome& out);
    DocLines::LineContext LineContextOf(QTableWidget* grid) const;
    void ClearWorkArea();
    void SetupLayoutMenu();
    void OpenFieldLayout(const QString& tablePart);
    void FinishCaption();
    void MakeReadOnly();

    // grid entry
    void WalkTypedCell(QTableWidget* grid, int col, int row);
    // Return in a line's 价格 ends the line (Uwcheck_linewalk.cpp): true when
    // the cursor went to the next line.
    bool ReturnFromPrice(QTableWidget* grid, int col, int row);
    void LookupChoice(QTableWidget* grid, const WritesetRow& row, int col, int lineRow, bool ctrl);
    void FillGoodsLine(QTableWidget* grid, const QHash<QString, QString>& r, int lineRow, int path);
    void ScanningMerge(QTableWidget* grid, const QString& goodsId, int lineRow);
    void FocusPayment();
    int LastRow(QTableWidget* grid) const;
    void AddGridRow(QTableWidget* grid);
    QString CellText(QTableWidget* grid, int col, int row) const;
    void SetCellText(QTableWidget* grid, int col, int row, const QString& text);

    // save and audit helpers
    bool RefuseAt(const QString& text, QWidget* focus = nullptr);
    bool RollbackRefusal(const QString& text);
    bool ScopeChecks(QStringList* scopedSubjects, bool* collectLines);
    // The store scope an audit of a transfer needs (with its message).
    bool AuditScopeAllows();
    void AttachPrintButtons();
    void ShowPrintButtons();
    void AfterAudit();
    void SendAuditSms();
    bool Navigate(bool forward);
    QString DocRightName(const QString& type, const QString& suffix) const;
    void CustomerDisplay(const QByteArray& bytes);
    // Handlers of the header controls, the tab order of the walk and the
    // derived documents' button, after each build.
    void AttachHeaderHandlers();
    void SettleHeaderField(QWidget* sender, int ord);
    // A picker's tree node, kept in the field's row (setname 主表字段 or
    // 细表字段) for the next pick.
    void RememberPickerNode(const QString& setname, int ord, const QString& condition);
    void FocusMovesOn();
    void SetupDerivedMenus();
    bool SaveAndReopen(const QString& right);
    void OpenNested(const QString& entry, const QString& action, qint64 id, const QStringList& params, bool* saved,
        qint64* pending);
    void MakeTransfer(const QString& type);
    void ReceiptFromDocument(bool withSource);
    void ProposeReceiptLine();
    QString m_receiptSource; // a receipt made from a document: the document's id, until its line is proposed

    QWidget* m_work = nullptr;          // the content of ScrollBox1
    QPointer<QWidget> m_activeControl;  // the last control focused but the frame
    QList<Bound> m_bound;
    QList<QWidget*> m_runtime;          // controls made by the last build
    bool m_shown = false;
    bool m_inRecalc = false;
    bool m_keepTyped = false; // a refusal gives the focus to a field it names
    QString m_baseCaption;

    // the deal amount (Uwcheck_deal.cpp)
    void SettleDealAmount();               // after each build
    void DealTotalChanged(const QString& total); // the lines' total as written
    void DealAmountTyped(const QString& text);
    bool m_dealWatched = false;  // the build is done: totals now come from the lines
    QString m_dealTotal;         // the lines' total the deal amount stands against
    double m_storedCardSpend = 0; // the stored document's card spends
};

// The innermost open document window.
extern TFwcheck* Fwcheck;
