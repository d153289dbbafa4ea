/*
 * Tests the new-book classification template window and its sub-class editor. Sub-classes live in
 * stat_type_detl, and their class lists live in stat_cls_comp, keyed by statistics type.
 * testsupport::onNextEditor runs a callback on the next ListEditor the window opens and records
 * the outcome: whether it opened, whether it stayed open, and its caption. NewBookWindow works on
 * template N01. NewBookTemplateSets opens the same window class under two registered names, over
 * N01 and N02, to check that each only reads and writes its own rows. The failure tests check that
 * a refused insert leaves both tables as they were and keeps the editor open.
 */
#include "codes/frmNewBook.h"

#include "CodeCache.h"
#include "WindowRegistry.h"
#include "basLibCommon.h"
#include "codes/frmNewClsComp.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// One class list for the editor: a scheme id and the list text, such as "01" and "TP,TN".
struct ClassList {
    const char* scheme;
    const char* list;
};

// Looks up the editor's name field and its list grid by object name; each lookup returns null when
// absent.
QLineEdit* nameField(const ListEditor& editor) {
    return editor.findChild<QLineEdit*>(QStringLiteral("txtName"));
}
QTableWidget* grid(const ListEditor& editor) {
    return editor.findChild<QTableWidget*>(QStringLiteral("spdClsComp"));
}

// The demo template holds sub-classes 01 to 04; scheme 01 is the Chinese library classification.
class NewBookWindow : public testsupport::OpenWindowTest<frmNewBook> {
protected:
    // Builds a callback for onNextEditor that fills the editor: it sets the name, optionally
    // empties the list grid, then adds each list through addClassList. It captures by value
    // because it runs later, once the editor opens. replaceLists is needed for Modify, where the
    // stored lists are loaded first.
    static std::function<void(ListEditor&)> subClass(const QString& name, std::vector<ClassList> lists,
                                                     bool replaceLists = false) {
        return [=](ListEditor& editor) {
            nameField(editor)->setText(name);
            if (replaceLists)
                grid(editor)->setRowCount(0);
            for (const ClassList& l : lists)
                static_cast<frmNewClsComp&>(editor).addClassList(QLatin1String(l.scheme),
                                                                 QString::fromUtf8(l.list));
        };
    }
    // The driver must be registered before New opens the editor. An editor that closed means the
    // save was accepted.
    void addSubClass(const QString& name, std::vector<ClassList> lists) {
        const auto driver = testsupport::onNextEditor(subClass(name, std::move(lists)));
        window->subOperate(QStringLiteral("New"));
        EXPECT_FALSE(driver->outcome.stayedOpen) << name.toStdString();
    }
    // Sub-class codes of N01 only, sorted.
    QStringList codes() {
        return column(QStringLiteral(
            "SELECT sub_stat_code FROM stat_type_detl WHERE stat_type_code = 'N01' ORDER BY 1"));
    }
    // Class lists of one N01 sub-class as "scheme:list".
    QStringList lists(const char* code) {
        return column(
            QStringLiteral("SELECT cls_id || ':' || comp_cls FROM stat_cls_comp WHERE stat_type_code = 'N01' "
                           "AND sub_stat_code = '%1' ORDER BY 1")
                .arg(QLatin1String(code)));
    }
    QString help() const { return window->findChild<QLabel*>(QStringLiteral("lblHelp"))->text(); }
};

// Empties N01 and adds ten sub-classes. Codes are zero-padded to two digits, so 1 gives "01" and
// 10 gives "10", which comes after "09". The last one added becomes the current row.
TEST_P(NewBookWindow, CodesStartAt01AndGoOnPast09) {
    EXPECT_TRUE(help().endsWith(QStringLiteral("当前模板共有子类 4 个！"))) << help().toStdString();
    execute(QStringLiteral("DELETE FROM stat_cls_comp"));
    execute(QStringLiteral("DELETE FROM stat_type_detl WHERE stat_type_code = 'N01'"));
    ASSERT_TRUE(window->reload());
    EXPECT_TRUE(help().endsWith(QStringLiteral("目前没有分类模板！")));
    for (int n = 1; n <= 10; ++n)
        addSubClass(QStringLiteral("子类%1").arg(n), {{"01", "A"}});
    QStringList expected;
    for (int n = 1; n <= 10; ++n)
        expected << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(codes(), expected);
    EXPECT_EQ(window->keyOf(window->currentRow()), QStringList{QStringLiteral("10")});
    EXPECT_EQ(window->cell(window->currentRow(), 1), QStringLiteral("子类10"));
}

