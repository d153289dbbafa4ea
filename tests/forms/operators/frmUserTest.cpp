/*
 * Tests the operator administration window frmUser and its editor frmUserEdit against the demo
 * operators, once per test engine, plus a server-only variant that also keeps login roles in step.
 * Most tests call run or openOn: these register a fill callback with testsupport::onNextEditor,
 * which runs it on the next editor opened, then issue a window command and read back whether the
 * editor stayed open and what its caption was. Stored results are checked through lib_worker and
 * the three grant tables user_auth_lst, user_comp_lst and user_location, counted per operator. Log
 * rows are checked by type, and the window's messages through lastMessage. The secured fixture
 * first secures the server, then actAsManager reconnects as 0001's login role before any save.
 */
#include "operators/frmUser.h"

#include "DbError.h"
#include "Engine.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "OraObjects.h"
#include "PasswordHash.h"
#include "Rights.h"
#include "RuntimeEnv.h"
#include "SelectResultModel.h"
#include "ServerRoles.h"
#include "basLibCommon.h"
#include "operators/frmUserEdit.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// These helpers find editor widgets by object name and type; findChild gives null when no child
// matches both.
QLineEdit* lineOf(const QWidget& editor, const char* name) {
    return editor.findChild<QLineEdit*>(QLatin1String(name));
}
QCheckBox* tickOf(const QWidget& editor, const char* name) {
    return editor.findChild<QCheckBox*>(QLatin1String(name));
}
QTabWidget* rightsTabs(const QWidget& editor) {
    return editor.findChild<QTabWidget*>(QStringLiteral("sstRights"));
}
// The page is cast to a table; qobject_cast yields null if the tab holds some other widget.
QTableWidget* rightsGrid(const QWidget& editor, int tab) {
    return qobject_cast<QTableWidget*>(rightsTabs(editor)->widget(tab));
}
QListWidget* workstations(const QWidget& editor) {
    return editor.findChild<QListWidget*>(QStringLiteral("lstComputers"));
}
QTreeWidget* locations(const QWidget& editor) {
    return editor.findChild<QTreeWidget*>(QStringLiteral("tvLocations"));
}
// The tick of location CFB in the tree (its node holds "L" and the code).
Qt::CheckState cfbTick(const QWidget& editor) {
    // Walks the whole tree depth-first and matches the stored data, not the shown text.
    for (QTreeWidgetItemIterator it(locations(editor)); *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("LCFB"))
            return (*it)->checkState(0);
    }
    // Not found yields PartiallyChecked, a state the callers never expect, so a missing CFB node
    // fails their comparisons.
    return Qt::PartiallyChecked;
}

