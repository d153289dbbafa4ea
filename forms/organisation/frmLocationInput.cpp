#include "frmLocationInput.h"

#include "basLibCommon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void moveSelected(QListWidget* from, QListWidget* to) {
    for (QListWidgetItem* item : from->selectedItems())
        to->addItem(from->takeItem(from->row(item)));
}

void moveOne(QListWidgetItem* item, QListWidget* to) {
    to->addItem(item->listWidget()->takeItem(item->listWidget()->row(item)));
}

QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

frmLocationInput::frmLocationInput(const QString& names, QWidget* parent)
    : QDialog(parent), m_chosen(new QListWidget(this)), m_other(new QListWidget(this)),
      m_all(new QCheckBox(QStringLiteral("所有馆藏地"), this)) {
    setWindowTitle(QStringLiteral("馆藏地管理"));
    setModal(true);
    m_chosen->setObjectName(QStringLiteral("lstUsed"));
    m_other->setObjectName(QStringLiteral("lstUnused"));
    for (QListWidget* list : {m_chosen, m_other})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    SelectResult rows;
    gstrSQL = QStringLiteral("SELECT location_name FROM location_lst");
    if (LIB_DB_Select(gstrSQL, rows) != 0)
        LIB_DB_ShowError();
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
        m_allNames << rows.text(r, 0);
    const QStringList chosen = names.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& name : chosen)
        m_chosen->addItem(name.trimmed());
    for (const QString& name : m_allNames) {
        if (!chosen.contains(name))
            m_other->addItem(name);
    }

    auto* choose = new QPushButton(QStringLiteral("<<"), this);
    auto* release = new QPushButton(QStringLiteral(">>"), this);
    connect(choose, &QPushButton::clicked, this, &frmLocationInput::chooseSelected);
    connect(release, &QPushButton::clicked, this, &frmLocationInput::releaseSelected);
    connect(m_other, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { moveOne(item, m_chosen); });
    connect(m_chosen, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { moveOne(item, m_other); });
    connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
        m_chosen->setEnabled(!all);
        m_other->setEnabled(!all);
    });

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch();
    buttonColumn->addWidget(choose);
    buttonColumn->addWidget(release);
    buttonColumn->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("已使用的馆藏地："), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("未使用的馆藏地："), this), 0, 2);
    grid->addWidget(m_chosen, 1, 0);
    grid->addLayout(buttonColumn, 1, 1);
    grid->addWidget(m_other, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确认(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_all);
    layout->addWidget(buttons);
    resize(520, 380);
}

void frmLocationInput::chooseSelected() {
    moveSelected(m_other, m_chosen);
}

void frmLocationInput::releaseSelected() {
    moveSelected(m_chosen, m_other);
}

QString frmLocationInput::result() const {
    return (m_all->isChecked() ? m_allNames : itemTexts(m_chosen)).join(QLatin1Char(','));
}
