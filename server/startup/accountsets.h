#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class Tdata;

// The account sets registered in the server's local systemset (group
// "帐套设置": name = display name, f_value = database name, f_param = "√"
// on the active set) and the buttons that create, activate and delete them.
// Every function here works headless; the settings window asks the questions
// and shows the answers' texts.
namespace AccountSets {

inline const QString kGroup = QStringLiteral("帐套设置");
inline const QString kActiveMark = QStringLiteral("√");
inline const QString kDefaultName = QStringLiteral("默认帐套");
inline const QString kDefaultDb = QStringLiteral("deroziv");

struct Row {
    QString name;   // display name
    QString db;     // database name, the file DataDir()/<db>.db
    QString param;  // "√" on the active set
    bool active() const { return param == kActiveMark; }
};

// What a button did: a text to show (empty: nothing to show) with its
// caption; quit when the program ends now.
struct Outcome {
    bool done = false;
    QString message;
    QString caption;
    bool quit = false;
};

// What the creation of the set says when it is done: made, not active yet,
// and how to work in it.
QString CreatedText(const QString& name);

// The registered sets in table order.
QList<Row> Load(Tdata& data, QString* error = nullptr);
// "name=db" per set, in table order.
QStringList ListItems(const QList<Row>& rows);
// Loads the sets and publishes them as the process-wide AccountSetList.
QList<Row> Reload(Tdata& data, QString* error = nullptr);

// The dialog's check before it hands over its entries: the text to show,
// empty when both entries are there.
QString CheckDialogEntries(const QString& name, const QString& db);

// Registers a new inactive set named name whose database is a copy of the
// template. Refuses a registered name or database name, a database name
// other than letters, digits and "_", and an existing file.
Outcome Create(Tdata& data, const QString& name, const QString& db);
// Makes name the active set; the program ends so that the next start reads
// it. Nothing happens for the set that is already active.
Outcome Activate(Tdata& data, const QString& name);
// Removes an inactive set's row and its database file; the active set is
// refused. Failures to remove are not reported.
Outcome Delete(Tdata& data, const QString& name);

// Registers the default set "默认帐套"/"deroziv" as active when no set is
// active (an existing row of that name or database is marked instead of a
// second one added); *madeDefault tells whether it had to. Answers the
// active row, or false on failure.
bool EnsureActiveSet(Tdata& data, Row* active, QString* error = nullptr, bool* madeDefault = nullptr);

// Copies the template to DataDir()/<db>.db; never overwrites a file.
bool CopyTemplate(const QString& db, QString* error = nullptr);

} // namespace AccountSets
