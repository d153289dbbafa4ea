#pragma once

#include "MarcRecord.h"

// The records the catalogue benchmarks store, index, import and export.

// The number in field 001 of record 0; record i has this number plus i.
inline constexpr int BenchFirstRecordNumber = 1000001;

// Record i: a CNMARC book record of 25 fields, mostly Chinese text, that gives about 20 keys under
// the demo index definitions.
MarcRecord benchRecord(int i);
