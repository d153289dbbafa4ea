#pragma once

#include "ChildWindow.h"
#include "support/TestDatabase.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <type_traits>
#include <utility>

namespace testsupport {

// A maintenance-window test: a session on the demo database, ROOT (or the server operator) logged in, the
// code cache loaded, and helpers to look at the database afterwards.
class WindowTest : public SessionTest {
protected:
    bool withDemoData() const override { return true; }
    void SetUp() override;

    // The first column of every row of a query, as text.
    QStringList column(const QString& sql);
    double number(const QString& sql) { return column(sql).value(0).toDouble(); }
    int logRows(const char* type);
    void execute(const QString& sql);
    // A trigger stands in for a database (or save procedure) that refuses one value of a column.
    void refuseValue(const QString& table, const QString& columnName, const QString& value);
};

// A window built and opened as the main window opens it: a maintenance window reads what it shows
// once it is built (a tool has nothing to read).
template <class Window> class Opened : public Window {
public:
    template <class... Args> explicit Opened(Args&&... args) : Window(std::forward<Args>(args)...) {
        if constexpr (std::is_base_of_v<ChildWindow, Window>)
            this->open();
    }
};

// A window test whose window (a maintenance window or a tool) opens on the demo database before each test.
template <class Window> class OpenWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = std::make_unique<Opened<Window>>();
        // Maintenance windows can fail to read what they show; tool dialogues have nothing to read.
        if constexpr (requires { window->opened(); }) {
            ASSERT_TRUE(window->opened());
        }
    }
    void TearDown() override {
        window.reset();
        WindowTest::TearDown();
    }

    std::unique_ptr<Window> window;
};

} // namespace testsupport
