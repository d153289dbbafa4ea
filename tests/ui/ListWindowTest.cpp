/*
 * Tests ListWindow on a fixture table, list_rows, created with three rows for each database engine
 * the suite is instantiated for. FixtureWindow's definition lists the rows and opens a
 * FixtureEditor for New, Modify and Copy. It deletes with two statements, the second of which can
 * be made to fail, and it records print jobs instead of printing. Each test drives commands
 * through subOperate, answers message boxes through messages and intercepts the next editor with
 * onNextEditor. The tests cover where the cursor lands after saves and deletes, deletion in one
 * transaction with its log row, command enabling, printing, a list that cannot be read, column
 * sizing, derived columns, removeRow and the caption named when the database refuses a save.
 */
#include "ListWindow.h"

#include "DbCalls.h"
#include "LibMsg.h"
#include "PrintService.h"
#include "basLibCommon.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Ordered by code, so row positions follow code order: a saved B2 lands between B1 and C1.
const QString ListQuery = QStringLiteral("SELECT code, name FROM list_rows ORDER BY code");

// A list of (code, name) rows; its editor stores the name typed for the code typed.
class FixtureEditor : public ListEditor {
public:
    // key holds the current row's key values and is empty for New, as the tests expect.
    FixtureEditor(ModalEditor::Mode mode, QStringList key, QWidget* parent)
        : ListEditor(mode, QStringLiteral("样例"), key, parent) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(code);
        layout->addWidget(name);
        addButtons(layout);
    }
    QLineEdit* code = new QLineEdit(this);
    QLineEdit* name = new QLineEdit(this);

protected:
    // Modify always passes; New and Copy need a code, so a New editor accepted with nothing typed
    // is refused and stays open.
    bool check() override { return mode() == Modify || !code->text().isEmpty(); }
    bool store() override {
        // Modify updates only the name, found by the original key's first value, so a changed code
        // field is ignored; New and Copy insert both fields.
        gstrSQL = mode() == Modify ? QStringLiteral("UPDATE list_rows SET name = %1 WHERE code = %2")
                                         .arg(LIB_SQLStr(name->text()), LIB_SQLStr(key().value(0)))
                                   : QStringLiteral("INSERT INTO list_rows (code, name) VALUES (%1, %2)")
                                         .arg(LIB_SQLStr(code->text()), LIB_SQLStr(name->text()));
        // A non-zero result from LIB_DB_Execute is taken as failure; store returns false before
        // any saved key is set.
        if (LIB_DB_Execute(gstrSQL, 0) != 0)
            return false;
        // The saved key is the row the window makes current after reading the list back: the old
        // key for Modify, the typed code otherwise.
        setSavedKey({mode() == Modify ? key().value(0) : code->text()});
        return true;
    }
};

// An editor of list_rows that declares its fields.
class DeclaredEditor : public ListEditor {
public:
    explicit DeclaredEditor(QWidget* parent) : ListEditor(New, QStringLiteral("样例"), {}, parent) {
        // Declares the table, its key column and two fields with captions and object names; the
        // caption is what a refused save names, and the object names let the test find the line
        // edits.
        setRecord({.table = QStringLiteral("list_rows"), .keyColumns = {QStringLiteral("code")}},
                  {{.column = QStringLiteral("code"),
                    .caption = QStringLiteral("样例代码"),
                    .objectName = QStringLiteral("txtCode")},
                   {.column = QStringLiteral("name"),
                    .caption = QStringLiteral("样例名称"),
                    .objectName = QStringLiteral("txtName")}});
    }

protected:
    bool store() override {
        // quoted is given the two declared column names, and its results are joined with commas
        // into the VALUES list; a code of A1 then collides with the existing primary key.
        return dbExecute(
            QStringLiteral("INSERT INTO list_rows (code, name) VALUES (%1)")
                .arg(quoted({QStringLiteral("code"), QStringLiteral("name")}).join(QLatin1Char(','))));
    }
};