// Each ticked business type adds its digit in order, from 1 to 5, and a system user adds 6. With
// nothing at all the code is one blank. For example, types 3 and 5 ticked plus system give "356"
// and the names "典藏,期刊"; the system flag adds no name.
TEST(BusinessTypeCode, DigitsInOrderThenTheSystemUserDigit) {
    const struct {
        BusinessTypes types;
        bool system;
        const char* code;
        const char* names;
    } cases[] = {
        {{false, false, false, false, false}, false, " ", ""},
        {{true, true, false, false, false}, false, "12", "采访,编目"},
        {{false, false, true, false, true}, true, "356", "典藏,期刊"},
        {{false, false, false, false, false}, true, "6", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(businessTypeCode(c.types, c.system), QString::fromUtf8(c.code));
        EXPECT_EQ(businessTypeNames(c.types), QString::fromUtf8(c.names));
    }
}

// The demo operators: 0001 a system user, 0002 to 0006 with their own grants, 0005 disabled.
class UserWindow : public testsupport::OpenWindowTest<frmUser> {
protected:
    using Fill = std::function<void(frmUserEdit&)>;

    // The fill runs on the next editor opened, cast to frmUserEdit, during subOperate. The outcome
    // is read only after subOperate returns, while driver is still alive.
    testsupport::EditorOutcome run(const char* command, const Fill& fill) {
        const auto driver = testsupport::onNextEditor(
            [&fill](ListEditor& editor) { fill(static_cast<frmUserEdit&>(editor)); });
        window->subOperate(QString::fromLatin1(command));
        return driver->outcome;
    }
    testsupport::EditorOutcome openOn(const char* number, const char* command, const Fill& fill) {
        // Show-all is ticked first so that disabled operators such as 0005 can be found as well.
        window->showAll()->setChecked(true);
        window->setCurrentRow(window->findRow({QString::fromLatin1(number)}));
        return run(command, fill);
    }
    static Fill person(const QString& number, const QString& name) {
        // Captures by value, so the returned Fill stays valid after the caller's strings are gone.
        return [=](frmUserEdit& editor) {
            lineOf(editor, "txtNo")->setText(number);
            lineOf(editor, "txtName")->setText(name);
        };
    }
    QString lastMessage() const {
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }
    // value(0) gives an empty string if the query returns no row.
    QString count(const QString& table, const char* number) {
        return column(QStringLiteral("SELECT count(*) FROM %1 WHERE wkr_no = '%2'")
                          .arg(table, QLatin1String(number)))
            .value(0);
    }
    QString storedPassword(const char* number) {
        return column(QStringLiteral("SELECT password FROM lib_worker WHERE wkr_no = '%1'")
                          .arg(QLatin1String(number)))
            .value(0);
    }
    // Counts in a fixed order: user_auth_lst, user_comp_lst, user_location.
    QStringList grants(const char* number) {
        QStringList out;
        for (const char* table : {"user_auth_lst", "user_comp_lst", "user_location"})
            out << count(QLatin1String(table), number);
        return out;
    }
    // Row counts of modu_attr_lst, loca_comp_lst and location_lst, in the same order as grants(),
    // so an operator granted everything compares equal.
    QStringList everything() {
        return {column(QStringLiteral("SELECT count(*) FROM modu_attr_lst")).value(0),
                column(QStringLiteral("SELECT count(*) FROM loca_comp_lst")).value(0),
                column(QStringLiteral("SELECT count(*) FROM location_lst")).value(0)};
    }
    // Concatenates every file under the test folder, including subfolders; files that fail to open
    // are skipped.
    QString logFileText() {
        QString text;
        QDirIterator files(folder->path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
};

TEST_P(UserWindow, DisabledOperatorsAreHiddenOrRedByTheShowAllTick) {
    // A negative row means not listed: the disabled 0005 is hidden until show-all is ticked.
    EXPECT_LT(window->findRow({QStringLiteral("0005")}), 0);
    window->showAll()->setChecked(true);
    const int disabled = window->findRow({QStringLiteral("0005")});
    ASSERT_GE(disabled, 0);
    const auto colour = [this](int row) {
        return window->model().data(window->model().index(row, frmUser::Name), Qt::ForegroundRole);
    };
    // Only the Name cell of a disabled row carries a foreground colour; enabled rows have none at
    // all.
    EXPECT_EQ(colour(disabled).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(colour(window->findRow({QStringLiteral("0001")})).isValid());
    EXPECT_FALSE(window->view()->isColumnHidden(frmUser::Remark));
    EXPECT_TRUE(window->view()->isColumnHidden(1)) << "the password column is never shown";
}

TEST_P(UserWindow, RootIsRefusedForANewOrCopiedNumberAndTheNumberTakesFourCharacters) {
    for (const char* command : {"New", "Copy"}) {
        window->setCurrentRow(window->findRow({QStringLiteral("0002")}));
        // The lower-case number with a trailing blank is still refused, so the check ignores case
        // and surrounding blanks, for New and Copy alike.
        const auto outcome = run(command, person(QStringLiteral("root "), QStringLiteral("某人")));
        EXPECT_TRUE(outcome.stayedOpen) << command;
        EXPECT_EQ(lastMessage(), QStringLiteral("工号不能为ROOT！")) << command;
    }
    run("New", [](frmUserEdit& editor) {
        EXPECT_EQ(lineOf(editor, "txtNo")->maxLength(), 4);
        // maxLength cuts the six typed characters to the first four.
        lineOf(editor, "txtNo")->insert(QStringLiteral("123456"));
        EXPECT_EQ(lineOf(editor, "txtNo")->text(), QStringLiteral("1234"));
        editor.reject();
    });
    // Rejecting the editor stored nothing, so no row carries the test name.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM lib_worker WHERE wkr_name = '某人'")).value(0),
              QStringLiteral("0"));
}

TEST_P(UserWindow, ASystemUserGetsEveryModuleWorkstationAndLocationWhateverTheGridsShow) {
    const int logged = logRows("60016");
    // Ticking chkSystem disables all three grant widgets; whatever they show is ignored when
    // saving.
    const auto outcome = run("New", [](frmUserEdit& editor) {
        lineOf(editor, "txtNo")->setText(QStringLiteral("s1"));
        lineOf(editor, "txtName")->setText(QStringLiteral("系统员"));
        tickOf(editor, "chkSystem")->setChecked(true);
        EXPECT_FALSE(rightsTabs(editor)->isEnabled());
        EXPECT_FALSE(workstations(editor)->isEnabled());
        EXPECT_FALSE(locations(editor)->isEnabled());
    });
    EXPECT_FALSE(outcome.stayedOpen) << lastMessage().toStdString();
    EXPECT_EQ(outcome.caption, QStringLiteral("新增-用户管理"));
    // The number typed as s1 is stored upper-cased as S1.
    EXPECT_EQ(grants("S1"), everything());
    // For a system user with no business type, code1 is just "6"; wkr_flag and wkr_sex follow it,
    // giving "6|1M".
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT code1 || '|' || wkr_flag || wkr_sex FROM lib_worker WHERE wkr_no = 'S1'")),
              QStringList{QStringLiteral("6|1M")});
    EXPECT_EQ(logRows("60016"), logged + 1);
    // After a New, the new operator's row is the current one.
    EXPECT_EQ(window->keyOf(window->currentRow()), QStringList{QStringLiteral("S1")});
}

TEST_P(UserWindow, NoBusinessTypeIsStoredAsOneBlankAndTicksGrantOnlyWhatIsTicked) {
    run("New", [](frmUserEdit& editor) {
        lineOf(editor, "txtNo")->setText(QStringLiteral("N1"));
        lineOf(editor, "txtName")->setText(QStringLiteral("新人"));
        // Tab 5, row 0, is module 6000, the single module this operator is granted.
        rightsGrid(editor, 5)->item(0, frmUserEdit::Ticked)->setCheckState(Qt::Checked);
        workstations(editor)->item(0)->setCheckState(Qt::Checked);
        QTreeWidgetItem* branch = locations(editor)->topLevelItem(0)->child(0);
        // Ticking a branch ticks every location under it.
        branch->setCheckState(0, Qt::Checked);
        for (int i = 0; i < branch->childCount(); ++i) {
            const QTreeWidgetItem* location = branch->child(i);
            EXPECT_TRUE(location != nullptr && location->checkState(0) == Qt::Checked)
                << "a tick goes down the tree";
        }
    });
    // No business type is stored as one blank; the brackets make that blank visible.
    EXPECT_EQ(column(QStringLiteral("SELECT '[' || code1 || ']' FROM lib_worker WHERE wkr_no = 'N1'")),
              QStringList{QStringLiteral("[ ]")});
    EXPECT_EQ(column(QStringLiteral("SELECT modu_code FROM user_auth_lst WHERE wkr_no = 'N1'")),
              QStringList{QStringLiteral("6000")});
    EXPECT_EQ(count(QStringLiteral("user_comp_lst"), "N1"), QStringLiteral("1"));
    EXPECT_NE(count(QStringLiteral("user_location"), "N1"), QStringLiteral("0"));
}

TEST_P(UserWindow, ABranchShowsWhetherAllSomeOrNoneOfItsLocationsAreTickedAndOnlyLocationsAreStored) {
    QString kept;
    const auto outcome = run("New", [&kept](frmUserEdit& editor) {
        person(QStringLiteral("T1"), QStringLiteral("三态"))(editor);
        QTreeWidgetItem* root = locations(editor)->topLevelItem(0);
        QTreeWidgetItem* branch = nullptr;
        // Takes the first branch with at least two locations, so ticking only one of them can
        // leave the branch partial.
        for (int i = 0; branch == nullptr && i < root->childCount(); ++i) {
            if (root->child(i)->childCount() >= 2)
                branch = root->child(i);
        }
        ASSERT_NE(branch, nullptr) << "the demo data has a branch of two locations";
        const int last = branch->childCount() - 1;
        QList<int> all;
        for (int i = 0; i <= last; ++i)
            all << i;
        const auto tickOnly = [branch](const QList<int>& rows) {
            for (int i = 0; i < branch->childCount(); ++i)
                branch->child(i)->setCheckState(0, rows.contains(i) ? Qt::Checked : Qt::Unchecked);
        };
        // No ticks leave both unticked, and one of several ticks makes both partial. Ticking all
        // of a branch's locations ticks the branch, while the root stays partial because its other
        // branches stay unticked.
        const struct {
            QList<int> ticked;
            Qt::CheckState branch;
            Qt::CheckState root;
        } cases[] = {
            {{}, Qt::Unchecked, Qt::Unchecked},
            {{last}, Qt::PartiallyChecked, Qt::PartiallyChecked},
            {all, Qt::Checked, Qt::PartiallyChecked},
        };
        for (const auto& c : cases) {
            tickOnly(c.ticked);
            // Collapsing the branch must not change its derived state.
            branch->setExpanded(false);
            EXPECT_EQ(branch->checkState(0), c.branch) << c.ticked.size() << " ticked";
            EXPECT_EQ(root->checkState(0), c.root) << c.ticked.size() << " ticked";
        }
        tickOnly({last});
        // Ticking a partial branch ticks every location under it, not just the ones still
        // unticked.
        branch->setCheckState(0, Qt::Checked);
        for (int i = 0; i < branch->childCount(); ++i)
            EXPECT_EQ(branch->child(i)->checkState(0), Qt::Checked) << "a partial branch ticked ticks all";
        EXPECT_EQ(branch->checkState(0), Qt::Checked);
        tickOnly({last});
        // Node data is a one-letter kind prefix followed by the code, so mid(1) leaves the
        // location code.
        kept = branch->child(last)->data(0, Qt::UserRole).toString().mid(1);
    });
    EXPECT_FALSE(outcome.stayedOpen) << lastMessage().toStdString();
    // Only the one ticked location is stored: neither the partial branch nor the root adds a row.
    EXPECT_EQ(column(QStringLiteral("SELECT location FROM user_location WHERE wkr_no = 'T1'")),
              QStringList{kept})
        << "the partial branch and the root are not locations";
}

TEST_P(UserWindow, ACopyStartsWithTheSourcesGrantsAndNeverOverwritesAnOperator) {
    const QStringList source = grants("0002");
    // Copying onto the existing number 0003 is refused with EXT103, and 0003's name stays as it
    // was.
    auto outcome = openOn("0002", "Copy", person(QStringLiteral("0003"), QStringLiteral("复制")));
    EXPECT_EQ(outcome.caption, QStringLiteral("复制-用户管理"));
    EXPECT_TRUE(outcome.stayedOpen);
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("EXT103")));
    EXPECT_EQ(column(QStringLiteral("SELECT wkr_name FROM lib_worker WHERE wkr_no = '0003'")),
              QStringList{QStringLiteral("王芳")});
    outcome = openOn("0002", "Copy", [](frmUserEdit& editor) {
        // A copy starts with an empty number and chkValid unticked, but with the source's grants.
        EXPECT_TRUE(lineOf(editor, "txtNo")->text().isEmpty());
        EXPECT_FALSE(tickOf(editor, "chkValid")->isChecked());
        lineOf(editor, "txtNo")->setText(QStringLiteral("0007"));
        lineOf(editor, "txtName")->setText(QStringLiteral("复制"));
    });
    EXPECT_FALSE(outcome.stayedOpen) << lastMessage().toStdString();
    // The copy gets the same grant counts and the same workstation names as 0002.
    EXPECT_EQ(grants("0007"), source);
    EXPECT_EQ(column(QStringLiteral("SELECT comp_name FROM user_comp_lst WHERE wkr_no = '0007' ORDER BY 1")),
              column(QStringLiteral("SELECT comp_name FROM user_comp_lst WHERE wkr_no = '0002' ORDER BY 1")));
}

