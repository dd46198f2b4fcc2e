#pragma once
// The client's login on the server: before it the server answers nothing
// but the login itself (and the account sets, the keep-alive and its time).
#include <QString>

class Tdata;

// Logs module's link in as user with password: the server's answer, "true"
// when it took the login. A login loads the SMS schedule of the account set
// it was made in.
QString LogInToServer(Tdata& module, const QString& user, const QString& password);
