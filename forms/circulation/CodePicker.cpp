/*
 * Keeps the chosen codes in m_chosenCodes and redraws both lists from them through refill after
 * every change. Button moves and double clicks change the set and emit changed; showValue, choose
 * and setAll set it without emitting. value reads the chosen list back, or returns "*" when the
 * all tick is on.
 */
#include "CodePicker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Only a reference to codes is kept, so the CodeList must outlive the picker. Its entries are read
// again on every refill.
CodePicker::CodePicker(const CodeList& codes, const QString& unusedCaption, const QString& chosenCaption,
                       const QString& allCaption, QWidget* parent)
    : QWidget(parent), m_codes(codes), m_unused(new QListWidget(this)), m_chosen(new QListWidget(this)),
      m_all(new QCheckBox(allCaption, this)) {
    m_unused->setObjectName(QStringLiteral("lstUnused"));
    m_chosen->setObjectName(QStringLiteral("lstChosen"));
    m_all->setObjectName(QStringLiteral("chkAll"));
    for (QListWidget* list : {m_unused, m_chosen})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    // Each button's object name is "cmdMove" plus its text, for example "cmdMove>>".
    const struct {
        const char* text;
        std::function<void()> action;
    } moves[] = {
        {">", [this] { moveSelected(m_unused, true); }},
        {">>", [this] { moveAll(true); }},
        {"<", [this] { moveSelected(m_chosen, false); }},
        {"<<", [this] { moveAll(false); }},
    };
    for (const auto& move : moves) {
        auto* button = new QPushButton(QLatin1String(move.text), this);
        button->setObjectName(QStringLiteral("cmdMove") + QLatin1String(move.text));
        connect(button, &QPushButton::clicked, this, move.action);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(unusedCaption, this), 0, 0);
    grid->addWidget(new QLabel(chosenCaption, this), 0, 2);
    grid->addWidget(m_unused, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_chosen, 1, 2);
    grid->addWidget(m_all, 2, 0, 1, 3);
    connect(m_unused, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(m_unused, true); });
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(m_chosen, false); });
    // clicked fires only on user clicks, so setAll does not emit changed.
    connect(m_all, &QCheckBox::clicked, this, &CodePicker::changed);
    refill();
}

void CodePicker::showValue(const QString& stored) {
    // Example: " A, B," chooses "A" and "B", because empty parts are skipped and each code is
    // trimmed. "*" ticks all and leaves nothing chosen.
    const bool all = stored.trimmed() == QLatin1String("*");
    m_all->setChecked(all);
    m_chosenCodes.clear();
    if (!all) {
        for (const QString& code : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_chosenCodes << code.trimmed();
    }
    refill();
}

QString CodePicker::value() const {
    if (m_all->isChecked())
        return QStringLiteral("*");
    QStringList codes;
    // Codes come from the items' stored codes, not their shown text, in list order: offered codes
    // first, unknown codes after them.
    for (int i = 0; i < m_chosen->count(); ++i)
        codes << m_chosen->item(i)->data(Qt::UserRole).toString();
    return codes.join(QLatin1Char(','));
}

bool CodePicker::isEmpty() const {
    // An unknown code counts as chosen, so it makes the picker non-empty.
    return !m_all->isChecked() && m_chosen->count() == 0;
}

void CodePicker::choose(const QStringList& codes) {
    m_chosenCodes = codes;
    refill();
}

void CodePicker::setAll(bool all) {
    m_all->setChecked(all);
}

void CodePicker::setLocked(bool locked) {
    // Every child widget, labels included, is enabled or disabled together.
    for (QWidget* part : findChildren<QWidget*>())
        part->setEnabled(!locked);
}

void CodePicker::moveSelected(QListWidget* from, bool toChosen) {
    for (const QListWidgetItem* item : from->selectedItems()) {
        const QString code = item->data(Qt::UserRole).toString();
        // Items moved to the chosen side come from the unused list, which holds only codes not
        // already chosen.
        if (toChosen)
            m_chosenCodes << code;
        else
            m_chosenCodes.removeAll(code);
    }
    refill();
    emit changed();
}

void CodePicker::moveAll(bool toChosen) {
    m_chosenCodes.clear();
    if (toChosen) {
        // Moving everything to the chosen side takes only offered codes and drops unknown ones.
        // Moving everything back clears all chosen codes.
        for (const auto& entry : m_codes.entries)
            m_chosenCodes << entry.first;
    }
    refill();
    emit changed();
}

// Offered codes in their order; chosen codes that are not offered (any more) stay chosen after them.
void CodePicker::refill() {
    m_unused->clear();
    m_chosen->clear();
    const auto add = [](QListWidget* list, const QString& code, const QString& name) {
        auto* item = new QListWidgetItem(name.isEmpty() ? code : code + QLatin1Char(' ') + name, list);
        item->setData(Qt::UserRole, code);
    };
    QStringList offered;
    for (const auto& [code, name] : m_codes.entries) {
        offered << code;
        add(m_chosenCodes.contains(code) ? m_chosen : m_unused, code, name);
    }
    for (const QString& code : m_chosenCodes) {
        if (!offered.contains(code))
            add(m_chosen, code, {});
    }
}
