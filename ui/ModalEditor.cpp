#include "ModalEditor.h"

ModalEditor::ModalEditor(int mode, const QString& title, QString currentKey, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_currentKey(std::move(currentKey)) {
    setModal(true);
    setWindowTitle(captionFor(mode, title));
}

QString ModalEditor::captionFor(int mode, const QString& title) {
    static const char* const verbs[] = {"新增", "修改", "复制"};
    const char* verb = mode >= 0 && mode <= 2 ? verbs[mode] : verbs[0];
    return QString::fromUtf8(verb) + QLatin1Char('-') + title;
}
