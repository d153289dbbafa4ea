/*
 * Holds one program-wide tool opener, and openToolByName calls it only once one is installed.
 */
#include "ToolOpener.h"

namespace {

ToolOpener& installed() {
    static ToolOpener opener;
    return opener;
}

} // namespace

void setToolOpener(ToolOpener opener) {
    installed() = std::move(opener);
}

void openToolByName(const QString& windowName) {
    if (installed())
        installed()(windowName);
}
