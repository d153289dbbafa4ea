#pragma once

#include "BatchRun.h"

// Rewrites the call-number fields of one bibliographic record (the driving row's record number) from
// the call-number list, inside the row's transaction. The field comes from system parameter 18 for a
// Chinese record, 19 for a US record: its first three characters are the tag, its last the subfield.
// Every field with that tag goes; one field per call number (ordered by scheme and call number) takes
// its place, a Chinese one with the library identifier (parameter 14) in subfield a first. A record
// without call numbers, without data or of another kind is left alone. The record is saved with its
// index. False, with the error recorded, when the record cannot be read, parsed or saved.
bool LIB_RewriteCallNumberFields(const BatchRow& row);
