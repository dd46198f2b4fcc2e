// The label sheet: the layout written back, then a grid of labels with
// frame, barcode and content lines, one kind per sheet or one line of
// labels per goods record.
#include "printing/Utmprintset.h"
#include "printing/reportlayout.h"
#include "printing/writeback.h"

#include "shell/Uerror.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

using namespace PrintLayout;
using namespace Report;

// For example, a quantity of 7 with 3 labels per line gives 2.33, which rounds up to 3 copies; 6
// gives exactly 2. A labelsPerLine below 1 counts as 1.
int PurchaseCopies(double quantity, int labelsPerLine)
{
    if (labelsPerLine < 1)
        labelsPerLine = 1;
    const double q = quantity / labelsPerLine;
    if (q <= 0)
        return 0;
    const double whole = std::floor(q);
    return int(whole) + (q - whole > 0 ? 1 : 0);
}

// Saves every control of the window into printset for LabelPrintName in one transaction. gx and gy
// are the gaps the caller has already parsed. Qprintset is read again after the commit, so
// BuildLabelReport lays out the stored values.
void TFtmprintset::WriteBack(double gx, double gy)
{
    QSqlDatabase db = Db();
    const QString& p = LabelPrintName;
    if (!db.transaction())
        throw LocalDbError(db.lastError().text());
    try {
        WriteTitle(db, p, QStringLiteral("大标题"), Edit1->text(), FontDialog[1], QStringLiteral("隶书"), 46, false);
        WriteTitle(db, p, QStringLiteral("小标题"), Edit2->text(), FontDialog[2], QStringLiteral("隶书"), 42, false);
        // A snapshot taken before the writes below. The FindSetting checks use it to see whether a
        // setting already existed.
        QList<PrintsetRow> rows = Read(db, p);
        // A label sheet is A4; its labels are placed from margins 10, 3, 10, 10.
        WritePaperAndMargins(db, p, rows, *this, SpinEdit[5], SpinEdit[6], SpinEdit[1], SpinEdit[2], SpinEdit[3], SpinEdit[4],
                             { QStringLiteral("A4"), 297, 210, 10, 3, 10, 10 });
        WriteFlag(db, p, QStringLiteral("不打印项目名称"), CheckBox2->isChecked());
        WriteFont(db, p, QStringLiteral("标签字体"), FontDialog[3].face, FontDialog[3].size);
        // Captions edited in the grid become the items' captions.
        QHash<QString, QString> captions;
        {
            QSqlQuery staged(db);
            if (!staged.exec(QStringLiteral("select idstring, cfname from uptemp")))
                throw LocalDbError(staged.lastError().text());
            while (staged.next())
                captions.insert(staged.value(0).toString().toLower(), staged.value(1).toString());
        }
        WriteSectionChoices(db, p, { { kLabelItems, QStringLiteral("uptemp") } }, true, false);
        // rows holds the captions from before WriteSectionChoices, so any difference means the
        // caption was edited in the grid.
        for (const PrintsetRow& row : rows) {
            if (row.setname != kLabelItems || row.idstring.isEmpty())
                continue;
            const auto caption = captions.constFind(row.idstring.toLower());
            if (caption == captions.cend() || *caption == row.cfname)
                continue;
            const QList<QListWidgetItem*> items = CheckListBox2->findItems(row.cfname, Qt::MatchExactly);
            if (!items.isEmpty()) {
                // Blocked, because changing the text would raise itemChanged and send it on to
                // CheckListBox2ClickCheck.
                const QSignalBlocker block(CheckListBox2);
                items.first()->setText(*caption);
            }
        }
        const int kind = ComboBox2->currentIndex();
        const QString barcodeOn = CheckBox1->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
        // When the setting is missing, only the kind and the barcode flag come from the controls.
        // The position and height take fixed defaults of 2, 2 and 11 instead of the spin boxes.
        if (FindSetting(rows, QStringLiteral("条码位置大小")))
            UpsertSetting(db, p, QStringLiteral("条码位置大小"),
                          { { QStringLiteral("ord"), kind }, { QStringLiteral("lft"), SpinEdit[7]->value() },
                            { QStringLiteral("tp"), SpinEdit[8]->value() }, { QStringLiteral("height"), SpinEdit[11]->value() },
                            { QStringLiteral("ifp"), barcodeOn } });
        else
            UpsertSetting(db, p, QStringLiteral("条码位置大小"),
                          { { QStringLiteral("ord"), kind }, { QStringLiteral("lft"), 2 }, { QStringLiteral("tp"), 2 },
                            { QStringLiteral("height"), 11 }, { QStringLiteral("ifp"), barcodeOn } });
        if (FindSetting(rows, QStringLiteral("标签位置大小")))
            UpsertSetting(db, p, QStringLiteral("标签位置大小"),
                          { { QStringLiteral("lft"), SpinEdit[12]->value() }, { QStringLiteral("tp"), SpinEdit[13]->value() },
                            { QStringLiteral("width"), SpinEdit[16]->value() }, { QStringLiteral("height"), SpinEdit[9]->value() } });
        else
            UpsertSetting(db, p, QStringLiteral("标签位置大小"),
                          { { QStringLiteral("lft"), 5 }, { QStringLiteral("tp"), 5 }, { QStringLiteral("width"), 37 }, { QStringLiteral("height"), 27 } });
        if (FindSetting(rows, QStringLiteral("标签间隔")))
            UpsertSetting(db, p, QStringLiteral("标签间隔"), { { QStringLiteral("lft"), gx }, { QStringLiteral("tp"), gy } });
        else
            UpsertSetting(db, p, QStringLiteral("标签间隔"), { { QStringLiteral("lft"), 10 }, { QStringLiteral("tp"), 10 } });
        // Each pair is stored as 0 for its first button and 1 for its second.
        UpsertSetting(db, p, QStringLiteral("标签打印方式"), { { QStringLiteral("ord"), RadioButton[5]->isChecked() ? 0 : 1 } });
        UpsertSetting(db, p, QStringLiteral("标签内容是否打印下划线"), { { QStringLiteral("ord"), RadioButton[3]->isChecked() ? 0 : 1 } });
        UpsertSetting(db, p, QStringLiteral("标签是否打印边框"), { { QStringLiteral("ord"), RadioButton[1]->isChecked() ? 0 : 1 } });
        if (!db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
    Qprintset = Read(db, p);
}

void TFtmprintset::MakePurchaseCopies()
{
    // The usable line width is the page side across (the length in landscape, otherwise the
    // width), less SpinEdit[3], SpinEdit[4] and the label's left offset SpinEdit[12].
    double W = (Landscape->isChecked() ? SpinEdit[5]->value() : SpinEdit[6]->value()) - SpinEdit[3]->value()
        - SpinEdit[4]->value() - SpinEdit[12]->value();
    const double gap = Edit3->text().toDouble();
    const double each = SpinEdit[16]->value() + gap;
    // For example, in portrait 210 − 10 − 10 − 5 = 185, and 185 / (37 + 1) truncates to 4 labels
    // per line. A result of 0 or less becomes 1.
    int k = each > 0 ? int(W / each) : 0;
    if (k <= 0)
        k = 1;
    LabelsPerLine = k;
    QSqlDatabase db = Db();
    TableRows lines(db, LabelDocSet);
    const QStringList fields = lines.Fields();
    QStringList figures;
    for (const QString& field : fields)
        if (lines.Figure(field))
            figures << field;
    // The fields the source reports as figures are handed over along with the field list.
    CreateTextTable(db, kPageTemp, fields, figures);
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("insert into ") + SqlIdent(kPageTemp) + QStringLiteral(" values (")
                        + QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')')))
        throw LocalDbError(insert.lastError().text());
    for (int r = 0; r < lines.Count(); ++r) {
        // Each document line is copied PurchaseCopies times. A quantity of 10 with 4 labels per
        // line gives 3 copies, which is 12 labels.
        const int copies = PurchaseCopies(lines.Value(r, QStringLiteral("sl")).toDouble(), k);
        for (int c = 0; c < copies; ++c) {
            for (const QString& field : fields)
                insert.addBindValue(lines.Value(r, field).left(50));
            if (!insert.exec())
                throw LocalDbError(insert.lastError().text());
        }
    }
    // The copies replace the goods rows for this run. Run drops the table and clears LabelGoodsSet
    // afterwards.
    LabelGoodsSet = std::make_shared<TableRows>(db, kPageTemp);
}

