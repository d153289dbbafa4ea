/*
 * Builds a modal picker of two lists over the rows of location_lst: the chosen entries, seeded
 * from the caller's codes, and all the others. Entries show names and carry their code under
 * Qt::UserRole. The arrow buttons and double-clicks move entries between the lists, and the check
 * box replaces the whole choice with every code read. Once the dialog closes, result() reads the
 * chosen list's codes in order, or every code when the box is checked.
 */
#include "frmLocationInput.h"

#include "DbCalls.h"
#include "ErrorReport.h"
#include "basLibCommon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each selected item's row is looked up just before it is taken, because taking an item shifts the
// rows after it. Moved items keep their order and go to the end of the target list.
void moveSelected(QListWidget* from, QListWidget* to) {
    for (QListWidgetItem* item : from->selectedItems())
        to->addItem(from->takeItem(from->row(item)));
}

// Takes the item from whichever list holds it, so one helper serves both double-click directions.
void moveOne(QListWidgetItem* item, QListWidget* to) {
    to->addItem(item->listWidget()->takeItem(item->listWidget()->row(item)));
}

// The entry for the location being created gives an empty code.
QStringList itemCodes(const QListWidget* list) {
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        codes << list->item(i)->data(Qt::UserRole).toString();
    return codes;
}

void addEntry(QListWidget* list, const QString& code, const QString& name) {
    auto* item = new QListWidgetItem(name, list);
    item->setData(Qt::UserRole, code);
}

} // namespace

frmLocationInput::frmLocationInput(const QStringList& codes, const QString& ownName, QWidget* parent)
    : QDialog(parent), m_chosen(new QListWidget(this)), m_other(new QListWidget(this)),
      m_all(new QCheckBox(QStringLiteral("所有馆藏地"), this)) {
    setWindowTitle(QStringLiteral("馆藏地管理"));
    setModal(true);
    m_chosen->setObjectName(QStringLiteral("lstUsed"));
    m_other->setObjectName(QStringLiteral("lstUnused"));
    for (QListWidget* list : {m_chosen, m_other})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    SelectResult rows;
    // If the query fails, the error is shown and the dialog still opens, with no names and no
    // codes in m_allCodes.
    if (!dbSelect(QStringLiteral("SELECT location,location_name FROM location_lst"), rows))
        LIB_DB_ShowError();
    QHash<QString, QString> names;
    for (const SelectRecord& location : rows.records()) {
        m_allCodes << location.text(u"location");
        names.insert(location.text(u"location"), location.text(u"location_name"));
    }
    // An empty code is shown as ownName. A code with no row is shown as itself: for example, "X9",
    // absent from location_lst, is listed as "X9".
    for (const QString& code : codes)
        addEntry(m_chosen, code, code.isEmpty() ? ownName : names.value(code, code));
    // The other list follows the query's row order and skips each code already chosen.
    for (const QString& code : std::as_const(m_allCodes)) {
        if (!codes.contains(code))
            addEntry(m_other, code, names.value(code));
    }

    auto* choose = new QPushButton(QStringLiteral("<<"), this);
    auto* release = new QPushButton(QStringLiteral(">>"), this);
    connect(choose, &QPushButton::clicked, this, &frmLocationInput::chooseSelected);
    connect(release, &QPushButton::clicked, this, &frmLocationInput::releaseSelected);
    connect(m_other, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { moveOne(item, m_chosen); });
    connect(m_chosen, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { moveOne(item, m_other); });
    // While the box is checked, neither list can be changed, but their contents stay as they were
    // for when the box is cleared.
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

// m_allCodes holds only the codes read from location_lst, so with the box checked the empty entry
// of a location being created is left out of the result.
QStringList frmLocationInput::result() const {
    return m_all->isChecked() ? m_allCodes : itemCodes(m_chosen);
}
