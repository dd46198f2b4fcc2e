#pragma once
#include "systemsetdata.h"

#include <QString>
#include <functional>

// A field that a form must enter (必填, or a form's key) or a report must
// ask (是否必查) stays in use in the metadata editor, as the field layout
// window keeps it chosen.
namespace MetaEdit {

// The refusal of giving column field of a row the value: a required row
// left out (是否录入 or 是否查询 not "true") or a row left out made
// required; empty when the change may be written. cell reads the row's
// other columns by name.
QString RequiredRowRefusal(Tab tab, const std::function<QString(const QString& column)>& cell, const QString& field, const QString& value);

} // namespace MetaEdit
