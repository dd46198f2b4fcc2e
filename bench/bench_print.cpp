// The print window on a staged list of 2,000 lines and 8 columns with items
// above the table and in the footer: one build written to a PDF file, and
// the same list printed 20 lines a page (100 builds, each with its
// write-back, each page written to a PDF file).
#include "localclientbench.h"
#include "printing/Uprintset.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QSqlQuery>

namespace {

// Every printset row that Prepare inserts carries this name as its pname, and Run gives it to the
// window as PrintName, so the window reads exactly these rows.
const QString kLayout = QStringLiteral("商品列表打印");
// Set once in main before any benchmark runs; the report sink writes its PDF files into this
// folder.
QString g_pdfFolder;

void Prepare(QSqlDatabase db)
{
    QSqlQuery q(db);
    // Eight table columns, and each one's width comes from widths[c]. The first column is
    // captioned "行号" and the others "列2" to "列8", with efname "AB1" to "AB8".
    const int widths[] = { 12, 24, 40, 18, 18, 24, 24, 20 };
    for (int c = 0; c < 8; ++c) {
        q.prepare(QStringLiteral("insert into printset (pname, setname, ord, cfname, idstring, efname, ifp, width) values (?, '表格', ?, ?, ?, ?, 'true', ?)"));
        const QString caption = c == 0 ? QStringLiteral("行号") : QStringLiteral("列%1").arg(c + 1);
        // The bind order must follow the placeholders: pname, ord, cfname, idstring, efname,
        // width. Setname and ifp are literals in the statement.
        for (const QVariant& v : QVariantList { kLayout, c + 1, caption, caption, QStringLiteral("AB%1").arg(c + 1), widths[c] })
            q.addBindValue(v);
        q.exec();
    }
    // Each entry holds setname, the name (used for both cfname and idstring), ptype and content.
    // The last two footer items have no content.
    const QList<QStringList> items = { { QStringLiteral("上部"), QStringLiteral("客户"), QStringLiteral("名+值"), QStringLiteral("东城眼镜店") },
                                       { QStringLiteral("上部"), QStringLiteral("电话"), QStringLiteral("名+值"), QStringLiteral("010-12345678") },
                                       { QStringLiteral("下部"), QStringLiteral("合计"), QStringLiteral("名+值"), QStringLiteral("123456.78") },
                                       { QStringLiteral("表尾"), QStringLiteral("操作员"), QStringLiteral("名+值"), QStringLiteral("超级用户") },
                                       { QStringLiteral("表尾"), QStringLiteral("打印日期"), QStringLiteral("打印日期"), QString() },
                                       { QStringLiteral("表尾"), QStringLiteral("页号"), QStringLiteral("页号"), QString() } };
    // These items take ord 1 to 6 through ++ord, numbered apart from the columns' ord 1 to 8.
    int ord = 0;
    for (const QStringList& item : items) {
        q.prepare(QStringLiteral("insert into printset (pname, setname, ord, cfname, idstring, ptype, content, ifp, width) values (?, ?, ?, ?, ?, ?, ?, 'true', 60)"));
        for (const QVariant& v : QVariantList { kLayout, item[0], ++ord, item[1], item[1], item[2], item[3] })
            q.addBindValue(v);
        q.exec();
    }
    // There are 2,000 lines of seven fields. For example, i = 12 gives "G000012", quantity 12 % 9
    // + 1 = 4, price 18.00 and amount 162.00.
    QList<QStringList> lines;
    for (int i = 1; i <= 2000; ++i)
        lines << QStringList { QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("树脂镜片1.56非球面%1").arg(i % 37),
                               QStringLiteral("副"), QString::number(i % 9 + 1), QString::number(i * 1.5, 'f', 2),
                               QString::number(i * 13.5, 'f', 2), QStringLiteral("备注%1").arg(i % 5) };
    PrintLayout::StagePrintLines(db, lines);
}

void Run(benchmark::State& state, int linesPerPage)
{
    int jobs = 0;
    // The sink takes every report job and writes it to job0.pdf to job3.pdf in turn (jobs % 4), so
    // at most four files exist. The previous sink comes back after the loop.
    const Report::ReportSink previous = Report::SetReportSink([&jobs](TfmyReport& report, Report::Output) {
        report.WritePdf(g_pdfFolder + QStringLiteral("/job%1.pdf").arg(++jobs % 4));
    });
    for (auto _ : state) {
        TFprintset w;
        w.PrintName = kLayout;
        w.PrintTable = QStringLiteral("printtemp");
        w.BusinessDate = QStringLiteral("2012-08-28");
        w.FormShow();
        // The box is ticked only for a positive line count. With 0 the list is built once; with 20
        // the 2,000 lines give 100 builds.
        w.CheckBox[7]->setChecked(linesPerPage > 0);
        w.SpinEdit[13]->setValue(linesPerPage);
        // The count is reset before the print click, so the "jobs" counter reports this
        // iteration's jobs alone.
        jobs = 0;
        w.SpeedButton11Click();
        w.FormClose();
        state.counters["jobs"] = jobs;
    }
    Report::SetReportSink(previous);
}

void BM_List2000ToPdf(benchmark::State& state) { Run(state, 0); }
// Each case runs exactly three iterations.
BENCHMARK(BM_List2000ToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_List2000By20PerPage(benchmark::State& state) { Run(state, 20); }
BENCHMARK(BM_List2000By20PerPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunLocalClientBenchmarks(argc, argv, [](const QString& folder) {
        g_pdfFolder = folder;
        Prepare(::data->Dbsetdata);
    });
}
