/*
 * Runs parameterised window tests, once for each database engine, against windows that save by
 * rewriting a whole set of rows. Each RewriteCase opens a window and then makes its own change and
 * saves. Between those steps, commitElsewhere commits a statement through a second connection. The
 * tests check three things: the save is refused with a message, neither the set nor the log_detl
 * count changes, and the save goes through when only other rows changed. The fixture holds the
 * window and the second connection and releases both before the base teardown. A last test covers
 * list windows whose modify targets a row deleted elsewhere.
 */
#include "Engine.h"
#include "GridModel.h"
#include "MessageService.h"
#include "basLibCommon.h"
#include "catalogue/frmMarcIndex.h"
#include "circulation/frmOpenClose.h"
#include "circulation/frmReaderType.h"
#include "circulation/frmRule.h"
#include "circulation/frmRuleEdit.h"
#include "codes/frmBaseParam.h"
#include "codes/frmCircBase.h"
#include "operators/frmUserEdit.h"
#include "organisation/frmLocationSort.h"
#include "organisation/frmPregReleLoca.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window that saves by rewriting a set of rows, as one workstation uses it.
struct RewriteCase {
    // Label for SCOPED_TRACE.
    const char* name;
    // Creates the window. The other workstation commits only after this returns, so the window
    // holds the set as it was before that commit.
    std::function<std::unique_ptr<QWidget>()> open;
    // The window's own change, then its save.
    std::function<void(QWidget&)> changeAndSave;
    // What another workstation commits to the same set after the window opened.
    const char* otherChange;
    // The set as stored, one text per row.
    const char* rows;
};

// A static_cast with no check, so each case casts only to the type its own open built.
template <class Window> Window& as(QWidget& widget) {
    return static_cast<Window&>(widget);
}

// Edits through the model as a user would. A false return from setData fails the case and names
// the row and column.
void editCell(GridModel& grid, int row, int column, const QString& value) {
    ASSERT_TRUE(grid.setData(grid.index(row, column), value, Qt::EditRole)) << row << "," << column;
}

