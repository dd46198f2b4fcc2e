// The print window's report: the settings written back into the layout in
// one transaction, then the report laid out band by band from the layout.
#include "printing/Uprintset.h"
#include "printing/reportlayout.h"
#include "printing/setupdefaults.h"
#include "printing/stagedsection.h"
#include "printing/writeback.h"

#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "sqltext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

using namespace PrintLayout;
using namespace Report;

namespace {

// The staged rows of a section by idstring (lower case).
struct StagedRow {
    // Ord and geometry taken from a staged row, plus the caption used when copyCaption is set.
    int ord = 0, lft = 0, tp = 0, width = 0, height = 0;
    QString cfname;
};
// Reads one staged table keyed by lower-cased idstring; among duplicate idstrings the earliest row
// by rowid wins, because later ones are skipped. Throws LocalDbError when the select fails.
QHash<QString, StagedRow> ReadStaged(QSqlDatabase db, const QString& table)
{
    QHash<QString, StagedRow> rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select ord, lft, tp, width, height, cfname, idstring from ") + table + QStringLiteral(" order by rowid")))
        throw LocalDbError(q.lastError().text());
    while (q.next()) {
        const QString key = q.value(6).toString().toLower();
        if (!rows.contains(key))
            rows.insert(key, { q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(),
                               q.value(5).toString() });
    }
    return rows;
}

} // namespace

// Brings every printset row of pname in the given sections in line with the staged tables. A row
// whose idstring is staged becomes printed with the staged ord and geometry, and any other row of
// those sections becomes unprinted. Rows with an empty idstring, or with a setname that is no
// section key, are left untouched.
void WriteSectionChoices(QSqlDatabase db, const QString& pname, const QList<QPair<QString, QString>>& sections, bool copyCaption,
                         bool widthAtLeastOne)
{
    QHash<QString, QHash<QString, StagedRow>> staged;
    // Every staged table is read before any update, keyed by its section key.
    for (const auto& [key, table] : sections)
        staged.insert(key, ReadStaged(db, table));
    QSqlQuery rows(db);
    rows.prepare(QStringLiteral("select rowid, setname, idstring from printset where pname=? order by setname, ord, rowid"));
    rows.addBindValue(pname);
    if (!rows.exec())
        throw LocalDbError(rows.lastError().text());
    // The rows are collected and the select is finished before the updates run, so no result set
    // stays open on printset while it is written.
    QList<QPair<qint64, QPair<QString, QString>>> walk;
    while (rows.next())
        walk.append({ rows.value(0).toLongLong(), { rows.value(1).toString(), rows.value(2).toString() } });
    rows.finish();
    for (const auto& [rowid, row] : walk) {
        const auto& [setname, idstring] = row;
        if (idstring.isEmpty() || !staged.contains(setname))
            continue;
        const QHash<QString, StagedRow>& table = staged.value(setname);
        QSqlQuery update(db);
        // Matches case-insensitively, because ReadStaged stores lower-cased keys.
        const auto found = table.constFind(idstring.toLower());
        if (found == table.cend()) {
            update.prepare(QStringLiteral("update printset set ifp='false' where rowid=?"));
            update.addBindValue(rowid);
        } else {
            const StagedRow& s = *found;
            update.prepare(QStringLiteral("update printset set ifp='true', ord=?, width=?, lft=?, tp=?, height=?")
                           + (copyCaption ? QStringLiteral(", cfname=?") : QString()) + QStringLiteral(" where rowid=?"));
            update.addBindValue(s.ord);
            // With widthAtLeastOne, a staged width below 1 is written as 25: 0 becomes 25 while 3
            // stays 3.
            update.addBindValue(widthAtLeastOne && s.width < 1 ? 25 : s.width);
            update.addBindValue(s.lft);
            update.addBindValue(s.tp);
            update.addBindValue(s.height);
            if (copyCaption)
                update.addBindValue(s.cfname);
            update.addBindValue(rowid);
        }
        if (!update.exec())
            throw LocalDbError(update.lastError().text());
    }
}

