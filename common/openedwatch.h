#pragma once
#include <QSqlDatabase>

// A program that watches what its connections change sets this: every
// connection OpenDatabaseFile opens passes through it before it is answered.
using OpenedConnectionWatch = void (*)(QSqlDatabase& db);
void SetOpenedConnectionWatch(OpenedConnectionWatch watch);
