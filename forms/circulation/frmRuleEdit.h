#pragma once

#include "ListWindow.h"

// The circulation rules. A rule that a combination or a loan uses cannot be deleted; after every
// change the code cache's rule list is read again.
class frmRuleEdit : public ListWindow {
    Q_OBJECT
public:
    explicit frmRuleEdit(QWidget* parent = nullptr);

    void subOperate(const QString& key, int argument = 0) override;

protected:
    void afterReload() override;
};
