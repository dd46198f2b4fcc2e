// The lens and range modes of the input dialog: 型号颜色范围录入 (a range of
// frame models and colours of the data dictionary), 度数范围录入 (a range of
// sphere and cylinder powers with their intervals) and 镜片数量价格录入 (one
// quantity and one price for the range entry of the lens matrix).
#include "shell/Udialog.h"
#include "jpmatrix.h"
#include "sqltext.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Gives the x just past a widget's right edge, from which the next widget in a row is placed: a
// label at x 10 and 60 wide gives 70.
int Right(const QWidget* w)
{
    return w->x() + w->width();
}

// Gives the y just below a widget, from which the next row is placed.
int Bottom(const QWidget* w)
{
    return w->y() + w->height();
}

// A field right of its label, four higher than the label's top.
QLineEdit* EditBeside(TFdialog& d, const QLabel* label, int gap, const QString& name, int width)
{
    // A label at x 10 and 60 wide with a gap of 3 puts the field at x 73.
    return d.AddEdit(name, Right(label) + gap, label->y() - 4, width);
}

// ---------------------------------------------------------------- 型号颜色范围录入

void BuildModelColourRange(TFdialog& d)
{
    // Builds two rows, model then colour, each a read-only start and end field that only its
    // picker button can fill.
    d.setWindowTitle(kDialogCaption);
    d.SetPrompt(S("请输入型号颜色的范围"));
    QWidget* lastButton = nullptr;
    int top = 30;
    const struct {
        const char* label;
        const char* start;
        const char* end;
        int startTag;
        int input;
    } rows[] = { { "型号范围：", "edit1", "edit2", 10, 0 }, { "颜色范围：", "edit3", "edit4", 12, 1 } };
    // Each row's start field gets tag 10 or 12 and its end field that tag plus one, so each picker
    // button knows which of the four fields a pick goes into.
    for (const auto& row : rows) {
        QLabel* label = d.AddLabel(S(row.label), 10, top);
        QLineEdit* start = EditBeside(d, label, 3, QString::fromLatin1(row.start), 120);
        start->setReadOnly(true);
        // Only the start fields are prefilled, from inputs 0 and 1; the end fields begin empty.
        start->setText(d.Input(row.input));
        start->setProperty("Tag", row.startTag);
        d.EnterNext(start);
        QWidget* button = d.AddPickerButton(start, row.startTag);
        QLabel* to = d.AddLabel(S("至"), Right(button) + 15, top);
        QLineEdit* end = EditBeside(d, to, 22, QString::fromLatin1(row.end), 120);
        end->setReadOnly(true);
        end->setProperty("Tag", row.startTag + 1);
        // Enter on the model end moves on to the colour row, while Enter on the colour end, the
        // last field, accepts.
        if (row.startTag == 10)
            d.EnterNext(end);
        else
            d.EnterAccepts(end);
        lastButton = d.AddPickerButton(end, row.startTag + 1);
        top += 30;
    }
    // After both rows top is 90, so the group ends 30 below the colour row and 15 right of its
    // last picker button.
    const int groupWidth = Right(lastButton) + 15;
    d.FinishLayout(groupWidth, top, 25);
}

// Finds the data dictionary row whose pname is the given group and whose pvalue is the given text,
// and returns its id, or 0 when no row matches.
qint64 DictionaryId(TFdialog& d, const QString& pname, const QString& text)
{
    d.ClientDataSet1.Open(S("select * from systemparam where mkey='数据字典' and pname=") + SqlQuote(pname)
                          + QStringLiteral(" and pvalue=") + SqlQuote(text));
    if (d.ClientDataSet1.IsEmpty())
        return 0;
    return d.ClientDataSet1.Value(0, QStringLiteral("id")).toLongLong();
}

