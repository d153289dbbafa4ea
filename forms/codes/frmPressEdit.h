#pragma once

#include "ListEditor.h"

#include <array>

class QComboBox;
class QLineEdit;

// The edit dialog of the publisher list: one field per column, the country chosen from the
// countries in use. A new publisher whose code and name both exist already is refused ("ESC110").
class frmPressEdit : public ListEditor {
    Q_OBJECT
public:
    // In the order of the list's columns and of the procedures' arguments.
    enum Field {
        Code,
        Name,
        Address,
        Postcode,
        Tele,
        Fax,
        Ftp,
        Url,
        Email,
        ContAddress,
        RegDate,
        Country,
        Area,
        Remark
    };
    static constexpr int FieldCount = Remark + 1;
    static inline const QString Title = QStringLiteral("出版社管理");

    static QStringList captions();

    // key: the code and the name of the row to modify.
    frmPressEdit(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);

    bool load() override;
    // The text field of a column; the country has its list instead.
    QLineEdit* field(Field which) const { return m_fields[which]; }
    QComboBox* countryList() const { return m_cboCountry; }
    QString value(int which) const;

protected:
    bool check() override;
    bool store() override;

private:
    bool loadCountries();
    bool loadRow();
    bool exists(const QString& code, const QString& name, bool& found);
    void showCountry(const QString& code);

    std::array<QLineEdit*, FieldCount> m_fields{};
    QComboBox* m_cboCountry;
};
