#pragma once
#include "openers.h"

#include <QString>

// The reminder reports: which report each one opens, with which preset and
// which condition (in the report condition language). B is the business
// date "yyyy-MM-dd".
struct ReminderReport {
    QString reportName;
    QString reportParam; // empty: not set
    QString memo;        // empty: not set
    // The fields the report window gets.
    WindowFields Fields() const;
};

ReminderReport OverdueReminder(const QString& businessDate);
// Only customers and suppliers that have a limit: a limit of 0 means none.
ReminderReport OverLimitReminder();
ReminderReport ReceivableDocumentsReminder();
ReminderReport BirthdayReminder(const QString& businessDate, int daysAhead, const QString& memberLevel);
ReminderReport AffairsReminder(const QString& businessDate, int daysAhead);
ReminderReport ReexaminationReminder(const QString& businessDate);
ReminderReport WholesaleCustomersReminder(const QString& businessDate);
ReminderReport SuppliersReminder(const QString& businessDate);

// The business settings group of the switches and its rows.
inline const QString kStartupGroup = QStringLiteral("启动配置");
inline const QString kStartupDisplayGroup = QStringLiteral("启动显示");