class FixtureWindow : public ListWindow {
public:
    // query defaults to ListQuery; adjust lets a test change the definition before ListWindow is
    // built from it.
    explicit FixtureWindow(QString query = ListQuery, const std::function<void(ListDefinition&)>& adjust = {})
        : ListWindow(adjusted(
              {
                  .title = QStringLiteral("样例列表"),
                  .help = {},
                  .query = std::move(query),
                  .captions = {QStringLiteral("代码"), QStringLiteral("名称")},
                  .keyColumns = {0},
                  .editor =
                      [](ListWindow& window, ModalEditor::Mode mode, const QStringList& key) {
                          // Each editor gets the window as its parent.
                          return std::make_unique<FixtureEditor>(mode, key, &window);
                      },
                  .deleteStatements =
                      [this](const QStringList& key) {
                          // The lambda captures this, so failSecondStatement is read at delete
                          // time. The second statement either names a missing table and fails, or
                          // matches no rows; a failure must roll back the first statement too.
                          return QStringList{
                              QStringLiteral("DELETE FROM list_rows WHERE code = ") + LIB_SQLStr(key[0]),
                              failSecondStatement ? QStringLiteral("DELETE FROM no_such_table")
                                                  : QStringLiteral("DELETE FROM list_rows WHERE 1 = 0")};
                      },
                  .deleteLog = {QStringLiteral("60002"), {1, 0}},
              },
              adjust)) {
        // The window is owned by a unique_ptr or lives on the stack, so closing it must not delete
        // it; the broken window below closes and is then still destroyed by its owner.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Takes the definition by value and applies adjust, if any, to that copy inside the
    // constructor's initializer, before the base class sees it.
    static ListDefinition adjusted(ListDefinition definition,
                                   const std::function<void(ListDefinition&)>& adjust) {
        if (adjust)
            adjust(definition);
        return definition;
    }
    // Records the job in place of printing, so tests can inspect title, headers and rows.
    void printList(const PrintJob& job) override { printed.push_back(job); }

    // Set by a test to make the next delete's second statement fail.
    bool failSecondStatement = false;
    std::vector<PrintJob> printed;
};

class ListWindowBase : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Nothing is set up when the base has skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        execute(QStringLiteral("CREATE TABLE list_rows (code VARCHAR(4) PRIMARY KEY, name VARCHAR(20))"));
        // Inserts A1, B1 and C1, named 名A1, 名B1 and 名C1.
        for (const char* code : {"A1", "B1", "C1"})
            execute(QStringLiteral("INSERT INTO list_rows VALUES ('%1', '名%1')").arg(QLatin1String(code)));
        window = std::make_unique<testsupport::Opened<FixtureWindow>>();
        ASSERT_TRUE(window->opened());
    }
    void TearDown() override {
        // The window is destroyed before the base tears down.
        window.reset();
        WindowTest::TearDown();
    }
    // Lists the enabled commands in a fixed order, so the tests compare whole lists.
    QStringList keysOn() const {
        QStringList on;
        for (const char* key : {"New", "Modify", "Copy", "Delete", "Print", "Search"}) {
            if (window->isKeyEnabled(QLatin1String(key)))
                on << QLatin1String(key);
        }
        return on;
    }
    std::unique_ptr<FixtureWindow> window;
};

