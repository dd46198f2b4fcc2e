#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QStackedWidget;

// The hint window of a long step the user can only wait for. It has two
// faces, chosen by HintMode when it is shown: the progress face
// "数据备份恢复" (percentage, current file, a bar) that an archive's
// progress events fill, and the waiting face ("准备导出数据", "验证数据": a
// sentence and a running busy bar) for server calls that report no
// progress. Any other mode shows the window as built (the progress face,
// untouched). It has no close box and stays on top; the work blocks the main
// thread, so the window is repainted, never given the event loop.
class Tfmyhint : public QDialog {
public:
    explicit Tfmyhint(QWidget* parent = nullptr);

    QString HintMode;
    // Applies HintMode once and shows the window at once, drawn.
    void ShowHint(const QString& caption);
    // Percentage and file name, drawn at once.
    void SetProgress(const QString& fileName, int percent);
    // The closing text in place of the file name.
    void SetDone(const QString& text);

    QStackedWidget* Notebook1 = nullptr;
    QWidget* backuphint = nullptr; // progress face
    QWidget* ybhint = nullptr;     // waiting face
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr; // percentage
    QLabel* Label3 = nullptr; // file name, then the completion text
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label4 = nullptr;              // the waiting sentence
    QProgressBar* Animate1 = nullptr;      // busy bar, running on the waiting face

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

inline const QString kBackupHintMode = QStringLiteral("数据备份恢复");
inline const QString kPrepareHintMode = QStringLiteral("准备导出数据");
inline const QString kVerifyHintMode = QStringLiteral("验证数据");
