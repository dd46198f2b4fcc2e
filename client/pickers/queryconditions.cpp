/*
 * Builds a fixed table of query-condition modes once and turns the texts typed into a mode's
 * fields into SQL condition strings. Each mode holds its fields, each with a column and a
 * QueryForm, plus a conditionOrder of field names. QueryConditions walks that order, skips empty
 * texts and asks QueryCondition for one condition per matching field. QueryFieldRefusal and
 * QueryModeRefusal check number and date bounds beforehand, so a caller can refuse the input and
 * focus the field at fault. Typed text enters the SQL only through SqlQuote, SqlContains or, for
 * numeric forms, after IsNumberText accepts it.
 */
#include "queryconditions.h"

#include "sqllike.h"
#include "sqltext.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Changes the case of ASCII letters only and leaves every other character as it is, so the two
// spellings SpellingExact compares never depend on locale rules: "ab1" upper gives "AB1". The 32
// is the distance between 'a' and 'A'.
QString AsciiCase(const QString& text, bool upper)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (upper && u >= u'a' && u <= u'z')
            c = QChar(u - 32);
        else if (!upper && u >= u'A' && u <= u'Z')
            c = QChar(u + 32);
    }
    return out;
}

bool IsNumberText(const QString& text)
{
    // Accepts an optional sign, then digits with an optional point and fraction or a point
    // followed by digits, then an optional exponent, with spaces around allowed: " -1.25 ", ".5",
    // "3." and "1e5" match, while "", "-" and "1,5" do not.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch();
}

QString NumberOrLiteral(const QString& text)
{
    // A number goes in bare and trimmed, so " 12 " gives 12 and the column compares numerically;
    // any other text becomes one quoted literal.
    return IsNumberText(text) ? text.trimmed() : SqlQuote(text);
}

