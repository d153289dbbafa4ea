#pragma once

#include "ListEditor.h"

#include <QMap>
#include <vector>

class QGroupBox;
class QLabel;
class QRadioButton;

// The editor of one circulation rule: 38 columns in six frames, stored through "LT_circ_rule".
// A rule that a combination or a loan uses keeps its in-use flag. It also shows a rule for reading
// only, from the combination editor.
class frmRuleEditNew : public ListEditor {
    Q_OBJECT
public:
    // Field numbers are the column positions of the rule (and of the help file's lines).
    enum Field {
        RuleNo = 0,
        RuleName = 1,
        FstFineDays = 21,
        FstFinePrice = 22,
        OtherFinePrice = 23,
        RuleFlag = 32,
        RegDay = 33,
        UptDay = 34,
        RespWkr = 35,
    };
    static constexpr int FieldCount = 38;
    static inline const QString Title = QStringLiteral("借阅规则管理");

    frmRuleEditNew(ModalEditor::Mode mode, QStringList key, QWidget* parent = nullptr);
    // The rule shown for reading only: nothing can be changed, there is only "退出".
    static std::unique_ptr<frmRuleEditNew> viewer(const QString& ruleNo, QWidget* parent = nullptr);

    bool load() override;
    // Shows the help of a field, as focusing it does.
    void showHelp(int which);

    // Whether a combination or a loan uses the rule; false with ok cleared when the read failed.
    static bool ruleInUse(const QString& ruleNo, bool& ok);

protected:
    bool check() override;
    bool store() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFrames();
    void addField(QWidget* frame, int which, std::vector<QWidget*>& tabOrder);
    void watch(QWidget* control, int which);
    void readHelpFile();
    bool showPairs();
    void formatField(int which);
    QString argumentOf(int which) const;
    void setOkEnabled(bool enabled);
    void makeReadOnly();

    QMap<int, QString> m_captions;
    QMap<int, QString> m_help;
    QRadioButton* m_hours = nullptr;
    QRadioButton* m_days = nullptr;
    QRadioButton* m_fromRenewDay = nullptr;
    QRadioButton* m_fromDueDate = nullptr;
    QLabel* m_helpTitle = nullptr;
    QLabel* m_helpText = nullptr;
    std::vector<QGroupBox*> m_frames;
    bool m_inUse = false;
};