// Only the two start fields are required. Each end is checked against its start only when it finds
// a dictionary row, so an end id of 0 is accepted.
void AcceptModelColourRange(TFdialog& d)
{
    auto* edit1 = d.Find<QLineEdit>(QStringLiteral("edit1"));
    auto* edit3 = d.Find<QLineEdit>(QStringLiteral("edit3"));
    if (edit1->text().isEmpty()) {
        d.Message(S("请输入起始型号。"));
        edit1->setFocus();
        return;
    }
    if (edit3->text().isEmpty()) {
        d.Message(S("请输入起始颜色。"));
        edit3->setFocus();
        return;
    }
    const QString model = S("型号");
    const QString colour = S("颜色");
    const qint64 startModel = DictionaryId(d, model, edit1->text());
    const qint64 endModel = DictionaryId(d, model, d.Text(QStringLiteral("edit2")));
    const qint64 startColour = DictionaryId(d, colour, edit3->text());
    const qint64 endColour = DictionaryId(d, colour, d.Text(QStringLiteral("edit4")));
    // Ids stand for the order of the range: start model 5 with end model 3 is refused, and end
    // model 0 passes.
    if (endModel != 0 && endModel < startModel) {
        d.Message(S("型号范围不正确，请重新选择。"));
        return;
    }
    if (endColour != 0 && endColour < startColour) {
        d.Message(S("颜色范围不正确，请重新选择。"));
        return;
    }
    // The four ids go back as decimal text, in the order start model, end model, start colour, end
    // colour.
    d.Results = { QString::number(startModel), QString::number(endModel), QString::number(startColour),
                  QString::number(endColour) };
    d.Accepted = true;
    d.CloseWithResults();
}

// ---------------------------------------------------------------- 度数范围录入

const QStringList& Intervals()
{
    // Twelve intervals from 0.25 to 3.00, rising by 0.25.
    static const QStringList items { "0.25", "0.50", "0.75", "1.00", "1.25", "1.50",
                                     "1.75", "2.00", "2.25", "2.50", "2.75", "3.00" };
    return items;
}

// An interval box at least as wide as its longest item with the drop-down
// arrow beside it, so "0.25" is not cut to "0.2".
void FitIntervals(QComboBox* box)
{
    box->addItems(Intervals());
    box->setCurrentIndex(0);
    // The box is only ever widened, never narrowed below the width given when it was added.
    box->resize(qMax(box->width(), box->sizeHint().width()), box->height());
}

// Builds two editable rows, sphere then cylinder, and below them one interval box for each. The
// starts come from inputs 0 and 1; the ends default to 6.00 and 0.00.
void BuildPowerRange(TFdialog& d)
{
    d.setWindowTitle(kDialogCaption);
    d.SetPrompt(S("请输入度数范围"));
    const struct {
        const char* label;
        const char* start;
        const char* end;
        int input;
        const char* endText;
    } rows[] = { { "球镜度范围：", "edit1", "edit2", 0, "6.00" }, { "柱镜度范围：", "edit3", "edit4", 1, "0.00" } };
    int top = 30;
    for (const auto& row : rows) {
        QLabel* label = d.AddLabel(S(row.label), 10, top);
        QLineEdit* start = EditBeside(d, label, 3, QString::fromLatin1(row.start), 50);
        start->setText(d.Input(row.input));
        d.EnterNext(start);
        QLabel* to = d.AddLabel(S("至"), Right(start) + 15, top);
        QLineEdit* end = EditBeside(d, to, 12, QString::fromLatin1(row.end), 50);
        end->setText(QString::fromLatin1(row.endText));
        d.EnterNext(end);
        top += 30;
    }
    // After the two rows top is 90, so the interval row lies 30 below the cylinder row.
    QLabel* sphereLabel = d.AddLabel(S("球镜度间隔："), 10, top);
    QComboBox* box1 = d.AddCombo(QStringLiteral("combobox1"), Right(sphereLabel) + 3, top - 4, 50);
    FitIntervals(box1);
    d.EnterNext(box1);
    QLabel* cylinderLabel = d.AddLabel(S("柱镜度间隔："), Right(box1) + 15, top);
    QComboBox* box2 = d.AddCombo(QStringLiteral("combobox2"), Right(cylinderLabel) + 3, top - 4, 50);
    FitIntervals(box2);
    d.EnterAccepts(box2);
    d.FinishLayout(Right(box2) + 15, box2->y() + 25, 25);
}

// The whole number of 0.25 steps in a power without its sign; false when
// the text is not a number. *sign: -1, 0 or 1 as typed.
bool StepIndex(const QString& text, double* magnitude, long long* index, int* sign)
{
    // The text is checked as a number before it is converted, so a failed text never reaches
    // Jp::Number.
    if (!Jp::IsNumber(text))
        return false;
    const double value = Jp::Number(text);
    *sign = value < 0 ? -1 : value > 0 ? 1 : 0;
    *magnitude = std::fabs(value);
    // The 1e-9 keeps a quotient that lands just under a whole number from losing a step. With the
    // 0.25 step the comment above names, 1.30 gives index 5 (5.2 floored).
    const double steps = std::floor(*magnitude / Jp::kStep + 1e-9);
    // An index above 1e9 is refused so that the cast to long long stays in range.
    if (steps > 1e9)
        return false;
    *index = static_cast<long long>(steps);
    return true;
}

