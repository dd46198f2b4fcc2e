#pragma once
// The chooseParam of a subject chooser of a document's lines: the list
// leaves out the subjects only goods or the counterparts' balances move,
// which a document's line may not name.
#include <QString>

inline const QString kBookableSubjects = QStringLiteral("记帐科目");
