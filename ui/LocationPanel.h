#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

class QLineEdit;

// Names the panel shows in place of stored codes.
struct LocationNames {
    QHash<QString, QString> branches;
    QHash<QString, QString> groups;
    QHash<QString, QString> locations;
};

// The thirteen fields of a location, each a column of the full location list (the branch and the
// virtual branch shown by name). Read-only unless a window puts it into editing.
class LocationPanel : public QWidget {
    Q_OBJECT
public:
    enum Field {
        Code = 0,
        Name,
        ShortName,
        Address,
        Telephone,
        Branch,
        Abbreviation,
        Contact,
        Campus,
        LendList,
        ReturnList,
        FineList,
        Group,
        FieldCount
    };
    // A name may hold this many bytes in the ANSI code page, where a Chinese character takes two.
    static constexpr int NameByteLimit = 50;

    explicit LocationPanel(QWidget* parent = nullptr);

    QLineEdit* field(int index) const { return m_fields[static_cast<size_t>(index)]; }
    QString text(int index) const;
    void setText(int index, const QString& text);

    // The codes of a list field (lending, return, fine), in order; the field shows their names. An
    // empty code stands for the location being created, whose code is not stored yet.
    const QStringList& listCodes(int field) const;
    void setList(int field, QStringList codes, const QHash<QString, QString>& names);

    // Fills the fields from the full location list. Returns the labels ("借书地，", ...) of the lists
    // that named locations no longer there; those entries are left out.
    QString showLocation(const QString& code, const LocationNames& names);
    void clearFields();
    // Editing: the editable fields open up (the code only for a new location) and Edited is raised on
    // each change; the list fields open the picker instead of taking keys.
    void setEditing(bool editing, bool newLocation);
    bool isEditing() const { return m_editing; }

    static int ansiByteLength(const QString& text);
    // Codes joined by "," shown as names joined by ","; a code without a name is dropped.
    static QString namesOf(const QString& codes, const QHash<QString, QString>& names,
                           bool* dropped = nullptr);

signals:
    void edited(int field);
    void listRequested(int field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void limitName(const QString& text);

    QString shownList(const QStringList& codes, const QHash<QString, QString>& names) const;

    std::array<QLineEdit*, FieldCount> m_fields{};
    std::array<QStringList, 3> m_listCodes{}; // lending, return, fine
    QString m_acceptedName;
    bool m_editing = false;
};
