// Every chooser a shipped field row names, opened as a clerk opens it from
// its own window against a fresh server: the document header and line
// fields, the record editor's fields (the opening loans among them), the
// report conditions of the panel and of the custom tab, and the pick buttons
// of the input dialog. Each opens without a box, lists what it is for (a
// dictionary chooser its own dictionary's values, an attribute chooser no
// empty value, a customer chooser the customers of the node chosen) and its
// pick fills the field with a value of the picked row. Every field is tried,
// not only one of each chooser: two fields of one chooser may take different
// columns of the pick. A chooser name that no picker defines fails.
#include "baseinfo/Uwbaseinfo.h"
#include "choosershop.h"
#include "documentfixture.h"
#include "modalsteps.h"
#include "pickers/Ucchoose.h"
#include "pickers/Uchoose.h"
#include "shell/Udialog.h"
#include "pickers/choosesql.h"
#include "pickers/queryconditions.h"
#include "pickers/treetext.h"
#include "reports/framework/Uquery.h"
#include "reports/framework/reportnames.h"
#include "shell/Uworkinfo.h"
#include "shell/conditions.h"
#include "shell/metadata.h"
#include "shell/navigation.h"
#include "shell/openers.h"
#include "shell/reminders.h"
#include "treenodes.h"
#include "registry/registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Where a chooser is opened from.
enum class Source { Header, Line, Record, Panel, Custom, Dialog };

const char* SourceName(Source s)
{
    switch (s) {
    case Source::Header: return "document header";
    case Source::Line: return "document line";
    case Source::Record: return "record editor";
    case Source::Panel: return "report conditions";
    case Source::Custom: return "custom conditions";
    case Source::Dialog: return "input dialog";
    }
    return "";
}

// One chooser of a field row: the window it stands in, the field's ord (a
// tag in the input dialog) and what the row names.
struct Case {
    Source source;
    QString window;
    int ord = 0;
    QString caption, efname, xzname, xzparam;
    QString Where() const
    {
        return QStringLiteral("%1 %2: %3 (%4%5)")
            .arg(QLatin1String(SourceName(source)), window, caption, xzname, xzparam.isEmpty() ? QString() : QStringLiteral(", ") + xzparam);
    }
};

// What came up when the chooser was used.
struct Seen {
    QString window;       // class of the modal window, empty when none
    QString mode;         // the picker's mode or the tree's kind
    QStringList headers;  // the picker's visible column captions
    QStringList listed;   // the values of the list's value column
    QStringList row;      // the values shown in the picked row, or the picked tree node
    QStringList boxes;    // the boxes shown meanwhile
    bool picked = false;
};

// The document kinds, the entry kinds of the record editor.
QStringList Names(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QList<Case> WritesetCases(QSqlDatabase db, bool documents)
{
    const QString kinds = QStringLiteral("(select wname from writeset where setname='主表名' and etname='maincheck')");
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("select wname, setname, ord, cfname, efname, xzname, xzparam, readonly from writeset "
                                      "where setname in ('主表字段','细表字段') and xzname<>'' and ifw='true' and wname %1 in %2 "
                                      "order by wname, setname, ord")
                           .arg(documents ? QString() : QStringLiteral("not"), kinds)));
    QList<Case> out;
    while (q.next()) {
        Case c;
        c.source = !documents ? Source::Record : q.value(1).toString() == S("主表字段") ? Source::Header : Source::Line;
        c.window = q.value(0).toString();
        c.ord = q.value(2).toInt();
        c.caption = q.value(3).toString();
        c.efname = q.value(4).toString();
        c.xzname = q.value(5).toString();
        c.xzparam = q.value(6).toString();
        // A read-only field walks on instead of choosing.
        if (q.value(7).toString() == S("true") && c.xzname != S("零售客户类别"))
            continue;
        out << c;
    }
    return out;
}

