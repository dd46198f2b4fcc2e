#pragma once
// What the printing tests share: layout rows written straight into
// printset, staged lines, reports collected as PDF files instead of going
// to a printer or a preview, scripted Yes/No answers, and the text of a
// PDF page through pdftotext.
#include "clientfixture.h"
#include "printing/Uprintset.h"
#include "printing/printlayout.h"
#include "printing/umyReport.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

inline PrintsetRow Item(const QString& setname, const QString& cfname, const QString& ptype, int width, int ord = 0,
                        const QString& content = QString())
{
    PrintsetRow r;
    r.setname = setname;
    r.cfname = cfname;
    r.idstring = cfname;
    r.ptype = ptype;
    r.width = width;
    r.ord = ord;
    r.content = content;
    r.ifp = QStringLiteral("true");
    return r;
}

inline PrintsetRow Column(const QString& cfname, const QString& efname, int width, int ord)
{
    PrintsetRow r = Item(PrintLayout::kTable, cfname, QString(), width, ord);
    r.efname = efname;
    return r;
}

inline PrintsetRow SettingRow(const QString& setname)
{
    PrintsetRow r;
    r.setname = setname;
    return r;
}

// The paper of a layout: its size, length and width in mm, and the way it
// is turned.
inline PrintsetRow PaperRow(const QString& size, int length = 297, int width = 210, const QString& way = QStringLiteral("纵向"))
{
    PrintsetRow r = SettingRow(QStringLiteral("打印纸"));
    r.pagesize = size;
    r.height = length;
    r.width = width;
    r.way = way;
    return r;
}

// The margins of a layout in mm (the right one in width, the bottom one in
// height).
inline PrintsetRow MarginRow(int left, int top, int right, int bottom)
{
    PrintsetRow r = SettingRow(QStringLiteral("页边距"));
    r.lft = left;
    r.tp = top;
    r.width = right;
    r.height = bottom;
    return r;
}

// A report sent to the printer or the preview, as the tests saw it.
struct Job {
    Report::Output output;
    QString pdf;      // the job written to a PDF file
    QString title;
    int pages = 0;
};

// The CJK font maps a few glyphs to their radicals (⾏ for 行): NFKC gives
// the ideographs back.
inline QString PdfGlyphsAsText(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() == 0x2F3E)
            out += QStringLiteral("户"); // NFKC gives the traditional form
        else if (c.unicode() == 0x2EDA)
            out += QStringLiteral("页"); // no decomposition at all
        else if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            out += QString(c).normalized(QString::NormalizationForm_KC);
        else
            out += c;
    }
    return out;
}

// The text of a PDF (one page, or all when page is 0) through pdftotext,
// laid out as on the page.
inline QString PdfPageText(const QString& pdf, int page = 0)
{
    QProcess p;
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << QStringLiteral("-layout") << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    return PdfGlyphsAsText(QString::fromUtf8(p.readAllStandardOutput()));
}

class PrintFixture : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        m_sink = Report::SetReportSink([this](TfmyReport& report, Report::Output output) {
            Job job { output, m_dir.filePath(QStringLiteral("job%1.pdf").arg(jobs.size() + 1)), report.Title };
            EXPECT_TRUE(report.WritePdf(job.pdf));
            job.pages = int(report.Pages.size());
            jobs << job;
            if (onJob)
                onJob(report, output);
        });
        m_asker = SetQuestionAsker([this](const QString& text) {
            questions << text;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        Report::SetReportSink(m_sink);
        SetQuestionAsker(m_asker);
        ClientFixture::TearDown();
    }

    QSqlDatabase Db() { return m_module->Dbsetdata; }

    void Exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(Db());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QVariant One(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(Db());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        q.exec();
        return q.next() ? q.value(0) : QVariant();
    }
    int Count(const QString& sql, const QVariantList& values = {}) { return One(sql, values).toInt(); }

    // Writes a layout row.
    void Put(const QString& pname, const PrintsetRow& r)
    {
        Exec(QStringLiteral("insert into printset (pname, setname, ord, cfname, efname, ptype, content, lft, tp, width, height, ifp, "
                            "fontname, fontsize, fontstyle, pagesize, way, idstring) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
             { pname, r.setname, r.ord, r.cfname, r.efname, r.ptype, r.content, r.lft, r.tp, r.width, r.height, r.ifp, r.fontname,
               r.fontsize, r.fontstyle, r.pagesize, r.way, r.idstring });
    }

    // n staged lines of the given columns: cell i of line k is "L<k>C<i>".
    void StageLines(int n, int columns)
    {
        QList<QStringList> lines;
        for (int k = 1; k <= n; ++k) {
            QStringList line;
            for (int c = 2; c <= columns; ++c)
                line << QStringLiteral("L%1C%2").arg(k).arg(c);
            lines << line;
        }
        PrintLayout::StagePrintLines(Db(), lines);
    }

    bool TableThere(const QString& table) { return PrintLayout::TableExists(Db(), table); }

    static QString PdfText(const QString& pdf, int page = 0) { return PdfPageText(pdf, page); }
    static bool HaveTool(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

    QList<Job> jobs;
    QStringList questions;
    QList<bool> answers; // answers to the next questions; Yes when empty
    std::function<void(TfmyReport&, Report::Output)> onJob;

private:
    Report::ReportSink m_sink;
    QuestionAsker m_asker;
};