TEST_P(ListWindowBase, EditorsOpenWithModeAndKeyOfTheCurrentRow) {
    EXPECT_EQ(window->rowCount(), 3);
    EXPECT_EQ(window->currentRow(), 0) << "the cursor starts on the first row";
    // Row 1 is B1, whose key the Modify and Copy editors must receive.
    window->setCurrentRow(1);
    const struct {
        const char* command;
        ModalEditor::Mode mode;
        QStringList key;
        const char* caption;
    } cases[] = {
        {"New", ModalEditor::New, {}, "新增-样例"},
        {"Modify", ModalEditor::Modify, {QStringLiteral("B1")}, "修改-样例"},
        {"Copy", ModalEditor::Copy, {QStringLiteral("B1")}, "复制-样例"},
    };
    for (const auto& c : cases) {
        // With false the editor is left without being accepted, which is why the row count is
        // still 3 at the end.
        const auto outcome = testsupport::onNextEditor([](ListEditor&) {}, false);
        window->subOperate(QLatin1String(c.command));
        EXPECT_TRUE(outcome->outcome.opened) << c.command;
        EXPECT_EQ(outcome->outcome.mode, c.mode) << c.command;
        EXPECT_EQ(outcome->outcome.key, c.key) << c.command;
        EXPECT_EQ(outcome->outcome.caption, QString::fromUtf8(c.caption)) << c.command;
    }
    window->setCurrentRow(2);
    const auto doubleClicked = testsupport::onNextEditor([](ListEditor&) {}, false);
    QTableView* view = window->view();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The centre of the name cell in row 2 (C1); a single click first, then the double click.
    const QPoint point = view->visualRect(view->model()->index(2, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(doubleClicked->outcome.mode, ModalEditor::Modify) << "a double click is Modify";
    EXPECT_EQ(doubleClicked->outcome.key, QStringList{QStringLiteral("C1")});
    // Still 3 rows, so the double-clicked editor saved nothing.
    EXPECT_EQ(window->rowCount(), 3) << "a cancelled editor changes nothing";
}

TEST_P(ListWindowBase, SavedRowIsReadBackAndBecomesTheCurrentRow) {
    window->setCurrentRow(0);
    const auto added = testsupport::onNextEditor([](ListEditor& editor) {
        auto& fixture = static_cast<FixtureEditor&>(editor);
        fixture.code->setText(QStringLiteral("B2"));
        fixture.name->setText(QStringLiteral("新行"));
    });
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(added->outcome.opened);
    EXPECT_FALSE(added->outcome.stayedOpen);
    // Four rows once the new row is read back.
    ASSERT_EQ(window->rowCount(), 4);
    // B2 sorts between B1 and C1, so the cursor is on index 2.
    EXPECT_EQ(window->currentRow(), 2) << "the cursor is on B2, between B1 and C1";
    EXPECT_EQ(window->cell(2, 1), QStringLiteral("新行"));

    // No text is typed, so check fails for New.
    const auto refused = testsupport::onNextEditor([](ListEditor&) {});
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(refused->outcome.stayedOpen) << "a failed check keeps the editor open";

    // Row 3 is now C1, after B2 moved it down.
    window->setCurrentRow(3);
    const auto modified = testsupport::onNextEditor(
        [](ListEditor& editor) { static_cast<FixtureEditor&>(editor).name->setText(QStringLiteral("改")); });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_EQ(modified->outcome.key, QStringList{QStringLiteral("C1")});
    EXPECT_EQ(window->currentRow(), 3);
    EXPECT_EQ(window->cell(3, 1), QStringLiteral("改"));
}

TEST_P(ListWindowBase, DeleteAsksThenRemovesInOneTransactionWithItsLogRow) {
    window->setCurrentRow(1);
    // The log count before, since a failed or cancelled delete must not add a row.
    const int logged = logRows("60002");
    messages.answerNext(MsgCancel);
    window->subOperate(QStringLiteral("Delete"));
    // deleteLog lists columns 1 then 0, so the question reads the name before the code:
    // "名称：名B1，代码：B1".
    EXPECT_EQ(messages.shown().back().text,
              LIB_ShownText(QStringLiteral("QCM003")) + QStringLiteral("\n名称：名B1，代码：B1"))
        << "the question names the row as its delete log does";
    EXPECT_EQ(window->rowCount(), 3) << "Cancel keeps the row";

    // The second delete statement now fails, after the first has removed B1.
    window->failSecondStatement = true;
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(column(QStringLiteral("SELECT code FROM list_rows ORDER BY code")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("C1")}))
        << "a failing statement undoes the whole delete";
    EXPECT_EQ(logRows("60002"), logged);

    window->failSecondStatement = false;
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(column(QStringLiteral("SELECT code FROM list_rows ORDER BY code")),
              (QStringList{QStringLiteral("A1"), QStringLiteral("C1")}));
    // The log row keeps data1 = 名B1 and data2 = B1, in the order deleteLog gives.
    EXPECT_EQ(column(QStringLiteral("SELECT data1 || '|' || data2 FROM log_detl WHERE log_type = '60002'")),
              QStringList{QStringLiteral("名B1|B1")});
    // Row index 1 is kept and now holds C1.
    EXPECT_EQ(window->currentRow(), 1) << "the cursor stays in its place, now on C1";
}

TEST_P(ListWindowBase, CommandsFollowTheRowsAndSayWhyTheyDoNothing) {
    EXPECT_EQ(keysOn(), (QStringList{"New", "Modify", "Copy", "Delete", "Print", "Search"}));
    // Each delete removes the current row; three deletes empty the list.
    for (int i = 0; i < 3; ++i) {
        messages.answerNext(MsgOk);
        window->subOperate(QStringLiteral("Delete"));
    }
    EXPECT_EQ(window->rowCount(), 0);
    EXPECT_EQ(keysOn(), (QStringList{"New", "Search"})) << "deleting the last row turns the row commands off";

    // Counts statusNote signals from the row commands tried on an empty list.
    QSignalSpy notes(window.get(), &ChildWindow::statusNote);
    const auto outcome = testsupport::onNextEditor([](ListEditor&) {}, false);
    window->subOperate(QStringLiteral("Modify"));
    window->subOperate(QStringLiteral("Print"));
    EXPECT_FALSE(outcome->outcome.opened);
    // One note each for Modify and Print, and no editor opened and no job printed.
    EXPECT_EQ(notes.count(), 2) << "each command without a row says why";
    EXPECT_TRUE(window->printed.empty());

    execute(QStringLiteral("INSERT INTO list_rows VALUES ('Z9', '末')"));
    // Reading the list again with a row re-enables every command.
    ASSERT_TRUE(window->reload());
    EXPECT_EQ(keysOn(), (QStringList{"New", "Modify", "Copy", "Delete", "Print", "Search"}));
}

TEST_P(ListWindowBase, PrintHandsTheListWithTheWindowTitleToThePrintService) {
    // The job reaches the printList override and is recorded there.
    window->subOperate(QStringLiteral("Print"));
    ASSERT_EQ(window->printed.size(), 1U);
    const PrintJob& job = window->printed.front();
    EXPECT_EQ(job.title, QStringLiteral("样例列表"));
    EXPECT_EQ(job.headers, (QStringList{QStringLiteral("代码"), QStringLiteral("名称")}));
    ASSERT_EQ(job.rows.size(), 3U);
    // Rows come in query order, so index 2 is C1.
    EXPECT_EQ(job.rows[2], (QStringList{QStringLiteral("C1"), QStringLiteral("名C1")}));
}

TEST_P(ListWindowBase, WindowWhoseListCannotBeReadReportsAndCloses) {
    messages.clear();
    // The query names a missing table, so opening fails.
    auto broken = std::make_unique<testsupport::Opened<FixtureWindow>>(
        QStringLiteral("SELECT code FROM no_such_table"));
    broken->show();
    EXPECT_FALSE(broken->opened());
    EXPECT_FALSE(messages.shown().empty()) << "the failure is reported";
    // Runs queued events before the window's visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(broken->isVisible()) << "and the window closes";
}

TEST_P(ListWindowBase, ColumnsFitTheirTextOnceTheListHasRows) {
    const QString longName = QStringLiteral("中国人民大学图书馆图书分类法");
    // The name comes first, so that the column measured is not the one stretching to the edge.
    testsupport::Opened<FixtureWindow> list(
        QStringLiteral("SELECT name, code FROM list_rows WHERE code LIKE 'Z%' ORDER BY code"));
    // The Z filter matches no fixture row, so the list starts empty.
    ASSERT_EQ(list.rowCount(), 0) << "empty, as a search list is before its first search";
    execute(QStringLiteral("INSERT INTO list_rows VALUES ('Z1', %1)").arg(LIB_SQLStr(longName)));
    // Reading the list again with a long name fits column 0 to it.
    ASSERT_TRUE(list.reload());
    QHeaderView* header = list.view()->horizontalHeader();
    const int fitted = header->sectionSize(0);
    EXPECT_GE(fitted, list.view()->fontMetrics().horizontalAdvance(longName));

    execute(QStringLiteral("UPDATE list_rows SET name = '短' WHERE code = 'Z1'"));
    ASSERT_TRUE(list.reload());
    // A shorter name after another reload leaves the width as it was.
    EXPECT_EQ(header->sectionSize(0), fitted) << "a reload leaves the widths as they are";
}

// The code and the name of the row in one text, to show that a derived column reads several cells.
DerivedColumn codeAndName(int after, const char* caption) {
    // after is the query column the derived one stands behind; cell(0) and cell(1) read the code
    // and name by query numbering.
    return {.after = after,
            .caption = QString::fromUtf8(caption),
            .text = [](const DerivedColumn::Cell& cell) { return cell(0) + QLatin1Char('=') + cell(1); }};
}

// Reads the model's horizontal headers, derived columns included.
QStringList headers(const ListWindow& list) {
    QStringList out;
    for (int c = 0; c < list.model().columnCount(); ++c)
        out << list.model().headerData(c, Qt::Horizontal).toString();
    return out;
}

// Several derived columns with the same after keep their declared order: 甲 and 丙 both follow 名称,
// while 乙 follows 代码.
TEST_P(ListWindowBase, DerivedColumnsStandAfterTheirColumnInTheOrderDeclared) {
    const struct {
        std::vector<DerivedColumn> derived;
        QStringList headers;
        QStringList secondRow;
    } cases[] = {
        {{codeAndName(0, "甲")}, {"代码", "甲", "名称"}, {"B1", "B1=名B1", "名B1"}},
        {{codeAndName(1, "甲")}, {"代码", "名称", "甲"}, {"B1", "名B1", "B1=名B1"}},
        {{codeAndName(1, "甲"), codeAndName(0, "乙"), codeAndName(1, "丙")},
         {"代码", "乙", "名称", "甲", "丙"},
         {"B1", "B1=名B1", "名B1", "B1=名B1", "B1=名B1"}},
    };
    for (const auto& c : cases) {
        testsupport::Opened<FixtureWindow> list(
            ListQuery, [&c](ListDefinition& definition) { definition.derivedColumns = c.derived; });
        list.setCurrentRow(1);
        EXPECT_EQ(headers(list), c.headers);
        QStringList shown;
        for (int column = 0; column < list.model().columnCount(); ++column)
            shown << list.shownText(1, column);
        EXPECT_EQ(shown, c.secondRow) << c.headers.join(QLatin1Char(',')).toStdString();
        // cell and keyOf keep the query's column numbers, whatever derived columns are shown
        // between them.
        EXPECT_EQ(list.cell(1, 1), QStringLiteral("名B1")) << "cells keep the query's numbering";
        EXPECT_EQ(list.keyOf(1), QStringList{QStringLiteral("B1")});
    }
}

TEST_P(ListWindowBase, DerivedColumnsFollowAReloadAndArePrintedAndSortedAsShown) {
    testsupport::Opened<FixtureWindow> list(ListQuery, [](ListDefinition& definition) {
        definition.derivedColumns = {
            {.after = 1, .caption = QStringLiteral("反"), .text = [](const DerivedColumn::Cell& cell) {
                 QString reversed = cell(0);
                 std::reverse(reversed.begin(), reversed.end());
                 return reversed;
             }}};
    });
    list.setCurrentRow(1);
    // B1 becomes B7 in the table, and the reload must compute 7B anew.
    execute(QStringLiteral("UPDATE list_rows SET code = 'B7' WHERE code = 'B1'"));
    ASSERT_TRUE(list.reload());
    EXPECT_EQ(list.shownText(1, 2), QStringLiteral("7B")) << "computed again from the rows read";

    list.subOperate(QStringLiteral("Print"));
    ASSERT_EQ(list.printed.size(), 1U);
    EXPECT_EQ(list.printed.front().headers, (QStringList{"代码", "名称", "反"}));
    // The print job carries the derived column as shown, after the query columns.
    EXPECT_EQ(list.printed.front().rows[1], (QStringList{"B7", "名B1", "7B"}));

    // A1 becomes D0, so the derived values are 0D, 7B and 1C; sorting by column 2 ascending gives
    // 0D, 1C, 7B and puts D0 first.
    execute(QStringLiteral("UPDATE list_rows SET code = 'D0' WHERE code = 'A1'"));
    ASSERT_TRUE(list.reload());
    list.view()->model()->sort(2, Qt::AscendingOrder);
    EXPECT_EQ(list.cell(0, 0), QStringLiteral("D0")) << "0D sorts before 1C and 7B";
    EXPECT_EQ(list.shownText(0, 2), QStringLiteral("0D"));
    EXPECT_EQ(list.shownText(2, 2), QStringLiteral("7B"));
}

TEST_P(ListWindowBase, RemoveRowReplacesTheStatementsInsideTheDeleteTransaction) {
    bool fail = true;
    testsupport::Opened<FixtureWindow> list(ListQuery, [&fail](ListDefinition& definition) {
        // removeRow replaces the delete statements and runs inside the same transaction; it
        // captures fail by reference, so the later change takes effect.
        definition.removeRow = [&fail](ListWindow&, const QStringList& key) {
            gstrSQL = QStringLiteral("UPDATE list_rows SET name = 'gone' WHERE code = ") + LIB_SQLStr(key[0]);
            // Returns true only when the update ran and fail is false, so the first delete rolls
            // back its own update.
            return LIB_DB_Execute(gstrSQL, 0) == 0 && !fail;
        };
    });
    list.setCurrentRow(2);
    const int logged = logRows("60002");
    messages.answerNext(MsgOk);
    list.subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM list_rows WHERE code = 'C1'")), QStringList{"名C1"})
        << "a failure undoes what the removal did";
    EXPECT_EQ(logRows("60002"), logged);

    fail = false;
    messages.answerNext(MsgOk);
    list.subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(column(QStringLiteral("SELECT code FROM list_rows ORDER BY code")),
              (QStringList{"A1", "B1", "C1"}))
        << "the delete statements do not run";
    // The second delete keeps every row but shows the updated name, and it writes one log row.
    EXPECT_EQ(list.shownText(2, 1), QStringLiteral("gone"));
    EXPECT_EQ(logRows("60002"), logged + 1);
}

// A save the database refuses names the field as the editor captions it, and the editor stays open.
TEST_P(ListWindowBase, RefusedSaveNamesTheFieldByItsCaption) {
    // The editor is parented to the window and loaded before its fields are filled.
    DeclaredEditor editor(window.get());
    ASSERT_TRUE(editor.load());
    // A1 already exists, so the insert breaks the primary key.
    editor.findChild<QLineEdit*>(QStringLiteral("txtCode"))->setText(QStringLiteral("A1"));
    editor.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("重复"));
    messages.clear();
    editor.accept();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("“样例代码”的值已经存在，不能重复，请换一个！"));
    // The dialog is rejected, and the stored name of A1 is unchanged.
    EXPECT_EQ(editor.result(), QDialog::Rejected) << "the editor stays open with the librarian's input";
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM list_rows WHERE code = 'A1'")),
              QStringList{QStringLiteral("名A1")});
}

// Runs every ListWindowBase test once for each engine, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ListWindowBase, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