// The reports the navigation opens, directly or through the main window's
// reminder commands (the affairs, the customers to see again …).
QStringList NavigatedReports()
{
    QStringList out;
    for (const NavEntry& e : NavigationTable())
        if (e.target == QStringLiteral("TFquery") && !e.fields.value(QStringLiteral("ReportName")).isEmpty()
            && !out.contains(e.fields.value(QStringLiteral("ReportName"))))
            out << e.fields.value(QStringLiteral("ReportName"));
    const QString day = QStringLiteral("2024-03-01");
    for (const ReminderReport& r : { OverdueReminder(day), OverLimitReminder(), ReceivableDocumentsReminder(), BirthdayReminder(day, 7, QString()),
                                     AffairsReminder(day, 7), ReexaminationReminder(day), WholesaleCustomersReminder(day), SuppliersReminder(day) })
        if (!out.contains(r.reportName))
            out << r.reportName;
    return out;
}

QList<Case> ReadsetCases(QSqlDatabase db)
{
    const QStringList reports = NavigatedReports();
    QHash<QString, QString> customOf;
    for (const QString& r : reports)
        customOf.insert(ReportNames::CustomReportName(r), r);
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("select rname, ord, cfname, efname, xzname, xzparam from readset "
                                      "where setname='查询条件' and xzname<>'' and wobject='edit' order by rname, ord")));
    QList<Case> out;
    while (q.next()) {
        Case c;
        c.window = q.value(0).toString();
        c.ord = q.value(1).toInt();
        c.caption = q.value(2).toString();
        c.efname = q.value(3).toString();
        c.xzname = q.value(4).toString();
        c.xzparam = q.value(5).toString();
        if (reports.contains(c.window)) {
            c.source = Source::Panel;
        } else if (customOf.contains(c.window)) {
            c.source = Source::Custom;
            c.window = customOf.value(c.window);
        } else {
            // A detail's conditions show what produced it; no window offers
            // their choosers, whose names are checked all the same.
            c.source = Source::Panel;
            c.window.clear();
        }
        out << c;
    }
    return out;
}

// One case of each chooser as an opener hands it over to each field name.
QList<Case> Distinct(const QList<Case>& cases)
{
    QList<Case> out;
    QSet<QString> seen;
    for (const Case& c : cases) {
        if (c.window.isEmpty() || c.xzname == S("日期选择"))
            continue;
        const QString key = QString::number(int(c.source)) + QLatin1Char('|') + c.xzname + QLatin1Char('|') + c.xzparam + QLatin1Char('|') + c.efname;
        if (!seen.contains(key)) {
            seen.insert(key);
            out << c;
        }
    }
    return out;
}

// Whether a shipped name is served: a date, a category tree, the document
// kind navigator, or a record picker defined in the local metadata.
QString UndefinedChooser(QSqlDatabase db, const Case& c)
{
    if (c.xzname == S("日期选择"))
        return {};
    if (c.xzname.contains(S("类别")))
        return TreeBlobName(c.xzname).isEmpty() ? c.Where() + QStringLiteral(": no tree of that name") : QString();
    if (c.xzname == S("单据类型选择") && (c.source == Source::Panel || c.source == Source::Custom))
        return {};
    if (FormMetadata::ReadsetTable(db, c.xzname).isEmpty() || FormMetadata::Readset(db, c.xzname, S("查询结果")).isEmpty())
        return c.Where() + QStringLiteral(": no picker defines it");
    return {};
}