const QString kSignsDiffer = QStringLiteral("起始度数与终止度数的正负号不同，一次只能录入同一正负号的度数范围。");

// The four fields are checked for text in order, and the first empty one takes the focus.
void AcceptPowerRange(TFdialog& d)
{
    const struct {
        const char* field;
        const char* message;
    } required[] = { { "edit1", "请输入起始球镜度。" }, { "edit2", "请输入终止球镜度。" },
                     { "edit3", "请输入起始柱镜度。" }, { "edit4", "请输入终止柱镜度。" } };
    for (const auto& r : required) {
        auto* field = d.Find<QLineEdit>(QString::fromLatin1(r.field));
        if (field->text().isEmpty()) {
            d.Message(S(r.message));
            field->setFocus();
            return;
        }
    }
    // start holds a step index and end an exact magnitude; the steps lambda below reads them
    // together.
    struct Range {
        long long start = 0;
        double end = 0;
    };
    // Starts and ends are magnitudes, as qgd and sgd store them, rising from
    // the weaker power to the stronger (−0.50 至 −2.00); the sign of the
    // lenses made is the template's one sign pair (its 镜片类型). A typed sign
    // is dropped from both ends alike, so both ends must have the same one:
    // −3.00 至 3.00 would be one lens of 3.00, not the span asked for.
    // The template's lens type, when the opener gives it: a typed sign must
    // be its sign, as the lens made takes that sign whatever was typed. The
    // matrix shows spheres up to 30.00 and cylinders up to 6.00: a lens
    // beyond could never be shown, counted or replenished.
    const QString quadrant = d.Inputs.value(2);
    // Checks one range in a fixed order: both ends are numbers, their signs agree, a typed sign
    // matches the template's, each end is within the limit, and the start is not above the end.
    auto range = [&d, &quadrant](const char* startName, const char* endName, const char* wrong, bool sphereRange, Range* out) {
        double startValue = 0, endValue = 0;
        long long endIndex = 0;
        int startSign = 0, endSign = 0;
        auto* start = d.Find<QLineEdit>(QString::fromLatin1(startName));
        auto* end = d.Find<QLineEdit>(QString::fromLatin1(endName));
        if (!StepIndex(start->text(), &startValue, &out->start, &startSign)) {
            d.Message(S(wrong));
            start->setFocus();
            return false;
        }
        if (!StepIndex(end->text(), &endValue, &endIndex, &endSign)) {
            d.Message(S(wrong));
            end->setFocus();
            return false;
        }
        // The product is negative only when one end is -1 and the other 1, so a zero or unsigned
        // end passes against either sign.
        if (startSign * endSign < 0) {
            d.Message(kSignsDiffer);
            end->setFocus();
            return false;
        }
        const QString what = sphereRange ? S("球镜度") : S("柱镜度");
        if (Jp::Quadrants().contains(quadrant)) {
            const int wanted = (sphereRange ? Jp::SphereSign(quadrant) : Jp::CylinderSign(quadrant)) == QLatin1Char('-') ? -1 : 1;
            for (QLineEdit* field : { start, end }) {
                // Only a sign typed counts: "0.50" is a magnitude.
                const QString typed = field->text().trimmed();
                const int sign = typed.startsWith(QLatin1Char('-')) ? -1 : typed.startsWith(QLatin1Char('+')) ? 1 : 0;
                // A signed zero such as "-0.00" is not checked, as it has no sign to conflict.
                // With a negative sphere type, "+1.00" is refused and "1.00" passes.
                if (sign != 0 && Jp::Number(typed) != 0 && sign != wanted) {
                    d.Message(S("镜片类型为【%1】，%2应为%3，不能录入【%4】。").arg(quadrant, what, wanted < 0 ? S("负数") : S("正数"), field->text().trimmed()));
                    field->setFocus();
                    return false;
                }
            }
        }
        // The limit is the largest index times the step, compared with the exact magnitude, not
        // with its index.
        const double limit = (sphereRange ? Jp::kMaxSphereIndex : Jp::kMaxCylinderIndex) * Jp::kStep;
        for (QLineEdit* field : { start, end }) {
            if ((field == start ? startValue : endValue) > limit) {
                d.Message(S("%1【%2】超出了镜片的度数范围，%1最大为%3。").arg(what, field->text().trimmed(), Jp::MagnitudeText(limit)));
                field->setFocus();
                return false;
            }
        }
        // Indexes are compared, not magnitudes: start 2.10 and end 2.00 both give index 8 and
        // pass.
        if (out->start > endIndex) {
            d.Message(S("起始度数不能大于终止度数。"));
            start->setFocus();
            return false;
        }
        out->end = endValue;
        return true;
    };
    Range sphere, cylinder;
    // The cylinder range is checked only when the sphere range passes.
    if (!range("edit1", "edit2", "球镜度输入不正确。", true, &sphere) || !range("edit3", "edit4", "柱镜度输入不正确。", false, &cylinder))
        return;
    const QString sphereInterval = d.Text(QStringLiteral("combobox1"));
    const QString cylinderInterval = d.Text(QStringLiteral("combobox2"));
    // Counts whole intervals from the start, snapped to its step index, to the exact end. Start
    // 0.50 (index 2), end 2.00 and interval 0.50 give (2.00 − 0.50) / 0.50 = 3.
    auto steps = [](const Range& r, const QString& interval, long long* out) {
        const double step = Jp::Number(interval);
        // An interval that is no number, or is zero or negative, is refused before any division
        // result is used.
        if (!Jp::IsNumber(interval) || step <= 0)
            return false;
        const double n = std::floor(std::fabs((r.end - r.start * Jp::kStep) / step) + 1e-9);
        if (!std::isfinite(n) || n > 1e9)
            return false;
        *out = static_cast<long long>(n);
        return true;
    };
    long long sphereSteps = 0, cylinderSteps = 0;
    if (!steps(sphere, sphereInterval, &sphereSteps) || !steps(cylinder, cylinderInterval, &cylinderSteps)) {
        d.Message(S("球镜度或柱镜度输入不正确。"));
        return;
    }
    // Six results: sphere start index, sphere interval count, cylinder start index, cylinder
    // interval count, then the two interval texts as shown.
    d.Results = { QString::number(sphere.start), QString::number(sphereSteps), QString::number(cylinder.start),
                  QString::number(cylinderSteps), sphereInterval, cylinderInterval };
    d.Accepted = true;
    d.CloseWithResults();
}

