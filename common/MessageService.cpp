/*
 * Maps message letters to kinds and kinds to dialogue behaviour. Every message goes to the one
 * installed service or, when none is installed, to a console service that writes to stderr.
 * ScriptedMessageService records requests and replays queued answers.
 */
#include "MessageService.h"

#include <cstdio>

namespace {

// Without a desktop messages go to the error stream. No one is there to agree, so a question is
// answered Cancel: an offer to reconnect, for one, must not repeat for ever.
class ConsoleMessageService final : public MessageService {
public:
    int show(const MessageRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.title), qUtf8Printable(request.text));
        return kindOffersCancel(request.kind) ? MsgCancel : MsgOk;
    }
};

ConsoleMessageService& consoleService() {
    static ConsoleMessageService service;
    return service;
}

// Not owned: the pointer is stored as given, so the installed service must outlive its use or be
// replaced with nullptr.
MessageService* currentService = nullptr;

} // namespace

MsgKind messageKindOf(QChar letter) {
    switch (letter.unicode()) {
    case 'E':
        return MsgKind::Error;
    case 'I':
        return MsgKind::Information;
    case 'W':
        return MsgKind::Warning;
    case 'Q':
        return MsgKind::Question;
    case 'S':
        return MsgKind::QuestionOkDefault;
    default:
        return MsgKind::Other;
    }
}

bool kindBeeps(MsgKind kind) {
    return kind != MsgKind::Information && kind != MsgKind::Other;
}

bool kindOffersCancel(MsgKind kind) {
    return kind == MsgKind::WarningQuestion || kind == MsgKind::Question ||
           kind == MsgKind::QuestionOkDefault || kind == MsgKind::YesNoQuestion;
}

int kindDefaultAnswer(MsgKind kind) {
    // QuestionOkDefault offers Cancel like Question but defaults to Ok; this is the only
    // difference between them.
    return kind == MsgKind::WarningQuestion || kind == MsgKind::Question || kind == MsgKind::YesNoQuestion
               ? MsgCancel
               : MsgOk;
}

MessageService& messageService() {
    if (currentService != nullptr)
        return *currentService;
    return consoleService();
}

void setMessageService(MessageService* service) {
    currentService = service;
}

int ScriptedMessageService::show(const MessageRequest& request) {
    m_shown.push_back(request);
    if (m_answers.empty())
        return kindDefaultAnswer(request.kind);
    const int answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    // A queued answer is used up even by a kind without Cancel, which gets MsgOk. This keeps the
    // queue in step with the order of the messages.
    return kindOffersCancel(request.kind) ? answer : MsgOk;
}
