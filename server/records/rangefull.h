#pragma once
// A branch's range of ids used up (records/siteranges.h): the record is not
// added, and the writer answers the refusal's own words.
#include "records/Urecord.h"

class RangeFullError : public RecordError {
public:
    explicit RangeFullError(const QString& text) : RecordError(text) { }
};
