#pragma once
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

// The program's title and the main window's caption.
inline const QString kProgramTitle = QStringLiteral("Brivant眼镜行业版");
inline const QString kMainCaption = QStringLiteral("《Brivant》眼镜行业") + QStringLiteral("V6.2-20120828");

// The client's main window and the login state every other window reads.
class TFmain : public QMainWindow {
public:
    explicit TFmain(QWidget* parent = nullptr);
    ~TFmain() override;

    // ---- login state (all empty until set)
    QString OperatorName;   // the logged-in user; "超级用户" is the super user
    QString BusinessDate;   // yyyy-MM-dd, chosen at login
    QString AccountSetName; // display name of the account set
    QString AccountSetDb;   // database name of the account set
    QString DatabaseKind;   // "interbase"
    QString SmsSignature;
    QString LongSmsEnabled; // "true" or "false"
    QString NewsRight;      // "true" or "false"

    bool FirstActivation = true;

    // The start-up: folders, local database, server address and connection.
    // Runs once, after the window is first shown; an error ends it through
    // the error handler.
    void FormShow();

    // Three panels of a third each: business date, operator, account set.
    void RebuildStatusBar();
    QStringList StatusTexts() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
    QList<QLabel*> m_statusPanels;
};

// The main window of the running client.
extern TFmain* Fmain;
