#pragma once

#include <QDateEdit>

// A date editor whose typed date is taken whole ("yyyy-MM-dd") or refused: typing over a date never
// keeps parts of the old one, a day that does not exist is not accepted, and a date left unfinished
// gives way to the date shown before. The arrows and the calendar work as in any date editor.
class WholeDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit WholeDateEdit(const QDate& date, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    // An unfinished date stays as typed, so that leaving it brings back the date shown before.
    void fixup(QString& input) const override;

protected:
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
};
