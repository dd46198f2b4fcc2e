#pragma once
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QScrollArea;
class QToolButton;

// What the two flow pages share: picture buttons joined by lines and
// arrows on a scroll box, the check box "启动时显示" kept in the business
// settings (group "启动显示"), and the link to the page's video tutorial.
class FlowPage : public QDialog {
public:
    // flagName: "操作流程" or "简易流程"; tutorialKey: the client setting
    // that holds the tutorial's address.
    FlowPage(const QString& caption, const QString& flagName, const QString& tutorialKey, QSize client, QWidget* parent);

    QCheckBox* CheckBox1 = nullptr; // 启动时显示
    QLabel* Label1 = nullptr;       // 下载视频教程
    // A button by its caption (the closing button is "关闭").
    QToolButton* Button(const QString& caption) const;

    // Reads the flag and decides on the tutorial link.
    void FormShow();
    // Writes the flag through the server; a failure is not reported.
    void FormClose();

    // The client setting that holds a page's tutorial address.
    static QString TutorialAddress(const QString& key);

protected:
    // A picture button at x, y of the scroll box; action runs on a click,
    // available says whether it can run now.
    QToolButton* AddButton(const QString& caption, const QString& picture, QPoint at, std::function<void()> action,
                           bool available = true);
    // A connecting line from one button to another, with an arrow picture
    // at its end when arrow is set.
    void Connect(QToolButton* from, QToolButton* to, bool arrow = true);
    // A group frame with a title behind some buttons.
    void AddGroup(const QString& title, QRect area);
    QWidget* Canvas = nullptr;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_flag;
    QString m_tutorialKey;
    QScrollArea* m_scroll = nullptr;
    QList<QToolButton*> m_buttons;
    bool m_shown = false;
    bool m_closed = false;
};