class ShippedChoosers : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        choosershop::MakeShop([this](const QString& sql) { Exec(sql); });
        RegisterAllWindowOpeners();
        m_keptPicker = TFwcheck::SetRecordPicker({});
        m_keptRunner = SetDialogRunner({});
    }
    void TearDown() override
    {
        TFwcheck::SetRecordPicker(m_keptPicker);
        SetDialogRunner(m_keptRunner);
        DocumentFixture::TearDown();
    }

    QStringList Dictionary(const QString& list)
    {
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select pvalue from systemparam where mkey='数据字典' and pname='%1' order by id").arg(list));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Looks at the record picker as it came up; lists something by a tree
    // node when it waits for one; picks the first row with Enter.
    static void LookAt(TFchoose* p, Seen* seen)
    {
        seen->window = QStringLiteral("TFchoose");
        seen->mode = p->ChooseMode;
        auto visibleHeaders = [p] {
            QStringList h;
            for (int c = 0; c < p->ColumnCount(); ++c)
                if (!p->StringGrid1->isColumnHidden(c) && p->Header(c) != S("行号"))
                    h << p->Header(c);
            return h;
        };
        seen->headers = visibleHeaders();
        auto rows = [p] { return p->RowCount() >= 1 && !p->Cell(1, p->HiddenCount()).isEmpty(); };
        if (!rows()) {
            for (QTreeWidgetItem* node : TreeItemsInOrder(p->TreeView1)) {
                p->TreeView1->setCurrentItem(node);
                QCoreApplication::processEvents();
                if (rows())
                    break;
            }
        }
        // The value column: the list's own caption for dictionaries and
        // attributes, else the first one after the ticks.
        int column = -1;
        const QString kind = ChooserKind(p->ChooseMode);
        for (int c = p->HiddenCount() + 1; c < p->ColumnCount() && column < 0; ++c)
            if (p->Header(c) == kind)
                column = c;
        for (int c = p->HiddenCount() + 1; c < p->ColumnCount() && column < 0; ++c)
            if (p->Header(c) != S("选否"))
                column = c;
        for (int r = 1; r <= p->RowCount() && rows(); ++r)
            seen->listed << (column >= 0 ? p->Cell(r, column) : QString());
        if (rows()) {
            for (int c = p->HiddenCount(); c < p->ColumnCount(); ++c)
                if (!p->StringGrid1->isColumnHidden(c) && p->Header(c) != S("行号") && p->Header(c) != S("选否"))
                    seen->row << p->Cell(1, c);
            p->StringGrid1->setFocus();
            p->SetCurrentRow(1);
            QTest::keyClick(p->StringGrid1, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        seen->picked = p->Picked;
        if (p->isVisible())
            p->reject();
    }
    static void LookAt(TFcchoose* t, Seen* seen)
    {
        seen->window = QStringLiteral("TFcchoose");
        seen->mode = t->TreeKind;
        for (QTreeWidgetItem* node : TreeItemsInOrder(t->TreeView1))
            seen->listed << node->text(0);
        if (t->TreeView1->topLevelItemCount() > 0) {
            seen->row << t->TreeView1->topLevelItem(0)->text(0);
            t->TreeView1->setCurrentItem(t->TreeView1->topLevelItem(0));
            t->SpeedButton4->click();
            t->SpeedButton5->click();
            QCoreApplication::processEvents();
        }
        seen->picked = t->Picked;
        if (t->isVisible())
            static_cast<QDialog*>(t)->reject();
    }

    // Runs use (a click on the chooser, Enter in the field) and looks at the
    // window that comes up.
    Seen Use(const std::function<void()>& use)
    {
        m_captured->shown.clear();
        Seen seen;
        {
            ModalSteps steps;
            steps.On<QDialog>([&seen](QDialog* d) {
                if (auto* p = dynamic_cast<TFchoose*>(d))
                    LookAt(p, &seen);
                else if (auto* t = dynamic_cast<TFcchoose*>(d))
                    LookAt(t, &seen);
                else {
                    seen.window = dynamic_cast<TFworkinfo*>(d) ? QStringLiteral("TFworkinfo") : QString::fromLatin1(d->metaObject()->className());
                    d->reject();
                }
            });
            use();
            QCoreApplication::processEvents();
        }
        for (const ::Shown& s : m_captured->shown)
            seen.boxes << s.text;
        return seen;
    }

    // What is wrong with what a chooser did; empty when nothing.
    QStringList Faults(const Case& c, const Seen& seen, const QString& filled)
    {
        QStringList faults;
        const QString at = c.Where() + QStringLiteral(": ");
        if (!seen.boxes.isEmpty())
            faults << at + QStringLiteral("box ") + seen.boxes.join(QStringLiteral(" / "));
        const QString expected = c.xzname.contains(S("类别")) ? QStringLiteral("TFcchoose")
            : c.xzname == S("单据类型选择")                     ? QStringLiteral("TFworkinfo")
                                                                 : QStringLiteral("TFchoose");
        if (seen.window != expected)
            return faults << at + QStringLiteral("opened ") + (seen.window.isEmpty() ? QStringLiteral("no window") : seen.window);
        if (expected == QStringLiteral("TFworkinfo"))
            return faults;
        if (expected == QStringLiteral("TFchoose") && seen.headers.isEmpty())
            faults << at + QStringLiteral("a list without columns");
        if (seen.listed.isEmpty())
            return faults << at + QStringLiteral("lists nothing");
        if (seen.listed.contains(QString()))
            faults << at + QStringLiteral("lists an empty value: ") + seen.listed.join(QLatin1Char(','));
        if (expected == QStringLiteral("TFchoose") && FormMetadata::ReadsetTable(m_module->Dbsetdata, c.xzname) == QStringLiteral("systemparam")
            && seen.listed != Dictionary(ChooserKind(c.xzname)))
            faults << at + QStringLiteral("lists ") + seen.listed.join(QLatin1Char(',')) + QStringLiteral(" for the dictionary ")
                    + ChooserKind(c.xzname);
        if (!seen.picked)
            faults << at + QStringLiteral("its first row picks nothing");
        else if (filled.isEmpty())
            faults << at + QStringLiteral("the pick leaves the field empty");
        else if (expected == QStringLiteral("TFchoose") ? !seen.row.contains(filled) : !filled.endsWith(seen.row.value(0)))
            faults << at + QStringLiteral("the pick fills ") + filled + QStringLiteral(", not a value of the picked row ") + seen.row.join(QLatin1Char(','));
        return faults;
    }

    static QToolButton* TaggedButton(QWidget* area, const char* property, int tag)
    {
        for (QToolButton* b : area->findChildren<QToolButton*>())
            if (b->property(property).isValid() && b->property(property).toInt() == tag && b->isVisible())
                return b;
        return nullptr;
    }
    static QString TextOf(QWidget* w)
    {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return m->toPlainText();
        return {};
    }

    // The cases of one kind of opener, each used; the faults found.
    QStringList RunDocumentCases(const QList<Case>& cases)
    {
        QStringList faults;
        for (const Case& c : Distinct(cases)) {
            TFwcheck w;
            if (!ShowNew(w, c.window)) {
                faults << c.Where() + QStringLiteral(": the window did not open");
                continue;
            }
            QString filled;
            Seen seen;
            if (c.source == Source::Header) {
                // The unpaid documents are those of the counterpart chosen.
                if (c.xzname == S("应收单据选择"))
                    w.Qmcheck.SetText(QStringLiteral("customerid"), QString::number(choosershop::Ids::wholesale));
                if (c.xzname == S("应付单据选择"))
                    w.Qmcheck.SetText(QStringLiteral("customerid"), QString::number(choosershop::Ids::supplier));
                QToolButton* button = TaggedButton(&w, "tag", c.ord);
                if (!button) {
                    faults << c.Where() + QStringLiteral(": no chooser button");
                } else {
                    seen = Use([button] { QTest::mouseClick(button, Qt::LeftButton); });
                    filled = TextOf(w.ControlOfOrd(c.ord));
                }
            } else {
                QTableWidget* grid = w.Grid();
                const int column = Column(w, c.caption);
                if (column < 0) {
                    faults << c.Where() + QStringLiteral(": no line column");
                } else {
                    seen = Use([&] {
                        grid->setFocus();
                        grid->setCurrentCell(0, column);
                        QTest::keyClick(grid, Qt::Key_Return);
                    });
                    filled = Cell(grid, 1, column);
                }
            }
            faults += Faults(c, seen, filled);
            w.DocSaved = true;
            w.close();
        }
        return faults;
    }

    QStringList RunRecordCases(const QList<Case>& cases)
    {
        QStringList faults;
        for (const Case& c : Distinct(cases)) {
            TFwbaseinfo w;
            w.EntryKind = c.window;
            w.EntryAction = S("添加");
            Fwbaseinfo = &w;
            w.show();
            QCoreApplication::processEvents();
            QToolButton* button = TaggedButton(w.FieldArea(), "tag", c.ord);
            if (!button) {
                faults << c.Where() + QStringLiteral(": no chooser button");
                w.close();
                continue;
            }
            const Seen seen = Use([button] { QTest::mouseClick(button, Qt::LeftButton); });
            faults += Faults(c, seen, TextOf(w.ControlOfOrd(c.ord)));
            w.close();
        }
        return faults;
    }

    QStringList RunReportCases(const QList<Case>& cases)
    {
        QStringList faults;
        for (const Case& c : Distinct(cases)) {
            TFquery w;
            w.ReportName = c.window;
            w.show();
            QCoreApplication::processEvents();
            QWidget* field = nullptr;
            QToolButton* button = nullptr;
            if (c.source == Source::Panel) {
                for (const auto& [control, tag] : w.TaggedControls) {
                    if (tag != c.ord || !control)
                        continue;
                    if (!field && qobject_cast<QLineEdit*>(control.data()))
                        field = control;
                    if (auto* b = qobject_cast<QToolButton*>(control.data()))
                        button = b;
                }
            } else {
                w.PageControl1->setCurrentWidget(w.TabSheet2);
                w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(c.caption));
                QCoreApplication::processEvents();
                button = TaggedButton(w.TabSheet2, "Tag", c.ord);
                for (QLineEdit* e : w.TabSheet2->findChildren<QLineEdit*>())
                    if (e->property("Tag").toInt() == c.ord)
                        field = e;
            }
            if (!button) {
                faults << c.Where() + QStringLiteral(": no chooser button");
                w.close();
                continue;
            }
            const Seen seen = Use([button] { QTest::mouseClick(button, Qt::LeftButton); });
            faults += Faults(c, seen, TextOf(field));
            w.close();
        }
        return faults;
    }

    TFwcheck::RecordPicker m_keptPicker;
    DialogRunner m_keptRunner;
};

} // namespace

