#include "Uquery.h"
#include "reporttraits.h"

#include "pickers/choosesql.h"
#include "shell/openers.h"
#include "sqltext.h"
#include "textfuncs.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// "'%text%'", the text's quotes doubled.
QString SqlQuoteLike(const QString& text) { return SqlQuote(QLatin1Char('%') + text + QLatin1Char('%')); }

bool AsciiLetterFirst(const QString& t) { return !t.isEmpty() && t[0].unicode() < 128 && t[0].isLetter(); }

// The column of a picked record a condition takes: efname before its first
// "," and after its first ".".
QString ResultColumn(const QString& efname)
{
    QString column = efname;
    if (column.contains(QLatin1Char(',')))
        column = column.left(column.indexOf(QLatin1Char(',')));
    if (column.contains(QLatin1Char('.')))
        column = column.mid(column.indexOf(QLatin1Char('.')) + 1);
    return column;
}

// The column of the picked record a condition field takes. A field is
// named with its table ("customersw.jsr", "pay.employeename"); what tells
// the column is the part after the table. A field that holds a name the
// picked record keeps under another column takes its name: the supplier
// of goods, an employee as sender, handler or payee, an operator; a frame
// or lens of a processing document takes the picked 品名.
QString PickedColumn(const QString& efname, const QString& chooser)
{
    const QString column = ResultColumn(efname);
    static const QStringList employeeNames { QStringLiteral("fsr"), QStringLiteral("jsr"), QStringLiteral("employeename") };
    if (chooser == QString::fromUtf8("供货商选择") && column == QStringLiteral("ghs"))
        return QStringLiteral("name");
    if (chooser == QString::fromUtf8("品名选择") && (column == QStringLiteral("jj") || column == QStringLiteral("jp")))
        return QStringLiteral("pm");
    if (chooser == QString::fromUtf8("员工选择") && employeeNames.contains(column))
        return QStringLiteral("name");
    if (chooser == QString::fromUtf8("操作员选择"))
        return QStringLiteral("name"); // an operator is known by name: the runner, the sender of a message
    return column;
}

QLineEdit* AsEdit(QWidget* w) { return qobject_cast<QLineEdit*>(w); }

// The goods class a report keeps to by its fixed condition ("/隐形眼镜"
// from "goods.class like '/隐形眼镜%'"); empty when it keeps to none.
QString ReportGoodsClass(const QString& rname)
{
    static const QRegularExpression classLike(QStringLiteral("goods\\.class\\s+like\\s+'(/[^'%]+)%'"));
    for (const DefinitionRow& d : ReadDefinition(rname, S("查询条件"), false, false, false))
        if (d.row.ord == -1) {
            const QRegularExpressionMatch m = classLike.match(d.row.qstring);
            if (m.hasMatch())
                return m.captured(1);
        }
    return QString();
}

// A value a chooser put into a condition's edit: the condition matches it
// whole while the edit holds it (ConditionValue).
void SetChosen(QLineEdit* edit, const QString& value)
{
    edit->setText(value);
    edit->setProperty(kChosenValue, value);
}

// The choosers that are not the record picker: the category tree, the
// function navigator (its empty answer clears the field) and the date
// picker. False when the kind is the record picker's.
bool ChooseByKind(const QString& kind, QLineEdit* target, QWidget* sender)
{
    if (kind.contains(S("类别"))) {
        WindowFields fields { { QStringLiteral("TreeKind"), kind } };
        if (OpenWindow(QStringLiteral("TFcchoose"), fields)) {
            target->setFocus();
            if (fields.value(QStringLiteral("Picked")) == QLatin1String("true"))
                target->setText(fields.value(QStringLiteral("ChosenPath")));
        }
        return true;
    }
    if (kind == S("单据类型选择")) {
        WindowFields fields { { QStringLiteral("NavMode"), S("业务选择") } };
        if (OpenWindow(QStringLiteral("TFworkinfo"), fields)) {
            target->setFocus();
            target->setText(fields.value(QStringLiteral("ChosenDocKind")));
        }
        return true;
    }
    if (kind == S("日期选择")) {
        if (auto* picker = qobject_cast<QDateEdit*>(sender))
            target->setText(picker->date().toString(QStringLiteral("yyyy-MM-dd")));
        return true;
    }
    return false;
}

} // namespace