TEST_P(UserWindow, AnUntouchedPasswordIsKeptATypedOneReplacesItAndTheHashIsNeverShown) {
    // Gives 0002 a known password hash so the tests can check whether it survives.
    execute(QStringLiteral("UPDATE lib_worker SET password = %1 WHERE wkr_no = '0002'")
                .arg(LIB_SQLStr(LIB_HashPassword(QStringLiteral("old")))));
    const QString oldHash = storedPassword("0002");
    openOn("0002", "Modify", [&oldHash](frmUserEdit& editor) {
        // Neither password field is filled on load, and no line edit holds the stored hash.
        EXPECT_TRUE(lineOf(editor, "txtPassword")->text().isEmpty());
        EXPECT_TRUE(lineOf(editor, "txtConfirm")->text().isEmpty());
        for (QLineEdit* field : editor.findChildren<QLineEdit*>())
            EXPECT_FALSE(field->text().contains(oldHash));
        lineOf(editor, "txtName")->setText(QStringLiteral("李明明"));
    });
    EXPECT_EQ(storedPassword("0002"), oldHash);
    // The unchanged hash still accepts OLD for a hash made from old, so the check ignores case.
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("OLD"), storedPassword("0002")));

    openOn("0002", "Modify", [](frmUserEdit& editor) {
        // Surrounding blanks and case are ignored when comparing the confirmation, so " new1 " and
        // "NEW1" match; the stored hash then accepts "new1".
        lineOf(editor, "txtPassword")->setText(QStringLiteral(" new1 "));
        lineOf(editor, "txtConfirm")->setText(QStringLiteral("NEW1"));
    });
    const QString newHash = storedPassword("0002");
    EXPECT_TRUE(LIB_CheckPassword(QStringLiteral("new1"), newHash));
    EXPECT_FALSE(LIB_CheckPassword(QStringLiteral("old"), newHash));
    // The last SQL text carries neither the hash nor the "$argon2" prefix of an Argon2 hash, so
    // the hash is passed outside the statement text.
    EXPECT_FALSE(gstrSQL.contains(newHash));
    EXPECT_FALSE(gstrSQL.contains(QLatin1String("$argon2")));

    openOn("0002", "Modify",
           [](frmUserEdit& editor) { tickOf(editor, "chkClearPassword")->setChecked(true); });
    EXPECT_TRUE(LIB_CheckPassword(QString(), storedPassword("0002"))) << "an empty password on purpose";

    // 0002 holds location CFB, so refusing that value makes this save fail.
    refuseValue(QStringLiteral("user_location"), QStringLiteral("location"), QStringLiteral("CFB"));
    const auto failed = openOn("0002", "Modify", [](frmUserEdit& editor) {
        lineOf(editor, "txtPassword")->setText(QStringLiteral("third"));
        lineOf(editor, "txtConfirm")->setText(QStringLiteral("third"));
    });
    // After the failed save, the hash appears in neither the last SQL, the last error nor any log
    // file.
    EXPECT_TRUE(failed.stayedOpen);
    EXPECT_FALSE(gstrSQL.contains(QLatin1String("$argon2")));
    EXPECT_FALSE(gLastErr.description.contains(QLatin1String("$argon2")));
    EXPECT_FALSE(logFileText().contains(QLatin1String("$argon2")));
    EXPECT_FALSE(logFileText().contains(newHash));
}