// The names themselves: every chooser a shipped field row names is one the
// client serves.
TEST_F(ShippedChoosers, EveryNamedChooserIsDefined)
{
    QSqlDatabase db = m_module->Dbsetdata;
    const QList<Case> all = WritesetCases(db, true) + WritesetCases(db, false) + ReadsetCases(db);
    ASSERT_GT(all.size(), 500);
    QStringList faults;
    for (const Case& c : all) {
        const QString fault = UndefinedChooser(db, c);
        if (!fault.isEmpty() && !faults.contains(fault))
            faults << fault;
    }
    EXPECT_EQ(faults, QStringList());
}

TEST_F(ShippedChoosers, DocumentFieldsOpenListAndPick)
{
    const QList<Case> cases = WritesetCases(m_module->Dbsetdata, true);
    const QStringList faults = RunDocumentCases(cases);
    EXPECT_EQ(faults, QStringList());
}

TEST_F(ShippedChoosers, RecordFieldsOpenListAndPick)
{
    const QList<Case> cases = WritesetCases(m_module->Dbsetdata, false);
    // The opening loans are among them.
    bool loans = false;
    for (const Case& c : cases)
        loans = loans || c.window == S("期初借进商品录入");
    EXPECT_TRUE(loans);
    const QStringList faults = RunRecordCases(cases);
    EXPECT_EQ(faults, QStringList());
}

