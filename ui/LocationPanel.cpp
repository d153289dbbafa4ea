/*
 * Shows one location from the full list as a form of line edits, one per field, and switches them
 * between viewing and editing. Plain fields show stored columns. Branch and group show names
 * looked up by code. The three list fields show location names while m_listCodes holds their
 * codes. While editing, the list fields take no typing and emit listRequested on a click or key.
 * Typing in the name is capped by a byte count, reverting to the last accepted text.
 */
#include "LocationPanel.h"

#include "LocationLists.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// Labels and Columns are both indexed by field number and must stay in the same order as the field
// constants.
constexpr const char* Labels[LocationPanel::FieldCount] = {
    "代码：",   "名称：", "简称：",   "地址：",   "电话：",     "分馆：",     "缩写：",
    "联系人：", "校区：", "借书地：", "还书地：", "可罚款地：", "虚拟分馆：",
};

// The column of the full location list that each field shows.
constexpr const char16_t* Columns[LocationPanel::FieldCount] = {
    u"location",     u"location_name", u"short_loca_name", u"location_address", u"location_tele",
    u"branch_id",    u"loca_py",       u"contact",         u"location_dept",    u"lend_location",
    u"ret_location", u"fine_location", u"group_id",
};

bool isListField(int index) {
    return index == LocationPanel::LendList || index == LocationPanel::ReturnList ||
           index == LocationPanel::FineList;
}

// Gives LendList slot 0 of m_listCodes; ReturnList and FineList must directly follow it, and only
// list fields may be passed.
size_t listIndex(int field) {
    return static_cast<size_t>(field - LocationPanel::LendList);
}

bool isNeverEdited(int index) {
    return index == LocationPanel::Branch || index == LocationPanel::Campus || index == LocationPanel::Group;
}

struct ListLabel {
    int field;
    const char* label;
};
// The labels joined into showLocation's answer for each list that lost codes.
constexpr ListLabel ListLabels[] = {
    {LocationPanel::LendList, "借书地，"},
    {LocationPanel::ReturnList, "还书地，"},
    {LocationPanel::FineList, "罚款地，"},
};

} // namespace

LocationPanel::LocationPanel(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    for (int i = 0; i < FieldCount; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("txtLocation%1").arg(i));
        edit->setReadOnly(true);
        m_fields[static_cast<size_t>(i)] = edit;
        form->addRow(QString::fromUtf8(Labels[i]), edit);
        if (isListField(i))
            edit->installEventFilter(this);
        // textEdited fires only on user typing, not on setText, so the revert inside limitName
        // does not re-enter it.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (i == Name)
                limitName(text);
            emit edited(i);
        });
    }
    setEditing(false, false);
}

QString LocationPanel::text(int index) const {
    return field(index)->text();
}

void LocationPanel::setText(int index, const QString& text) {
    field(index)->setText(text);
    // Keeping the accepted name in step means an over-long edit reverts to the value last shown or
    // accepted.
    if (index == Name)
        m_acceptedName = text;
}

// Counts 1 for code units below 0x80 and 2 otherwise: "AB" plus two CJK characters gives 1+1+2+2 =
// 6. Each half of a surrogate pair counts 2.
int LocationPanel::ansiByteLength(const QString& text) {
    int bytes = 0;
    for (const QChar ch : text)
        bytes += ch.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

void LocationPanel::limitName(const QString& text) {
    if (ansiByteLength(text) <= NameByteLimit) {
        m_acceptedName = text;
        return;
    }
    // Over the limit the whole edit is undone and the cursor goes to the end of the restored text.
    QLineEdit* name = field(Name);
    name->setText(m_acceptedName);
    name->setCursorPosition(static_cast<int>(m_acceptedName.size()));
}

// Trims each code and skips empty parts; unknown codes are dropped. With "A, B,,X" and only A and
// B known, the answer is A's and B's names joined, and *dropped becomes true. It is never reset to
// false, so the caller initialises it.
QString LocationPanel::namesOf(const QString& codes, const QHash<QString, QString>& names, bool* dropped) {
    QStringList shown;
    for (const QString& code : codes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto it = names.constFind(code.trimmed());
        if (it != names.cend())
            shown << *it;
        else if (dropped != nullptr)
            *dropped = true;
    }
    return shown.join(QLatin1Char(','));
}

const QStringList& LocationPanel::listCodes(int field) const {
    return m_listCodes[listIndex(field)];
}

void LocationPanel::setList(int field, QStringList codes, const QHash<QString, QString>& names) {
    // The shown text is built before the codes are stored; an empty code shows as the name
    // currently typed.
    setText(field, shownList(codes, names));
    m_listCodes[listIndex(field)] = std::move(codes);
}

// The location being created shows as the name typed for it.
QString LocationPanel::shownList(const QStringList& codes, const QHash<QString, QString>& names) const {
    QStringList shown;
    for (const QString& code : codes)
        shown << (code.isEmpty() ? text(Name).trimmed() : names.value(code, code));
    return shown.join(QLatin1Char(','));
}

QString LocationPanel::showLocation(const QString& code, const LocationNames& names) {
    // Clearing first means an unknown code leaves an empty panel and an empty answer.
    clearFields();
    const std::optional<SelectRecord> location = locationRecord(code);
    if (!location)
        return {};
    const auto storedText = [&](int field) { return location->text(Columns[field]); };
    for (int i = Code; i <= Campus; ++i)
        setText(i, storedText(i));
    setText(Branch, names.branches.value(storedText(Branch)));
    // A branch or group code missing from the name tables shows empty.
    setText(Group, names.groups.value(storedText(Group)));
    QString changed;
    // Codes absent from names.locations are dropped from the shown list and the kept codes. A lend
    // list "L1,L9" with L9 unknown keeps L1 and adds the lend label to the answer, which stays
    // empty when no list lost a code.
    for (const ListLabel& list : ListLabels) {
        const QStringList stored = storedText(list.field).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList kept;
        for (const QString& listed : stored) {
            if (names.locations.contains(listed.trimmed()))
                kept << listed.trimmed();
        }
        if (kept.size() != stored.size())
            changed += QString::fromUtf8(list.label);
        setList(list.field, kept, names.locations);
    }
    return changed;
}

void LocationPanel::clearFields() {
    for (QLineEdit* edit : m_fields)
        edit->clear();
    for (QStringList& codes : m_listCodes)
        codes.clear();
    m_acceptedName.clear();
}

void LocationPanel::setEditing(bool editing, bool newLocation) {
    m_editing = editing;
    for (int i = 0; i < FieldCount; ++i) {
        // List fields stay enabled while editing but read-only, so they still get the clicks and
        // keys that open the picker. The code is typed only for a new location. Outside editing,
        // every field is disabled and read-only.
        const bool editable = editing && !isNeverEdited(i) && !isListField(i) && (i != Code || newLocation);
        field(i)->setReadOnly(!editable);
        field(i)->setEnabled(editing ? !isNeverEdited(i) && (i != Code || newLocation) : false);
    }
}

// The list fields take no typing: a click or a key opens the picker.
bool LocationPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool opens = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    // A mouse press or key press on a list field while editing is swallowed after emitting
    // listRequested, so the field itself never reacts.
    if (!m_editing || !opens)
        return QWidget::eventFilter(watched, event);
    for (int i = 0; i < FieldCount; ++i) {
        if (field(i) == watched && isListField(i)) {
            emit listRequested(i);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
