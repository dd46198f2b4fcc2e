#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The machine's dial-up phone book and lines, as the exchange windows' panel
// reaches them. This system has no dial-up networking: the phone book is
// always empty and no line is ever up, so every operation does nothing and
// a dial fails with its reason.
class TDialUp {
public:
    QStringList Entries; // names of the phone-book entries
    QString Entry;       // the entry the next operation works on

    void ListEntries() { Entries.clear(); }
    // Hangs up every active connection (there is none).
    void HangUpActiveConnections() { }
    void CreateEntry(QWidget*) { }
    void EditEntry(QWidget*) { }
    void DeleteEntry() { }
    void SetUserName(const QString&) { }
    void SetPassword(const QString&) { }
    // False with the system's text when the line did not come up.
    bool Dial(QString* error)
    {
        *error = QStringLiteral("本机没有拨号网络");
        return false;
    }
};
