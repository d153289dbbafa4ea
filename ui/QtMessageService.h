#pragma once

#include "MessageService.h"

// Real message boxes: icon, buttons and default button by kind; Escape and the close button give
// Cancel where the box offers it.
class QtMessageService final : public MessageService {
public:
    int show(const MessageRequest& request) override;
};
