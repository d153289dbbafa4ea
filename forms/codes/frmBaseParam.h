/*
 * Declares the parameter window. Rows, keyed by code, is the shape shared by the read, the save
 * and m_stored. The Penalty groups, the SwitchedNumber fields and the Check list are kept so save
 * can validate the form in order before anything is written.
 */
#pragma once

#include "ChildWindow.h"
#include "FieldKit.h"
#include "GuardedSet.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QScrollArea;

// The library-wide parameters of sys_comm_para that this window owns ("01"-"23", "33"-"54"),
// in three frames. A save replaces the owned rows as a whole and leaves every other code alone.
class frmBaseParam : public ChildWindow {
    Q_OBJECT
public:
    explicit frmBaseParam(QWidget* parent = nullptr);

    void subOperate(const QString& key, int argument = 0) override;

protected:
    // Reads the stored parameters and shows them.
    bool readContents() override;

private:
    // One row of sys_comm_para apart from its code, which is the map key.
    struct StoredRow {
        QString descr;
        QString value;
    };
    using Rows = std::map<QString, StoredRow>;

    using Frame = FieldKit::Frame;
    using SwitchedNumber = FieldKit::SwitchedNumber;
    using Choices = FieldKit::Choices;
    // 33 and 34: count ";" penalty type ";" amount.
    struct Penalty {
        QCheckBox* on;
        QLineEdit* count;
        QComboBox* type;
        QLineEdit* amount;
    };
    // fails returns true when the save must stop; message is shown, and focus is the widget that
    // gets focus and is scrolled to.
    struct Check {
        std::function<bool()> fails;
        QString message;
        QWidget* focus;
    };

    void buildBasicFrame(Frame& frame);
    void buildCatalogueFrame(Frame& frame);
    void buildCirculationFrame(Frame& frame);
    void buildChecks();

    Penalty addPenalty(Frame& frame, const QString& code, const QString& caption, const QString& name,
                       const QString& thirdType);
    void addReserveLimit(Frame& frame);
    void addClassification(Frame& frame);
    void addFinePrecision(Frame& frame);
    void addAcceptDate(Frame& frame);

    void reload();
    void showStored();
    void save();
    void cancel();
    bool passesChecks();
    Rows ownedRows() const;
    bool writeOwned(const Rows& rows);
    void reloadParameterRows();

    static QString penaltyValue(const Penalty& penalty);
    static QString penaltyAmount(const Penalty& penalty);

    // Owns every field's show and value functions, keyed by code.
    FieldKit* m_kit;
    GuardedSet m_set;
    std::vector<Check> m_checks;
    // The rows last read or saved. Code 10 and owned codes without a field are written back from
    // here.
    Rows m_stored;
    // Filled on each read, so the choices for code 13 follow the classification table.
    Choices m_classifications;
    QScrollArea* m_scroll = nullptr;
    QLineEdit* m_loanDelay = nullptr;
    QButtonGroup* m_acceptDate = nullptr;
    // The button that gets focus when no way of making the accession date is chosen.
    QRadioButton* m_acceptOption = nullptr;
    SwitchedNumber m_minUseDays{};
    SwitchedNumber m_newBookPeriod{};
    SwitchedNumber m_reloanInterval{};
    SwitchedNumber m_compensationDays{};
    Penalty m_reserveOverdue{};
    Penalty m_delegateOverdue{};
};
