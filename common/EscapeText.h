#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text quoted from a file in a message or a log line: control characters (C0 with NUL, ESC and the
// line ends, DEL, C1) become \xNN with their code in two hexadecimal digits, so that a quoted line
// can neither steer a terminal nor break the message it stands in. Everything else stays as it is.
QString LIB_EscapeControls(QStringView text);

// The same for bytes that ought to be UTF-8: a byte that is not part of a valid UTF-8 sequence
// becomes \xNN too.
QString LIB_EscapeBytes(QByteArrayView utf8);
