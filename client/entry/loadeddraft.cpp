/*
 * Keeps what each open document window loaded and turns it into items appended to the header text
 * of its saves. The two kinds of state are the ids of the stored draft's lines and, for retail
 * windows only, the header's customer columns before the clerk typed. Both sit in one
 * function-local static hash keyed by the window's address. StateOf creates an entry on first use
 * and removes it when the window is destroyed. ReadLineIds, Forget and the two Baseline functions
 * write that entry; Items only reads it and never creates one.
 */
#include "loadeddraft.h"

#include "Uwcheck.h"
#include "docheader.h"
#include "encodings.h"
#include "formbinding.h"
#include "loadedvalues.h"

#include <QStringList>
#include <exception>

using FormBinding::EntryIn;

namespace {

// linesKnown separates a read that found no lines (known, empty ids) from a read that never
// happened or failed; only the first sends line ids.
struct Loaded {
    bool linesKnown = false;
    QString lineIds;
    QHash<QString, QString> baseline; // lower-case header column -> text
};

// The state of each open window, dropped with the window.
QHash<const TFwcheck*, Loaded>& States()
{
    // Built on first call, so the hash exists before any window asks for its state.
    static QHash<const TFwcheck*, Loaded> states;
    return states;
}

Loaded& StateOf(TFwcheck& w)
{
    auto& states = States();
    // The destroyed hook is connected only when the entry is first made, so each window gets one
    // hook. The lambda keeps only the address as a key and never dereferences it.
    if (!states.contains(&w))
        QObject::connect(&w, &QObject::destroyed, [key = &w] { States().remove(key); });
    return states[&w];
}

bool RetailWindow(const QString& entry) { return EntryIn(entry, { u"零售单录入", u"零售订单录入" }); }

} // namespace

namespace LoadedDraft {

void ReadLineIds(TFwcheck& w, qint64 id)
{
    Loaded& state = StateOf(w);
    state.linesKnown = false;
    state.lineIds.clear();
    if (id <= 0)
        return;
    // A read that fails leaves the window's next save unchecked, as a
    // caller that loaded nothing is; the save it follows stands.
    try {
        // Closing first makes the query replace whatever ClientDataSet4 held from earlier use.
        w.ClientDataSet4->Close();
        w.ClientDataSet4->Open(QStringLiteral("select id from detailcheck where checkid=") + QString::number(id) + QStringLiteral(" order by id"));
        QStringList ids;
        for (int r = 0; r < w.ClientDataSet4->RecordCount(); ++r)
            ids.append(w.ClientDataSet4->Text(r, QStringLiteral("id")));
        w.ClientDataSet4->Close();
        state.lineIds = ids.join(QLatin1Char(','));
        state.linesKnown = true;
    } catch (const std::exception&) {
        // linesKnown is still false here, so Items sends no ids after a failed read.
        state.lineIds.clear();
    }
}

void Forget(TFwcheck& w)
{
    Loaded& state = StateOf(w);
    state = Loaded();
}

// The baseline is cleared even for a non-retail window or an inactive header, so an earlier window
// state never carries over.
void BaselineFromHeader(TFwcheck& w)
{
    Loaded& state = StateOf(w);
    state.baseline.clear();
    if (!RetailWindow(w.DocEntryName) || !w.Qmcheck.Active())
        return;
    for (const auto& [from, to] : DocHeader::HeaderCopyColumns(true))
        if (w.Qmcheck.Has(to))
            state.baseline.insert(to.toLower(), w.Qmcheck.Text(to));
}

// Adds to the baseline without clearing it, and only for header columns that exist. The customer
// hash is looked up by the lower-cased source column; a missing column gives empty text.
void BaselineFromCustomer(TFwcheck& w, const QHash<QString, QString>& customer)
{
    if (!RetailWindow(w.DocEntryName) || !w.Qmcheck.Active())
        return;
    Loaded& state = StateOf(w);
    for (const auto& [from, to] : DocHeader::HeaderCopyColumns(true))
        if (w.Qmcheck.Has(to))
            state.baseline.insert(to.toLower(), customer.value(from.toLower()));
}

// constFind keeps a window that never had state from being added to the hash. Line ids go out only
// with a 修改 save and only after a successful read.
QString Items(const TFwcheck& w)
{
    const auto it = States().constFind(&w);
    if (it == States().cend())
        return QString();
    RecordText::Items items;
    if (w.DocAction == QStringLiteral("修改") && it->linesKnown)
        items.append({ LoadedValues::LineIdsItem, it->lineIds });
    if (RetailWindow(w.DocEntryName))
        for (auto b = it->baseline.cbegin(); b != it->baseline.cend(); ++b)
            items.append({ LoadedValues::ItemName(b.key()), b.value() });
    // The separator leads the items so a caller can append the result straight onto its header
    // text.
    return items.isEmpty() ? QString() : RecordText::ItemSep + RecordText::Join(items);
}

} // namespace LoadedDraft