// ---------------------------------------------------------------- 镜片数量价格录入

void BuildQuantityPrice(TFdialog& d)
{
    d.setWindowTitle(S("镜片数量价格"));
    d.SetPrompt(S("请输入数量和价格"));
    QLabel* quantityLabel = d.AddLabel(S("镜片数量"), 10, 30);
    QLineEdit* edit1 = EditBeside(d, quantityLabel, 3, QStringLiteral("edit1"), 120);
    d.EnterNext(edit1);
    // The price row starts 15 below the bottom of the quantity field.
    QLabel* priceLabel = d.AddLabel(S("镜片价格"), 10, Bottom(edit1) + 15);
    QLineEdit* edit2 = EditBeside(d, priceLabel, 3, QStringLiteral("edit2"), 120);
    d.EnterAccepts(edit2);
    d.FinishLayout(Right(edit2) + 10, Bottom(edit2) + 10, 27);
}

void AcceptQuantityPrice(TFdialog& d)
{
    const QString quantity = d.Text(QStringLiteral("edit1"));
    const QString price = d.Text(QStringLiteral("edit2"));
    // Either field may be left empty; a filled one must be a number, or the message shows and the
    // window stays.
    for (const QString& text : { quantity, price })
        if (!text.isEmpty() && !Jp::IsNumber(text)) {
            d.Message(Jp::kNotNumberText);
            return;
        }
    // Both texts go back exactly as typed.
    d.Results = { quantity, price };
    d.CloseWithResults();
}

} // namespace

// Registers the three modes by name, each with its build and accept functions and no close
// handler.
void RegisterLensDialogModes()
{
    RegisterDialogModeBlock({ { S("型号颜色范围录入") }, BuildModelColourRange, AcceptModelColourRange, {} });
    RegisterDialogModeBlock({ { S("度数范围录入") }, BuildPowerRange, AcceptPowerRange, {} });
    RegisterDialogModeBlock({ { S("镜片数量价格录入") }, BuildQuantityPrice, AcceptQuantityPrice, {} });
}
