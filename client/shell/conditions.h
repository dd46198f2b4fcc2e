#pragma once
#include <QSqlDatabase>
#include <QString>

// The condition language of reports and reminders: terms "caption [operator]
// value" joined by "[并且]" / "[或者]", with round brackets for groups, e.g.
//   (应收款 [不等于] 0 [或者] 应付款 [不等于] 0)
// Captions map to SQL expressions through the report's "查询条件" rows of
// readset in the local database. Terms over aggregated expressions (sum, avg)
// go to the HAVING part, the others to the WHERE part.
//
// Returns false when the text cannot be read (missing "[" or "]", unknown
// caption); the outputs then hold what was built so far and the caller says
// "查询条件有错，请检查查询条件。". The value given for each caption is kept
// in readset.content of its row, where other windows read it back.
//
// Values never reach the SQL as typed: quoted values and words that are not
// numbers or captions become quoted SQL literals.
bool TranslateCondition(const QString& conditionText, QString& whereSql, const QString& reportName,
                        QString& havingSql, QSqlDatabase localDb,
                        const QString& databaseKind = QStringLiteral("interbase"));

// The message a caller shows when TranslateCondition answers false.
inline const QString kConditionErrorText = QStringLiteral("查询条件有错，请检查查询条件。");
