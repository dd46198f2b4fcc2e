#pragma once
#include <QString>
#include <QStringList>

// The record-window entry kind of a customer by its class: retail,
// wholesale or supplier (a later match wins); retail when none matches.
QString CustomerEntryKind(const QString& customerClass);
// The year and month before a pay month: month 1 gives the year before, 12.
QStringList PreviousPayMonth(const QString& year, const QString& month);