TEST_F(ShippedChoosers, ReportConditionsOpenListAndPick)
{
    const QList<Case> cases = ReadsetCases(m_module->Dbsetdata);
    const QStringList faults = RunReportCases(cases);
    EXPECT_EQ(faults, QStringList());
}

// The input dialog's own pick buttons, in every mode that shows one.
TEST_F(ShippedChoosers, InputDialogPickButtonsOpenListAndPick)
{
    QStringList modes = QueryModeNames();
    modes << S("商品批量修改") << S("客商批量修改") << S("权限范围") << S("型号颜色范围录入") << S("设置单个仓库上下限");
    QStringList faults;
    QSet<int> tried;
    for (const QString& mode : modes) {
        TFdialog d;
        d.DialogMode = mode;
        d.Inputs = QStringList(8);
        d.show();
        QCoreApplication::processEvents();
        for (QToolButton* button : d.findChildren<QToolButton*>()) {
            const int tag = button->property("Tag").toInt();
            if (tag <= 0 || tried.contains(tag) || !button->isVisible())
                continue;
            tried.insert(tag);
            QLineEdit* field = nullptr;
            for (QWidget* w : d.Created())
                if (!field && w->property("Tag").toInt() == tag)
                    field = qobject_cast<QLineEdit*>(w);
            if (field)
                field->clear();
            const Seen seen = Use([button] { QTest::mouseClick(button, Qt::LeftButton); });
            const Case c { Source::Dialog, mode, tag, QStringLiteral("Tag %1").arg(tag), QString(),
                           seen.mode.isEmpty() ? S("(none)") : seen.mode, QString() };
            faults += Faults(c, seen, field ? field->text() : QString());
        }
        d.reject();
    }
    EXPECT_GE(tried.size(), 14) << "pick buttons tried";
    EXPECT_EQ(faults, QStringList());
}