bool TFtmprintset::BuildLabelReport()
{
    fmybarcode.reset();
    bool okx = false, oky = false;
    const double gapx = Edit3->text().trimmed().toDouble(&okx);
    const double gapy = Edit4->text().trimmed().toDouble(&oky);
    // Both gaps must parse as numbers. Otherwise nothing is written back and no report is built.
    if (!okx || !oky) {
        ShowMessage(QStringLiteral("标签间隔设置不正确，请重新设置。"), kInfoCaption);
        return false;
    }
    if (LabelTitle == kPurchaseLabels && !LabelDocSet.isEmpty())
        MakePurchaseCopies();
    WriteBack(gapx, gapy);

    auto report = std::make_unique<Tfmybarcode>();
    report->DataSet = LabelGoodsSet;
    QString message, caption;
    if (!ApplyPaper(*report, Qprintset, &message, &caption)) {
        // The report is kept even when the paper fails, but Run shows it only when this returns
        // true.
        fmybarcode = std::move(report);
        ShowMessage(message, caption);
        return false;
    }
    double x0 = 0, y0 = 0, w = 0, h = 0, gx = 0, gy = 0;
    const PrintsetRow* barcodeRow = FindSetting(Qprintset, QStringLiteral("条码位置大小"));
    if (const PrintsetRow* r = FindSetting(Qprintset, QStringLiteral("标签位置大小"))) {
        x0 = r->lft;
        // Titles start 3 mm above the label top, and 3 mm is added back after them. With tp 5 and
        // no titles, the labels start at y = 5.
        y0 = r->tp - 3;
        w = r->width;
        h = r->height;
    }
    {
        QSqlQuery q(Db());
        // The gaps are read back as the doubles WriteBack has just stored.
        q.prepare(QStringLiteral("select lft, tp from printset where pname=? and setname='标签间隔'"));
        q.addBindValue(LabelPrintName);
        if (q.exec() && q.next()) {
            gx = q.value(0).toDouble();
            gy = q.value(1).toDouble();
        }
    }
    const QFont font = FontDialog[3].font();
    Band& title = report->band(Report::Title);
    Band& detail = report->band(Detail);
    title.font = font;
    detail.font = font;
    // A missing or zero label size falls back to 37 by 27.
    if (w <= 0)
        w = 37;
    if (h <= 0)
        h = 27;
    const double bandWidth = report->BandWidth();
    double y = y0;
    // Centres each title across the band and moves y down by the title's height, so the titles
    // stack.
    auto titleLabel = [&](const QString& text, const QFont& f) {
        Element e;
        e.kind = ElementKind::Label;
        e.text = text;
        e.font = f;
        const QSizeF size = TextSizeMm(f, text);
        e.width = size.width();
        e.height = size.height();
        e.left = (bandWidth - e.width) / 2;
        e.top = y;
        y = e.top + e.height;
        title.elements << e;
    };
    if (!Edit1->text().isEmpty())
        titleLabel(Edit1->text(), FontDialog[1].font());
    if (!Edit2->text().isEmpty())
        titleLabel(Edit2->text(), FontDialog[2].font());
    y += 3;

    int chosen = ComboBox2->currentIndex();
    // The barcode widths are 45 for Code39, 23 for EAN8 and 33 otherwise. With no kind chosen
    // (index -1), this gives width 33 and the EAN13 kind below.
    const double bw = chosen == 0 ? 45 : chosen == 1 ? 23 : 33;
    // For the EAN kinds, a BarcodeLength of 8 or 13 decides between EAN8 and EAN13, and the combo
    // box is updated to match. Code39 is never changed.
    if (chosen == 1 || chosen == 2) {
        if (BarcodeLength == 8)
            chosen = 1;
        else if (BarcodeLength == 13)
            chosen = 2;
        ComboBox2->setCurrentIndex(chosen);
    }
    const BarcodeKind kind = chosen == 0 ? BarcodeKind::Code39 : chosen == 1 ? BarcodeKind::Ean8 : BarcodeKind::Ean13;
    // Bars are drawn only when the box is ticked and the stored barcode row also has its flag set.
    const bool barcode = CheckBox1->isChecked() && barcodeRow && ::FlagOn(barcodeRow->ifp);
    const bool names = !CheckBox2->isChecked();
    const bool underline = RadioButton[3]->isChecked();
    const bool frame = RadioButton[1]->isChecked();
    QList<PrintsetRow> items;
    for (const PrintsetRow& r : Qprintset)
        if (r.setname == kLabelItems && ::FlagOn(r.ifp))
            items << r;
    // The items are ordered by ord. The stable sort keeps layout order among equal ords.
    std::stable_sort(items.begin(), items.end(), [](const PrintsetRow& a, const PrintsetRow& b) { return a.ord < b.ord; });

    // One label at (x, top) of a band; bound: values and barcode from the records.
    auto label = [&](Band& band, double x, double top, bool bound) {
        // c is the top of the next content line. It starts 2 mm below the label's top and moves to
        // 4 mm below the barcode when one is drawn.
        double c = top + 2;
        if (frame) {
            Element e;
            e.kind = ElementKind::Rect;
            e.left = x;
            e.top = top;
            e.width = w;
            e.height = h;
            band.elements << e;
        }
        if (barcode) {
            Element e;
            e.kind = ElementKind::Barcode;
            e.barcode = kind;
            e.font = font;
            // A bound barcode reads the field "number" of each record. An unbound one prints the
            // content stored in the barcode row.
            if (bound)
                e.field = QStringLiteral("number");
            else
                e.text = barcodeRow->content;
            e.top = top + barcodeRow->tp;
            e.height = barcodeRow->height;
            e.width = bw;
            // An lft of 0 centres the barcode. For example, (37 − 33) / 2 puts it 2 mm in from the
            // label's left edge.
            e.left = barcodeRow->lft != 0 ? x + barcodeRow->lft : x + (w - bw) / 2;
            band.elements << e;
            c = e.top + e.height + 4;
        }
        for (const PrintsetRow& item : items) {
            // A nonzero item lft overrides the default 2 mm indent. A nonzero tp pins the line at
            // that offset from the label top instead of below the previous line.
            double e = item.lft != 0 ? x + item.lft : x + 2;
            if (item.tp != 0)
                c = top + item.tp;
            if (item.ptype == kNameValue) {
                if (names) {
                    Element n;
                    n.kind = ElementKind::Label;
                    n.text = item.cfname + QStringLiteral("：");
                    n.font = font;
                    n.left = e;
                    n.top = c;
                    n.width = TextSizeMm(font, n.text).width();
                    n.height = 3.4;
                    band.elements << n;
                    e = n.right();
                }
                Element v;
                v.kind = bound ? ElementKind::DataText : ElementKind::Label;
                v.font = font;
                v.left = e;
                v.top = c;
                v.height = 3.4;
                v.clip = false;
                if (bound) {
                    v.field = item.efname;
                    // A bound value is stretched to the label's right edge. It shrinks to 0, never
                    // negative, when the caption already reaches past that edge.
                    v.width = qMax(0.0, x + w - e);
                } else {
                    v.text = item.content;
                    v.width = TextSizeMm(font, v.text).width();
                }
                band.elements << v;
                // Each name-value line takes 6.4 mm: 3.4 mm of text plus a 3 mm step.
                c = c + 3.4 + 3;
                if (underline) {
                    Element u;
                    u.kind = ElementKind::Rule;
                    u.left = e;
                    // The rule sits at the value's bottom, 3.4 mm below its top. Its width is the
                    // item's width, or reaches to 3 mm short of the label's right edge.
                    u.top = c - 3;
                    u.width = item.width != 0 ? item.width : x + w - e - 3;
                    u.height = 1;
                    band.elements << u;
                }
            } else if (item.ptype == kName) {
                Element n;
                n.kind = ElementKind::Label;
                n.text = item.cfname;
                n.font = font;
                n.left = e;
                n.top = c;
                n.width = TextSizeMm(font, n.text).width();
                n.height = 3.4;
                band.elements << n;
                // A caption-only line moves down just 3 mm, less than a name-value line does.
                c += 3;
            }
        }
    };

    const double step = qMax(w + gx, 0.1); // a gap that eats the label still moves on
    // For one kind of goods, the whole sheet is the title band, filled with unbound labels row by
    // row. For example, with a band width of 190, x0 5 and a step of 38, labels go at x = 5, 43,
    // 81 and 119; the next one, at 157, would reach 194 and so wraps to a new row.
    if (RadioButton[5]->isChecked()) {
        const double length = report->PageLength();
        title.height = length - report->TopMargin - report->BottomMargin;
        detail.height = 0;
        double x = x0;
        const double down = qMax(h + gy, 0.1);
        while (true) {
            // The bottom is checked both before and after wrapping, so a wrap never places a row
            // that would run past the page length.
            if (report->TopMargin + y + h > length)
                break;
            if (x + w > bandWidth) {
                x = x0;
                y = y + down;
            }
            if (report->TopMargin + y + h > length)
                break;
            label(title, x, y, false);
            x += step;
        }
    } else {
        // For many kinds, the title band holds only the titles. Each record repeats the detail
        // band, which has the height of one label row plus its gap, and every label in that row is
        // bound to the same record.
        title.height = y;
        detail.height = h + gy;
        for (double x = x0; x + w <= bandWidth; x += step)
            label(detail, x, 0, true);
    }
    fmybarcode = std::move(report);
    return true;
}

