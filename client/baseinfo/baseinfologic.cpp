/*
 * Helpers for the record editor's entry kinds, such as "镜片录入": given a kind, a record buffer or
 * writeset rows, each returns a refusal text (empty when the value passes), a derived value, or
 * SQL text. Kinds are matched by exact string through In and fixed tables, so a kind absent from a
 * list gets no rule from that helper. Only ApplySalarySums and ApplyOpeningLoan write into the
 * buffer. Goods names for the full-name and batch paths are built by one NameRule through
 * ComposeName, and UpdateRecordPrintRows merges the record's fields into a print layout section.
 */
#include "baseinfologic.h"

#include "encodings.h"
#include "entry/docheader.h"
#include "entry/doclines.h"
#include "pickers/choosesql.h"
#include "numtext.h"
#include "pinyin.h"
#include "sqltext.h"

#include <cmath>

namespace BaseInfo {

using DocLines::NumText;
using DocLines::ReadNumber;

namespace {

// Case-sensitive exact match against each listed kind in turn; an empty list matches nothing.
bool In(const QString& kind, std::initializer_list<const char16_t*> kinds)
{
    for (const char16_t* k : kinds)
        if (kind == QString::fromUtf16(k))
            return true;
    return false;
}

// Writeset flags count as set only when their text is exactly "true"; "True", "1" or an empty text
// all count as off.
const QString kTrue = QStringLiteral("true");

QString Field(const DocSave::RecordBuffer& b, const char* name) { return b.Text(QString::fromLatin1(name)); }

} // namespace

// Strips one trailing "录入", so "零售客户录入" gives "零售客户"; a kind without the suffix comes back
// unchanged.
QString KindName(const QString& entryKind)
{
    const QString suffix = QStringLiteral("录入");
    return entryKind.endsWith(suffix) ? entryKind.left(entryKind.size() - suffix.size()) : entryKind;
}

bool IsGoodsKind(const QString& k)
{
    return In(k, { u"商品录入", u"镜片录入", u"老花镜录入", u"镜架录入", u"太阳镜录入", u"设备录入", u"隐形眼镜录入", u"其它商品录入",
                     u"服务项目录入", u"护理产品录入" });
}

bool IsLensKind(const QString& k) { return In(k, { u"镜片录入", u"隐形眼镜录入", u"老花镜录入" }); }

bool ComposesFullName(const QString& k)
{
    return In(k, { u"镜片录入", u"镜架录入", u"太阳镜录入", u"隐形眼镜录入", u"其它商品录入", u"老花镜录入", u"护理产品录入", u"设备录入" });
}

bool HasBatchEntry(const QString& k) { return In(k, { u"镜片录入", u"隐形眼镜录入", u"镜架录入", u"太阳镜录入", u"老花镜录入" }); }

bool PrintsRecord(const QString& k)
{
    return In(k, { u"零售客户录入", u"批发客户录入", u"供货商录入", u"日常往来录入", u"商品录入", u"镜片录入", u"镜架录入", u"太阳镜录入",
                     u"老花镜录入", u"设备录入", u"隐形眼镜录入", u"其它商品录入", u"护理产品录入", u"员工录入", u"服务项目录入",
                     u"客户病历录入", u"客户备注录入", u"工资录入" });
}

bool IsOpeningLoanKind(const QString& k) { return In(k, { u"期初借进商品录入", u"期初借出商品录入" }); }

namespace {
// Retail customers, wholesale customers and suppliers each number under their own kind name, while
// every goods kind shares the one "商品" counter; any other kind gets an empty name and so has no
// numbering.
QString NumberingName(const QString& k)
{
    if (In(k, { u"零售客户录入", u"批发客户录入", u"供货商录入" }))
        return KindName(k);
    if (IsGoodsKind(k))
        return QStringLiteral("商品");
    return QString();
}
} // namespace

// An empty numbering name yields an empty row name rather than the bare suffix, which lets callers
// tell that a kind has no counter; "供货商录入" gives "供货商自动编号当前号码".
QString CounterRowName(const QString& k)
{
    const QString n = NumberingName(k);
    return n.isEmpty() ? n : n + QStringLiteral("自动编号当前号码");
}

QString PrefixRowName(const QString& k)
{
    const QString n = NumberingName(k);
    return n.isEmpty() ? n : n + QStringLiteral("自动编号前缀");
}

// The counter holds the last number issued, so the preview is counter + 1, left-padded with zeros
// to six digits: prefix "K" with counter 41 gives "K000042". Padding never truncates, so counter
// 999999 gives "K1000000".
QString AutoNumberPreview(const QString& prefix, qint64 counter)
{
    return prefix + QString::number(counter + 1).rightJustified(6, QLatin1Char('0'));
}

// An efname with three or more comma-separated parts stores its value under the second part, so "
// a, b ,c" gives "b"; any other efname is used whole, trimmed.
QString StoredField(const WritesetRow& row)
{
    const QStringList parts = row.efname.split(QLatin1Char(','));
    return parts.size() >= 3 ? parts.at(1).trimmed() : row.efname.trimmed();
}

QString RequiredRefusal(const WritesetRow& row, const DocSave::RecordBuffer& buffer)
{
    if (row.require != kTrue)
        return QString();
    const QString field = StoredField(row);
    const QString value = buffer.Text(field);
    // A chosen record's key of 0 names no record.
    const bool empty = value.trimmed().isEmpty() || (field != row.efname && buffer.IsInteger(field) && buffer.Int(field) == 0);
    return empty ? QStringLiteral("请输入") + row.cfname : QString();
}

// Only rows whose chooser is "日期选择" are checked, and they are looked up by the raw efname, not by
// StoredField.
QString DateRefusal(const WritesetRow& row, const DocSave::RecordBuffer& buffer)
{
    if (row.xzname != QStringLiteral("日期选择"))
        return QString();
    return DocSave::DateFieldRefusal(row.efname, buffer.Text(row.efname));
}

QString PrescriptionRefusal(const DocSave::RecordBuffer& b)
{
    const struct {
        const char* filled;
        const char* needed;
        const char16_t* text;
    } pairs[] = {
        { "ABC76", "ABC78", u"请录入左眼的轴向。" },
        { "ABC77", "ABC79", u"请录入右眼的轴向。" },
        { "ABC142", "ABC144", u"请录入右眼的基底。" },
        { "ABC143", "ABC145", u"请录入左眼的基底。" },
    };
    // Pairs are checked in order and the first one whose first field is filled while its partner
    // is empty gives the refusal; an empty first field never refuses.
    for (const auto& p : pairs)
        if (!Field(b, p.filled).isEmpty() && Field(b, p.needed).isEmpty())
            return QString::fromUtf16(p.text);
    return QString();
}

namespace {
bool Signed(const QString& t) { return t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')); }
// Requires exactly two characters after the first dot: "1.25" passes, while "1.5", "2" and "1.250"
// fail.
bool TwoDecimalForm(const QString& t)
{
    const int dot = t.indexOf(QLatin1Char('.'));
    return dot >= 0 && t.size() - dot == 3;
}
bool QuarterMultiple(double v)
{
    const double q = v / 0.25;
    return std::fabs(q - std::round(q)) < 1e-9;
}
} // namespace

// Checks run sign, then form, then parsing, then quarter steps, so "+1.3" is refused for its sign
// first. An empty power fails the form check.
QString LensPowerRefusal(const QString& qgd, const QString& sgd)
{
    if (Signed(qgd))
        return QStringLiteral("球镜度前不能加正负号，度数的正负由镜片类型决定。");
    if (Signed(sgd))
        return QStringLiteral("柱镜度前不能加正负号，度数的正负由镜片类型决定。");
    if (!TwoDecimalForm(qgd))
        return QStringLiteral("球镜度的格式不对，应为'0.00'");
    if (!TwoDecimalForm(sgd))
        return QStringLiteral("柱镜度的格式不对，应为'0.00'");
    double q = 0, s = 0;
    if (!ReadNumber(qgd, &q) || !ReadNumber(sgd, &s))
        return QStringLiteral("球镜度或柱镜度输入不正确。");
    if (!QuarterMultiple(q))
        return QStringLiteral("球镜度的度数不对，应为'0.25'的倍数");
    if (!QuarterMultiple(s))
        return QStringLiteral("柱镜度的度数不对，应为'0.25'的倍数");
    return QString();
}

// Any kind not in the table, such as "其它商品录入" or "商品录入", gets an empty default, and the save then
// falls back to "/其它" when the class is still empty.
QString DefaultClass(const QString& k)
{
    static const QList<QPair<QString, QString>> defaults = {
        { QStringLiteral("零售客户录入"), QStringLiteral("/零售客户") }, { QStringLiteral("批发客户录入"), QStringLiteral("/批发客户") },
        { QStringLiteral("供货商录入"), QStringLiteral("/供货商") },     { QStringLiteral("镜架录入"), QStringLiteral("/镜架") },
        { QStringLiteral("太阳镜录入"), QStringLiteral("/太阳镜") },     { QStringLiteral("护理产品录入"), QStringLiteral("/护理产品") },
        { QStringLiteral("设备录入"), QStringLiteral("/设备") },         { QStringLiteral("服务项目录入"), QStringLiteral("/服务项目") },
        { QStringLiteral("镜片录入"), QStringLiteral("/镜片") },         { QStringLiteral("隐形眼镜录入"), QStringLiteral("/隐形眼镜") },
        { QStringLiteral("老花镜录入"), QStringLiteral("/老花镜") },
    };
    for (const auto& [kind, cls] : defaults)
        if (kind == k)
            return cls;
    return QString();
}

QString CategoryRefusal(const QString& k, const QString& cls)
{
    const bool customer = In(k, { u"零售客户录入", u"批发客户录入" });
    const bool supplier = k == QStringLiteral("供货商录入");
    // Customers and suppliers test their root with startsWith, but the later rules use contains.
    // So "/批发客户/供货商" passes this prefix check and is then refused by the forbidden-word check.
    if (customer && !cls.startsWith(QStringLiteral("/零售客户")) && !cls.startsWith(QStringLiteral("/批发客户")))
        return QStringLiteral("类别必需包含[/零售客户]或[/批发客户]");
    if (supplier && !cls.startsWith(QStringLiteral("/供货商")))
        return QStringLiteral("类别必需包含[/供货商]");
    if (customer && cls.contains(QStringLiteral("供货商")))
        return QStringLiteral("类别不能包含[供货商]。");
    if (supplier && cls.contains(QStringLiteral("客户")))
        return QStringLiteral("类别不能包含[客户]。");
    // Kinds whose class must contain a path, with the path.
    static const QList<QPair<QString, QString>> contains = {
        { QStringLiteral("银行帐户录入"), QStringLiteral("/资产类/银行存款合计") },
        { QStringLiteral("费用类型录入"), QStringLiteral("/费用成本类/费用合计") },
        { QStringLiteral("其它收入录入"), QStringLiteral("/收入成果类/其它收入合计") },
        { QStringLiteral("固定资产录入"), QStringLiteral("/资产类/固定资产合计") },
        { QStringLiteral("待摊费用录入"), QStringLiteral("/资产类/待摊费用合计") },
    };
    for (const auto& [kind, path] : contains)
        if (kind == k && !cls.contains(path))
            return QStringLiteral("类别必需包含[") + path + QStringLiteral("]");
    // An account subject passes when its class contains any one of the four roots, anywhere in the
    // path.
    if (k == QStringLiteral("科目录入")) {
        bool ok = false;
        for (const char16_t* root : { u"/资产类", u"/负债类", u"/收入成果类", u"/费用成本类" })
            ok = ok || cls.contains(QString::fromUtf16(root));
        if (!ok)
            return QStringLiteral("会计科目所属类别有错，请检查。");
    }
    static const QList<QPair<QString, QString>> goods = {
        { QStringLiteral("镜片录入"), QStringLiteral("/镜片") },         { QStringLiteral("老花镜录入"), QStringLiteral("/老花镜") },
        { QStringLiteral("隐形眼镜录入"), QStringLiteral("/隐形眼镜") }, { QStringLiteral("镜架录入"), QStringLiteral("/镜架") },
        { QStringLiteral("太阳镜录入"), QStringLiteral("/太阳镜") },     { QStringLiteral("护理产品录入"), QStringLiteral("/护理产品") },
        { QStringLiteral("设备录入"), QStringLiteral("/设备") },         { QStringLiteral("服务项目录入"), QStringLiteral("/服务项目") },
    };
    for (const auto& [kind, path] : goods)
        if (kind == k && !cls.contains(path))
            return QStringLiteral("类别必需包含[") + path + QStringLiteral("]");
    // The other-goods kind is the reverse of the table above: its class must contain none of the
    // dedicated goods paths.
    if (k == QStringLiteral("其它商品录入")) {
        for (const char16_t* p : { u"/镜架", u"/护理产品", u"/设备", u"/太阳镜", u"/老花镜", u"/镜片", u"/隐形眼镜", u"/服务项目" })
            if (cls.contains(QString::fromUtf16(p)))
                return QStringLiteral("类别不能包含[/镜架]，[/镜片]，[/隐形眼镜]，[/护理产品]，[/太阳镜]，[/老花镜]，[/设备]，[/服务项目]");
    }
    return QString();
}

QString DuplicateMessage(const QString& k) { return QStringLiteral("此") + KindName(k) + QStringLiteral("已经录入。"); }

// Key rows are joined with "and", so together they identify a record; unique rows are joined with
// "or", so any one of them matching marks a duplicate. For key "a" and "b" the key condition is
// "a='x' and b='y'". Rows whose field is missing from the buffer are skipped. Key terms keep empty
// values, but empty unique values are left out so that blank fields never collide. The caller adds
// the "id<>" clause.
DuplicateConditions BuildDuplicateConditions(const QString& k, const QList<WritesetRow>& rows, const DocSave::RecordBuffer& b)
{
    DuplicateConditions out;
    QStringList keys, uniques;
    const bool batchNamed = In(k, { u"隐形眼镜录入", u"其它商品录入", u"商品录入" });
    for (const WritesetRow& r : rows) {
        const QString field = StoredField(r);
        if (field.isEmpty() || !b.Has(field))
            continue;
        const QString term = SqlIdent(field) + QLatin1Char('=') + SqlQuote(b.Text(field));
        if (r.ifkey == kTrue)
            keys << term;
        if (r.ifonly == kTrue && !b.Text(field).isEmpty()) {
            // For these kinds the name is unique only together with spph and spxq, so the same
            // name under a different spph or spxq is not a duplicate.
            if (batchNamed && field.compare(QStringLiteral("name"), Qt::CaseInsensitive) == 0)
                uniques << QLatin1Char('(') + term + QStringLiteral(" and spph=") + SqlQuote(Field(b, "spph")) + QStringLiteral(" and spxq=")
                        + SqlQuote(Field(b, "spxq")) + QLatin1Char(')');
            else
                uniques << term;
        }
    }
    out.key = keys.join(QStringLiteral(" and "));
    out.unique = uniques.join(QStringLiteral(" or "));
    return out;
}

void ApplySalarySums(DocSave::RecordBuffer& b)
{
    double gross = 0, deductions = 0;
    // Field names are matched case-insensitively; a name containing both markers counts toward
    // gross only, because of the else.
    for (const QString& name : b.Names()) {
        if (name.contains(QStringLiteral("ABCYF"), Qt::CaseInsensitive))
            gross += b.Number(name);
        else if (name.contains(QStringLiteral("ABCYK"), Qt::CaseInsensitive))
            deductions += b.Number(name);
    }
    // The three totals are always overwritten, so any values typed into these fields are replaced
    // by the sums, with net = gross − deductions.
    b.SetText(QStringLiteral("yfmoney"), NumText(gross));
    b.SetText(QStringLiteral("ykmoney"), NumText(deductions));
    b.SetText(QStringLiteral("sfmoney"), NumText(gross - deductions));
}

// The cost comes from the control's text, not from the buffer. A negative quantity is refused
// before the cost is read, and focusCost is set only for cost failures. Every write happens after
// both checks, so a refusal leaves the buffer untouched.
QString ApplyOpeningLoan(const QString& k, DocSave::RecordBuffer& b, const QString& costText, double qtyBefore, double moneyBefore,
                         bool* focusCost)
{
    *focusCost = false;
    const bool in = k == QStringLiteral("期初借进商品录入");
    const QString qtyField = in ? QStringLiteral("qcjjnumber") : QStringLiteral("qcjcnumber");
    const QString moneyField = in ? QStringLiteral("qcjjmoney") : QStringLiteral("qcjcmoney");
    const QString runMoney = in ? QStringLiteral("jjmoney") : QStringLiteral("jcmoney");
    const QString runQty = in ? QStringLiteral("jjnumber") : QStringLiteral("jcnumber");
    const double qty = b.Number(qtyField);
    if (qty < 0)
        return in ? QStringLiteral("借进数量不能小于零。") : QStringLiteral("借出数量不能小于零。");
    double cost = 0;
    if (!ReadNumber(costText.trimmed(), &cost)) {
        *focusCost = true;
        return costText.trimmed().isEmpty() ? QStringLiteral("请输入成本单价。") : QStringLiteral("请输入数字。");
    }
    const double money = qty * cost;
    b.SetText(moneyField, NumText(money));
    // The running totals drop the record's previous opening share before adding the new one, so an
    // edit replaces rather than doubles it: running quantity 10, previous 4, new 6 gives 12.
    b.SetText(runMoney, NumText(b.Number(runMoney) - moneyBefore + money));
    b.SetText(runQty, NumText(b.Number(runQty) - qtyBefore + qty));
    return QString();
}

QString OpeningCostText(double qtyBefore, double moneyBefore)
{
    // The unit cost is money divided by quantity, so 150 over 3 gives NumText(50); a zero quantity
    // gives "0" instead of dividing by zero.
    return qtyBefore != 0 ? NumText(moneyBefore / qtyBefore) : QStringLiteral("0");
}

namespace {

// The attributes a goods name is made of, in order, joined by "：" and
// leaving empty ones out; the powers follow for the lens kinds.
struct NameRule {
    QStringList attributes;
    bool powers = false;
    bool lot = false; // contact lenses: the lot (批号) ends the name
    QString index;    // an attribute left out when the product name already holds it ("树脂1.56" and 1.56)
};

// Spectacle lenses and reading glasses name by pm, zsl, mcqk and xjg, with powers, and skip zsl
// when pm already holds it. Contact lenses add powers and the lot. Every other kind starts from an
// empty rule: no attributes, no powers, no lot.
NameRule LensNameRule(const QString& k)
{
    if (In(k, { u"镜片录入", u"老花镜录入" }))
        return { { QStringLiteral("pm"), QStringLiteral("zsl"), QStringLiteral("mcqk"), QStringLiteral("xjg") }, true, false, QStringLiteral("zsl") };
    if (k == QStringLiteral("隐形眼镜录入"))
        return { { QStringLiteral("pm"), QStringLiteral("hsl"), QStringLiteral("hd") }, true, true };
    return {};
}

bool IsFrameKind(const QString& k) { return In(k, { u"镜架录入", u"太阳镜录入" }); }

QString ComposeName(const NameRule& rule, const DocSave::RecordBuffer& b)
{
    const QString colon = QStringLiteral("：");
    QString name;
    // The separator goes only between parts, so a name never starts with one.
    auto add = [&name](const QString& separator, const QString& part) { name += (name.isEmpty() ? QString() : separator) + part; };
    const QString product = b.Text(QStringLiteral("pm"));
    for (const QString& f : rule.attributes) {
        const QString text = b.Text(f);
        // With pm "树脂1.56" and zsl "1.56", the index attribute is skipped because the product name
        // already contains its text.
        if (text.isEmpty() || (f == rule.index && f != QStringLiteral("pm") && product.contains(text)))
            continue;
        add(colon, text);
    }
    if (rule.powers) {
        // The lens type gives the sign; a power of 0 has none.
        auto power = [](const QString& sign, const QString& degree) {
            bool number = false;
            const double value = degree.toDouble(&number);
            // A zero power loses any sign it was typed with ("-0.00" becomes "0.00"). Any other
            // text, even one that does not parse, gets the type's sign prepended.
            if (number && value == 0)
                return degree.startsWith(QLatin1Char('-')) || degree.startsWith(QLatin1Char('+')) ? degree.mid(1) : degree;
            return sign + degree;
        };
        // The first character of jplx signs the sphere and its third character signs the cylinder:
        // jplx "-/-" with powers "2.00" and "0.50" appends "-2.00/-0.50".
        const QString jplx = Field(b, "jplx");
        if (!Field(b, "qgd").isEmpty())
            add(colon, power(jplx.left(1), Field(b, "qgd")));
        if (!Field(b, "sgd").isEmpty())
            add(QStringLiteral("/"), power(jplx.mid(2, 1), Field(b, "sgd")));
    }
    // Each lot of a power is a goods of its own (its expiry is the lot's):
    // the lot ends the name, so two lots never share one.
    if (rule.lot && !Field(b, "spph").isEmpty())
        add(colon, QStringLiteral("批号") + Field(b, "spph"));
    return name;
}

} // namespace

// Frames use six attributes, and equipment, other goods and care products use three; lens kinds
// keep their rule. Any other kind, "服务项目录入" for one, has no attributes and so gets an empty name.
QString GoodsFullName(const QString& k, const DocSave::RecordBuffer& b)
{
    NameRule rule = LensNameRule(k);
    if (IsFrameKind(k))
        rule.attributes = { QStringLiteral("pm"), QStringLiteral("xh"), QStringLiteral("gg"), QStringLiteral("color"), QStringLiteral("tc"),
                            QStringLiteral("blkd") };
    else if (In(k, { u"设备录入", u"其它商品录入", u"护理产品录入" }))
        rule.attributes = { QStringLiteral("pm"), QStringLiteral("xh"), QStringLiteral("gg") };
    return ComposeName(rule, b);
}

// Frames leave out gg here, unlike the full name; lens kinds compose exactly as in GoodsFullName.
QString BatchGoodsName(const QString& k, const DocSave::RecordBuffer& b)
{
    NameRule rule = LensNameRule(k);
    if (IsFrameKind(k))
        rule.attributes = { QStringLiteral("pm"), QStringLiteral("xh"), QStringLiteral("color"), QStringLiteral("tc"), QStringLiteral("blkd") };
    return ComposeName(rule, b);
}

// Dictionary choosers filter systemparam rows by the chooser's kind; other choosers keep only rows
// where their lens attribute column is non-empty, or get no condition when the chooser has none.
QString ChooserConditionOf(const QString& xzname, const QString& listedTable)
{
    if (listedTable.compare(QStringLiteral("systemparam"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("mkey='数据字典' and pname=") + SqlQuote(ChooserKind(xzname));
    const QString attribute = LensAttributeColumn(xzname);
    return attribute.isEmpty() ? QString() : attribute + QStringLiteral("<>''");
}

// Only ASCII characters of the initials are upper-cased; all others stay as PinyinInitials returns
// them.
QString SearchCode(const QString& name)
{
    QString code = PinyinInitials(name);
    for (QChar& c : code)
        if (c.unicode() < 128)
            c = c.toUpper();
    return code;
}

// Only ysmoney and yfmoney of the customer table count, compared case-insensitively.
bool IsPostedBalance(const QString& table, const QString& field)
{
    if (table.compare(QStringLiteral("customer"), Qt::CaseInsensitive) != 0)
        return false;
    const QString f = field.toLower();
    return f == QStringLiteral("ysmoney") || f == QStringLiteral("yfmoney");
}

QString PostedBalanceHint(const QString& caption)
{
    return caption + QStringLiteral("由业务单据记帐，不能在此录入；期初") + caption + QStringLiteral("请在“期初建帐”中录入。");
}

bool CollectsValues(const QString& field)
{
    const QString f = field.toLower();
    return f == QStringLiteral("ghs") || f == QStringLiteral("cd") || f == QStringLiteral("jsr");
}

namespace {

// Pieces are trimmed, and empty or repeated pieces are dropped, keeping the order of first
// appearance.
QStringList ListedValues(const QString& list)
{
    QStringList out;
    for (const QString& piece : list.split(QLatin1Char(','))) {
        const QString value = piece.trimmed();
        if (!value.isEmpty() && !out.contains(value))
            out << value;
    }
    return out;
}

} // namespace

// The list is returned unchanged when the trimmed value is already in it ("a,b" with " b" gives
// "a,b"); otherwise the value is appended untrimmed ("a,b" with "c" gives "a,b,c"). An empty list
// returns the value as it is.
QString CollectValue(const QString& list, const QString& value)
{
    if (list.isEmpty())
        return value;
    if (ListedValues(list).contains(value.trimmed()))
        return list;
    return list + QLatin1Char(',') + value;
}

// " a, b,a,," gives "a,b".
QString DistinctValues(const QString& list) { return ListedValues(list).join(QLatin1Char(',')); }

QString TypedCustomerCondition(const QString& typed)
{
    // As the document header's customer fields filter the picker.
    return DocHeader::TypedPickerFilter(QStringLiteral("往来客商选择"), QStringLiteral("name"), typed);
}

QString TypedCustomerSql(const QString& typed, const QString& scopeCondition)
{
    // The scope condition is added in its own parentheses, so an "or" inside it cannot widen the
    // typed filter.
    QString sql = QStringLiteral("select * from customer where (") + TypedCustomerCondition(typed) + QLatin1Char(')');
    if (!scopeCondition.isEmpty())
        sql += QStringLiteral(" and (") + scopeCondition + QLatin1Char(')');
    return sql + QStringLiteral(" order by number,name");
}

QString UnresolvedLinkRefusal(const QString& caption, const QString& text)
{
    // %1 appears twice, so the caption fills both places.
    return QStringLiteral("没有找到%1“%2”，请重新选择%1。").arg(caption, text);
}

// Names are lower case because RecordTextWithout compares them against lower-cased buffer names;
// the save leaves these columns out unless the user changed them. An unknown table has none.
QStringList PostingOwnedColumns(const QString& table)
{
    const QString t = table.toLower();
    if (t == QStringLiteral("customer"))
        return { QStringLiteral("jf"),        QStringLiteral("xfmoney"),   QStringLiteral("gmcs"),   QStringLiteral("qcjf"),
                 QStringLiteral("qcxfmoney"), QStringLiteral("qcysmoney"), QStringLiteral("qcyfmoney"), QStringLiteral("ysmoney"),
                 QStringLiteral("yfmoney") };
    if (t == QStringLiteral("goods"))
        return { QStringLiteral("jhprice") };
    if (t == QStringLiteral("subject"))
        return { QStringLiteral("qcmoney"), QStringLiteral("ljmoney"), QStringLiteral("bymoney") };
    if (t == QStringLiteral("card"))
        return { QStringLiteral("ljmoney") };
    return {};
}

// leftOut must hold lower-case names: each buffer name is lowered before the lookup, so a
// mixed-case entry never matches.
QString RecordTextWithout(const DocSave::RecordBuffer& b, const QSet<QString>& leftOut)
{
    RecordText::Items items;
    for (const QString& name : b.Names())
        if (!leftOut.contains(name.toLower()))
            items.append({ name, b.Text(name) });
    return RecordText::Join(items);
}

// Pads to at least two decimals: "1" becomes "1.00" and "1.5" becomes "1.50", while longer
// decimals are kept as NumberText gives them.
QString BatchPowerText(double value)
{
    QString t = NumberText(value);
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0)
        t += QStringLiteral(".00");
    else if (t.size() - dot == 2)
        t += QLatin1Char('0');
    return t;
}

// Items 0 and 2 are the sphere and cylinder starts in quarter steps, 1 and 3 the step counts, and
// 4 and 5 the step sizes. Counts are inclusive, giving (n+1)×(m+1) pairs:
// {"4","2","0","1","0.25","0.5"} gives spheres 1.00, 1.25, 1.50 by cylinders 0.00, 0.50, six
// pairs. A list with fewer than six items gives none.
QList<PowerPair> DegreeRange(const QStringList& r)
{
    QList<PowerPair> out;
    if (r.size() < 6)
        return out;
    const int n = r.at(1).toInt(), m = r.at(3).toInt();
    double sphereStep = 0, cylinderStep = 0;
    ReadNumber(r.at(4), &sphereStep);
    ReadNumber(r.at(5), &cylinderStep);
    const int sphereStart = r.at(0).toInt(), cylinderStart = r.at(2).toInt();
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            out.append({ BatchPowerText(sphereStep * i + sphereStart * 0.25), BatchPowerText(cylinderStep * j + cylinderStart * 0.25) });
    return out;
}

// An end of "0" marks a single-value range, so the start is used as the end.
QString RangeEnd(const QString& start, const QString& end) { return end == QStringLiteral("0") ? start : end; }

// Frames need only pm, while other batch kinds also need jplx; the class must contain "/" plus the
// kind name, "/镜片" for "镜片录入".
QString BatchTemplateRefusal(const QString& k, const DocSave::RecordBuffer& b)
{
    const bool frame = In(k, { u"镜架录入", u"太阳镜录入" });
    if (!frame && (Field(b, "pm").isEmpty() || Field(b, "jplx").isEmpty()))
        return QStringLiteral("请先输入品名，镜片类型等。");
    if (frame && Field(b, "pm").isEmpty())
        return QStringLiteral("请先输入品名。");
    const QString cls = Field(b, "class");
    if (cls.isEmpty())
        return QStringLiteral("请先选择商品的类别，批量录入的商品将具有相同的类别。");
    const QString path = QLatin1Char('/') + KindName(k);
    if (!cls.contains(path))
        return QStringLiteral("类别必需包含[") + path + QStringLiteral("]");
    return QString();
}

QString RecordPrintName(const QString& entryKind) { return KindName(entryKind) + QStringLiteral("资料打印"); }

// Fields whose caption matches an existing row update its type and content, except pictures, which
// keep the old content; unmatched fields become new "上部" rows of width 60. memoLines holds the
// last memo field's lines.
RecordPrintRows UpdateRecordPrintRows(const QString& layoutName, const QList<PrintsetRow>& section, const QList<PrintField>& fields)
{
    RecordPrintRows out;
    out.rows = section;
    const QString valueType = QStringLiteral("名+值");
    const QString memoType = QStringLiteral("名+多行");
    QSet<QString> captions;
    for (const PrintField& f : fields) {
        captions.insert(f.cfname);
        const QString type = f.memo ? memoType : valueType;
        if (f.memo) {
            out.memoLines = f.content.split(QLatin1Char('\n'));
            out.hasMemo = true;
        }
        auto found = std::find_if(out.rows.begin(), out.rows.end(), [&f](const PrintsetRow& r) { return r.cfname == f.cfname; });
        if (found != out.rows.end()) {
            if (!f.picture)
                found->content = f.content;
            found->ptype = type;
            continue;
        }
        PrintsetRow r;
        r.ord = f.ord;
        r.pname = layoutName;
        r.setname = QStringLiteral("上部");
        r.cfname = f.cfname;
        r.content = f.picture ? QString() : f.content;
        r.idstring = f.cfname;
        r.ptype = type;
        r.ifp = kTrue;
        r.width = 60;
        out.rows.append(r);
    }
    // Afterwards only "名+值" rows whose caption matches no field are dropped; rows of any other
    // type stay even when no field matches them.
    out.rows.erase(std::remove_if(out.rows.begin(), out.rows.end(),
                                  [&](const PrintsetRow& r) { return !captions.contains(r.cfname) && r.ptype == valueType; }),
                   out.rows.end());
    return out;
}

} // namespace BaseInfo
