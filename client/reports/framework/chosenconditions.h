#pragma once
// The condition of a report row whose value names a record: what the clerk
// chose is what is matched.
// - A store is named whole: "总店" never lists the rows of 总店二部.
// - A class path lies in the class: "/镜片/树脂" lists the class and the
//   classes below it, never /镜片/树脂片.
// - Any other record chosen from its list (goods, 品名, customers,
//   suppliers, employees) is matched by the whole chosen value; a value
//   typed by hand is still looked for as a part.
#include "shell/metadata.h"

#include <QString>

// The condition, or empty when the row compares by part (like '%value%').
QString ChosenRecordCondition(const ReadsetRow& row, const QString& value, bool chosen);

// The property of a condition's edit that holds what a chooser put there.
inline constexpr char kChosenValue[] = "chosenValue";
