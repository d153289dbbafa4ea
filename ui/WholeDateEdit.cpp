/*
 * Makes a QDateEdit take a typed date only as a complete yyyy-MM-dd text. keyPressEvent types
 * straight into the line edit, and validate decides whether the result becomes the date, stays as
 * unfinished text, or is refused.
 */
#include "WholeDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Key presses with Ctrl, Alt or Meta, and keys without printable text such as the arrows, go to
// the base editor.
bool editsText(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    return !event.text().isEmpty() && event.text().at(0).isPrint();
}

} // namespace

WholeDateEdit::WholeDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    setDisplayFormat(DateFormat);
}

QValidator::State WholeDateEdit::validate(QString& input, int&) const {
    static const QRegularExpression whole(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // A prefix such as "1234-5-", or an empty text, counts as still being typed.
    static const QRegularExpression begun(QStringLiteral("^\\d{0,4}(-\\d{0,2}(-\\d{0,2})?)?$"));
    if (whole.match(input).hasMatch()) {
        const QDate date = QDate::fromString(input, DateFormat);
        // A complete text outside the date range, or a day that does not exist such as the 30th of
        // February, is Invalid rather than Intermediate.
        return date.isValid() && date >= minimumDate() && date <= maximumDate() ? QValidator::Acceptable
                                                                                : QValidator::Invalid;
    }
    return begun.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void WholeDateEdit::fixup(QString&) const {}

QDateTime WholeDateEdit::dateTimeFromText(const QString& text) const {
    // The time part is kept from the current value, so only the date changes.
    return QDateTime(QDate::fromString(text, DateFormat), dateTime().time());
}

// Typing goes straight to the text: the editor's own section-by-section typing would fill the
// sections not yet typed from the old date, or bring the old date back as the cursor moves on.
void WholeDateEdit::keyPressEvent(QKeyEvent* event) {
    if (!editsText(*event)) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    QLineEdit* line = lineEdit();
    {
        // The line edit's signals are blocked while the text is edited, so the base editor does
        // not react to the half-typed text.
        const QSignalBlocker quiet(line);
        if (event->key() == Qt::Key_Backspace)
            line->backspace();
        else if (event->key() == Qt::Key_Delete)
            line->del();
        else
            line->insert(event->text());
    }
    QString text = line->text();
    int position = line->cursorPosition();
    // Only a complete, valid date is taken; otherwise the typed text just stays in the line.
    if (validate(text, position) == QValidator::Acceptable)
        setDate(QDate::fromString(text, DateFormat));
    event->accept();
}