namespace {

// A label whose number the chosen barcode kind cannot carry would print
// without bars: the clerk is told which before anything prints, and may
// stop to choose another kind.
bool ClerkTakesUncarried(const TfmyReport& report)
{
    // Only the first 10 numbers are listed. With 14, for example, ten lines are shown and then
    // "共14个".
    const QStringList numbers = UncarriedNumbers(report);
    if (numbers.isEmpty())
        return true;
    const QStringList named = numbers.mid(0, 10);
    QString text = QStringLiteral("以下商品编号不能用所选的条码类型打印，这些标签将没有条码：\n") + named.join(QLatin1Char('\n'));
    if (numbers.size() > named.size())
        text += QStringLiteral("\n……共%1个").arg(numbers.size());
    // Declining stops the run, and nothing is shown or printed.
    return AskQuestion(text + QStringLiteral("\n是否继续？"));
}

} // namespace

void TFtmprintset::SpeedButton10Click() { Run(Output::Preview); }

void TFtmprintset::SpeedButton11Click() { Run(Output::Print); }

void TFtmprintset::Run(Output output)
{
    // The report is shown only if the build succeeded and the clerk accepts any labels that would
    // have no bars.
    const bool built = BuildLabelReport();
    if (built && fmybarcode && ClerkTakesUncarried(*fmybarcode))
        ShowReport(*fmybarcode, output);
    fmybarcode.reset();
    // For purchase labels, the copy table and the rows read from it are discarded, so each run
    // makes its copies again.
    if (LabelTitle == kPurchaseLabels && !LabelDocSet.isEmpty()) {
        LabelGoodsSet.reset();
        DropTable(Db(), kPageTemp);
    }
}
