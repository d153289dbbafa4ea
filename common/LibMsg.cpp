/*
 * Turns a message code or literal into the request the message service shows. The first letter
 * gives the kind, and four catalogue warnings become asking ones. The text comes from the
 * catalogue rows held in gEnv, and the title from the library-name parameter. Delete confirmation
 * and row naming build texts for the same service.
 */
#include "LibMsg.h"

#include "MessageService.h"
#include "RuntimeEnv.h"

#include <QStringList>

namespace {

// The catalogue's warnings that ask before edits are dropped or a file is overwritten; every other
// warning, a literal one included, only tells.
const QStringList AskingWarnings = {QStringLiteral("WCF011"), QStringLiteral("WCM001"),
                                    QStringLiteral("WCM002"), QStringLiteral("WCM003")};

const QString ConfirmDelete = QStringLiteral("QCM003");

MsgKind kindOfMessage(const QString& codeOrText) {
    if (codeOrText.isEmpty())
        return MsgKind::Other;
    const MsgKind kind = messageKindOf(codeOrText[0]);
    // Only the first six characters are compared, so "WCM001" followed by arguments still asks.
    return kind == MsgKind::Warning && AskingWarnings.contains(codeOrText.left(6)) ? MsgKind::WarningQuestion
                                                                                   : kind;
}

void replaceFirst(QString& text, QLatin1String marker, const QString& with) {
    // Only the first match is replaced, in any case, so "%s" works like "%S".
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, marker.size(), with);
}

} // namespace

QString LIB_GetMsgText(const QString& code) {
    const SelectResult& rows = gEnv.messageRows;
    const int idColumn = rows.fieldIndex(u"msg_id");
    const int textColumn = rows.fieldIndex(u"msg_content");
    const QString id = code.left(6);
    for (const SelectRecord& message : rows.records()) {
        if (message.textView(idColumn) != id)
            continue;
        QString text = message.text(textColumn);
        // For "ECM002abc" the id is "ECM002" and the first %S becomes "abc". Only one \N marker
        // turns into a line break.
        replaceFirst(text, QLatin1String("%S"), code.mid(6));
        replaceFirst(text, QLatin1String("\\N"), QStringLiteral("\n"));
        return text;
    }
    // An unknown code comes back unchanged; LIB_ShownText relies on this to recognise a literal.
    return code;
}

QString LIB_ShownText(const QString& codeOrText) {
    const QString text = LIB_GetMsgText(codeOrText);
    // A literal "Eboom" is not found, so "boom" is shown.
    return text == codeOrText ? codeOrText.mid(1) : text;
}

short LIB_ShowMsg(const QString& codeOrText) {
    MessageRequest request;
    request.title = LIB_GetSysPara(syspara::LibraryName).toString();
    request.kind = kindOfMessage(codeOrText);
    request.text = LIB_ShownText(codeOrText);
    return static_cast<short>(messageService().show(request));
}

short LIB_AskYesNo(const QString& text) {
    const MessageRequest request{.kind = MsgKind::YesNoQuestion,
                                 .title = LIB_GetSysPara(syspara::LibraryName).toString(),
                                 .text = text};
    return static_cast<short>(messageService().show(request));
}

short LIB_ConfirmDelete(const QString& what) {
    // With nothing to name, the plain catalogue message is shown with its own kind.
    if (what.isEmpty())
        return LIB_ShowMsg(ConfirmDelete);
    const MessageRequest request{.kind = MsgKind::Question,
                                 .title = LIB_GetSysPara(syspara::LibraryName).toString(),
                                 .text = LIB_ShownText(ConfirmDelete) + QLatin1Char('\n') + what};
    return static_cast<short>(messageService().show(request));
}

QString LIB_NameRow(const QList<std::pair<QString, QString>>& captionsAndValues) {
    QStringList parts;
    for (const auto& [caption, value] : captionsAndValues) {
        if (!value.isEmpty())
            parts << (caption.isEmpty() ? value : caption + QStringLiteral("：") + value);
    }
    return parts.join(QStringLiteral("，"));
}