// The name already belongs to sub-class 01, so the lists join it. Each list is trimmed and
// upper-cased, and a repeat is stored once: " tp,tn " and "TP,TN" both give TP,TN.
TEST_P(NewBookWindow, NewSubClassUnderAnExistingNameAddsToItInUpperCaseAndOnlyOnce) {
    addSubClass(QStringLiteral("计算机与信息技术"),
                {{"01", " tp,tn "}, {"01", "TP,TN"}, {"01", "tp"}, {"04", "004-006"}});
    EXPECT_EQ(codes().size(), 4) << "no second sub-class of that name";
    EXPECT_EQ(lists("01"), (QStringList{QStringLiteral("01:TP"), QStringLiteral("01:TP,TN"),
                                        QStringLiteral("04:004-006")}));
    EXPECT_EQ(window->keyOf(window->currentRow()), QStringList{QStringLiteral("01")});
    EXPECT_EQ(window->classLists().rowCount(), 3) << "the pane shows the lists of the current sub-class";
}

// Modify of 04 loads its name and both stored lists, then replaces them. "f,c93" is stored as
// F,C93.
TEST_P(NewBookWindow, ModifyRenamesAndStoresTheListsAnew) {
    window->setCurrentRow(window->findRow({QStringLiteral("04")}));
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        EXPECT_EQ(nameField(editor)->text(), QStringLiteral("经济管理"));
        EXPECT_EQ(grid(editor)->rowCount(), 2) << "the stored lists are read";
        subClass(QStringLiteral("经济与管理"), {{"01", "f,c93"}}, true)(editor);
    });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_EQ(driver->outcome.caption, QStringLiteral("新书分类模板管理-修改"));
    EXPECT_EQ(column(QStringLiteral("SELECT sub_stat_name FROM stat_type_detl WHERE sub_stat_code = '04'")),
              QStringList{QStringLiteral("经济与管理")});
    EXPECT_EQ(lists("04"), QStringList{QStringLiteral("01:F,C93")});
}

// Other statistics types share the table and its codes; the one stored first is another type's.
TEST_P(NewBookWindow, ModifyReadsTheTemplatesSubClassNotAnotherTypesOfTheSameCode) {
    // The A01 row with code 04 is inserted first, and N01's 04 is then removed and re-added, so it
    // is stored after the other type's row. Modify must still read N01's name.
    execute(QStringLiteral("INSERT INTO stat_type_detl (stat_type_code, sub_stat_code, sub_stat_name) "
                           "VALUES ('A01', '04', '其他统计')"));
    execute(
        QStringLiteral("DELETE FROM stat_type_detl WHERE stat_type_code = 'N01' AND sub_stat_code = '04'"));
    execute(QStringLiteral("INSERT INTO stat_type_detl (stat_type_code, sub_stat_code, sub_stat_name) "
                           "VALUES ('N01', '04', '经济管理')"));
    window->setCurrentRow(window->findRow({QStringLiteral("04")}));
    const auto driver = testsupport::onNextEditor(
        [](ListEditor& editor) { EXPECT_EQ(nameField(editor)->text(), QStringLiteral("经济管理")); }, false);
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(driver->outcome.opened);
}

TEST_P(NewBookWindow, ClassListGridsFitWhatTheyShow) {
    // A long scheme name, cached again and reloaded, checks that the columns widen to fit it.
    execute(QStringLiteral("UPDATE classifica_code SET cls_name = '中国人民大学图书馆图书分类法'"));
    ASSERT_EQ(LIB_RefreshClassificationCache(), 0);
    ASSERT_TRUE(window->reload());
    window->setCurrentRow(window->findRow({QStringLiteral("04")}));
    const auto* pane = window->findChild<QTableView*>(QStringLiteral("spdClsComp"));
    ASSERT_GT(window->classLists().rowCount(), 0);
    const QString scheme = window->classLists().item(0, 0)->text();
    // The pane's scheme column must be at least as wide as the scheme text it shows.
    EXPECT_GE(pane->columnWidth(0), pane->fontMetrics().horizontalAdvance(scheme)) << "the pane";

    const auto driver = testsupport::onNextEditor(
        [](ListEditor& editor) {
            const QTableWidget* lists = grid(editor);
            ASSERT_GT(lists->rowCount(), 0);
            // In the editor, the scheme column must fit the size hint of the widget in its first
            // cell.
            EXPECT_GE(lists->columnWidth(0), lists->cellWidget(0, 0)->sizeHint().width())
                << "the editor's scheme lists";
        },
        false);
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(driver->outcome.opened);
}

// Deleting 02 removes its lists too, and the help line's count drops to 3.
TEST_P(NewBookWindow, DeleteRemovesTheSubClassWithItsLists) {
    window->setCurrentRow(window->findRow({QStringLiteral("02")}));
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("04")}));
    EXPECT_TRUE(lists("02").isEmpty());
    EXPECT_TRUE(help().endsWith(QStringLiteral("当前模板共有子类 3 个！")));
}