TEST_P(UserWindow, AFailureInTheMiddleOfASaveLeavesAllFourTablesAsTheyWere) {
    const auto snapshot = [this] {
        // Names, numbers and code1 of every operator, plus the row counts of the three grant
        // tables.
        return column(QStringLiteral("SELECT wkr_no || wkr_name || code1 FROM lib_worker ORDER BY 1")) +
               column(QStringLiteral("SELECT count(*) FROM user_auth_lst")) +
               column(QStringLiteral("SELECT count(*) FROM user_comp_lst")) +
               column(QStringLiteral("SELECT count(*) FROM user_location"));
    };
    const QStringList before = snapshot();
    const int logged = logRows("60016") + logRows("60017");
    // The save fails while writing user_location: 0003's save fails there, and so does the system
    // user F1's, because it is given every location.
    refuseValue(QStringLiteral("user_location"), QStringLiteral("location"), QStringLiteral("ZWLT"));
    const auto modified = openOn("0003", "Modify", [](frmUserEdit& editor) {
        lineOf(editor, "txtName")->setText(QStringLiteral("改名"));
        rightsGrid(editor, 0)->item(0, frmUserEdit::Ticked)->setCheckState(Qt::Checked);
    });
    EXPECT_TRUE(modified.stayedOpen);
    const auto added = run("New", [](frmUserEdit& editor) {
        lineOf(editor, "txtNo")->setText(QStringLiteral("F1"));
        lineOf(editor, "txtName")->setText(QStringLiteral("失败"));
        tickOf(editor, "chkSystem")->setChecked(true);
    });
    EXPECT_TRUE(added.stayedOpen);
    // Neither the failed Modify nor the failed New changed any of the four tables or added a log
    // row.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(logRows("60016") + logRows("60017"), logged);
}

