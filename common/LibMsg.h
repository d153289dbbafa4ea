#pragma once

#include <QString>
#include <array>

short LIB_ShowMsg(const QString& codeOrText);
QString LIB_GetMsgText(const QString& code);
// The text LIB_ShowMsg puts on screen: the catalogue's text, or a literal without its kind letter.
QString LIB_ShownText(const QString& codeOrText);
short LIB_WriteOperLog(const QString& operation, const QString& marcRecNo = {}, const QString& propNo = {},
                       const QString& certId = {}, const QString& data1 = {}, const QString& data2 = {},
                       const QString& data3 = {});
short LIB_WriteLogFile(const QString& text, short mode);

// One row of the operation log with all ten arguments of xt_log_detl, operator and computer included.
// A row that cannot be written goes to the daily log file and standard error instead; gLastErr keeps
// the failure. Returns 0 or -1.
short LIB_WriteOperLogRow(const std::array<QString, 10>& arguments);

// The pointer: the hourglass while work runs, the default otherwise.
void LIB_SetBusyPointer(bool busy);
