#pragma once

#include "IndexKeys.h"
#include "MarcRecord.h"
#include "MarcStore.h"

#include <QString>

// Replaces a record's index rows (and, for USMARC bibliographic records, its lc_class rows) with
// the keys of the loaded index definitions, in one transaction unless the caller holds one.
// The MARC kind is read from the record's header row. Returns success; on failure gLastErr tells
// why and nothing is shown.
bool RebuildRecordIndex(MarcFamily family, const QString& recordNumber, const MarcRecord& record);
bool RebuildRecordIndex(MarcFamily family, const QString& recordNumber, const MarcRecord& record,
                        MarcKind kind);

// The same with a plan and a word list prepared once, for runs over many records.
bool RebuildRecordIndex(const IndexPlan& plan, const PinyinDictionary& pinyin, const QString& recordNumber,
                        const MarcRecord& record);

// The word list of the session, read once; ReloadPinyinWords reads it again.
const PinyinDictionary& SessionPinyin();
bool ReloadPinyinWords();
