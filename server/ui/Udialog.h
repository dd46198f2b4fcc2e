#pragma once
#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The server's small input dialog. In the mode "创建帐套" it asks for the
// name of a new account set and its database name; Results holds the two
// entries when the user confirmed, and stays empty otherwise. The controls
// of the mode are made when the dialog is first shown, before it shows, so
// they show with it.
class TFdialog : public QDialog {
    Q_OBJECT
public:
    explicit TFdialog(QWidget* parent = nullptr);

    QString DialogMode;
    QStringList Results;
    // What the fields start with (a refused entry shown again).
    QStringList Inputs;

    // For tests and openers that want to look at the run-time controls.
    QLineEdit* edit1() const { return m_edit1; }
    QLineEdit* edit2() const { return m_edit2; }

    void setVisible(bool visible) override;

public slots:
    void OkClick();

private:
    void BuildDialog();

    bool m_built = false;
    QGroupBox* m_group = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
};
