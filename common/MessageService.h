#pragma once

#include <QString>
#include <vector>

// The kinds of operator dialogue, chosen by a message's first letter; a question answered 是, 否 or
// 取消 has no letter and is asked with LIB_AskYesNo. A warning tells, with one button; the few
// catalogue warnings that ask are WarningQuestion (LibMsg decides which).
enum class MsgKind {
    Error,
    Information,
    Warning,
    WarningQuestion,
    Question,
    QuestionOkDefault,
    YesNoQuestion,
    Other
};

struct MessageRequest {
    MsgKind kind = MsgKind::Other;
    QString title;
    QString text;
};

inline constexpr int MsgOk = 1; // also 是 of a yes-no question
inline constexpr int MsgCancel = 2;
inline constexpr int MsgNo = 3; // 否 of a yes-no question

// Every message box goes through one service: the desktop shows real boxes, tests script them.
class MessageService {
public:
    virtual ~MessageService() = default;
    // Returns MsgOk or MsgCancel, or MsgNo for a yes-no question.
    virtual int show(const MessageRequest& request) = 0;
};

MsgKind messageKindOf(QChar letter);
// What the dialogue of a kind looks like: whether it beeps, offers Cancel, and which button is the default.
bool kindBeeps(MsgKind kind);
bool kindOffersCancel(MsgKind kind);
int kindDefaultAnswer(MsgKind kind);

MessageService& messageService();
// Installs the service; the caller keeps ownership. nullptr restores the console service.
void setMessageService(MessageService* service);

// Records every request and answers from a script (then with each kind's default answer).
class ScriptedMessageService : public MessageService {
public:
    int show(const MessageRequest& request) override;

    void answerNext(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageRequest>& shown() const { return m_shown; }
    void clear() {
        m_shown.clear();
        m_answers.clear();
    }

private:
    std::vector<MessageRequest> m_shown;
    std::vector<int> m_answers;
};