// A blank name or a blank list is refused with its own message, the editor stays open, and no code
// is added.
TEST_P(NewBookWindow, EmptyNameOrListKeepsTheEditorOpen) {
    const struct {
        const char* name;
        ClassList list;
        const char* message;
    } cases[] = {{" ", {"01", "A"}, "分类名称不能为空!"}, {"新子类", {"01", "  "}, "分类代码不能为空!"}};
    for (const auto& c : cases) {
        const auto driver = testsupport::onNextEditor(subClass(QString::fromUtf8(c.name), {c.list}));
        window->subOperate(QStringLiteral("New"));
        EXPECT_TRUE(driver->outcome.stayedOpen) << c.message;
        EXPECT_EQ(messages.shown().back().text, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(codes().size(), 4);
}

TEST_P(NewBookWindow, FailureInTheMiddleOfASaveLeavesTheTablesAsTheyWere) {
    // The table is made to refuse comp_cls 'BAD'. The "bad" list comes second, so the sub-class
    // row and the first list have already been written when the save fails.
    refuseValue(QStringLiteral("stat_cls_comp"), QStringLiteral("comp_cls"), QStringLiteral("BAD"));
    const auto snapshot = [this] {
        return column(
                   QStringLiteral("SELECT sub_stat_code || sub_stat_name FROM stat_type_detl ORDER BY 1")) +
               column(QStringLiteral(
                   "SELECT sub_stat_code || cls_id || comp_cls FROM stat_cls_comp ORDER BY 1"));
    };
    // Snapshot across all statistics types of both tables, taken before either failed save.
    const QStringList before = snapshot();
    const auto added =
        testsupport::onNextEditor(subClass(QStringLiteral("新子类"), {{"01", "A"}, {"01", "bad"}}));
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(added->outcome.stayedOpen);
    window->setCurrentRow(window->findRow({QStringLiteral("01")}));
    const auto modified =
        testsupport::onNextEditor(subClass(QStringLiteral("改名"), {{"01", "B"}, {"01", "bad"}}, true));
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(modified->outcome.stayedOpen);
    EXPECT_EQ(snapshot(), before) << "neither the sub-class nor any of its lists changed";
}

// The cataloguing and the circulation templates: one window class registered twice, each over its own
// statistics type. The demo holds N01 sub-classes 01 to 04 and N02 sub-classes 01 and 02.
class NewBookTemplateSets : public testsupport::WindowTest {
protected:
    struct Set {
        const char* windowName;
        const char* statType;
    };
    // The two registered window names, each paired with the statistics type it edits.
    static constexpr Set Cataloguing{"frmNewBook", "N01"};
    static constexpr Set Circulation{"frmCircNewBook", "N02"};

    // createWindow builds the window by registered name. qobject_cast yields null if the result
    // isn't a frmNewBook, and EXPECT_NE doesn't stop the test, so callers assert the pointer.
    std::unique_ptr<frmNewBook> open(const Set& set) {
        auto* window = qobject_cast<frmNewBook*>(createWindow(QLatin1String(set.windowName)));
        EXPECT_NE(window, nullptr) << set.windowName;
        return std::unique_ptr<frmNewBook>(window);
    }
    QStringList subClasses(const Set& set) {
        return column(QStringLiteral("SELECT sub_stat_code || ':' || sub_stat_name FROM stat_type_detl "
                                     "WHERE stat_type_code = '%1' ORDER BY 1")
                          .arg(QLatin1String(set.statType)));
    }
    QStringList lists(const Set& set) {
        return column(
            QStringLiteral("SELECT sub_stat_code || ':' || cls_id || ':' || comp_cls FROM stat_cls_comp "
                           "WHERE stat_type_code = '%1' ORDER BY 1")
                .arg(QLatin1String(set.statType)));
    }
    // Sub-class names, read from column 1 of each row.
    static QStringList shownNames(const frmNewBook& window) {
        QStringList names;
        for (int row = 0; row < window.rowCount(); ++row)
            names << window.cell(row, 1);
        return names;
    }
};

// A name both sets hold stays two sub-classes: the save neither joins the other set's one nor takes
// the other set's next code.
TEST_P(NewBookTemplateSets, ATemplateSavedInOneWindowNeverAppearsInTheOther) {
    const struct {
        Set saved;
        Set other;
        const char* name;
        const char* newCode;
    } cases[] = {{Circulation, Cataloguing, "计算机与信息技术", "03"},
                 {Cataloguing, Circulation, "新到文学读物", "05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved.windowName);
        const QStringList otherSubClasses = subClasses(c.other);
        const QStringList otherLists = lists(c.other);
        // Both windows are open during the save. The other one is reloaded afterwards, to show
        // that it still lists only its own rows.
        const auto saving = open(c.saved);
        const auto other = open(c.other);
        ASSERT_TRUE(saving && other);
        const QString name = QString::fromUtf8(c.name);
        const auto driver = testsupport::onNextEditor([&name](ListEditor& editor) {
            nameField(editor)->setText(name);
            static_cast<frmNewClsComp&>(editor).addClassList(QStringLiteral("01"), QStringLiteral("z"));
        });
        saving->subOperate(QStringLiteral("New"));
        EXPECT_FALSE(driver->outcome.stayedOpen);
        EXPECT_TRUE(subClasses(c.saved).contains(QLatin1String(c.newCode) + QLatin1Char(':') + name));
        EXPECT_TRUE(lists(c.saved).contains(QLatin1String(c.newCode) + QStringLiteral(":01:Z")));
        EXPECT_EQ(saving->keyOf(saving->currentRow()), QStringList{QLatin1String(c.newCode)});
        EXPECT_EQ(subClasses(c.other), otherSubClasses);
        EXPECT_EQ(lists(c.other), otherLists);
        ASSERT_TRUE(other->reload());
        EXPECT_EQ(shownNames(*other).count(name), 1) << "the other window still shows only its own";
        EXPECT_EQ(other->rowCount(), otherSubClasses.size());
    }
}

TEST_P(NewBookTemplateSets, EachWindowModifiesAndDeletesItsOwnSetOnly) {
    const auto cataloguing = open(Cataloguing);
    const auto circulation = open(Circulation);
    ASSERT_TRUE(cataloguing && circulation);
    EXPECT_EQ(shownNames(*circulation),
              (QStringList{QStringLiteral("新到文学读物"), QStringLiteral("新到计算机图书")}));
    const QStringList cataloguingSubClasses = subClasses(Cataloguing);
    const QStringList cataloguingLists = lists(Cataloguing);

    // Modify of circulation 01 loads just one list, the N02 one, even though N01 also has code 01.
    circulation->setCurrentRow(circulation->findRow({QStringLiteral("01")}));
    const auto driver = testsupport::onNextEditor([](ListEditor& editor) {
        EXPECT_EQ(grid(editor)->rowCount(), 1) << "only the set's own lists of code 01";
        nameField(editor)->setText(QStringLiteral("新到小说"));
    });
    circulation->subOperate(QStringLiteral("Modify"));
    EXPECT_EQ(driver->outcome.caption, QStringLiteral("流通新书分类模板管理-修改"));
    // The answer is queued before the Delete that asks for it.
    messages.answerNext(MsgOk);
    circulation->setCurrentRow(circulation->findRow({QStringLiteral("02")}));
    circulation->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(subClasses(Circulation), QStringList{QStringLiteral("01:新到小说")});
    EXPECT_EQ(lists(Circulation), QStringList{QStringLiteral("01:01:I2,I3")});
    EXPECT_EQ(subClasses(Cataloguing), cataloguingSubClasses);
    EXPECT_EQ(lists(Cataloguing), cataloguingLists);

    // Deleting cataloguing 01 leaves circulation 01 and its list untouched.
    messages.answerNext(MsgOk);
    cataloguing->setCurrentRow(cataloguing->findRow({QStringLiteral("01")}));
    cataloguing->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(subClasses(Circulation), QStringList{QStringLiteral("01:新到小说")});
    EXPECT_EQ(lists(Circulation), QStringList{QStringLiteral("01:01:I2,I3")});
}

// A database made before the circulation type was seeded: the window says so and adds nothing.
TEST_P(NewBookTemplateSets, AMissingStatisticsTypeIsToldAndNothingIsAdded) {
    // Without the N02 type row, opening the circulation window shows a message and the same text
    // in the help label. New is disabled, Modify stays enabled, and no type is inserted.
    execute(QStringLiteral("DELETE FROM stat_type_code WHERE stat_type_code = 'N02'"));
    const auto window = open(Circulation);
    ASSERT_TRUE(window);
    const QString told = QStringLiteral(
        "数据库中没有统计类型“N02 流通新书通报”，不能新增子类。请系统管理员先添加该统计类型。");
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text, told);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblHelp"))->text(), told);
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("New")));
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Modify"))) << "its rows can still be kept";
    EXPECT_TRUE(
        column(QStringLiteral("SELECT stat_type_code FROM stat_type_code WHERE stat_type_code = 'N02'"))
            .isEmpty())
        << "the window adds no type of its own";

    // Messages are cleared so the check sees only what opening the cataloguing window raises.
    messages.clear();
    const auto cataloguing = open(Cataloguing);
    EXPECT_TRUE(messages.shown().empty()) << "the other set has its type";
    EXPECT_TRUE(cataloguing->isKeyEnabled(QStringLiteral("New")));
}

// Both suites run once per engine from testEngines, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, NewBookTemplateSets, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

INSTANTIATE_TEST_SUITE_P(Engines, NewBookWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
