#pragma once

#include <QString>
#include <utility>
#include <vector>

// What the librarian calls the columns a window is saving, so that a refused save names the field
// by its caption. The window holds one for as long as its save and its report last; scopes nest and
// the innermost one that names a column wins.
class FieldCaptions {
public:
    using Caption = std::pair<QString, QString>; // column, caption

    explicit FieldCaptions(std::vector<Caption> captions);
    ~FieldCaptions();
    FieldCaptions(const FieldCaptions&) = delete;
    FieldCaptions& operator=(const FieldCaptions&) = delete;

    // The caption of a column (its name in any case) in the scopes held now; the name when none has it.
    static QString of(const QString& column);

private:
    std::vector<Caption> m_captions;
};
