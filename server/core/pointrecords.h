#pragma once
#include "core/methods.h"

#include <QSqlDatabase>
#include <QString>

// Changes of a customer's points made outside a sale: each leaves an audited
// record of type "积分调整" whose jfchange is the change, so the points list
// (积分变化查询) explains every balance.
void RecordPointsAdjustment(QSqlDatabase& db, qint64 customerid, double points, const QString& date, const QString& user,
                            const QString& note);

// resetpoints (where part over customer): the super user's reset of the
// listed customers' points to zero (opening and current), each reset
// recorded. "true", or the refusal.
QString resetpoints(Session& s, const QStringList& args);
