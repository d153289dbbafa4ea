#pragma once

#include "ListEditor.h"

class QTableWidget;

// One set of new-book notice templates: the statistics type its sub-classes are kept under, so that
// the sets never mix, and the title and help of the windows that maintain it.
struct NewBookTemplateSet {
    QString statType;
    QString typeName;
    QString title;
    QString help;
};

// The cataloguing client's notices and the circulation client's own.
inline const NewBookTemplateSet CataloguingNewBooks{
    .statType = QStringLiteral("N01"),
    .typeName = QStringLiteral("新书通报"),
    .title = QStringLiteral("新书分类模板管理"),
    .help = QStringLiteral("用于定制新书分类模板，供新书通报使用。\n"),
};
inline const NewBookTemplateSet CirculationNewBooks{
    .statType = QStringLiteral("N02"),
    .typeName = QStringLiteral("流通新书通报"),
    .title = QStringLiteral("流通新书分类模板管理"),
    .help = QStringLiteral("用于定制流通新书分类模板，供流通新书通报使用。\n"),
};

// The editor of one new-book sub-class of a template set: its name and its class lists, one row per scheme
// and list ("TP,TN", "004-006"). A sub-class and all its lists are stored in one transaction. A new sub-class
// under the name of an existing one adds its lists to that one; lists are stored in upper case and never
// twice.
class frmNewClsComp : public ListEditor {
    Q_OBJECT
public:
    // key: the code of the sub-class to modify.
    frmNewClsComp(const NewBookTemplateSet& set, ModalEditor::Mode mode, QStringList key,
                  QWidget* parent = nullptr);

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

    QString m_statType;
    QTableWidget* m_grid;
};
