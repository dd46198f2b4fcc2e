// How some fields of the record editor show what they hold: a goods number
// wide enough for a 13-digit barcode, and the balances only posting moves
// read-only and greyed, with a word on where an opening balance goes when a
// clerk tries to type into them.
#include "Uwbaseinfo.h"

#include "baseinfologic.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

// The longest goods number a shop scans: an EAN-13 barcode.
const QString kLongestGoodsNumber = QStringLiteral("0000000000000");

// Says the hint when a key would type into the read-only balance.
class BalanceHint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool typing = !key->text().trimmed().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
            if (typing && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), edit->toolTip(), edit);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int TFwbaseinfo::FieldWidth(const WritesetRow& r) const
{
    if (!BaseInfo::IsGoodsKind(EntryKind) || FormBinding::Triple(r.efname).value(0).compare(QStringLiteral("number"), Qt::CaseInsensitive) != 0)
        return r.width;
    // The edit's text area: its width less the frame and the edit's own
    // margins on both sides, in the font of the field area (the large font
    // included).
    QLineEdit probe;
    probe.setFont(m_work->font());
    QStyleOptionFrame option;
    option.initFrom(&probe);
    option.rect = QRect(0, 0, 200, 20);
    option.lineWidth = probe.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &probe);
    const QRect contents = probe.style()->subElementRect(QStyle::SE_LineEditContents, &option, &probe);
    const int chrome = option.rect.width() - contents.width() + 2 * 2 + 1;
    return qMax(r.width, probe.fontMetrics().horizontalAdvance(kLongestGoodsNumber) + chrome);
}

void TFwbaseinfo::MarkPostedBalance(QLineEdit* edit, const QString& caption)
{
    edit->setReadOnly(true);
    QPalette greyed = edit->palette();
    greyed.setColor(QPalette::Base, greyed.color(QPalette::Window));
    edit->setPalette(greyed);
    edit->setToolTip(BaseInfo::PostedBalanceHint(caption));
    edit->installEventFilter(new BalanceHint(edit));
}