TEST_P(UserWindow, NobodyLocksThemselvesOutAndRootIsNeverDeleted) {
    // Makes 0001 the logged-in operator for the checks below.
    gstrOperNo = QStringLiteral("0001");
    const struct {
        const char* number;
        const char* message;
    } deletes[] = {{"ROOT", "不能删除ROOT用户！"}, {"0001", "不能删除当前登录的用户！"}};
    for (const auto& d : deletes) {
        window->setCurrentRow(window->findRow({QString::fromLatin1(d.number)}));
        window->subOperate(QStringLiteral("Delete"));
        EXPECT_EQ(lastMessage(), QString::fromUtf8(d.message));
    }
    EXPECT_EQ(
        column(QStringLiteral("SELECT count(*) FROM lib_worker WHERE wkr_no IN ('ROOT','0001')")).value(0),
        QStringLiteral("2"));

    const struct {
        Fill change;
        const char* message;
    } edits[] = {
        {[](frmUserEdit& editor) { tickOf(editor, "chkValid")->setChecked(false); },
         "不能停用当前登录的用户！"},
        {[](frmUserEdit& editor) {
             tickOf(editor, "chkSystem")->setChecked(false);
             rightsTabs(editor)->setCurrentIndex(5);
             // Unticks every right on tab 5, which includes 6007, the right the refusal message
             // names.
             editor.tickCurrentTab(false);
         },
         "不能取消当前登录用户的用户管理权限（6007）！"},
    };
    for (const auto& e : edits) {
        EXPECT_TRUE(openOn("0001", "Modify", e.change).stayedOpen);
        EXPECT_EQ(lastMessage(), QString::fromUtf8(e.message));
    }
    // After the refused edits, 0001 still holds every module.
    EXPECT_EQ(count(QStringLiteral("user_auth_lst"), "0001"), everything().value(0));
}

TEST_P(UserWindow, RootKeepsEveryGrantAndPassesEveryRightCheckWithoutRows) {
    const int logged = logRows("60017");
    // No right rows are loaded at all, yet every code passes the right check, even 9999.
    gEnv.rightRows = SelectResult();
    for (const char* right : {"6000", "6007", "4017", "9999"})
        EXPECT_TRUE(LIB_HasRight(QString::fromLatin1(right))) << right;
    // For ROOT the rights, the system and valid ticks, and the number cannot be changed.
    openOn("ROOT", "Modify", [](frmUserEdit& editor) {
        EXPECT_FALSE(rightsTabs(editor)->isEnabled());
        EXPECT_FALSE(tickOf(editor, "chkSystem")->isEnabled());
        EXPECT_FALSE(tickOf(editor, "chkValid")->isEnabled());
        EXPECT_TRUE(lineOf(editor, "txtNo")->isReadOnly());
    });
    // Saving ROOT stores every grant and writes exactly one log row of type 60017.
    EXPECT_EQ(grants("ROOT"), everything());
    EXPECT_EQ(logRows("60017"), logged + 1);
}

