#pragma once
#include <QSqlDatabase>

// Search codes (spelling) are kept in upper case. A set whose codes were
// written in mixed case (the counter's customers, older writers) has them
// put in that case when it is opened; a set with none left is not touched.
// A failure (a busy or read-only file) leaves them for the next opening.
void PutSearchCodesInOneCase(QSqlDatabase db);
// The same, inside a transaction the caller holds (an import).
void UpperSearchCodes(QSqlDatabase db);
