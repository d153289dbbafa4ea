#pragma once

#include "ListEditor.h"

class QTableWidget;

// The editor of one new-book sub-class: its name and its class lists, one row per scheme and
// list ("TP,TN", "004-006"). A sub-class and all its lists are stored in one transaction. A new
// sub-class under the name of an existing one adds its lists to that one; lists are stored in upper
// case and never twice.
class frmNewClsComp : public ListEditor {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("新书分类模板管理");
    static inline const QString StatType = QStringLiteral("N01");

    // key: the code of the sub-class to modify.
    frmNewClsComp(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

    bool load() override;
    // Appends a grid row with the scheme (a code) and the class list.
    void addClassList(const QString& scheme = {}, const QString& list = {});

protected:
    bool check() override;
    bool store() override;

private:
    QString scheme(int row) const;
    QString list(int row) const;
    void removeCurrentRow();
    bool findCode(const QString& name, QString& code);
    bool nextCode(QString& code);
    bool storeSubClass(QString& code);
    bool storeList(const QString& code, int row);

    QTableWidget* m_grid;
};