// Deleting a location leaves its workstations without one; their grants are still the operator's.
TEST_P(UserWindow, AWorkstationWithoutALocationIsShownAndKeepsItsGrant) {
    // Takes CFB's workstations out of any location while their grants to operators stay.
    execute(QStringLiteral("UPDATE loca_comp_lst SET location = NULL WHERE location = 'CFB'"));
    const QString before = count(QStringLiteral("user_comp_lst"), "0002");
    ASSERT_EQ(column(QStringLiteral("SELECT comp_name FROM user_comp_lst WHERE wkr_no = '0002' AND "
                                    "comp_name = 'CF-01'")),
              QStringList{QStringLiteral("CF-01")});
    const auto outcome = openOn("0002", "Modify", [](frmUserEdit& editor) {
        // Starts-with matching because the shown text ends with a marker for a workstation without
        // a location.
        const auto shown = workstations(editor)->findItems(QStringLiteral("CF-01"), Qt::MatchStartsWith);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front()->text().endsWith(QStringLiteral("（无馆藏地）")));
        EXPECT_EQ(shown.front()->checkState(), Qt::Checked);
    });
    // The save goes through and keeps that workstation's grant and the count unchanged.
    EXPECT_FALSE(outcome.stayedOpen);
    EXPECT_EQ(count(QStringLiteral("user_comp_lst"), "0002"), before);
    EXPECT_EQ(column(QStringLiteral("SELECT comp_name FROM user_comp_lst WHERE wkr_no = '0002' AND "
                                    "comp_name = 'CF-01'")),
              QStringList{QStringLiteral("CF-01")});
}

TEST_P(UserWindow, ModifyOfAnOperatorDeletedElsewhereSaysItIsGoneAndStoresNothing) {
    const auto outcome = openOn("0004", "Modify", [this](frmUserEdit& editor) {
        lineOf(editor, "txtName")->setText(QStringLiteral("改名"));
        // The other connection deletes 0004 from all four tables while the editor is open, before
        // OK is pressed.
        const auto other = database->connect();
        for (const char* table : {"user_auth_lst", "user_comp_lst", "user_location", "lib_worker"})
            other->execute(QStringLiteral("DELETE FROM %1 WHERE wkr_no = '0004'").arg(QLatin1String(table)));
    });
    EXPECT_TRUE(column(QStringLiteral("SELECT wkr_no FROM lib_worker WHERE wkr_no = '0004'")).isEmpty());
    EXPECT_EQ(lastMessage(), QStringLiteral("用户 0004已被其他工作站删除，本次修改未保存。"));
    // No log row of type 60017 exists at all, so the refused Modify logged nothing.
    EXPECT_EQ(logRows("60017"), 0);
}

// The librarian chooses to reload: the grants show what the other workstation stored, the fields
// stay as typed, and the next OK stores both.
TEST_P(UserWindow, GrantsChangedElsewhereAreReloadedInTheOpenEditor) {
    // The editor is built and loaded directly, without the window, so that it can be accepted
    // twice.
    frmUserEdit editor(ModalEditor::Modify, {QStringLiteral("0002")});
    ASSERT_TRUE(editor.load());
    ASSERT_EQ(cfbTick(editor), Qt::Checked);
    lineOf(editor, "txtName")->setText(QStringLiteral("改名"));
    database->connect()->execute(
        QStringLiteral("DELETE FROM user_location WHERE wkr_no = '0002' AND location = 'CFB'"));
    // Answers OK to the next prompt shown, which leads the editor to reload the changed grants.
    messages.answerNext(MsgOk);
    // Shown first so that isVisible tells whether accept closed it.
    editor.show();
    // The first accept notices the grant changed elsewhere: it stores nothing, reloads the grants
    // and keeps the typed name.
    editor.accept();
    ASSERT_TRUE(editor.isVisible()) << "refused, and still open";
    EXPECT_EQ(lineOf(editor, "txtName")->text(), QStringLiteral("改名"));
    EXPECT_EQ(cfbTick(editor), Qt::Unchecked) << "the grant as stored now";
    // The second accept stores the typed name together with the reloaded grants.
    editor.accept();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(column(QStringLiteral("SELECT wkr_name FROM lib_worker WHERE wkr_no = '0002'")),
              QStringList{QStringLiteral("改名")});
    EXPECT_TRUE(column(QStringLiteral("SELECT location FROM user_location WHERE wkr_no = '0002' AND "
                                      "location = 'CFB'"))
                    .isEmpty());
}

TEST_P(UserWindow, TabKeepsItsOrderThroughTheFields) {
    frmUserEdit editor(ModalEditor::New, {});
    ASSERT_TRUE(editor.load());
    QStringList order;
    // Follows the focus chain from txtNo and keeps only widgets reachable by Tab, until six are
    // collected.
    for (QWidget* w = lineOf(editor, "txtNo"); order.size() < 6; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
    }
    EXPECT_EQ(order, (QStringList{"txtNo", "txtPassword", "txtConfirm", "chkClearPassword", "txtIdCard",
                                  "txtName"}));
}

