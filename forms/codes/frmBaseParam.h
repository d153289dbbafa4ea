#pragma once

#include "ChildWindow.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QScrollArea;

// The library-wide parameters of sys_comm_para that this window owns ("01"-"23", "33"-"54"),
// in three frames. A save replaces the owned rows as a whole and leaves every other code alone.
class frmBaseParam : public ChildWindow {
    Q_OBJECT
public:
    explicit frmBaseParam(QWidget* parent = nullptr);

    void subOperate(const QString& key, int argument = 0) override;
    // False when the parameters could not be read when the window opened (the window then closes).
    bool opened() const { return m_opened; }

private:
    struct StoredRow {
        QString descr;
        QString value;
    };
    using Rows = std::map<QString, StoredRow>;

    // One owned code shown on screen: its caption and how its value is shown and collected.
    struct Param {
        QString caption;
        std::function<void(const QString&)> show;
        std::function<QString()> value;
    };
    struct Frame {
        QGroupBox* box;
        QFormLayout* rows;
        QGridLayout* flags;
        int flagCount = 0;
    };
    struct SwitchedNumber {
        QCheckBox* on;
        QLineEdit* number;
    };
    // 33 and 34: count ";" penalty type ";" amount.
    struct Penalty {
        QCheckBox* on;
        QLineEdit* count;
        QComboBox* type;
        QLineEdit* amount;
    };
    struct Check {
        std::function<bool()> fails;
        QString message;
        QWidget* focus;
    };
    using Choices = std::vector<std::pair<QString, QString>>; // shown text, stored value

    Frame addFrame(QWidget* content, const QString& title);
    void buildBasicFrame(Frame& frame);
    void buildCatalogueFrame(Frame& frame);
    void buildCirculationFrame(Frame& frame);
    void buildChecks();

    QLineEdit* newEdit(const QString& name, int widthInChars = 0);
    QComboBox* newCombo(const QString& name);
    QCheckBox* newSwitch(const QString& name, const std::vector<QWidget*>& parts,
                         const std::function<void()>& zero);
    QLineEdit* addText(Frame& frame, const QString& code, const QString& caption, const QString& name,
                       int widthInChars = 0);
    void addFlag(Frame& frame, const QString& code, const QString& caption, const QString& name);
    void addChoice(Frame& frame, const QString& code, const QString& caption, const QString& name,
                   Choices choices);
    void addPair(Frame& frame, const QString& code, const QString& caption, QChar separator,
                 const QString& firstCaption, const QString& firstName, const QString& secondCaption,
                 const QString& secondName);
    SwitchedNumber addSwitchedNumber(Frame& frame, const QString& code, const QString& caption,
                                     const QString& name);
    Penalty addPenalty(Frame& frame, const QString& code, const QString& caption, const QString& name,
                       const QString& thirdType);
    void addReserveLimit(Frame& frame);
    void addClassification(Frame& frame);
    void addFinePrecision(Frame& frame);
    void addAcceptDate(Frame& frame);
    void addRow(Frame& frame, const QString& caption, QHBoxLayout* fields);
    void watch(QWidget* field);
    void onChanged();

    bool load();
    void showStored();
    void save();
    void cancel();
    bool passesChecks();
    Rows ownedRows() const;
    bool writeOwned(const Rows& rows);
    void reloadParameterRows();

    static QString penaltyValue(const Penalty& penalty);
    static QString penaltyAmount(const Penalty& penalty);

    std::map<QString, Param> m_params;
    std::vector<Check> m_checks;
    Rows m_stored;
    Choices m_classifications;
    QScrollArea* m_scroll = nullptr;
    QLineEdit* m_loanDelay = nullptr;
    QButtonGroup* m_acceptDate = nullptr;
    QRadioButton* m_acceptOption = nullptr;
    SwitchedNumber m_minUseDays{};
    SwitchedNumber m_newBookPeriod{};
    SwitchedNumber m_reloanInterval{};
    SwitchedNumber m_compensationDays{};
    Penalty m_reserveOverdue{};
    Penalty m_delegateOverdue{};
    bool m_loading = false;
    bool m_opened = true;
};
