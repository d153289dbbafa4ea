#pragma once

#include "ListEditor.h"

#include <array>

class QCheckBox;
class QLineEdit;

// The editor of one reader type. A new type is saved through "insert_reader_type", a change
// through "XT_reader_type"; after a new type the editor stays open for the next one.
class frmReaderTypeEdit : public ListEditor {
    Q_OBJECT
public:
    enum Text {
        Code,
        Name,
        MaxLendQty,
        MaxDebtAmt,
        MaxPregQty,
        MaxPregDays,
        Remark,
        DepositBase,
        DepositRatio,
        MaxReleQty,
        MaxReleDays,
        MaxCredit,
    };
    static constexpr int TextCount = MaxCredit + 1;
    enum Flag { CodeUse, CheckValidity, ForcedReservation, Suggestion, UnionCirc, Curriculum };
    static constexpr int FlagCount = Curriculum + 1;
    static inline const QString Title = QStringLiteral("读者类型管理");

    // proposal: the code a new type starts with.
    frmReaderTypeEdit(ModalEditor::Mode mode, QStringList key, const QString& proposal,
                      QWidget* parent = nullptr);

    bool load() override;
    void accept() override;

    QLineEdit* field(Text which) const { return m_texts[static_cast<size_t>(which)]; }
    QCheckBox* flag(Flag which) const { return m_flags[static_cast<size_t>(which)]; }

signals:
    // A type was stored; the manager shows it.
    void saved(const QString& code);

protected:
    bool check() override;
    bool store() override;
    StoredRow storedRow() const override;

private:
    void clearForNext(const QString& code);
    QString text(Text which) const;
    QString tick(Flag which) const;

    std::array<QLineEdit*, TextCount> m_texts{};
    std::array<QCheckBox*, FlagCount> m_flags{};
};