void TFquery::ChooseConditionValue(int ord, QWidget* sender)
{
    DefinitionRow* found = nullptr;
    for (DefinitionRow& d : PanelRows)
        if (d.row.ord == ord) {
            found = &d;
            break;
        }
    if (!found)
        return;
    DefinitionRow& d = *found;
    const ReadsetRow& r = d.row;
    QLineEdit* target = AsEdit(ControlByTag(ord));
    if (!target)
        return;
    if (ChooseByKind(r.xzname, target, sender))
        return;

    const QString mode = r.xzname;
    // The picker is asked by its own column: a field that takes the picked
    // record's name from another column ("customersw.jsr") is filtered by
    // that name.
    const QString column = PickedColumn(r.efname, mode);
    const bool named = column != ResultColumn(r.efname);
    const QStringList pieces = SplitString(r.efname, QStringLiteral(","));
    const QString filterColumn = named ? column : pieces.value(0);
    QString extra = r.xzparam;
    static const QStringList unfiltered { QStringLiteral("store.name"), QStringLiteral("subject.name"), QStringLiteral("maincheck.runner"),
                                          QStringLiteral("employeename") };
    const bool supplier = ResultColumn(r.efname) == QStringLiteral("ghs") && mode == S("供货商选择");
    if (!unfiltered.contains(r.efname) && !unfiltered.contains(ResultColumn(r.efname))) {
        // What the clerk typed into the row's edit; the chooser button
        // beside it has a text too, which is no filter.
        QString typed;
        for (const auto& [w, tag] : TaggedControls)
            if (const QLineEdit* edit = AsEdit(w); edit && tag == ord && !edit->text().isEmpty()) {
                typed = edit->text();
                break;
            }
        if (!typed.isEmpty()) {
            const QString like = QStringLiteral(" like ") + SqlQuoteLike(typed);
            if (mode == S("品名选择") && AsciiLetterFirst(typed)) {
                extra += QStringLiteral(" and goods.spelling like ") + SqlQuoteLike(typed);
            } else if (extra.isEmpty() || extra.contains(QStringLiteral("itemindex="))) {
                extra = filterColumn + like;
                if (supplier)
                    extra = QStringLiteral("name like ") + SqlQuoteLike(typed);
            } else {
                extra += QStringLiteral(" and ") + filterColumn + like;
                if (r.efname == QStringLiteral("m1.jj") || r.efname == QStringLiteral("m1.jp"))
                    extra = QStringLiteral("pm like ") + SqlQuoteLike(typed);
                if (supplier)
                    extra = QStringLiteral("name like ") + SqlQuoteLike(typed);
            }
        }
    }
    if (ReportNames::IsLensMatrix(ReportName)) {
        static const QHash<QString, QList<QPair<QString, QString>>> filters {
            { S("折射率选择"), { { QStringLiteral("sppm"), QStringLiteral("pm") }, { QStringLiteral("spmcqk"), QStringLiteral("mcqk") } } },
            { S("膜层情况选择"), { { QStringLiteral("sppm"), QStringLiteral("pm") }, { QStringLiteral("spzsl"), QStringLiteral("zsl") } } },
            { S("下加光选择"), { { QStringLiteral("sppm"), QStringLiteral("pm") }, { QStringLiteral("spzsl"), QStringLiteral("zsl") }, { QStringLiteral("spmcqk"), QStringLiteral("mcqk") } } },
            { S("含水量选择"), { { QStringLiteral("sppm"), QStringLiteral("pm") }, { QStringLiteral("sphd"), QStringLiteral("hd") } } },
            { S("弧度选择"), { { QStringLiteral("sppm"), QStringLiteral("pm") }, { QStringLiteral("sphsl"), QStringLiteral("hsl") } } },
        };
        for (const auto& [editName, column] : filters.value(mode)) {
            const QLineEdit* edit = ScrollContents->findChild<QLineEdit*>(editName);
            if (edit && !edit->text().isEmpty())
                extra += QStringLiteral(" and ") + column + QLatin1Char('=') + SqlQuote(edit->text());
        }
    }

    // A report of one goods kind offers the attributes of that kind only:
    // the names of the contact lenses in a contact-lens report.
    bool classAdded = false;
    if (IsLensAttributeChooser(mode)) {
        const QString goodsClass = ReportGoodsClass(PanelReportName());
        classAdded = !goodsClass.isEmpty();
        if (classAdded) {
            const QString kept = QStringLiteral("class like ") + SqlQuote(goodsClass + QLatin1Char('%'));
            extra = extra.trimmed().isEmpty() ? kept : QStringLiteral("(") + extra + QStringLiteral(") and ") + kept;
        }
    }

    WindowFields fields { { QStringLiteral("ChooseMode"), mode }, { QStringLiteral("ExtraCondition"), extra },
                          { QStringLiteral("Caption"), mode } };
    if (mode == S("商品选择"))
        fields.set(QStringLiteral("PickStyle"), S("查询选择"));
    if (!OpenWindow(QStringLiteral("TFchoose"), fields))
        return;
    if (fields.value(QStringLiteral("Picked")) != QLatin1String("true"))
        return;
    const QString back = fields.value(QStringLiteral("ExtraCondition"));
    // The kind's class is the report's, not a condition of the row to keep.
    if (!back.isEmpty() && !(classAdded && back == extra)) {
        WriteDefinition(d.rowid, QStringLiteral("xzparam"), back);
        d.row.xzparam = back;
    }
    auto picked = [&](const QString& column) { return fields.value(QStringLiteral("ResultSet.") + column); };
    const bool customerReport = ReportTraitTable::Of(ReportName).oneCustomer;
    if (customerReport && r.efname == QStringLiteral("customer.number")) {
        SetChosen(target, picked(QStringLiteral("number")));
        // The customer's name goes into the neighbouring 客户全名 field.
        QList<DefinitionRow> ordered = ReadDefinition(PanelReportName(), S("查询条件"), true, true, true);
        for (int i = 0; i < ordered.size(); ++i) {
            if (ordered[i].row.ord != ord)
                continue;
            if (i + 1 < ordered.size() && ordered[i + 1].row.cfname == S("客户全名"))
                if (QLineEdit* e = AsEdit(ControlByTag(ordered[i + 1].row.ord)))
                    SetChosen(e, picked(QStringLiteral("name")));
            if (i > 0 && ordered[i - 1].row.cfname == S("客户全名") && !ordered[i - 1].row.xzname.isEmpty())
                if (QLineEdit* e = AsEdit(ControlByTag(ordered[i - 1].row.ord)))
                    SetChosen(e, picked(QStringLiteral("name")));
        }
    } else if (customerReport && r.efname == QStringLiteral("customer.name")) {
        SetChosen(target, picked(QStringLiteral("name")));
        if (QLineEdit* khbh = ScrollContents->findChild<QLineEdit*>(QStringLiteral("khbh")))
            SetChosen(khbh, picked(QStringLiteral("number")));
    } else {
        SetChosen(target, picked(column));
    }
    target->setFocus();
    focusNextChild();
}

