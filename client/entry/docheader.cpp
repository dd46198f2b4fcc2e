/*
 * Turns customer rows, typed header codes and payment fields into texts, with no window involved.
 * A customer result row becomes a map of text keyed by lower-case column name, and
 * CopyCustomerToHeader writes that map into a header buffer. A field name and its typed text
 * choose a look-up row and its statement, and picker filters and lens conditions are built as SQL
 * condition text with the values quoted. The change and the balance are computed from the field
 * texts. The functions share no state and answer only from their arguments, and the display
 * helpers return fixed byte sequences, with DisplayNumber adding the text it is given.
 */
#include "docheader.h"
#include "pinyin.h"

#include "doclines.h"
#include "formbinding.h"
#include "pickers/choosesql.h"
#include "sqltext.h"

namespace DocHeader {

QHash<QString, QString> RowTexts(const Wire::RowSet& rows, int row)
{
    QHash<QString, QString> out;
    for (int c = 0; c < rows.columns.size(); ++c) {
        const QString name = rows.columns.at(c).name.toLower();
        // A name already taken keeps its first column, so with columns ID and id the map holds the
        // text of ID under "id".
        if (!out.contains(name))
            out.insert(name, FormBinding::ValueText(rows.rows.at(row).value(c)));
    }
    return out;
}

const QString kLimitWarning = QStringLiteral("请注意，此客户的应收款已经超过其应收上限了。");

bool LimitExceeded(const QString& entry, double ysmoney, double cjmoney, double sfmoney, double limit)
{
    if (entry != QStringLiteral("批发单录入"))
        return false;
    // Example: ysmoney 800 + cjmoney 300 - sfmoney 100 gives 1000, which is past a limit of 900; a
    // limit of 0 or below never gives the warning, whatever the sum.
    const double sum = ysmoney + cjmoney - sfmoney;
    return sum > limit && limit > 0;
}

QList<QPair<QString, QString>> HeaderCopyColumns(bool extended)
{
    QList<QPair<QString, QString>> out;
    auto same = [&out](const QString& c) { out.append({ c, c }); };
    // The order of out is the order the copy walks, so a column put in earlier changes which of
    // the later ones a shorter header still receives.
    for (int n = 72; n <= 85; ++n)
        same(QStringLiteral("ABC%1").arg(n));
    for (const char* c : { "radd", "lpjgd", "rpjgd", "ztj", "yt" })
        same(QLatin1String(c));
    for (int n = 142; n <= 145; ++n)
        same(QStringLiteral("ABC%1").arg(n));
    // Pairs appended directly rename a column: the customer's lxphone goes into the header's khdh.
    out.append({ QStringLiteral("lxphone"), QStringLiteral("khdh") });
    out.append({ QStringLiteral("bp"), QStringLiteral("khsj") });
    out.append({ QStringLiteral("Birthday"), QStringLiteral("khsr") });
    same(QStringLiteral("fcrq"));
    // The four extended columns sit between fcrq and sex, so a header without bj stops the copy
    // there only when extended is true.
    if (extended)
        for (const char* c : { "bj", "zxyd", "jc", "cc" })
            same(QLatin1String(c));
    out.append({ QStringLiteral("sex"), QStringLiteral("khxb") });
    out.append({ QStringLiteral("txaddress"), QStringLiteral("khdz") });
    out.append({ QStringLiteral("class"), QStringLiteral("khlb") });
    same(QStringLiteral("hykh"));
    out.append({ QStringLiteral("nl"), QStringLiteral("khnl") });
    for (const char* c : { "lxj", "rxj", "jytj" })
        same(QLatin1String(c));
    out.append({ QStringLiteral("Business"), QStringLiteral("khzy") });
    out.append({ QStringLiteral("Whycome"), QStringLiteral("khldyy") });
    same(QStringLiteral("nlsr"));
    return out;
}

int CopyCustomerToHeader(const QHash<QString, QString>& customer, DocSave::RecordBuffer& header, bool extended)
{
    int written = 0;
    // The copy stops at the first missing column instead of skipping it; if the header lacks radd,
    // only the fourteen columns ABC72 to ABC85 are written and the answer is 14, even if later
    // columns are there.
    for (const auto& [from, to] : HeaderCopyColumns(extended)) {
        if (!header.Has(to))
            break;
        // The customer key is lowered to match the keys of RowTexts; a column the customer map
        // lacks writes an empty text.
        header.SetText(to, customer.value(from.toLower()));
        ++written;
    }
    return written;
}

QString LabelSetColumn(LabelSet set, const QString& caption)
{
    // Sets A and B share the four figure captions tested before the switch; sets C and D go
    // straight to their own captions.
    const bool figures = set == LabelSet::A || set == LabelSet::B;
    if (figures) {
        if (caption == QStringLiteral("积分"))
            return QStringLiteral("jf");
        if (caption == QStringLiteral("会员级别"))
            return QStringLiteral("hyjb");
        if (caption == QStringLiteral("消费金额"))
            return QStringLiteral("xfmoney");
        if (caption == QStringLiteral("购买次数"))
            return QStringLiteral("gmcs");
    }
    switch (set) {
    case LabelSet::A:
        if (caption == QStringLiteral("客户全名") || caption == QStringLiteral("往来客商") || caption == QStringLiteral("客商全名"))
            return QStringLiteral("name");
        break;
    // Set B takes only two of the three name captions that set A takes, and adds 客户编号 for the
    // number.
    case LabelSet::B:
        if (caption == QStringLiteral("客户编号"))
            return QStringLiteral("number");
        if (caption == QStringLiteral("客户全名") || caption == QStringLiteral("往来客商"))
            return QStringLiteral("name");
        break;
    case LabelSet::C:
        if (caption == QStringLiteral("客商电话"))
            return QStringLiteral("lxphone");
        if (caption == QStringLiteral("客商地址"))
            return QStringLiteral("txaddress");
        if (caption == QStringLiteral("客商手机"))
            return QStringLiteral("bp");
        if (caption == QStringLiteral("联系人"))
            return QStringLiteral("lxperzon");
        break;
    case LabelSet::D:
        if (caption == QStringLiteral("介绍人"))
            return QStringLiteral("name");
        break;
    }
    return QString();
}

namespace {

// A signed power: its sign character and its magnitude. A power written
// without a sign is a plus power.
void SplitPower(const QString& power, QString* sign, QString* magnitude)
{
    // Only the first character is looked at: "-1.25" gives sign - and magnitude 1.25.
    if (power.startsWith(QLatin1Char('+')) || power.startsWith(QLatin1Char('-'))) {
        *sign = power.left(1);
        *magnitude = power.mid(1);
    } else {
        *sign = QStringLiteral("+");
        *magnitude = power;
    }
}

QString EyeCondition(QString sphere, QString cylinder, const QString& dispensing)
{
    // A filled dispensing text overrides both powers even when they were given: "-2.00/-0.50"
    // gives sphere -2.00 and cylinder -0.50, and a text with no slash leaves the cylinder empty.
    if (!dispensing.isEmpty()) {
        const QStringList pieces = dispensing.split(QLatin1Char('/'));
        sphere = pieces.value(0);
        cylinder = pieces.size() >= 2 ? pieces.value(1) : QString();
    }
    if (sphere.isEmpty() && cylinder.isEmpty())
        return QString();
    QString sSign, sMag, cSign, cMag;
    if (!sphere.isEmpty())
        SplitPower(sphere, &sSign, &sMag);
    if (!cylinder.isEmpty())
        SplitPower(cylinder, &cSign, &cMag);
    // A missing power borrows the other one's sign and is matched as 0.00, so sphere -1.00 alone
    // gives qgd 1.00, sgd 0.00 and jplx -/-.
    if (sphere.isEmpty())
        sSign = cSign;
    if (cylinder.isEmpty())
        cSign = sSign;
    return QStringLiteral("(qgd=") + SqlQuote(sphere.isEmpty() ? QStringLiteral("0.00") : sMag) + QStringLiteral(" and sgd=")
        + SqlQuote(cylinder.isEmpty() ? QStringLiteral("0.00") : cMag) + QStringLiteral(" and jplx=")
        + SqlQuote(sSign + QLatin1Char('/') + cSign) + QStringLiteral(")");
}

} // namespace

QString PrescriptionLensCondition(const QString& rightSphere, const QString& rightCylinder, const QString& rightDispensing,
    const QString& leftSphere, const QString& leftCylinder, const QString& leftDispensing)
{
    const QString right = EyeCondition(rightSphere, rightCylinder, rightDispensing);
    const QString left = EyeCondition(leftSphere, leftCylinder, leftDispensing);
    // With both eyes filled, a lens matching either eye qualifies; otherwise the answer is the one
    // condition that is not empty, or empty when neither eye has one.
    if (!right.isEmpty() && !left.isEmpty())
        return QStringLiteral("(") + right + QStringLiteral(" or ") + left + QStringLiteral(")");
    return right.isEmpty() ? left : right;
}

namespace {

QString CustomerStatement(const QString& condition, const QString& scope)
{
    QString sql = QStringLiteral("select * from customer where ");
    // The condition and the scope are each put in parentheses, so an or inside one of them cannot
    // widen the other.
    if (scope.isEmpty())
        return sql + condition;
    return sql + QStringLiteral("(") + condition + QStringLiteral(") and (") + scope + QStringLiteral(")");
}

} // namespace

LookupStep HeaderLookup(const LookupInput& in)
{
    LookupStep step;
    const QString& t = in.typed;
    const QString& f = in.efname;
    // Row 1: the search code of a customer outside the retail windows.
    if (f == QStringLiteral("name,customerid,id") && !in.retail && !t.isEmpty()) {
        step.row = 1;
        step.path = LookupPath::SearchCode;
        step.keyColumn = QStringLiteral("customerid");
        step.sql = CustomerStatement(QStringLiteral("spelling like ") + SqlQuote(QLatin1Char('%') + t + QLatin1Char('%')), in.customerScope);
        return step;
    }
    static const char* const employees[] = { "agentid", "ygsid", "pjsid", "jgsid", "jyyid", "llyid", "kgyid", "syyid" };
    // An employee field takes its row from its place in the array: ygsid at index 1 is row 3, and
    // syyid at index 7 is row 9.
    for (int i = 0; i < 8; ++i)
        if (f == QStringLiteral("name,%1,id").arg(QLatin1String(employees[i])) && !t.isEmpty()) {
            step.row = 2 + i;
            step.path = LookupPath::Employee;
            step.keyColumn = QLatin1String(employees[i]);
            step.sql = QStringLiteral("select * from employee where number=") + SqlQuote(t);
            return step;
        }
    static const char* const stores[] = { "jhstoreid", "chstoreid", "jpstoreid", "jjstoreid" };
    // Store fields take rows 10 to 13 in the same way.
    for (int i = 0; i < 4; ++i)
        if (f == QStringLiteral("name,%1,id").arg(QLatin1String(stores[i])) && !t.isEmpty()) {
            step.row = 10 + i;
            step.path = LookupPath::Store;
            step.keyColumn = QLatin1String(stores[i]);
            step.sql = QStringLiteral("select * from store where number=") + SqlQuote(t);
            return step;
        }
    if (f == QStringLiteral("name,subjectid,id") && !t.isEmpty()) {
        step.row = 14;
        step.path = LookupPath::Subject;
        step.keyColumn = QStringLiteral("subjectid");
        // Row 14 looks only among the bank deposit subjects and the cash subject, by exact number.
        step.sql = QStringLiteral("select * from subject where (class like '/资产类/银行存款%' or name='现金') and number=") + SqlQuote(t);
        return step;
    }
    // Rows 15 to 19 exist only in the retail windows; anywhere else an unmatched field answers row
    // 0 with no statement.
    if (!in.retail)
        return step;
    if (f == QStringLiteral("number,customerid,id") && !t.isEmpty()) {
        step.row = 15;
        step.pickerOnMiss = false;
        step.keyColumn = QStringLiteral("customerid");
        // The row, key column and pickerOnMiss are already set before this return, so the caller
        // still gets row 15, though with path None and an empty statement.
        if (t == in.newCustomerNumber)
            return step; // the number of a new customer: nothing to find
        step.path = LookupPath::RetailNumber;
        // The typed text matches either the exact number or the search code, in the case that
        // SearchCodeCase gives it.
        step.sql = CustomerStatement(QStringLiteral("number=") + SqlQuote(t) + QStringLiteral(" or spelling=") + SqlQuote(SearchCodeCase(t)), in.customerScope);
        return step;
    }
    if (f == QStringLiteral("hykh") && !t.isEmpty()) {
        step.row = 16;
        step.pickerOnMiss = false;
        step.keyColumn = QStringLiteral("customerid");
        // With a customer already shown, rows 16 and 17 search nothing and answer path None with
        // an empty statement.
        if (in.customerShown)
            return step;
        step.path = LookupPath::Card;
        step.sql = CustomerStatement(QStringLiteral("hykh=") + SqlQuote(t), in.customerScope);
        return step;
    }
    if (f == QStringLiteral("khsj") && !t.isEmpty()) {
        step.row = 17;
        step.pickerOnMiss = false;
        step.keyColumn = QStringLiteral("customerid");
        if (in.customerShown)
            return step;
        step.path = LookupPath::Mobile;
        step.sql = CustomerStatement(QStringLiteral("bp=") + SqlQuote(t), in.customerScope);
        return step;
    }
    if (f == QStringLiteral("name,customerid,id") && !t.isEmpty()) {
        // Row 18 is never searched: a typed retail customer name answers only its row and
        // pickerOnMiss set to false.
        step.row = 18;
        step.pickerOnMiss = false;
        return step;
    }
    if (f == QStringLiteral("hykh,jsrid,id") && !t.isEmpty()) {
        step.row = 19;
        step.path = LookupPath::IntroducerCard;
        step.keyColumn = QStringLiteral("jsrid");
        step.sql = CustomerStatement(QStringLiteral("hykh=") + SqlQuote(t), in.customerScope);
        return step;
    }
    return step;
}

bool IsStoreChooser(const QString& xzname)
{
    return xzname == QStringLiteral("仓库选择") || xzname == QStringLiteral("分店仓库选择");
}

bool IsCustomerChooserName(const QString& xzname)
{
    return IsCustomerChooser(xzname);
}

QString SpellingLike(const QString& typed)
{
    // Only ASCII letters change case, and other characters pass through unchanged, so "ab张" gives
    // the patterns %AB张% and %ab张%.
    QString upper = typed, lower = typed;
    for (QChar& ch : upper)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = ch.toUpper();
    for (QChar& ch : lower)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = ch.toLower();
    return QStringLiteral("(spelling like ") + SqlQuote(QLatin1Char('%') + upper + QLatin1Char('%')) + QStringLiteral(" or spelling like ")
        + SqlQuote(QLatin1Char('%') + lower + QLatin1Char('%')) + QStringLiteral(")");
}

QString TypedPickerFilter(const QString& xzname, const QString& displayColumn, const QString& typed)
{
    // Empty typed text gives no filter at all, rather than a like '%%' that would match every row.
    if (typed.isEmpty())
        return QString();
    const QString like = SqlIdent(displayColumn) + QStringLiteral(" like ") + SqlQuote(QLatin1Char('%') + typed + QLatin1Char('%'));
    // Customer choosers also match the search code in both cases; employee and store choosers add
    // an exact number match; 配镜单据选择 matches the display column only.
    if (IsCustomerChooserName(xzname))
        return like + QStringLiteral(" or ") + SpellingLike(typed);
    if (xzname == QStringLiteral("员工选择") || IsStoreChooser(xzname))
        return like + QStringLiteral(" or number=") + SqlQuote(typed);
    if (xzname == QStringLiteral("配镜单据选择"))
        return like;
    return QString();
}

namespace {

double NumberOr0(const QString& text)
{
    double v = 0;
    return DocLines::ReadNumber(text, &v) ? v : 0;
}

} // namespace

QString ProposedChange(const QString& totalLabel, bool dealShown, const QString& deal, const QString& received)
{
    // A deal amount not filled in yet is the lines' total, as the save takes it.
    double total = NumberOr0(totalLabel);
    // A shown but empty deal field keeps the label's total; with total 120 and received 200 the
    // change is 80, and with received 100 it is 0.
    if (dealShown && !deal.isEmpty())
        total = NumberOr0(deal);
    const double change = NumberOr0(received) - total;
    return change >= 0 ? DocLines::NumText(change) : QStringLiteral("0");
}

bool ProposedBalance(const QString& totalLabel, bool dealShown, const QString& deal, bool receivedShown,
    const QString& received, bool paidShown, const QString& paid, QString* balance)
{
    double total = NumberOr0(totalLabel);
    if (dealShown && !deal.isEmpty()) {
        double v = 0;
        // Unlike ProposedChange, a deal text that is not a number answers false and leaves balance
        // untouched.
        if (!DocLines::ReadNumber(deal, &v))
            return false;
        total = v;
    }
    double payment = 0;
    // A shown paid field replaces received instead of adding to it: received 50 and paid 30 give a
    // payment of 30.
    if (receivedShown)
        payment = NumberOr0(received);
    if (paidShown)
        payment = NumberOr0(paid);
    // Example: a total of 300 less a payment of 120 gives 180; a payment above the total gives
    // "0".
    const double rest = total - payment;
    *balance = rest >= 0 ? DocLines::NumText(rest) : QStringLiteral("0");
    return true;
}

// Each command is a fixed byte sequence with its length given explicitly, so the byte counts stay
// exact.
QByteArray DisplayClear() { return QByteArray("\x0c", 1); }
QByteArray DisplayTotalMode() { return QByteArray("\x1b\x73\x32", 3); }
QByteArray DisplayChangeMode() { return QByteArray("\x1b\x73\x34", 3); }
// The number is sent as Latin-1 and ends with a carriage return; characters outside Latin-1 become
// '?' in toLatin1.
QByteArray DisplayNumber(const QString& text) { return QByteArray("\x1b\x51\x41", 3) + text.toLatin1() + QByteArray("\r", 1); }
QByteArray DisplayPaid() { return QByteArray("\x02\x4d", 2); }

} // namespace DocHeader