TEST_P(UserWindow, DeleteRemovesTheOperatorWithItsGrantsAndLogsIt) {
    window->setCurrentRow(window->findRow({QStringLiteral("0002")}));
    // Confirms the delete prompt.
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(grants("0002"), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_LT(window->findRow({QStringLiteral("0002")}), 0);
    // The newest delete log row holds the number and the name, joined by "|".
    EXPECT_EQ(
        column(QStringLiteral("SELECT data1 || '|' || data2 FROM log_detl WHERE log_type = '60018'")).last(),
        QStringLiteral("0002|李明"));
}

// A second client holds a new number in an open transaction; this one waits for it and then refuses.
TEST_P(UserWindow, TwoClientsSavingTheSameNewNumberAtOnceStoreItOnce) {
    // The other thread inserts 0099 in an open transaction, signals, and commits 300 ms later.
    // This client's save waits for that commit and is then refused with EXT103, leaving the first
    // name stored.
    std::promise<void> claimed;
    std::thread other([this, &claimed] {
        const std::unique_ptr<vellum::db::Engine> engine = database->connect();
        engine->begin();
        engine->execute(QStringLiteral("INSERT INTO lib_worker (wkr_no, wkr_name) VALUES ('0099', '先到')"));
        claimed.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        engine->commit();
    });
    claimed.get_future().wait();
    const auto outcome = run("New", person(QStringLiteral("0099"), QStringLiteral("后到")));
    other.join();
    EXPECT_TRUE(outcome.stayedOpen);
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("EXT103")));
    EXPECT_EQ(column(QStringLiteral("SELECT wkr_name FROM lib_worker WHERE wkr_no = '0099'")),
              QStringList{QStringLiteral("先到")});
}

