// Batch entry of lens and frame goods: the record the user filled in is the
// template of one goods record per power pair of a sphere and cylinder range,
// or per model and colour of a data-dictionary range, each saved through the
// editor's own save.
#include "Uwbaseinfo.h"

#include "baseinfologic.h"
#include "entry/doclines.h"
#include "shell/Udialog.h"
#include "shell/Udata.h"
#include "shell/Uerror.h"

#include <QFrame>

using DocLines::NumText;
using DocLines::ReadNumber;

namespace {

// The field texts read from the filled-in record, in order; saveOne writes all of them back into
// the buffer before every record of the batch.
struct Template {
    QList<QPair<QString, QString>> values; // field -> text, prices as numbers
};

// Frames and sunglasses share one list of text fields, contact lenses (隐形眼镜录入) have their own, and
// every other kind gets the spectacle-lens list. The prices and the present stock limits follow in
// every case.
Template ReadTemplate(const QString& kind, const DocSave::RecordBuffer& b)
{
    QStringList texts;
    // A batch of contact lenses is one lot: its number and expiry belong
    // to every lens of it.
    if (kind == QStringLiteral("隐形眼镜录入"))
        texts = { QStringLiteral("pm"), QStringLiteral("hsl"), QStringLiteral("hd"), QStringLiteral("jplx"), QStringLiteral("class"),
                  QStringLiteral("ghs"), QStringLiteral("jfl"), QStringLiteral("tcl"), QStringLiteral("tcje"), QStringLiteral("unit"),
                  QStringLiteral("spph"), QStringLiteral("spxq") };
    else if (kind == QStringLiteral("镜架录入") || kind == QStringLiteral("太阳镜录入"))
        texts = { QStringLiteral("pm"), QStringLiteral("class"), QStringLiteral("ghs"), QStringLiteral("jfl"), QStringLiteral("tcl"),
                  QStringLiteral("tcje"), QStringLiteral("unit"), QStringLiteral("blkd"), QStringLiteral("tc") };
    else
        texts = { QStringLiteral("pm"), QStringLiteral("mcqk"), QStringLiteral("jplx"), QStringLiteral("zsl"), QStringLiteral("xjg"),
                  QStringLiteral("class"), QStringLiteral("ghs"), QStringLiteral("jfl"), QStringLiteral("tcl"), QStringLiteral("tcje"),
                  QStringLiteral("unit") };
    Template t;
    for (const QString& f : texts)
        t.values.append({ f, b.Text(f) });
    // Each price is read as a number and written back as NumText, so every record of the batch
    // carries the same formatted figure.
    for (const char* price : { "lsprice", "jylsprice", "price2", "dbprice", "jhprice" })
        t.values.append({ QString::fromLatin1(price), NumText(b.Number(QString::fromLatin1(price))) });
    // Stock limits belong to every record of the batch, not to the first one
    // only; a limit left empty stays empty.
    for (const char* limit : { "uplimit", "downlimit" })
        if (b.Has(QString::fromLatin1(limit)))
            t.values.append({ QString::fromLatin1(limit), b.Text(QString::fromLatin1(limit)) });
    return t;
}

} // namespace

