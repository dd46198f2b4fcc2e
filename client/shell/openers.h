#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// The public fields an opener hands to a window and reads back from it, by
// name and in the order they were set: DocEntryName, ReportName, StartDate,
// ChosenDocKind …
class WindowFields {
public:
    WindowFields() = default;
    WindowFields(std::initializer_list<QPair<QString, QString>> items) : m_items(items) { }

    QString value(const QString& name) const;
    bool contains(const QString& name) const;
    // Replaces the value of a field that is there, appends it otherwise.
    void set(const QString& name, const QString& value);
    const QList<QPair<QString, QString>>& items() const { return m_items; }
    bool operator==(const WindowFields&) const = default;

private:
    QList<QPair<QString, QString>> m_items;
};

// How a window of a kind is opened: create it, give it the fields, show it
// modally, write back what it answers (ChosenDocKind, Picked …) and free it.
// Action targets (a command of the main window such as "N153Click") are
// registered the same way.
using WindowOpener = std::function<void(WindowFields& fields)>;

// The registry of openers by target name: a window class ("TFwcheck",
// "TFquery") or a main-window handler ("N134Click"). A later registration
// of the same target replaces the earlier one; an empty opener removes it.
void RegisterWindowOpener(const QString& target, WindowOpener opener);
bool HasWindowOpener(const QString& target);
WindowOpener FindWindowOpener(const QString& target);
// Every target that has an opener, sorted.
QStringList RegisteredWindowTargets();
// Opens the target; false (and nothing done) when it has no opener.
bool OpenWindow(const QString& target, WindowFields& fields);
// Opens the record picker (TFchoose) in chooseMode, captioned the same, and
// answers the picked row's fields ("ResultSet.id", "ResultSet.name" …);
// empty when there is no picker, the pick was cancelled or the row has no id.
WindowFields PickRecord(const QString& chooseMode);

// One function per area; the table of every window (registry/registry.h)
// calls each once.
void RegisterShellOpeners();   // the login commands and the input dialog
void RegisterCommandOpeners(); // the main window's maintenance commands
void RegisterEntryOpeners();   // the document window of every document kind
void RegisterGuideOpeners();   // navigator, flow pages, reminders, backups, about box
void RegisterSmsOpeners();     // the commands of the menu 短信管理 (Usms.h)
void RegisterBaseinfoOpeners(); // the record editor of every base kind
void RegisterBaseListOpeners(); // the list window of every base kind
void RegisterBrowserOpeners(); // the document browser
void RegisterDetailOpeners();  // the detail window TFqdetail and the chart window TFchart
void RegisterReportOpeners();  // the report window
void RegisterAdminOpeners();   // configuration, users and month end
void RegisterExchangeOpeners(); // head office and branch exchange