INSTANTIATE_TEST_SUITE_P(Engines, UserWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

// The demo database on a server that enforces the rights; the window runs as operator 0001 (every right)
// once actAsManager has switched the session to 0001's login role.
class SecuredUserWindow : public UserWindow, protected testsupport::SecuredServerState {
protected:
    void SetUp() override {
        // Secures the server only if the base setup neither skipped nor failed.
        UserWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        secure(*database);
    }

    void actAsManager() {
        // Reconnects as 0001's login role with its first password; LIB_DB_Connect returns 0 on
        // success, and the server must then enforce rights.
        gEnv.dbUser = role("0001");
        gEnv.dbPassword = firstPassword("0001");
        ASSERT_EQ(LIB_DB_Connect(), 0) << gLastErr.description.toStdString();
        ASSERT_TRUE(LIB_ServerEnforcesRights());
        gstrOperNo = QStringLiteral("0001");
    }

    // Asks pg_roles through the admin connection, not through the session under test.
    bool roleExists(const char* number) {
        return admin->query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {role(number)})
                   .rowCount > 0;
    }
    // Asks the server whether the operator's role is a member of the role for that right.
    bool holdsRight(const char* number, const char* right) {
        return admin
            ->query(QStringLiteral("SELECT vellum_is_member(?, ?)"),
                    {role(number), vellum::schema::rightRoleName(databaseName, QLatin1String(right))})
            .at(0, 0)
            .toBool();
    }
    // Any failure other than a denied logon is reported as a test failure, not just as false.
    bool logsIn(const char* number, const QString& password) {
        try {
            database->connectAs(role(number), password);
            return true;
        } catch (const vellum::db::DbError& e) {
            EXPECT_EQ(e.oraNumber(), vellum::db::ora::LogonDenied) << e.what();
            return false;
        }
    }
    // Sets the tick on every row whose module code matches, on every rights tab.
    static void tickRight(frmUserEdit& editor, const QString& code, bool ticked) {
        for (int tab = 0; tab < frmUserEdit::RightsTabCount; ++tab) {
            QTableWidget* grid = rightsGrid(editor, tab);
            for (int row = 0; row < grid->rowCount(); ++row) {
                if (grid->item(row, frmUserEdit::ModuCode)->text() == code)
                    grid->item(row, frmUserEdit::Ticked)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    // Types the same text in both fields so the confirmation matches.
    static Fill password(const QString& typed) {
        return [typed](frmUserEdit& editor) {
            lineOf(editor, "txtPassword")->setText(typed);
            lineOf(editor, "txtConfirm")->setText(typed);
        };
    }
};

TEST_P(SecuredUserWindow, EverySaveKeepsTheOperatorsLoginRoleInStep) {
    actAsManager();
    const auto refused = run("New", [](frmUserEdit& editor) {
        // On this server the clear-password tick is disabled, and a New without a password is
        // refused.
        EXPECT_FALSE(tickOf(editor, "chkClearPassword")->isEnabled()) << "the server takes no empty password";
        person(QStringLiteral("0101"), QStringLiteral("新人"))(editor);
    });
    EXPECT_TRUE(refused.stayedOpen);
    EXPECT_EQ(lastMessage(), QStringLiteral("密码不能为空！"));

    const auto added = run("New", [](frmUserEdit& editor) {
        person(QStringLiteral("0101"), QStringLiteral("新人"))(editor);
        password(QStringLiteral("ERST1"))(editor);
        tickRight(editor, QStringLiteral("6000"), true);
    });
    ASSERT_FALSE(added.stayedOpen) << lastMessage().toStdString();
    // The new operator's role logs in with the typed password and holds only the ticked right.
    EXPECT_TRUE(logsIn("0101", QStringLiteral("ERST1")));
    EXPECT_TRUE(holdsRight("0101", "6000"));
    EXPECT_FALSE(holdsRight("0101", "6001"));
    // The role's password is not set through SCRAM text in the SQL.
    EXPECT_FALSE(gstrSQL.contains(QLatin1String("SCRAM-SHA-256")));

    // Swapping ticks moves the role from right 6000 to 6001 while keeping its password.
    openOn("0101", "Modify", [](frmUserEdit& editor) {
        tickRight(editor, QStringLiteral("6000"), false);
        tickRight(editor, QStringLiteral("6001"), true);
    });
    EXPECT_FALSE(holdsRight("0101", "6000"));
    EXPECT_TRUE(holdsRight("0101", "6001"));
    EXPECT_TRUE(logsIn("0101", QStringLiteral("ERST1"))) << "an untouched password stays the role's";

    openOn("0101", "Modify", password(QStringLiteral("ZWEIT2")));
    EXPECT_FALSE(logsIn("0101", QStringLiteral("ERST1")));
    EXPECT_TRUE(logsIn("0101", QStringLiteral("ZWEIT2")));

    // Unticking chkValid stops the role from logging in.
    openOn("0101", "Modify", [](frmUserEdit& editor) { tickOf(editor, "chkValid")->setChecked(false); });
    EXPECT_FALSE(logsIn("0101", QStringLiteral("ZWEIT2"))) << "a disabled operator's role cannot log in";

    window->setCurrentRow(window->findRow({QStringLiteral("0101")}));
    messages.answerNext(MsgOk);
    // Deleting the operator also drops its role.
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(count(QStringLiteral("lib_worker"), "0101"), QStringLiteral("0"));
    EXPECT_FALSE(roleExists("0101"));
}

TEST_P(SecuredUserWindow, TheOperatorsOwnNewPasswordIsTheSessionsFromThenOn) {
    actAsManager();
    // 0001 changes its own password while logged in as 0001.
    openOn("0001", "Modify", password(QStringLiteral("EIGEN1")));
    EXPECT_TRUE(logsIn("0001", QStringLiteral("EIGEN1")));
    // The reconnection succeeds and runs as 0001's role, so the session now uses the new password.
    ASSERT_EQ(LIB_DB_Connect(), 0) << "the reconnection after a lost session";
    EXPECT_EQ(gOraDatabase->engine().query(QStringLiteral("SELECT current_user")).at(0, 0).toString(),
              role("0001"));
}

// The server refuses its part of a save: the operator's rows and its role stay as they were, and a
// refusal for want of a grant says so.
TEST_P(SecuredUserWindow, ASaveTheServerRefusesLeavesTheRowsAndTheRoleAsTheyWere) {
    // The server's own part of saving 0102 is refused.
    refuseValue(QStringLiteral("operator_login"), QStringLiteral("wkr_no"), QStringLiteral("0102"));
    actAsManager();
    const auto added = run("New", [](frmUserEdit& editor) {
        person(QStringLiteral("0102"), QStringLiteral("不成"))(editor);
        password(QStringLiteral("ERST1"))(editor);
    });
    EXPECT_TRUE(added.stayedOpen);
    EXPECT_EQ(count(QStringLiteral("lib_worker"), "0102"), QStringLiteral("0"));
    // The whole save is rolled back: no lib_worker row and no role.
    EXPECT_FALSE(roleExists("0102")) << "the role made before the refusal went with the transaction";

    // Takes execute on vellum_sync_operator away from the role for right 6007, so the server
    // refuses 0002's save for want of a grant.
    admin->execute(QStringLiteral("REVOKE EXECUTE ON FUNCTION vellum_sync_operator(text, text) FROM %1")
                       .arg(vellum::schema::quotedIdentifier(
                           vellum::schema::rightRoleName(databaseName, QStringLiteral("6007")))));
    const QStringList before = grants("0002");
    const auto modified = openOn("0002", "Modify", [](frmUserEdit& editor) {
        lineOf(editor, "txtName")->setText(QStringLiteral("改名"));
        tickRight(editor, QStringLiteral("6001"), true);
        password(QStringLiteral("ZWEIT2"))(editor);
    });
    EXPECT_TRUE(modified.stayedOpen);
    // A missing grant gets its own message.
    EXPECT_EQ(lastMessage(), QStringLiteral("缺少功能权限：服务器拒绝了此操作，请与系统管理员联系。"));
    // Name, grants, role membership and password all stay as they were before the refused save.
    EXPECT_EQ(column(QStringLiteral("SELECT wkr_name FROM lib_worker WHERE wkr_no = '0002'")),
              QStringList{QStringLiteral("李明")});
    EXPECT_EQ(grants("0002"), before);
    EXPECT_FALSE(holdsRight("0002", "6001"));
    EXPECT_TRUE(logsIn("0002", firstPassword("0002")));
}

// Only the postgresql engine enforces rights, so this suite runs on it alone.
INSTANTIATE_TEST_SUITE_P(Server, SecuredUserWindow, testing::Values(std::string("postgresql")),
                         testsupport::engineName);

} // namespace