// Reads the template once, asks for a range, and saves one record per pair through saveOne. A
// non-empty refusal from BaseInfo::BatchTemplateRefusal ends the call before any dialog opens.
// Frames and sunglasses take a range of model and colour; every other kind takes a sphere and
// cylinder range.
void TFwbaseinfo::BatchEntry()
{
    const QString k = EntryKind;
    const bool frame = k == QStringLiteral("镜架录入") || k == QStringLiteral("太阳镜录入");
    Panel1->setFocus();
    const QString refusal = BaseInfo::BatchTemplateRefusal(k, Qbaseinfo);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    // The template is taken before the first save because each save leaves its own pair, name and
    // search code in the buffer; writing the template back keeps record two from starting out of
    // record one.
    const Template tpl = ReadTemplate(k, Qbaseinfo);
    // An empty power is offered as a number, so an empty qgd appears in the range dialog as 0.00.
    auto zeroIfEmpty = [](const QString& t) { return t.isEmpty() ? QStringLiteral("0.00") : t; };
    const DialogOutcome range = frame
        ? AskDialog(QStringLiteral("型号颜色范围录入"), { Qbaseinfo.Text(QStringLiteral("xh")), Qbaseinfo.Text(QStringLiteral("color")) }, this)
        : AskDialog(QStringLiteral("度数范围录入"),
                    { zeroIfEmpty(Qbaseinfo.Text(QStringLiteral("qgd"))), zeroIfEmpty(Qbaseinfo.Text(QStringLiteral("sgd"))),
                      Qbaseinfo.Text(QStringLiteral("jplx")) },
                    this);
    // The destructor clears BatchEntryActive on every return below, including a cancelled dialog
    // and a range with too few values. saveOne sets the flag again before each save.
    struct End {
        TFwbaseinfo* w;
        ~End() { w->BatchEntryActive = false; }
    } end { this };
    if (!range.accepted)
        return;
    // The template goes in first and the record's own pair second, so the pair wins on any shared
    // field. The name is composed from the full buffer only after both. A failed save returns from
    // this lambda only, and the loop goes on with the next pair.
    auto saveOne = [&](const QList<QPair<QString, QString>>& own) {
        for (const auto& [f, v] : tpl.values)
            Qbaseinfo.SetText(f, v);
        for (const auto& [f, v] : own)
            Qbaseinfo.SetText(f, v);
        const QString name = BaseInfo::BatchGoodsName(k, Qbaseinfo);
        Qbaseinfo.SetText(QStringLiteral("name"), name);
        Qbaseinfo.SetText(QStringLiteral("spelling"), BaseInfo::SearchCode(name));
        SetFieldText(QStringLiteral("name"), name);
        BatchEntryActive = true;
        if (!SaveRecord())
            return;
        // The list form's grid gets the new row only when that form exists and no record picker is
        // open.
        if (Fbaseinfo && !RecordPickerOpen())
            Fbaseinfo->ReloadGridRow(RecordId, QStringLiteral("添加"));
        m_work->setFocus();
        // The editor is rebuilt after each saved record, before the next call writes the template
        // back.
        Rebuild();
    };
    if (!frame) {
        // BaseInfo::DegreeRange turns the dialog results into the sphere and cylinder pairs, and
        // each pair becomes one record.
        for (const BaseInfo::PowerPair& p : BaseInfo::DegreeRange(range.results))
            saveOne({ { QStringLiteral("qgd"), p.sphere }, { QStringLiteral("sgd"), p.cylinder } });
        return;
    }
    const QStringList r = range.results;
    // The frame range needs four results: the start and end of the model ids, then of the colour
    // ids. With fewer, nothing is saved.
    if (r.size() < 4)
        return;
    // Reads the systemparam rows whose ids run from start to RangeEnd(start, end), in id order,
    // and keeps pvalue only where pname equals list. Each id goes through toLongLong, so text that
    // is not a number enters the SQL as 0. For example, start 12 gives id>=12.
    auto rows = [this](const QString& start, const QString& end, const QString& list) {
        QStringList values;
        ClientDataSet1->Close();
        ClientDataSet1->Open(QStringLiteral("select * from systemparam where id>=") + QString::number(start.toLongLong())
                             + QStringLiteral(" and id<=") + QString::number(BaseInfo::RangeEnd(start, end).toLongLong())
                             + QStringLiteral(" order by id"));
        for (int i = 0; i < ClientDataSet1->RecordCount(); ++i)
            if (ClientDataSet1->Text(i, QStringLiteral("pname")) == list)
                values << ClientDataSet1->Text(i, QStringLiteral("pvalue"));
        ClientDataSet1->Close();
        return values;
    };
    const QStringList models = rows(r.at(0), r.at(1), QStringLiteral("型号"));
    const QStringList colours = rows(r.at(2), r.at(3), QStringLiteral("颜色"));
    // Model is the outer loop: 3 models and 2 colours save 6 records, the first model with each
    // colour first. If either list is empty, nothing is saved.
    for (const QString& model : models)
        for (const QString& colour : colours)
            saveOne({ { QStringLiteral("xh"), model }, { QStringLiteral("color"), colour } });
}
