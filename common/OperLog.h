#pragma once

#include "OperLogCodes.h"

#include <QString>
#include <array>
#include <cstdint>

// One row of the operation log for the operator at this workstation; the place is the workstation
// location's name. Returns 0 or -1 as LIB_WriteOperLogRow does.
short LIB_WriteOperLog(const QString& operation, const QString& marcRecNo = {}, const QString& propNo = {},
                       const QString& certId = {}, const QString& data1 = {}, const QString& data2 = {},
                       const QString& data3 = {});

// One row of the operation log with all ten arguments of xt_log_detl, operator and computer included.
// A row that cannot be written goes to the daily log file and standard error instead; gLastErr keeps
// the failure. Returns 0 or -1.
short LIB_WriteOperLogRow(const std::array<QString, 10>& arguments);

// The one row a bulk job writes when it ends: the selection it ran over (data1) and how many rows
// it did (data2) and refused (data3). Returns 0 or -1 as LIB_WriteOperLog does.
short LIB_WriteJobLog(const char* operation, const QString& selection, std::int64_t done,
                      std::int64_t refused);
