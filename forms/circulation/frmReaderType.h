#pragma once

#include "ListWindow.h"

// The reader types: the per-reader limits and permissions the circulation clients apply.
class frmReaderType : public ListWindow {
    Q_OBJECT
public:
    explicit frmReaderType(QWidget* parent = nullptr);

    // The code a new type is offered: the first gap in the codes, else past the last.
    QString proposedCode() const;
    // Reads the list again and puts the cursor on that code.
    void showCode(const QString& code);
};
