#include "dialog/ImportOptions.h"

const char* ImportOptions::RangeListText() const { return rangeList ? rangeList.get() : ""; }

// Afterwards rangeList is null, so RangeListText returns "".
char* ImportOptions::ReleaseRangeList() { return rangeList.release(); }
