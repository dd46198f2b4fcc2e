// Other value-entry modes of the input dialog: the month of a wage sheet
// (工资录入), the processing state of spectacles (眼镜状态), a document's
// number, summary and note (修改单据编号), a new print item (打印项目名称) and
// which part of a document to change (修改单据).
#include "shell/Udialog.h"
#include "dialogvalues.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Layout helper: the y just below a widget.
int BottomOf(const QWidget* w) { return w->y() + w->height(); }

// ---- 工资录入

void BuildWageMonth(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("哪月工资"));
    d.SetPrompt(QStringLiteral("请输入年份，月份(请输入数字)"));
    BuildValueRows(d, { { "年份", "edit1", 150, 0 }, { "月份", "edit2", 150, 1 } });
    d.FinishLayout();
}

// The checks run in order: empty year, then empty month, then both must be whole numbers. Only the
// first failure is shown, and the window stays open.
void AcceptWageMonth(TFdialog& d)
{
    const QString year = d.Text(QStringLiteral("edit1"));
    const QString month = d.Text(QStringLiteral("edit2"));
    if (year.isEmpty()) {
        d.Message(QStringLiteral("请输入年份。"));
        return;
    }
    if (month.isEmpty()) {
        d.Message(QStringLiteral("请输入月份。"));
        return;
    }
    // Both fields share one "not a number" message, so the box does not say which one failed.
    if (!IsWholeText(year) || !IsWholeText(month)) {
        d.Message(kNotNumber);
        return;
    }
    d.Results = { year, month };
    d.CloseWithResults();
}

// ---- 眼镜状态

void BuildGlassesState(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("眼镜状态"));
    d.SetPrompt(QStringLiteral("请选择眼镜状态"));
    QComboBox* state = d.Row(QStringLiteral("眼镜状态"), d.AddCombo(QStringLiteral("combobox1"), 0, 0, 150));
    state->addItems({ QStringLiteral("等待加工"), QStringLiteral("等待配送"), QStringLiteral("等待取镜"), QStringLiteral("已取镜") });
    // Index −1 starts with no state chosen. Text stays empty until the user picks one, so OK is
    // refused until then.
    state->setCurrentIndex(-1);
    d.EnterAccepts(state);
    // The window ends 15 pixels below the combo box; the button captions are set here.
    d.FinishLayout(-1, BottomOf(state) + 15, 27, false, QStringLiteral("确定(&A)"), QStringLiteral("退出(&C)"));
}

void AcceptGlassesState(TFdialog& d)
{
    const QString state = d.Text(QStringLiteral("combobox1"));
    if (state.isEmpty()) {
        d.Message(QStringLiteral("请选择眼镜状态。"));
        return;
    }
    d.Results = { state };
    d.CloseWithResults();
}

// ---- 修改单据编号

void BuildDocumentNumber(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("修改单据单号/摘要/说明"));
    d.SetPrompt(QStringLiteral("请修改以下内容"));
    BuildValueRows(d, { { "单据编号", "edit1", 150, 0 }, { "单据摘要", "edit2", 300, 1 }, { "单据说明", "edit3", 300, 2 } });
    d.FinishLayout();
}

void AcceptDocumentNumber(TFdialog& d)
{
    // Nothing is checked: any of the three may come back empty.
    d.Results = Texts(d, { QStringLiteral("edit1"), QStringLiteral("edit2"), QStringLiteral("edit3") });
    d.CloseWithResults();
}

// ---- 打印项目名称

void BuildPrintItem(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("新项目名称"));
    d.SetPrompt(QStringLiteral("请输入项目名称及内容"));
    // Index −1 gives no preset value from the inputs, so the name starts empty.
    BuildValueRows(d, { { "项目名称", "edit1", 150, -1, 15 } });
    // Enter in the name moves on instead of accepting, because the content memo below must be
    // filled too.
    d.EnterNext(d.Control(QStringLiteral("edit1")));
    QPlainTextEdit* memo = d.AddMemo(QStringLiteral("memo2"), 0, 0, 570, 150);
    // The memo is added at 0,0 and then placed by PlaceRow as the next row.
    d.PlaceRow(QStringLiteral("项目内容"), memo);
    memo->clear();
    // The window is 10 pixels wider than the memo's right edge.
    d.FinishLayout(memo->x() + memo->width() + 10);
}

void AcceptPrintItem(TFdialog& d)
{
    if (d.Text(QStringLiteral("edit1")).isEmpty()) {
        d.Message(QStringLiteral("请输入打印项目名称。"));
        return;
    }
    if (d.Text(QStringLiteral("memo2")).isEmpty()) {
        d.Message(QStringLiteral("请输入打印项目的内容。"));
        return;
    }
    d.Results = Texts(d, { QStringLiteral("edit1"), QStringLiteral("memo2") });
    d.CloseWithResults();
}

// ---- 修改单据

struct DocumentPart {
    // name is the radio's object name, caption its text, width its width, and answer the one
    // result returned when it is chosen.
    const char* name;
    const char* caption;
    int width;
    const char* answer;
};

const QList<DocumentPart>& DocumentParts()
{
    // The table is built once and shared by BuildDocumentPart and AcceptDocumentPart, so the
    // buttons and the answers stay in step.
    static const QList<DocumentPart> parts {
        { "r1", "修改本单据的经手人", 200, "修改经手人" },
        { "r2", "修改本单据的[单据编号/摘要/说明]", 270, "修改单据编号" },
        { "r3", "修改眼镜状态", 270, "修改眼镜状态" },
    };
    return parts;
}

void BuildDocumentPart(TFdialog& d)
{
    d.setWindowTitle(QStringLiteral("选择"));
    d.SetPrompt(QStringLiteral("请选择需要修改的内容"));
    int top = 30;
    QRadioButton* last = nullptr;
    // The buttons are stacked 25 pixels apart from y 30.
    for (const DocumentPart& p : DocumentParts()) {
        last = d.AddRadio(QString::fromUtf8(p.name), QString::fromUtf8(p.caption), 10, top, p.width);
        top += 25;
    }
    // r1 is preset, so a choice is already made when the window opens.
    d.Find<QRadioButton>(QStringLiteral("r1"))->setChecked(true);
    // The buttons end 25 pixels below the top of the last radio.
    d.FinishLayout(300, last->y() + 25, 25);
}

void AcceptDocumentPart(TFdialog& d)
{
    // The first checked button in table order decides the answer. If none is checked, the window
    // stays open.
    for (const DocumentPart& p : DocumentParts())
        if (d.Find<QRadioButton>(QString::fromUtf8(p.name))->isChecked()) {
            d.Results = { QString::fromUtf8(p.answer) };
            d.CloseWithResults();
            return;
        }
}

} // namespace

// Each value mode has an empty close step.
void RegisterValueDialogModes()
{
    RegisterDialogModeBlock({ { QStringLiteral("工资录入") }, BuildWageMonth, AcceptWageMonth, {} });
    RegisterDialogModeBlock({ { QStringLiteral("眼镜状态") }, BuildGlassesState, AcceptGlassesState, {} });
    RegisterDialogModeBlock({ { QStringLiteral("修改单据编号") }, BuildDocumentNumber, AcceptDocumentNumber, {} });
    RegisterDialogModeBlock({ { QStringLiteral("打印项目名称") }, BuildPrintItem, AcceptPrintItem, {} });
    RegisterDialogModeBlock({ { QStringLiteral("修改单据") }, BuildDocumentPart, AcceptDocumentPart, {} });
}
