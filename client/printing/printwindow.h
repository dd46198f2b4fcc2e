#pragma once
// What the print window and the label window share as windows: loading when
// first shown and dropping the staged tables on every way of closing, the
// button bar, the paper and margin groups.

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

class PrintWindowBase : public QDialog {
public:
    using QDialog::QDialog;

    // Loads the layout and stages the chosen items; runs when the window is
    // first shown, or is called by an opener that prints directly.
    virtual void FormShow() = 0;
    // Drops the staged tables; runs once, however the window closes.
    virtual void FormClose() = 0;

    // The button bar, left to right: 预览, 打印, 电子表格, 退出, 添加项目,
    // 删除项目 and the hidden 帮助 (there are no help files).
    QToolButton *SpeedButton10 = nullptr, *SpeedButton11 = nullptr, *SpeedButton5 = nullptr, *SpeedButton12 = nullptr,
                *SpeedButton3 = nullptr, *SpeedButton4 = nullptr, *SpeedButton6 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QRadioButton *Portrait = nullptr, *Landscape = nullptr; // RadioGroup1
    // The chosen orientation's text ("纵向", "横向") or empty.
    QString Way() const;
    // Selects the orientation a layout stores; neither for any other text.
    void ShowWay(const QString& way);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

    // A button whose action runs under the error funnel.
    QToolButton* Button(const QString& text, std::function<void()> action);
    void BuildButtonBar(QVBoxLayout* outer, std::function<void()> preview, std::function<void()> print,
                        std::function<void()> spreadsheet, std::function<void()> add, std::function<void()> remove);
    // "打印纸": the paper combo, length and width, the orientation.
    QGroupBox* BuildPaperGroup(QSpinBox* length, QSpinBox* width, std::function<void()> paperChosen);
    // "页边距": top, bottom, left, right.
    QGroupBox* BuildMarginGroup(QSpinBox* top, QSpinBox* bottom, QSpinBox* left, QSpinBox* right);
    // Marks the window loaded (FormShow) and closed (FormClose); false when
    // it already was.
    bool MarkLoaded();
    bool MarkClosed();
    bool Loaded() const { return !m_closed; }

private:
    bool m_shown = false;
    bool m_closed = true;
};
