/*
 * Sets up the modal editor dialog and builds its caption by joining the mode's verb and the title
 * with a dash.
 */
#include "ModalEditor.h"

ModalEditor::ModalEditor(Mode mode, const QString& title, QString currentKey, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_title(title), m_currentKey(std::move(currentKey)) {
    setModal(true);
    setWindowTitle(captionFor(mode, title));
}

// With the title "计算机管理", ModeFirst gives "新增-计算机管理" and TitleFirst gives "计算机管理-新增"; any mode
// other than Modify or Copy reads "新增".
QString ModalEditor::captionFor(Mode mode, const QString& title, CaptionOrder order) {
    const QString verb = QString::fromUtf8(mode == Modify ? "修改" : mode == Copy ? "复制" : "新增");
    return order == CaptionOrder::ModeFirst ? verb + QLatin1Char('-') + title
                                            : title + QLatin1Char('-') + verb;
}
