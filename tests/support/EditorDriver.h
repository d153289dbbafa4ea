#pragma once

#include "ListEditor.h"

#include <QObject>
#include <functional>
#include <memory>

namespace testsupport {

// What became of the editor a list window opened.
struct EditorOutcome {
    bool opened = false;
    int mode = -1;
    QStringList key;
    QString caption;
    bool stayedOpen = false; // OK was refused (a check or the save failed); the driver then cancelled
};

// While it lives, the next list editor shown is filled with fill and then OK is pressed (Cancel when
// ok is false). An editor that refuses OK is cancelled so that the test goes on.
class EditorDriver : public QObject {
public:
    EditorDriver(std::function<void(ListEditor&)> fill, bool ok);
    ~EditorDriver() override;
    EditorDriver(const EditorDriver&) = delete;
    EditorDriver& operator=(const EditorDriver&) = delete;

    EditorOutcome outcome;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drive(ListEditor& editor);

    std::function<void(ListEditor&)> m_fill;
    bool m_ok;
};

[[nodiscard]] std::unique_ptr<EditorDriver> onNextEditor(std::function<void(ListEditor&)> fill,
                                                         bool ok = true);

} // namespace testsupport
