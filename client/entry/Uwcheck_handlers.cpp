// Which handler each header control gets once the form is built: the
// chooser buttons, the exits of the plain chooser editors, the payment
// editors of the lower part, Enter in the memos; the tab order that ends the
// walk on the layout button; the derived documents' button of the kind.
#include "Uwcheck.h"

#include "shell/Uerror.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const char* const kTag = "tag";
const char* const kRole = "headerRole";
// A store field: it holds the store the last document named, which what the
// clerk types replaces.
const char* const kProposal = "replacesProposal";
// A store field still holding what the window proposed: the clerk has not
// typed into it, nor clicked into it yet.
const char* const kUntouched = "proposalUntouched";

enum Role { PlainChooser = 1, Payment = 2, Memo = 3 };

// Focus moves between the window's own controls; a box or a picker opening
// over the window is not a move.
bool OwnMove(QEvent* event)
{
    const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

class HeaderFilter : public QObject {
public:
    explicit HeaderFilter(TFwcheck* window) : QObject(window), m_window(window) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        const int role = w->property(kRole).toInt();
        const bool proposal = role == Payment || w->property(kProposal).toBool();
        switch (event->type()) {
        case QEvent::FocusIn:
            if (proposal && OwnMove(event)) {
                if (role == Payment)
                    Guarded([&] { m_window->PaymentEditEnter(w); });
                else if (auto* e = qobject_cast<QLineEdit*>(w))
                    e->selectAll();
                ArmOnClick(w, static_cast<QFocusEvent*>(event)->reason());
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (w->property(kUntouched).toBool() && TakesFirstClick(w, static_cast<QMouseEvent*>(event)))
                return true;
            if (proposal && KeepsProposal(w, static_cast<QMouseEvent*>(event)))
                return true;
            break;
        case QEvent::FocusOut:
            m_clicked = nullptr;
            if (!OwnMove(event))
                break;
            if (role == Payment)
                Guarded([&] { m_window->PaymentEditExit(w); });
            else if (role == PlainChooser)
                Guarded([&] { m_window->HeaderEditExit(w); });
            break;
        case QEvent::KeyPress: {
            m_clicked = nullptr;
            const int key = static_cast<QKeyEvent*>(event)->key();
            // A memo's Enter walks on like every other field's.
            if (role == Memo && (key == Qt::Key_Return || key == Qt::Key_Enter))
                return m_window->HeaderEditKeyDown(w, key);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // The first click into a store field that holds the proposal selects
    // it whole, however the field got the focus (or had it already), so
    // that what the clerk types replaces it.
    bool TakesFirstClick(QWidget* w, const QMouseEvent* click)
    {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e || click->button() != Qt::LeftButton)
            return false;
        w->setProperty(kUntouched, false);
        if (e->text().isEmpty() || e->isReadOnly())
            return false;
        if (!e->hasFocus())
            e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        // The second press of a double click keeps the selection too.
        m_clicked = w;
        m_armed = false;
        m_clickedAt = click->timestamp();
        return true;
    }
    // A payment or store field entered by a click with its proposal
    // selected whole: that click (and the second one of a double click)
    // leaves the selection as it is, so that what the clerk types replaces
    // the proposal, as it does after Tab or Enter.
    void ArmOnClick(QWidget* w, Qt::FocusReason reason)
    {
        const auto* e = qobject_cast<QLineEdit*>(w);
        m_clicked = nullptr;
        m_armed = reason == Qt::MouseFocusReason && e && !e->text().isEmpty() && e->selectedText() == e->text();
        if (m_armed)
            m_clicked = w;
    }
    bool KeepsProposal(QWidget* w, const QMouseEvent* click)
    {
        if (w != m_clicked || click->button() != Qt::LeftButton) {
            m_clicked = nullptr;
            return false;
        }
        if (m_armed) {
            m_armed = false;
            m_clickedAt = click->timestamp();
            return true;
        }
        if (click->timestamp() - m_clickedAt <= quint64(QApplication::doubleClickInterval())) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->selectAll();
            return true;
        }
        m_clicked = nullptr;
        return false;
    }

    TFwcheck* m_window;
    QPointer<QWidget> m_clicked; // the payment or store field entered by the last click
    bool m_armed = false;        // its entering press has not come yet
    quint64 m_clickedAt = 0;
};

} // namespace

void TFwcheck::AttachHeaderHandlers()
{
    QObject* filter = findChild<QObject*>(QStringLiteral("headerFilter"), Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new HeaderFilter(this);
        filter->setObjectName(QStringLiteral("headerFilter"));
    }
    QWidget* last = nullptr;
    for (QWidget* w : m_runtime) {
        if (!w)
            continue;
        if (auto* b = qobject_cast<QToolButton*>(w); b && w->property(kTag).isValid()) {
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QToolButton::clicked, this, [this, b] { Guarded([this, b] { OpenFieldLink(b); }); });
            continue;
        }
        if (w->focusPolicy() & Qt::TabFocus && !w->isHidden())
            last = w;
        if (!w->property(kTag).isValid())
            continue;
        const WritesetRow* row = HeaderRowOfOrd(w->property(kTag).toInt());
        if (!row)
            continue;
        int role = 0;
        if (row->wobject == QStringLiteral("edit"))
            role = PlainChooser;
        else if (row->site == QStringLiteral("下") && row->wkind == QStringLiteral("手填") && row->wobject == QStringLiteral("dbedit"))
            role = Payment;
        else if (qobject_cast<QPlainTextEdit*>(w))
            role = Memo;
        if (role == 0)
            continue;
        w->setProperty(kRole, role);
        const bool store = role == PlainChooser && row->etname.compare(QStringLiteral("store"), Qt::CaseInsensitive) == 0;
        w->setProperty(kProposal, store);
        w->setProperty(kUntouched, store);
        w->installEventFilter(filter);
        if (auto* e = qobject_cast<QLineEdit*>(w); e && store)
            connect(e, &QLineEdit::textEdited, w, [w] { w->setProperty(kUntouched, false); });
        if (auto* e = qobject_cast<QLineEdit*>(w); e && role == PlainChooser)
            connect(e, &QLineEdit::textEdited, this, [this, e] { Guarded([this, e] { HeaderEditTyped(e); }); });
    }
    // The buttons of the bar take no focus but the layout button, which
    // follows the last field: Enter there ends the walk.
    for (QPushButton* b : { SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8,
             SpeedButton9, SpeedButton10, SpeedButton11, SpeedButton12, SpeedButton13 })
        b->setFocusPolicy(Qt::NoFocus);
    BitBtn1->setFocusPolicy(Qt::StrongFocus);
    if (last)
        QWidget::setTabOrder(last, BitBtn1);

    // The derived documents of the kind.
    SpeedButton13->setEnabled(true);
    SpeedButton13->hide();
    if (DocEntryName == QStringLiteral("零售单录入") || DocEntryName == QStringLiteral("进货单录入")) {
        SpeedButton13->setText(QStringLiteral("生成单据(&M)"));
        const int left = DocEntryName == QStringLiteral("进货单录入") ? SpeedButton12->x() + SpeedButton12->width() : SpeedButton13->x();
        SpeedButton13->setGeometry(left, SpeedButton13->y(), 80, SpeedButton13->height());
        SpeedButton13->show();
    } else if (DocEntryName == QStringLiteral("零售订单录入") || DocEntryName == QStringLiteral("销售订单录入")) {
        SpeedButton13->setText(QStringLiteral("录入收款单(&L)"));
        SpeedButton13->show();
    }
}
