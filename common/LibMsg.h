#pragma once

// The pointer and the log writers sit below or beside the messages; callers find them here.
#include "BusyPointer.h"
#include "LogFile.h"
#include "OperLog.h"

#include <QList>
#include <QString>
#include <utility>

// Shows a message through the message service: a catalogue code ("ECM002", with arguments after the
// six-character id) or a literal led by its kind letter. Returns MsgOk or MsgCancel.
short LIB_ShowMsg(const QString& codeOrText);
// Asks a question answered 是 (MsgOk), 否 (MsgNo) or 取消 (MsgCancel, the default).
short LIB_AskYesNo(const QString& text);
// Asks "QCM003" before a delete, naming on a line of its own what goes; MsgOk or MsgCancel.
short LIB_ConfirmDelete(const QString& what);
// What a row is to the librarian, for LIB_ConfirmDelete: "caption：value" pairs ("代码：01，名称：总馆");
// an empty caption shows the value alone, an empty value leaves its pair out.
QString LIB_NameRow(const QList<std::pair<QString, QString>>& captionsAndValues);
QString LIB_GetMsgText(const QString& code);
// The text LIB_ShowMsg puts on screen: the catalogue's text, or a literal without its kind letter.
QString LIB_ShownText(const QString& codeOrText);
