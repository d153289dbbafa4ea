#pragma once

#include <QString>
#include <QStringView>

// Text quoted from a file or a record, made safe to show: every control character (C0, DEL, C1) is
// written as \xHH, so that no byte of the input reaches a terminal or a window as a command, and a
// backslash as \\ so that the escapes read unambiguously.
QString EscapedControls(QStringView text);
