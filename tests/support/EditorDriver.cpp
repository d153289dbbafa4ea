/*
 * Watches every event in the application for the first shown ListEditor, records its mode, key and
 * title, and then, from the event loop, fills it and presses OK or Cancel.
 */
#include "support/EditorDriver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace testsupport {

EditorDriver::EditorDriver(std::function<void(ListEditor&)> fill, bool ok)
    : m_fill(std::move(fill)), m_ok(ok) {
    // Installing the filter on the application lets it see events for every object, including an
    // editor created after this driver.
    QCoreApplication::instance()->installEventFilter(this);
}

EditorDriver::~EditorDriver() {
    QCoreApplication::instance()->removeEventFilter(this);
}

// The editor is driven once its modal loop runs.
bool EditorDriver::eventFilter(QObject* watched, QEvent* event) {
    // Only the first Show of a list editor is handled; later shows and all other events pass on
    // unchanged.
    if (event->type() != QEvent::Show || outcome.opened)
        return false;
    auto* editor = qobject_cast<ListEditor*>(watched);
    if (editor == nullptr)
        return false;
    outcome.opened = true;
    outcome.mode = editor->mode();
    outcome.key = editor->key();
    outcome.caption = editor->windowTitle();
    // The zero timer runs drive after the show finishes, inside the editor's modal loop; with the
    // editor as context, the call is dropped if the editor is destroyed first.
    QTimer::singleShot(0, editor, [this, editor] { drive(*editor); });
    return false;
}

void EditorDriver::drive(ListEditor& editor) {
    m_fill(editor);
    if (!m_ok) {
        editor.reject();
        return;
    }
    editor.accept();
    // An editor that refused accept is still visible, so it is rejected here to end its modal
    // loop.
    outcome.stayedOpen = editor.isVisible();
    if (outcome.stayedOpen)
        editor.reject();
}

std::unique_ptr<EditorDriver> onNextEditor(std::function<void(ListEditor&)> fill, bool ok) {
    return std::make_unique<EditorDriver>(std::move(fill), ok);
}

} // namespace testsupport
