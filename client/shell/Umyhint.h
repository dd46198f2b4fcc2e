#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

// The hint window of long file work. Its face "数据备份恢复" shows the
// percentage, the file being worked on and a bar. The work blocks the main
// thread, so the window is repainted, never given the event loop.
class Tfmyhint : public QDialog {
public:
    explicit Tfmyhint(QWidget* parent = nullptr);

    QString HintMode;
    // Builds the face of HintMode and shows the window at once.
    void ShowHint(const QString& caption);
    // Percentage and file name, drawn at once.
    void SetProgress(const QString& fileName, int percent);
    // The closing text in place of the file name.
    void SetDone(const QString& text);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr; // percentage
    QLabel* Label3 = nullptr; // file name, then the completion text
    QProgressBar* ProgressBar1 = nullptr;
};

inline const QString kBackupHintMode = QStringLiteral("数据备份恢复");
