#pragma once

// The pointer and the log writers sit below or beside the messages; callers find them here.
#include "BusyPointer.h"
#include "LogFile.h"
#include "OperLog.h"

#include <QString>

// Shows a message through the message service: a catalogue code ("ECM002", with arguments after the
// six-character id) or a literal led by its kind letter. Returns MsgOk or MsgCancel.
short LIB_ShowMsg(const QString& codeOrText);
// Asks a question answered 是 (MsgOk), 否 (MsgNo) or 取消 (MsgCancel, the default).
short LIB_AskYesNo(const QString& text);
QString LIB_GetMsgText(const QString& code);
// The text LIB_ShowMsg puts on screen: the catalogue's text, or a literal without its kind letter.
QString LIB_ShownText(const QString& codeOrText);