// Each otherChange touches a row inside the set that rows reads. rows joins each row's columns
// into one text, so any change to the set shows up in the compared list.
const RewriteCase Cases[] = {
    {"SystemParameters", [] { return std::make_unique<testsupport::Opened<frmBaseParam>>(); },
     [](QWidget& w) {
         // The reload test below shows that this field is stored under sys_para_code 05.
         w.findChild<QLineEdit*>(QStringLiteral("txtLoanDelay"))->setText(QStringLiteral("1234"));
         as<frmBaseParam>(w).subOperate(QStringLiteral("Save"));
     },
     "UPDATE sys_comm_para SET sys_para_value = '他馆' WHERE sys_para_code = '01'",
     "SELECT sys_para_code || '|' || sys_para_value FROM sys_comm_para ORDER BY sys_para_code"},
    {"MarcIndexDefinitions", [] { return std::make_unique<testsupport::Opened<frmMarcIndex>>(); },
     [](QWidget& w) {
         auto& window = as<frmMarcIndex>(w);
         editCell(window.grid(frmMarcIndex::CnIndex), 0, frmMarcIndex::NameColumn,
                  QStringLiteral("本馆题名"));
         window.subOperate(QStringLiteral("Save"));
     },
     "UPDATE title_field SET marc_field = '701a' WHERE marc_type_id = '0' AND serial = 1",
     "SELECT 'i' || marc_type_id || use_type || marc_idx_grp || marc_idx_grp_name || marc_field FROM "
     "marc_idx_para UNION ALL SELECT 't' || marc_type_id || serial || marc_field FROM title_field ORDER BY "
     "1"},
    {"RuleCombinations", [] { return std::make_unique<testsupport::Opened<frmRule>>(); },
     [](QWidget& w) {
         auto& window = as<frmRule>(w);
         // Moving row 0 down reorders the combinations, which changes the set even though no text
         // is edited.
         window.setCurrentRow(0);
         window.subOperate(QStringLiteral("Down"));
     },
     "UPDATE rule_comp SET remark = '他馆备注' WHERE no = '00003'",
     "SELECT no || rule_no || COALESCE(remark, '') FROM rule_comp ORDER BY no"},
    {"LocationOrdering", [] { return std::make_unique<testsupport::Opened<frmLocationSort>>(); },
     [](QWidget& w) {
         auto& window = as<frmLocationSort>(w);
         // Row 0 must be current in the first chosen list before moveDown acts on it.
         window.chosenList(0)->setCurrentRow(0);
         window.moveDown(0);
         window.subOperate(QStringLiteral("Save"));
     },
     "DELETE FROM location_sort WHERE oper_type = '3' AND sequence = '000'",
     "SELECT oper_type || sequence || location FROM location_sort ORDER BY 1"},
    {"ReservationLocations", [] { return std::make_unique<testsupport::Opened<frmPregReleLoca>>(); },
     [](QWidget& w) {
         auto& window = as<frmPregReleLoca>(w);
         QListWidget* chosen = window.chosenList(frmPregReleLoca::Reservation);
         // Only the first chosen item stays selected, so release acts on that location alone.
         chosen->clearSelection();
         chosen->item(0)->setSelected(true);
         window.release(frmPregReleLoca::Reservation);
         window.subOperate(QStringLiteral("Save"));
     },
     "UPDATE location_lst SET rele_trans_flag = '1' WHERE location = 'CFB'",
     "SELECT location || COALESCE(preg_flag, '') || COALESCE(preg_trans_flag, '') || COALESCE(rele_flag, '') "
     "|| "
     "COALESCE(rele_trans_flag, '') FROM location_lst ORDER BY location"},
    {"OpeningHours",
     [] {
         auto window = std::make_unique<testsupport::Opened<frmOpenClose>>();
         // Picks ZWLT so the grid shows the rows the other workstation's open_time update touches.
         window->hoursLocation()->setCurrentIndex(window->hoursLocation()->findData(QStringLiteral("ZWLT")));
         return window;
     },
     [](QWidget& w) {
         auto& window = as<frmOpenClose>(w);
         editCell(window.hours(), 0, frmOpenClose::MornOpen, QStringLiteral("07:30"));
         window.subOperate(QStringLiteral("Save"));
     },
     "UPDATE open_time SET even_close_time = '21:30' WHERE location = 'ZWLT' AND week = 'SUN'",
     "SELECT location || week || morn_open_time || even_close_time FROM open_time ORDER BY 1"},
    {"CirculationTypeRanges",
     [] {
         auto window = std::make_unique<testsupport::Opened<frmCircBase>>();
         // The range tab must be selected before its grid is edited.
         window->selectTab(frmCircBase::CircTypeRange);
         return window;
     },
     [](QWidget& w) {
         auto& window = as<frmCircBase>(w);
         editCell(window.grid(frmCircBase::CircTypeRange), 0, 2, QStringLiteral("TP3"));
         window.subOperate(QStringLiteral("Save"));
     },
     "UPDATE circ_type_sort SET class = 'I2' WHERE cls_id = '01' AND circ_type_code = '02'",
     "SELECT cls_id || circ_type_code || class FROM circ_type_sort ORDER BY 1"},
    {"OperatorGrants",
     [] {
         // A modal editor for operator 0002; load must succeed before its rights can be edited.
         auto editor =
             std::make_unique<frmUserEdit>(ModalEditor::Modify, QStringList{QStringLiteral("0002")});
         EXPECT_TRUE(editor->load());
         return editor;
     },
     [](QWidget& w) {
         auto& editor = as<frmUserEdit>(w);
         auto* rights = editor.findChild<QTabWidget*>(QStringLiteral("sstRights"));
         // The tick in row 0 of the rights table on tab 5 is flipped whatever its state, so the
         // save has something to change.
         QTableWidgetItem* tick =
             qobject_cast<QTableWidget*>(rights->widget(5))->item(0, frmUserEdit::Ticked);
         tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
         // For this editor, accept is the save step.
         editor.accept();
     },
     "DELETE FROM user_location WHERE wkr_no = '0002' AND location = 'CFB'",
     "SELECT 'a' || modu_code FROM user_auth_lst WHERE wkr_no = '0002' UNION ALL SELECT 'c' || comp_name "
     "FROM "
     "user_comp_lst WHERE wkr_no = '0002' UNION ALL SELECT 'l' || location FROM user_location WHERE wkr_no = "
     "'0002' ORDER BY 1"},
};

class RewrittenSetWindows : public testsupport::WindowTest {
protected:
    // The window and the second connection are released before the base fixture's teardown runs.
    void TearDown() override {
        window.reset();
        other.reset();
        WindowTest::TearDown();
    }

