#pragma once
// A branch's range of ids used up (core/siteranges.h): the record is not
// added, and the writer answers the refusal's own words.
#include "Urecord.h"

class RangeFullError : public RecordError {
public:
    explicit RangeFullError(const QString& text) : RecordError(text) { }
};