// A date typed as 2026-3-5, 2026-03-05 or 2026/3/5, as stored: 2026-03-05;
// empty when the text is no date.
QString DateText(const QString& text)
{
    // The year needs four digits and the month and day one or two, with -, / or . as separators in
    // any mix.
    static const QRegularExpression date(QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = date.match(text);
    if (!m.hasMatch())
        return QString();
    // QDate rejects impossible days, so 2026-2-30 fits the pattern but yields an empty string and
    // counts as no date.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// A power kept as text ("+1.25", "-0.50") compared as the number it is; an
// empty power is no power.
QString PowerBound(const QString& column, const char* op, const QString& text)
{
    // Text that is no number is compared as a quoted string, without the cast.
    if (!IsNumberText(text))
        return column + QLatin1String(op) + SqlQuote(text);
    // The <>'' test keeps rows whose power is empty out of the comparison; column goods.qgd, op >=
    // and text " -2 " give (goods.qgd<>'' and cast(goods.qgd as real)>=-2).
    return QStringLiteral("(%1<>'' and cast(%1 as real)%2%3)").arg(column, QLatin1String(op), text.trimmed());
}

// Builds a QueryField from literals: labels are read as UTF-8 because they hold non-ASCII text,
// while names and columns are read as Latin-1. The form defaults to Contains.
QueryField F(const char* name, const char* label, int row, int width, QueryEnter enter, int tag, const char* column,
             QueryForm form = QueryForm::Contains)
{
    return { QString::fromLatin1(name), QString::fromUtf8(label), row, width, enter, tag, QString::fromLatin1(column), form };
}

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out.append(QString::fromLatin1(n));
    return out;
}

// Makes the condition order equal to the field order, for modes whose results follow their
// creation order.
QStringList InOrder(const QList<QueryField>& fields)
{
    QStringList out;
    for (const QueryField& f : fields)
        out.append(f.name);
    return out;
}

// Each block fills a QueryMode with its name, caption, OK caption and focused field, then its
// fields and their condition order. Field names need not run in numeric order, because the
// customer mode lists its fields by layout row.
QList<QueryMode> BuildModes()
{
    using E = QueryEnter;
    using Q = QueryForm;
    const QString ok = QStringLiteral("确定(&A)");
    QList<QueryMode> modes;

    {
        // This mode has its own OK caption and focuses its second field.
        QueryMode m { QStringLiteral("事务模板查询"), QStringLiteral("事务模板查询"), QStringLiteral("确定(&O)"), QStringLiteral("edit2"), {}, {} };
        m.fields = {
            F("edit1", "编号", 1, 150, E::Next, 0, "number"),
            F("edit2", "内容", 2, 400, E::Accept, 0, "content"),
        };
        m.conditionOrder = InOrder(m.fields);
        modes.append(m);
    }
    {
        QueryMode m { QStringLiteral("商品查询"), QStringLiteral("商品查询"), ok, QStringLiteral("edit1"), {}, {} };
        m.fields = {
            F("edit1", "商品简拼", 1, 150, E::Next, 0, "goods.spelling"),
            F("edit2", "商品品名", 1, 170, E::Pick, 14, "goods.pm"),
            F("edit3", "商品编号", 2, 150, E::Next, 0, "goods.number"),
            F("edit4", "商品全名", 2, 270, E::Next, 0, "goods.name"),
            F("edit5", "供货厂商", 3, 150, E::Next, 1, "goods.ghs"),
            F("edit6", "商品类别", 3, 270, E::Next, 3, "goods.class"),
            F("edit7", "型号", 4, 150, E::Next, 10, "goods.xh"),
            F("edit8", "颜色", 4, 150, E::Next, 12, "goods.color"),
            F("edit9", "膜层情况", 5, 126, E::Next, 15, "goods.mcqk"),
            F("edit10", "折射率", 5, 80, E::Next, 16, "goods.zsl"),
            F("edit11", "镜片类型", 5, 45, E::Next, 0, "goods.jplx"),
            F("edit12", "含水量", 6, 70, E::Next, 0, "goods.hsl"),
            F("edit13", "弧度", 6, 70, E::Next, 0, "goods.hd"),
            F("edit14", "球镜度", 6, 70, E::Next, 0, "goods.qgd"),
            F("edit15", "柱镜度", 6, 70, E::Next, 0, "goods.sgd"),
            F("edit16", "球镜度范围：", 7, 120, E::Next, 0, "goods.qgd", Q::PowerMin),
            F("edit17", "至", 7, 120, E::Next, 0, "goods.qgd", Q::PowerMax),
            F("edit18", "柱镜度范围：", 8, 120, E::Next, 0, "goods.sgd", Q::PowerMin),
            F("edit19", "至", 8, 120, E::Accept, 0, "goods.sgd", Q::PowerMax),
        };
        m.conditionOrder = InOrder(m.fields);
        modes.append(m);
    }
    {
        QueryMode m { QStringLiteral("订单查询"), QStringLiteral("订单查询"), ok, QStringLiteral("edit1"), {}, {} };
        m.fields = {
            F("edit1", "订单编号", 1, 150, E::Next, 0, "maincheck.number"),
            F("edit2", "客商全名", 2, 220, E::Accept, 1, "customer.name"),
        };
        m.conditionOrder = InOrder(m.fields);
        modes.append(m);
    }
    {
        QueryMode m { QStringLiteral("客商查询"), QStringLiteral("客商查询"), ok, QStringLiteral("edit11"), {}, {} };
        m.fields = {
            F("edit1", "客商编号", 1, 150, E::Next, 0, "number"),
            F("edit8", "会员卡号", 1, 150, E::Next, 0, "hykh"),
            F("edit10", "联系电话", 2, 150, E::Next, 0, "lxphone"),
            F("edit11", "手机号码", 2, 150, E::Next, 0, "bp"),
            F("edit9", "客商简拼", 3, 150, E::Next, 0, "spelling", Q::SpellingExact),
            F("edit2", "客商全名", 3, 200, E::Next, 0, "name"),
            F("edit14", "客商地址", 4, 370, E::Next, 0, "txaddress"),
            F("edit3", "客商类别", 5, 370, E::Next, 4, "class"),
            F("edit6", "消费积分", 6, 121, E::Accept, 0, "jf", Q::NumberMin),
            F("edit7", "至", 6, 121, E::Next, 0, "jf", Q::NumberMax),
            F("edit12", "消费金额", 7, 121, E::Accept, 0, "xfmoney", Q::NumberMin),
            F("edit13", "至", 7, 121, E::Next, 0, "xfmoney", Q::NumberMax),
            F("edit4", "配镜日期", 8, 100, E::Accept, 0, "pjrq", Q::DateMin),
            F("edit5", "至", 8, 100, E::Accept, 0, "pjrq", Q::DateMax),
        };
        // Results follow this list, not the field order: with edit8 (row 1) and edit4 (row 8) both
        // filled, edit4's date condition comes first.
        m.conditionOrder = Names({ "edit1", "edit2", "edit3", "edit14", "edit4", "edit5", "edit6", "edit7", "edit12",
                                   "edit13", "edit8", "edit10", "edit11", "edit9" });
        modes.append(m);
    }
    // Three modes share one layout (a number, a name or content column, and a class with a picker)
    // and differ only in these texts, the second column and the picker tag.
    struct Shared {
        const char* mode;
        const char* caption;
        const char* l1;
        const char* l2;
        const char* c2;
        const char* l3;
        int tag;
    };
    const Shared shared[] = {
        { "科目查询", "科目查询", "科目编号", "科目全名", "name", "科目类别", 6 },
        { "员工查询", "职员查询", "职员编号", "职员姓名", "name", "职员类别", 5 },
        { "短信查询", "短信查询", "短信编号", "短信内容", "content", "短信类别", 9 },
    };
    for (const Shared& s : shared) {
        QueryMode m { QString::fromUtf8(s.mode), QString::fromUtf8(s.caption), ok, QStringLiteral("edit1"), {}, {} };
        m.fields = {
            F("edit1", s.l1, 1, 150, E::Next, 0, "number"),
            F("edit2", s.l2, 2, 150, E::Next, 0, s.c2),
            F("edit3", s.l3, 3, 300, E::Accept, s.tag, "class"),
        };
        m.conditionOrder = InOrder(m.fields);
        modes.append(m);
    }
    {
        QueryMode m { QStringLiteral("储值卡查询"), QStringLiteral("储值卡查询"), ok, QStringLiteral("edit1"), {}, {} };
        m.fields = { F("edit1", "储值卡号", 1, 150, E::Accept, 0, "number") };
        m.conditionOrder = InOrder(m.fields);
        modes.append(m);
    }
    return modes;
}

// A function-local static built on the first call, so the pointers FindQueryMode returns into it
// stay valid for the rest of the run.
const QList<QueryMode>& Modes()
{
    static const QList<QueryMode> modes = BuildModes();
    return modes;
}

} // namespace