// Typed into the counterpart field of every kind that names one, the name
// opens the picker filtered by it; the pick is the document's customer or
// supplier, as in the kinds of the sale.
TEST_F(ShippedChoosers, ACounterpartTypedIntoItsFieldIsPickedInEveryKindThatNamesOne)
{
    QSqlQuery q(m_module->Dbsetdata);
    ASSERT_TRUE(q.exec(S("select wname, ord, xzname from writeset where setname='主表字段' and efname='name,customerid,id' "
                         "and ifw='true' and readonly<>'true' and wname not in ('零售单录入', '零售订单录入') "
                         "and wname in (select wname from writeset where setname='主表名' and etname='maincheck') order by wname")));
    QStringList faults;
    int kinds = 0;
    while (q.next()) {
        ++kinds;
        const QString entry = q.value(0).toString(), mode = q.value(2).toString();
        const bool supplier = mode == S("供货商选择") || entry.contains(S("借进")) || entry.contains(S("应付")) || entry == S("获赠单录入");
        const QString name = supplier ? S("明光镜片厂") : S("华东眼镜批发");
        const int id = supplier ? choosershop::Ids::supplier : choosershop::Ids::wholesale;
        TFwcheck w;
        if (!ShowNew(w, entry)) {
            faults << entry + QStringLiteral(": the window did not open");
            continue;
        }
        auto* field = qobject_cast<QLineEdit*>(w.ControlOfOrd(q.value(1).toInt()));
        if (!field) {
            faults << entry + QStringLiteral(": no counterpart field");
            continue;
        }
        m_captured->shown.clear();
        QStringList listed;
        {
            ModalSteps steps;
            steps.On<TFchoose>([&](TFchoose* p) {
                for (int r = 1; r <= p->RowCount(); ++r)
                    if (!p->Cell(r, 0).isEmpty())
                        listed << p->Cell(r, 0);
                if (!listed.isEmpty()) {
                    p->StringGrid1->setFocus();
                    p->SetCurrentRow(1);
                    QTest::keyClick(p->StringGrid1, Qt::Key_Return);
                }
                if (p->isVisible())
                    p->reject();
            });
            QTest::mouseClick(field, Qt::LeftButton);
            TypeText(field, name);
            QTest::keyClick(field, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (!steps.done())
                faults << entry + QStringLiteral(": no picker came up");
        }
        if (!ShownTexts().isEmpty())
            faults << entry + QStringLiteral(": box ") + ShownTexts().join(QStringLiteral(" / "));
        if (listed != QStringList { QString::number(id) })
            faults << entry + QStringLiteral(": listed ") + listed.join(QLatin1Char(','));
        if (w.Qmcheck.Text(QStringLiteral("customerid")) != QString::number(id) || field->text() != name)
            faults << entry + QStringLiteral(": holds ") + w.Qmcheck.Text(QStringLiteral("customerid")) + QStringLiteral(" ") + field->text();
        w.DocSaved = true;
        w.close();
    }
    EXPECT_GE(kinds, 20);
    EXPECT_EQ(faults, QStringList());
}

// A picker that cannot read its list says so in the system's words: a
// chooser the local configuration lacks opens no window, a condition the
// database refuses leaves the list's columns standing.
TEST_F(ShippedChoosers, APickerThatCannotReadItsListSaysSoInTheSystemsWords)
{
    const struct {
        const char* xzname;
        const char* xzparam;
        const char* box;
        bool opens;
    } cases[] = {
        { "往来单位选择", "", "配置文件已损坏，请使用软件的【系统维护】 → 【恢复配置文件】功能恢复配置文件。", false },
        { "员工选择", "nosuchcolumn='1'", "查询条件有错，请检查查询条件。", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xzname);
        QSqlQuery q(m_module->Dbsetdata);
        q.prepare(S("update writeset set xzname=?, xzparam=? where wname='报损单录入' and setname='主表字段' and efname='name,agentid,id'"));
        q.addBindValue(S(c.xzname));
        q.addBindValue(S(c.xzparam));
        ASSERT_TRUE(q.exec());
        TFwcheck w;
        ASSERT_TRUE(ShowNew(w, S("报损单录入")));
        QToolButton* button = nullptr;
        for (const WritesetRow& r : w.Qgetset)
            if (r.efname == S("name,agentid,id"))
                button = TaggedButton(&w, "tag", r.ord);
        ASSERT_TRUE(button);
        const Seen seen = Use([button] { QTest::mouseClick(button, Qt::LeftButton); });
        EXPECT_EQ(seen.boxes, QStringList { S(c.box) });
        EXPECT_EQ(!seen.window.isEmpty(), c.opens);
        if (c.opens)
            EXPECT_FALSE(seen.headers.isEmpty()) << "the list keeps its columns";
        w.DocSaved = true;
        w.close();
    }
}

// A frame of a new shop: its model list is empty (every shop enters its
// own models), its colour list holds the colours, and the full name is
// made of what was chosen.
TEST_F(ShippedChoosers, AFrameTakesItsColourFromTheColoursAndNoModelFromAnEmptyList)
{
    Exec(S("delete from systemparam where pname='型号'"));
    TFwbaseinfo w;
    w.EntryKind = S("镜架录入");
    w.EntryAction = S("添加");
    Fwbaseinfo = &w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto ordOf = [&w](const char* caption) {
        for (const WritesetRow& r : w.Qgetset)
            if (r.cfname == S(caption))
                return r.ord;
        return -1;
    };
    auto choose = [&](const char* caption) {
        QToolButton* button = TaggedButton(w.FieldArea(), "tag", ordOf(caption));
        EXPECT_TRUE(button) << caption;
        return button ? Use([button] { QTest::mouseClick(button, Qt::LeftButton); }) : Seen {};
    };
    const Seen name = choose("品名");
    EXPECT_EQ(name.listed, (QStringList { S("明月"), S("清晰") }));
    const Seen model = choose("型号");
    EXPECT_EQ(model.headers, QStringList { S("型号") });
    EXPECT_EQ(model.listed, QStringList());
    EXPECT_EQ(model.boxes, QStringList());
    const Seen colour = choose("颜色");
    const QStringList colours = Dictionary(S("颜色"));
    ASSERT_FALSE(colours.isEmpty());
    EXPECT_EQ(colour.listed, colours);
    EXPECT_EQ(TextOf(w.ControlOfOrd(ordOf("型号"))), QString());
    EXPECT_EQ(TextOf(w.ControlOfOrd(ordOf("颜色"))), colours.first());
    auto* full = qobject_cast<QLineEdit*>(w.ControlOfOrd(ordOf("商品全名")));
    ASSERT_TRUE(full);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(full, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(TextOf(w.ControlOfOrd(ordOf("品名"))), S("明月")) << full->hasFocus();
    EXPECT_EQ(full->text(), S("明月：") + colours.first());
    w.close();
}

// A form made before its rows named the dictionary or left out the empty
// value: the record editor's choosers still list their own values only.
TEST_F(ShippedChoosers, ChoosersOfAnOlderFormListTheirOwnValues)
{
    QSqlQuery q(m_module->Dbsetdata);
    ASSERT_TRUE(q.exec(S("update writeset set xzparam='' where setname='主表字段' and wname in ('镜架录入', '零售客户录入', '镜片录入') "
                         "and xzname in ('型号选择', '颜色选择', '职业选择', '品名选择', '折射率选择')")));
    ASSERT_EQ(q.numRowsAffected(), 6);
    QList<Case> cases;
    for (const Case& c : WritesetCases(m_module->Dbsetdata, false))
        if ((c.window == S("镜架录入") || c.window == S("零售客户录入") || c.window == S("镜片录入")) && c.xzparam.isEmpty()
            && c.xzname != S("日期选择") && !c.xzname.contains(S("类别")))
            cases << c;
    const QStringList faults = RunRecordCases(cases);
    EXPECT_EQ(faults, QStringList());
}

// A name typed into a report condition that holds an employee's or an
// operator's name, then Enter: the picker lists by the name, and the pick
// fills the field with the picked name.
TEST_F(ShippedChoosers, ANameTypedIntoAnEmployeeOrOperatorConditionIsPickedByName)
{
    const struct {
        const char* report;
        const char* caption;
        const char* typed;
        const char* picked;
    } cases[] = {
        { "事务查询", "经手人", "王", "小王" },
        { "客户备注记录查询", "经手人", "王", "小王" },
        { "职员工资查询", "职员姓名", "王", "小王" },
        { "消息记录查询", "发送人", "超级", "超级用户" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        TFquery w;
        w.ReportName = S(c.report);
        w.show();
        QCoreApplication::processEvents();
        int ord = -1;
        for (const auto& d : w.PanelRows)
            if (d.row.cfname == S(c.caption))
                ord = d.row.ord;
        QLineEdit* field = nullptr;
        for (const auto& [control, tag] : w.TaggedControls)
            if (!field && tag == ord && control)
                field = qobject_cast<QLineEdit*>(control.data());
        ASSERT_TRUE(field) << c.caption;
        field->setFocus();
        field->insert(S(c.typed)); // typed through the input method
        m_captured->shown.clear();
        QStringList listed;
        {
            ModalSteps steps;
            steps.On<TFchoose>([&](TFchoose* p) {
                int row = -1;
                for (int r = 1; r <= p->RowCount(); ++r)
                    for (int col = p->HiddenCount(); col < p->ColumnCount(); ++col)
                        if (p->Cell(r, col) == S(c.picked))
                            row = r;
                for (int r = 1; r <= p->RowCount(); ++r)
                    listed << p->Cell(r, p->HiddenCount());
                if (row > 0) {
                    p->StringGrid1->setFocus();
                    p->SetCurrentRow(row);
                    QTest::keyClick(p->StringGrid1, Qt::Key_Return);
                }
                if (p->isVisible())
                    p->reject();
            });
            QTest::keyClick(field, Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_TRUE(steps.done()) << "no picker came up";
        }
        EXPECT_EQ(ShownTexts(), QStringList());
        EXPECT_EQ(field->text(), S(c.picked)) << listed.join(QLatin1Char(',')).toStdString();
        w.close();
    }
}

// A report of the contact lenses offers the attributes of the contact
// lenses only: its 品名 lists no frame or spectacle-lens name, and the
// name picked leaves 含水量 something to list.
TEST_F(ShippedChoosers, AContactLensReportOffersOnlyContactLensNames)
{
    for (const char* report : { "隐形眼镜进货查询", "隐形眼镜销售查询", "隐形眼镜库存查询" }) {
        SCOPED_TRACE(report);
        TFquery w;
        w.ReportName = S(report);
        w.show();
        QCoreApplication::processEvents();
        auto listedBy = [&](const char* caption, QString* picked) {
            int ord = -1;
            for (const auto& d : w.PanelRows)
                if (d.row.cfname == S(caption))
                    ord = d.row.ord;
            QToolButton* button = nullptr;
            QLineEdit* field = nullptr;
            for (const auto& [control, tag] : w.TaggedControls)
                if (tag == ord && control) {
                    if (auto* b = qobject_cast<QToolButton*>(control.data()))
                        button = b;
                    if (!field)
                        field = qobject_cast<QLineEdit*>(control.data());
                }
            QStringList listed;
            if (!button || !field) {
                ADD_FAILURE() << "no chooser for " << caption;
                return listed;
            }
            ModalSteps steps;
            steps.On<TFchoose>([&](TFchoose* p) {
                for (int r = 1; r <= p->RowCount(); ++r) {
                    QStringList cells;
                    for (int col = p->HiddenCount(); col < p->ColumnCount(); ++col)
                        cells << p->Cell(r, col);
                    listed << cells.join(QLatin1Char('|'));
                }
                if (p->RowCount() >= 1) {
                    p->StringGrid1->setFocus();
                    p->SetCurrentRow(1);
                    QTest::keyClick(p->StringGrid1, Qt::Key_Return);
                }
                if (p->isVisible())
                    p->reject();
            });
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_TRUE(steps.done()) << "no picker came up";
            if (picked)
                *picked = field->text();
            return listed;
        };
        QString name;
        const QStringList names = listedBy("品名", &name);
        ASSERT_EQ(names.size(), 1) << names.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(names.first().contains(S("清晰"))) << names.first().toStdString();
        EXPECT_EQ(name, S("清晰"));
        const QStringList water = listedBy("含水量", nullptr);
        ASSERT_EQ(water.size(), 1) << water.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(water.first().contains(S("38%"))) << water.first().toStdString();
        EXPECT_EQ(ShownTexts(), QStringList());
        w.close();
    }
}
