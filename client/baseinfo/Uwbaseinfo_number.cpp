// The automatic number the record editor proposes for a new record.
#include "Uwbaseinfo.h"

#include "baseinfologic.h"
#include "sqltext.h"

#include <QSet>

namespace {
// Numbers asked for at once.
constexpr int kBlock = 200;
} // namespace

// The counter's next number, passed over while a record of the table holds
// it (numbers brought in by an exchange package, or typed), as the server
// passes over them when it numbers the record: the proposal is the number
// the record gets.
void TFwbaseinfo::ProposeFreeNumber()
{
    ProposedNumber = BaseInfo::AutoNumberPreview(AutoNumberPrefix, AutoNumberCounter);
    if (EntryTable.isEmpty() || AutoNumberField.isEmpty())
        return;
    for (qint64 from = AutoNumberCounter;; from += kBlock) {
        QStringList candidates;
        for (int i = 0; i < kBlock; ++i)
            candidates << SqlQuote(BaseInfo::AutoNumberPreview(AutoNumberPrefix, from + i));
        ClientDataSet2->Close();
        ClientDataSet2->Open(QStringLiteral("select ") + SqlIdent(AutoNumberField) + QStringLiteral(" from ") + SqlIdent(EntryTable)
                             + QStringLiteral(" where ") + SqlIdent(AutoNumberField) + QStringLiteral(" in (")
                             + candidates.join(QLatin1Char(',')) + QLatin1Char(')'));
        QSet<QString> taken;
        for (int r = 0; r < ClientDataSet2->RecordCount(); ++r)
            taken.insert(ClientDataSet2->Text(r, AutoNumberField));
        ClientDataSet2->Close();
        for (int i = 0; i < kBlock; ++i) {
            const QString number = BaseInfo::AutoNumberPreview(AutoNumberPrefix, from + i);
            if (!taken.contains(number)) {
                ProposedNumber = number;
                return;
            }
        }
    }
}
