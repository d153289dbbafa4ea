/*
 * Forwards each add-in command to the handler held in a function-local static; while none is
 * installed, commands are dropped.
 */
#include "AddinDispatch.h"

namespace {

AddinHandler& handler() {
    static AddinHandler installed;
    return installed;
}

} // namespace

void LIB_AddinDispatch(const QString& path, const QString& itemType, const QString& key) {
    if (handler())
        handler()(path, itemType, key);
}

void LIB_SetAddinHandler(AddinHandler newHandler) {
    handler() = std::move(newHandler);
}
