#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The configuration window's controls and the systemset rows that hold them.
// The server's xtpz writes the rows in this order and the window shows the
// same rows in the same controls, so both read this one table.

enum class ConfigKind {
    Text,            // stored as sent
    Counter,         // a current number of the automatic numbering
    Switch,          // "true" only when sent exactly "true"
    SwitchWithParam, // a switch whose f_param is the value of ConfigParamKey
    Choice,          // "按消费积分打折" when sent "true", else "按会员级别打折"
};

struct ConfigControl {
    QString key;   // control name as xtpz spells it (looked up without case)
    QString group; // systemset.mkey
    QString name;  // systemset.name
    ConfigKind kind;
};

// The 104 rows in write order.
const QList<ConfigControl>& ConfigControlMap();

// The key whose value goes to f_param of the SwitchWithParam row.
inline const QString ConfigParamKey = QStringLiteral("edit19");

// The two values of the Choice row.
inline const QString ConfigChoiceOn = QStringLiteral("按消费积分打折");
inline const QString ConfigChoiceOff = QStringLiteral("按会员级别打折");

// The group of the discount ladder and its seven fixed rows; every other row
// of the group is a ladder level (threshold in name, rate in f_value).
inline const QString DiscountGroup = QStringLiteral("打折配置");
const QStringList& DiscountFixedNames();

// The ladder items of level n (from 1): "je<n>" and "zk<n>".
inline QString LadderThresholdKey(int level) { return QStringLiteral("je%1").arg(level); }
inline QString LadderRateKey(int level) { return QStringLiteral("zk%1").arg(level); }
