#pragma once
#include "session/methods.h"

#include <QSqlDatabase>
#include <QString>

// resetpoints (where part over customer): the super user's reset of the
// listed customers' points to zero (opening and current), each reset an
// adjustment audited through posting (posting/points.h), all in one
// transaction. "true", or the refusal.
QString resetpoints(Session& s, const QStringList& args);