// When the layout has the title row, writes its text, the choice's face and size, and with
// withStyle the style words. When the row is missing, creates it with newFace and newSize and sets
// the font choice to those values so the report matches the stored row.
void WriteTitle(QSqlDatabase db, const QString& pname, const QString& setname, const QString& text, LayoutFontChoice& font,
                const QString& newFace, int newSize, bool withStyle)
{
    if (FindSetting(Read(db, pname), setname)) {
        QVariantMap values { { QStringLiteral("cfname"), text },
                             { QStringLiteral("fontname"), font.face },
                             { QStringLiteral("fontsize"), font.size } };
        if (withStyle)
            values.insert(QStringLiteral("fontstyle"), FontStyleWords(font.font()));
        UpsertSetting(db, pname, setname, values);
        return;
    }
    UpsertSetting(db, pname, setname,
                  { { QStringLiteral("cfname"), text }, { QStringLiteral("fontname"), newFace }, { QStringLiteral("fontsize"), newSize } });
    font.face = newFace;
    font.size = newSize;
}

NewPageRows NewPageRows::PrintDefaults()
{
    // Uses the printer's default paper and the same kMargin on all four sides.
    const SetupDefaults::PaperChoice paper = SetupDefaults::PrinterDefaultPaper();
    const int m = SetupDefaults::kMargin;
    return { paper.pagesize, paper.length, paper.width, m, m, m, m };
}

// For paper and margins alike, an existing row takes the controls' values. A missing row takes
// created's values and the controls are set to match, with the paper turned portrait (纵向).
void WritePaperAndMargins(QSqlDatabase db, const QString& p, const QList<PrintsetRow>& rows, PrintWindowBase& w, QSpinBox* length,
                          QSpinBox* width, QSpinBox* top, QSpinBox* bottom, QSpinBox* left, QSpinBox* right, const NewPageRows& created)
{
    if (FindSetting(rows, QStringLiteral("打印纸"))) {
        // height holds the paper length and width its width; margins store left in lft, top in tp,
        // right in width and bottom in height.
        UpsertSetting(db, p, QStringLiteral("打印纸"),
                      { { QStringLiteral("pagesize"), w.ComboBox1->currentText() }, { QStringLiteral("height"), length->value() },
                        { QStringLiteral("width"), width->value() }, { QStringLiteral("way"), w.Way() } });
    } else {
        UpsertSetting(db, p, QStringLiteral("打印纸"),
                      { { QStringLiteral("pagesize"), created.pagesize }, { QStringLiteral("height"), created.length },
                        { QStringLiteral("width"), created.width }, { QStringLiteral("way"), QStringLiteral("纵向") } });
        ShowPaperChoice(created.pagesize, created.length, created.width, w.ComboBox1, length, width);
        w.Portrait->setChecked(true);
    }
    if (FindSetting(rows, QStringLiteral("页边距"))) {
        UpsertSetting(db, p, QStringLiteral("页边距"),
                      { { QStringLiteral("lft"), left->value() }, { QStringLiteral("tp"), top->value() },
                        { QStringLiteral("width"), right->value() }, { QStringLiteral("height"), bottom->value() } });
    } else {
        UpsertSetting(db, p, QStringLiteral("页边距"),
                      { { QStringLiteral("lft"), created.left }, { QStringLiteral("tp"), created.top },
                        { QStringLiteral("width"), created.right }, { QStringLiteral("height"), created.bottom } });
        left->setValue(created.left);
        top->setValue(created.top);
        right->setValue(created.right);
        bottom->setValue(created.bottom);
    }
}