    void openEach(const RewriteCase& c) {
        // Messages are cleared after opening, so only messages from the save are checked.
        window = c.open();
        messages.clear();
    }
    // Another workstation: its own session on the same database, committing at once.
    void commitElsewhere(const char* statement) {
        // The second connection is made on first use and reused by every later commit in the same
        // test.
        if (!other)
            other = database->connect();
        other->execute(QString::fromUtf8(statement));
    }
    // Looks for the fixed text saying the set was changed by another workstation and must be
    // reloaded before saving.
    bool refusalShown() const {
        for (const auto& shown : messages.shown()) {
            if (shown.text.contains(QStringLiteral("已被其他工作站修改，请重新载入后再保存")))
                return true;
        }
        return false;
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<vellum::db::Engine> other;
};

TEST_P(RewrittenSetWindows, SaveAfterAnotherWorkstationChangedTheSetIsRefusedAndWritesNothing) {
    for (const RewriteCase& c : Cases) {
        SCOPED_TRACE(c.name);
        openEach(c);
        // The commit falls after the window read its set and before its own change.
        commitElsewhere(c.otherChange);
        const QStringList theirs = column(QString::fromUtf8(c.rows));
        // log_detl is counted so a refused save is shown to write no log row either.
        const int logged = static_cast<int>(number(QStringLiteral("SELECT count(*) FROM log_detl")));
        c.changeAndSave(*window);
        EXPECT_TRUE(refusalShown());
        // The stored set must be exactly what the other workstation left.
        EXPECT_EQ(column(QString::fromUtf8(c.rows)), theirs);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM log_detl")), logged);
        window.reset();
    }
}

TEST_P(RewrittenSetWindows, SaveGoesThroughWhenOnlyOtherRowsChanged) {
    for (const RewriteCase& c : Cases) {
        SCOPED_TRACE(c.name);
        openEach(c);
        // An update of parameter 25, then a press row added and removed again, so the press table
        // ends as it began.
        commitElsewhere("UPDATE sys_comm_para SET sys_para_value = 'x' WHERE sys_para_code = '25'");
        commitElsewhere("INSERT INTO press (press_code, press_name) VALUES ('Z9', '别处出版社')");
        commitElsewhere("DELETE FROM press WHERE press_code = 'Z9'");
        // before is read after those commits, so any difference below can only come from the
        // window's own save.
        const QStringList before = column(QString::fromUtf8(c.rows));
        c.changeAndSave(*window);
        EXPECT_FALSE(refusalShown());
        EXPECT_NE(column(QString::fromUtf8(c.rows)), before) << "the window's own change is stored";
        window.reset();
    }
}

// After a refusal the librarian reloads; the next save then goes through and keeps the other change.
TEST_P(RewrittenSetWindows, ReloadAfterARefusalShowsTheOtherChangeAndSavesOverIt) {
    // Only the system parameters case is used. The queued MsgOk answers the refusal, and the check
    // below shows the window then holds the other workstation's library name.
    openEach(Cases[0]);
    commitElsewhere(Cases[0].otherChange);
    messages.answerNext(MsgOk);
    Cases[0].changeAndSave(*window);
    ASSERT_TRUE(refusalShown());
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("txtLibraryName"))->text(),
              QStringLiteral("他馆"));
    messages.clear();
    // This second save works on the reloaded set, so it goes through and leaves code 01 as the
    // other workstation set it, beside 1234 in code 05.
    Cases[0].changeAndSave(*window);
    EXPECT_FALSE(refusalShown());
    EXPECT_EQ(
        column(QStringLiteral("SELECT sys_para_value FROM sys_comm_para WHERE sys_para_code IN ('01','05') "
                              "ORDER BY sys_para_code")),
        (QStringList{QStringLiteral("他馆"), QStringLiteral("1234")}));
}

// A modify stores one row; the last save of a row wins, but a row deleted elsewhere is not stored again.
TEST_P(RewrittenSetWindows, ModifyOfARowDeletedElsewhereSaysItIsGoneAndStoresNothing) {
    // Each case gives a list window, a code that exists, the table and key column to delete it
    // from, and the exact message expected.
    const struct {
        const char* name;
        std::function<std::unique_ptr<ListWindow>()> open;
        const char* code;
        const char* table;
        const char* keyColumn;
        const char* gone;
    } cases[] = {
        {"Rule", [] { return std::make_unique<testsupport::Opened<frmRuleEdit>>(); }, "0000000007",
         "circ_rule", "rule_no", "借阅规则 0000000007已被其他工作站删除，本次修改未保存。"},
        {"ReaderType", [] { return std::make_unique<testsupport::Opened<frmReaderType>>(); }, "88",
         "reader_type", "redr_type_code", "读者类型 88已被其他工作站删除，本次修改未保存。"},
    };
    // Reader type 88 is inserted first so the second case has a row to find; the ASSERT below
    // checks that each code is listed.
    execute(
        QStringLiteral("INSERT INTO reader_type (redr_type_code, redr_type_name) VALUES ('88', '临时类型')"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ListWindow> list = c.open();
        const QString code = QString::fromLatin1(c.code);
        list->setCurrentRow(list->findRow({code}));
        ASSERT_GE(list->currentRow(), 0);
        const QString deletion = QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'")
                                     .arg(QLatin1String(c.table), QLatin1String(c.keyColumn), code);
        // The driver acts on the next editor opened: it deletes the row elsewhere while the editor
        // is open, then accepts the editor.
        const auto driver = testsupport::onNextEditor([&](ListEditor& editor) {
            commitElsewhere(qPrintable(deletion));
            editor.accept();
        });
        messages.clear();
        // Modify opens the editor, which sets off the driver above.
        list->subOperate(QStringLiteral("Modify"));
        // The deleted row must not be stored again by the modify.
        EXPECT_TRUE(column(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = '%3'")
                               .arg(QLatin1String(c.keyColumn), QLatin1String(c.table), code))
                        .isEmpty());
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().back().text, QString::fromUtf8(c.gone));
        // The list no longer finds the code after the refusal.
        EXPECT_LT(list->findRow({code}), 0) << "the list is read again";
    }
}

// Each test above runs once for every engine testEngines returns, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, RewrittenSetWindows, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
