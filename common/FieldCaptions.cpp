/*
 * Each live FieldCaptions puts the address of its own caption list on a process-wide list when
 * built and takes it off when destroyed. of() walks that list from the newest entry back, so a
 * nested scope shadows the ones around it.
 */
#include "FieldCaptions.h"

#include <algorithm>

namespace {

std::vector<const std::vector<FieldCaptions::Caption>*>& scopes() {
    static std::vector<const std::vector<FieldCaptions::Caption>*> held;
    return held;
}

} // namespace

FieldCaptions::FieldCaptions(std::vector<Caption> captions) : m_captions(std::move(captions)) {
    scopes().push_back(&m_captions);
}

FieldCaptions::~FieldCaptions() {
    auto& held = scopes();
    // Found by address, so scopes may end in any order. The address stays valid because copying is
    // deleted and no move is declared.
    held.erase(std::find(held.begin(), held.end(), &m_captions));
}

QString FieldCaptions::of(const QString& column) {
    const auto& held = scopes();
    for (auto scope = held.rbegin(); scope != held.rend(); ++scope) {
        for (const auto& [name, caption] : **scope) {
            // A pair with an empty caption is skipped, so an outer scope or the bare column name
            // answers instead.
            if (!caption.isEmpty() && name.compare(column, Qt::CaseInsensitive) == 0)
                return caption;
        }
    }
    return column;
}