bool TFprintset::WriteBack()
{
    QSqlDatabase db = Db();
    const QString& p = PrintName;
    // Every write below runs in one transaction; any exception rolls it back and is rethrown, so
    // this function either commits and returns true or throws.
    if (!db.transaction())
        throw LocalDbError(db.lastError().text());
    try {
        WriteTitle(db, p, QStringLiteral("大标题"), Edit1->text(), FontDialog[1], QStringLiteral("楷体_GB2312"), 16, true);
        WriteTitle(db, p, QStringLiteral("小标题"), Edit2->text(), FontDialog[2], QStringLiteral("楷体_GB2312"), 12, true);
        auto picture = [&](const QString& set, QLineEdit* edit, int l, int t, int w, int h) {
            UpsertSetting(db, p, set,
                          { { QStringLiteral("content"), edit->text() }, { QStringLiteral("lft"), SpinEdit[l]->value() },
                            { QStringLiteral("tp"), SpinEdit[t]->value() }, { QStringLiteral("width"), SpinEdit[w]->value() },
                            { QStringLiteral("height"), SpinEdit[h]->value() } });
        };
        picture(QStringLiteral("公司标志"), Edit3, 19, 17, 18, 16);
        picture(QStringLiteral("质量安全标志"), Edit4, 23, 21, 22, 20);
        // Reread after the picture upserts so the paper and margin checks see the current rows.
        const QList<PrintsetRow> rows = Read(db, p);
        WritePaperAndMargins(db, p, rows, *this, SpinEdit[5], SpinEdit[6], SpinEdit[1], SpinEdit[2], SpinEdit[3], SpinEdit[4],
                             NewPageRows::PrintDefaults());
        const char* flags[] = { "", "不打印项目名称", "不打印表格线", "不打印表头", "不打印表尾分隔线", "打印上部分隔线",
                                "打印下部分隔线", "固定打印行数", "用表格形式打印", "加粗表格线" };
        // Flag 7 also stores the fixed row count from spin 13 in height.
        for (int i = 1; i <= 9; ++i) {
            QVariantMap extra;
            if (i == 7)
                extra.insert(QStringLiteral("height"), SpinEdit[13]->value());
            WriteFlag(db, p, QString::fromUtf8(flags[i]), CheckBox[i]->isChecked(), extra);
        }
        // Each entry is a spin index, a setting name and the column the value is stored in.
        const QList<std::tuple<int, const char*, const char*>> spacings = {
            { 7, "大标题上间距", "tp" }, { 14, "大标题左间距", "lft" }, { 8, "表格上间距", "tp" },  { 11, "表头行高", "height" },
            { 9, "小标题上间距", "tp" }, { 15, "小标题左间距", "lft" }, { 10, "表格左间距", "lft" }, { 12, "表格行高", "height" } };
        for (const auto& [spin, set, column] : spacings)
            WriteSpacing(db, p, QString::fromUtf8(set), QLatin1String(column), SpinEdit[spin]->value());
        WriteFont(db, p, QStringLiteral("表格字体"), FontDialog[3].face, FontDialog[3].size);
        WriteFont(db, p, QStringLiteral("表尾字体"), FontDialog[4].face, FontDialog[4].size);
        WriteFont(db, p, QStringLiteral("其它内容字体"), FontDialog[5].face, FontDialog[5].size);
        QList<QPair<QString, QString>> sections;
        for (const StagedSection& s : Sections)
            sections.append({ s.key, s.table });
        // Captions are not copied back from the staged tables, and widths below 1 become 25.
        WriteSectionChoices(db, p, sections, false, true);
        // A failed commit throws inside the try, so it is rolled back as well.
        if (!db.commit())
            throw LocalDbError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
    return true;
}

bool TFprintset::BuildReport()
{
    // Cleared first so a run whose write-back throws leaves no report.
    fmyReport.reset();
    // A write-back that fails rolls back and reaches the error funnel; the
    // layout stays as it was and no report is made.
    if (!WriteBack())
        return false;
    ReportLayoutInput in;
    // Reread after the write-back so the layout includes the defaults and choices just stored.
    in.rows = Read(Db(), PrintName);
    in.titleText = Edit1->text();
    in.subtitleText = Edit2->text();
    in.titleFont = FontDialog[1].font();
    in.subtitleFont = FontDialog[2].font();
    in.tableFont = FontDialog[3].font();
    in.footerFont = FontDialog[4].font();
    in.otherFont = FontDialog[5].font();
    // Picture fields in the order path, left, top, width, height: the logo takes spins 19, 17, 18,
    // 16 and the mark takes 23, 21, 22, 20.
    in.logo = { Edit3->text(), SpinEdit[19]->value(), SpinEdit[17]->value(), SpinEdit[18]->value(), SpinEdit[16]->value() };
    in.mark = { Edit4->text(), SpinEdit[23]->value(), SpinEdit[21]->value(), SpinEdit[22]->value(), SpinEdit[20]->value() };
    for (int i = 1; i <= 9; ++i)
        in.check[i] = CheckBox[i]->isChecked();
    for (int i = 1; i <= 23; ++i)
        in.spin[i] = SpinEdit[i]->value();
    in.memo = PrintMemo;
    in.businessDate = BusinessDate;
    in.time = QTime::currentTime().toString(QStringLiteral("hh:mm"));
    auto report = std::make_unique<TfmyReport>();
    // Without PrintTable the report gets no data set.
    if (!PrintTable.isEmpty())
        report->DataSet = std::make_shared<TableRows>(Db(), PrintTable);
    in.lenses = ReadLensPowers(Db());
    QString message, caption;
    const bool ok = LayoutPrintReport(*report, in, &message, &caption);
    // The report is kept even when LayoutPrintReport fails, which then supplies the message and
    // caption shown.
    fmyReport = std::move(report);
    if (!ok) {
        ShowMessage(message, caption);
        return false;
    }
    return true;
}