// A linear search by name in which the first match wins.
const QueryMode* FindQueryMode(const QString& mode)
{
    for (const QueryMode& m : Modes())
        if (m.mode == mode)
            return &m;
    return nullptr;
}

QStringList QueryModeNames()
{
    QStringList names;
    for (const QueryMode& m : Modes())
        names.append(m.mode);
    return names;
}

// The column is pasted as given and comes from the mode table. The text enters only through
// quoting, or bare once IsNumberText accepts it.
QString QueryCondition(QueryForm form, const QString& column, const QString& text)
{
    switch (form) {
    case QueryForm::Contains:
        return column + QStringLiteral(" like ") + SqlContains(text);
    case QueryForm::TextMin:
        return column + QStringLiteral(">=") + SqlQuote(text);
    case QueryForm::TextMax:
        return column + QStringLiteral("<=") + SqlQuote(text);
    case QueryForm::NumberMin:
        return column + QStringLiteral(">=") + NumberOrLiteral(text);
    case QueryForm::NumberMax:
        return column + QStringLiteral("<=") + NumberOrLiteral(text);
    case QueryForm::PowerMin:
        return PowerBound(column, ">=", text);
    case QueryForm::PowerMax:
        return PowerBound(column, "<=", text);
    case QueryForm::DateMin:
    case QueryForm::DateMax: {
        const QString date = DateText(text);
        // A text that is no date is still quoted and compared as typed, so callers that want real
        // dates must run QueryModeRefusal first; "2026/3/5" becomes '2026-03-05'.
        return column + (form == QueryForm::DateMin ? QStringLiteral(">=") : QStringLiteral("<=")) + SqlQuote(date.isEmpty() ? text : date);
    }
    case QueryForm::SpellingExact:
        // Matches the all-upper or all-lower spelling, so "Ab" finds a stored "AB" or "ab" but not
        // "Ab".
        return QStringLiteral("(") + column + QLatin1Char('=') + SqlQuote(AsciiCase(text, true)) + QStringLiteral(" or ")
            + column + QLatin1Char('=') + SqlQuote(AsciiCase(text, false)) + QStringLiteral(")");
    }
    // Reached only for a value outside the enum, and yields an empty condition.
    return {};
}

