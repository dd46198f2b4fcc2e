#pragma once
#include <QString>

// A LIKE pattern that matches head + typed + tail with the typed text taken
// as it is: %, _, [ and \ in it are escaped and the pattern then carries its
// " escape '\'" clause. A typed text with none of them gives the plain quoted
// pattern. SqlContains(x) is SqlLike("%", x, "%").
QString SqlLike(const QString& head, const QString& typed, const QString& tail);
QString SqlContains(const QString& typed);
