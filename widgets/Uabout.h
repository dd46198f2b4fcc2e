#pragma once
#include <QDialog>
#include <QList>
#include <QUrl>

class QLabel;
class QGroupBox;
class QPushButton;
class QTimer;

// The about box of both programs: the product line, who ships the system
// and three addresses that open with the desktop's handler (mail as
// "mailto:", through OpenAddress), a small running animation and "确认". Esc closes it too.
class TFabout : public QDialog {
    Q_OBJECT
public:
    explicit TFabout(QWidget* parent = nullptr);

    // The three address lines: mail, web, web.
    QList<QLabel*> AddressLines() const { return m_addresses; }
    // The address a line opens.
    static QUrl AddressUrl(int line);
    QPushButton* Button1 = nullptr; // "确认"
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Animate1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint(QLabel* line, bool hot);
    void Step();

    QList<QLabel*> m_addresses;
    QTimer* m_timer = nullptr;
    int m_frame = 0;
};