// An unknown mode gives no conditions. Names that are absent or empty add nothing, but
// whitespace-only text is not empty and does add a condition.
QStringList QueryConditions(const QString& mode, const QHash<QString, QString>& texts)
{
    QStringList results;
    const QueryMode* m = FindQueryMode(mode);
    if (!m)
        return results;
    for (const QString& name : m->conditionOrder) {
        const QString text = texts.value(name);
        if (text.isEmpty())
            continue;
        // Scans for the field of that name; a name in conditionOrder with no such field adds
        // nothing.
        for (const QueryField& f : m->fields)
            if (f.name == name)
                results.append(QueryCondition(f.form, f.column, text));
    }
    return results;
}

QString QueryFieldRefusal(QueryForm form, const QString& label, const QString& text)
{
    // Empty text is never refused, since an empty field adds no condition.
    if (text.isEmpty())
        return QString();
    switch (form) {
    case QueryForm::NumberMin:
    case QueryForm::NumberMax:
    case QueryForm::PowerMin:
    case QueryForm::PowerMax:
        // Power bounds share the number check with PowerBound, so text refused here is text
        // PowerBound would quote instead.
        return IsNumberText(text) ? QString() : label + QStringLiteral("请输入数字。");
    case QueryForm::DateMin:
    case QueryForm::DateMax:
        return DateText(text).isEmpty() ? label + QStringLiteral("请输入正确的日期，例如2026-03-05。") : QString();
    default:
        return QString();
    }
}

// Checks fields in creation order, not conditionOrder, and stops at the first refusal. When field
// is non-null it receives that field's name so the dialog can focus it. An unknown mode refuses
// nothing.
QString QueryModeRefusal(const QString& mode, const QHash<QString, QString>& texts, QString* field)
{
    const QueryMode* m = FindQueryMode(mode);
    if (!m)
        return QString();
    for (const QueryField& f : m->fields) {
        // A range's second field is named by its row's label.
        QString label = f.label;
        // For a field labelled 至, the first other field on its row lends its label: edit7 on row 6
        // is refused under edit6's label.
        for (const QueryField& first : m->fields)
            if (first.row == f.row && f.label == QStringLiteral("至") && first.label != QStringLiteral("至")) {
                label = first.label;
                break;
            }
        // Drops the full-width colon that some row labels end with, so the label reads cleanly
        // before the refusal text.
        label.remove(QStringLiteral("："));
        const QString refusal = QueryFieldRefusal(f.form, label, texts.value(f.name));
        if (!refusal.isEmpty()) {
            if (field)
                *field = f.name;
            return refusal;
        }
    }
    return QString();
}
