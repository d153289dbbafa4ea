#include "ModalEditor.h"

ModalEditor::ModalEditor(Mode mode, const QString& title, QString currentKey, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_currentKey(std::move(currentKey)) {
    setModal(true);
    setWindowTitle(captionFor(mode, title));
}

QString ModalEditor::captionFor(Mode mode, const QString& title) {
    const char* verb = mode == Modify ? "修改" : mode == Copy ? "复制" : "新增";
    return QString::fromUtf8(verb) + QLatin1Char('-') + title;
}
