#include "ListEditor.h"

#include "Transaction.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

ListEditor::ListEditor(ModalEditor::Mode mode, const QString& title, QStringList key, QWidget* parent)
    : ModalEditor(mode, title, key.value(0), parent), m_key(std::move(key)) {}

bool ListEditor::load() {
    return true;
}

void ListEditor::accept() {
    if (!check())
        return;
    const StoredRow row = mode() == Modify ? storedRow() : StoredRow{};
    if (!m_transaction && row.select.isEmpty()) {
        if (LIB_DB_InTransaction([this] { return store(); }))
            ModalEditor::accept();
        return;
    }
    GuardedSet stored(row.what, {});
    stored.setRowRead(row.select, row.what);
    const SaveTransaction transaction =
        m_transaction ? m_transaction
                      : [&stored](const std::function<bool()>& work) { return stored.save(work); };
    switch (transaction([this] { return store(); })) {
    case GuardedSet::Outcome::Saved:
        ModalEditor::accept();
        break;
    case GuardedSet::Outcome::Gone:
        m_rowGone = true;
        reject();
        break;
    case GuardedSet::Outcome::ChangedElsewhere:
        reject();
        break;
    case GuardedSet::Outcome::Failed:
        break;
    }
}

void ListEditor::addButtons(QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("btnOkCancel"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ListEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ListEditor::reject);
    layout->addWidget(buttons);
}