void TFquery::ChooseCustomValue(int ord, QWidget* sender)
{
    DefinitionRow* found = nullptr;
    for (DefinitionRow& d : CustomRows)
        if (d.row.ord == ord) {
            found = &d;
            break;
        }
    if (!found)
        return;
    DefinitionRow& d = *found;
    const ReadsetRow& r = d.row;
    QLineEdit* target = nullptr;
    for (const auto& [w, tag] : TaggedControls)
        if (w && tag == ord && w->parentWidget() == TabSheet2 && AsEdit(w)) {
            target = AsEdit(w);
            break;
        }
    if (!target)
        for (QLineEdit* e : TabSheet2->findChildren<QLineEdit*>(QStringLiteral("qvalue")))
            if (e->property("Tag").toInt() == ord)
                target = e;
    if (!target)
        return;
    if (ChooseByKind(r.xzname, target, sender))
        return;
    WindowFields fields { { QStringLiteral("ChooseMode"), r.xzname }, { QStringLiteral("ExtraCondition"), r.xzparam },
                          { QStringLiteral("Caption"), r.xzname } };
    if (r.xzname == S("商品选择"))
        fields.set(QStringLiteral("PickStyle"), S("查询选择"));
    if (!OpenWindow(QStringLiteral("TFchoose"), fields) || fields.value(QStringLiteral("Picked")) != QLatin1String("true"))
        return;
    const QString back = fields.value(QStringLiteral("ExtraCondition"));
    if (!back.isEmpty()) {
        WriteDefinition(d.rowid, QStringLiteral("xzparam"), back);
        d.row.xzparam = back;
    }
    const QString column = r.etname == QStringLiteral("pvalue") ? QStringLiteral("pvalue") : PickedColumn(r.efname, r.xzname);
    target->setText(fields.value(QStringLiteral("ResultSet.") + column));
}
