/*
 * Drives the word list window through search, New, Modify and Delete on each test database engine.
 * The window lists word_lst rows only after SearchWord. Editor actions are queued with
 * testsupport::onNextEditor before subOperate, and the returned driver tells whether the dialog
 * stayed open and what its caption was. The tests check that text is trimmed and lower-cased, that
 * a new word takes the next id when it is stored, and that a blank word or pinyin keeps the editor
 * open. They also check that Modify and Delete are enabled only while the list has rows.
 */
#include "codes/frmWord.h"

#include "LibMsg.h"
#include "basLibCommon.h"
#include "codes/frmWordEdit.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

QLineEdit* wordField(const ListEditor& editor) {
    return editor.findChild<QLineEdit*>(QStringLiteral("txtWord"));
}
QLineEdit* pinyinField(const ListEditor& editor) {
    return editor.findChild<QLineEdit*>(QStringLiteral("txtPinyin"));
}

class WordWindow : public testsupport::OpenWindowTest<frmWord> {
protected:
    // Captures the texts by value because the lambda runs later, inside subOperate. It types them
    // as given, so trimming and lower-casing are left to the window.
    static std::function<void(ListEditor&)> word(const QString& zw, const QString& py) {
        return [=](ListEditor& editor) {
            wordField(editor)->setText(zw);
            pinyinField(editor)->setText(py);
        };
    }
    // The Word column of every listed row, in the order the window shows them.
    QStringList listed() const {
        QStringList words;
        for (int r = 0; r < window->rowCount(); ++r)
            words << window->cell(r, frmWordEdit::Word);
        return words;
    }
};

TEST_P(WordWindow, OneCharacterListsEveryWordStartingWithItShortestFirst) {
    // The window opens with an empty list, and Modify stays off until a search fills it.
    EXPECT_EQ(window->rowCount(), 0) << "nothing is listed before a search";
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Modify")));
    // Searches each character in turn. The expected set is every stored word whose first character
    // is that character.
    for (const char* first : {"图", "长", "重"}) {
        ASSERT_TRUE(window->SearchWord(QString::fromUtf8(first)));
        const QStringList words = listed();
        QStringList expected = column(QStringLiteral("SELECT zw FROM word_lst WHERE substr(zw, 1, 1) = '%1'")
                                          .arg(QString::fromUtf8(first)));
        EXPECT_GE(words.size(), 2) << first;
        // Compared as sets because the query has no ORDER BY; the loop below checks the order by
        // length alone.
        EXPECT_EQ(QSet<QString>(words.begin(), words.end()), QSet<QString>(expected.begin(), expected.end()))
            << first;
        // Only lengths are compared, so words of equal length may come in any order.
        for (qsizetype i = 1; i < words.size(); ++i)
            EXPECT_LE(words[i - 1].size(), words[i].size()) << first << " shortest first";
    }
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Modify")));
    // After the three searches the field holds the last text searched.
    EXPECT_EQ(window->searchField()->text(), QStringLiteral("重")) << "the field shows what was searched";

    messages.clear();
    // A blank search shows ESC901 and keeps the list from the previous search.
    window->searchField()->setText(QStringLiteral("  "));
    window->subOperate(QStringLiteral("Search"));
    EXPECT_EQ(messages.shown().back().text, LIB_GetMsgText(QStringLiteral("ESC901")));
    EXPECT_FALSE(listed().isEmpty()) << "an empty search changes nothing";
}

TEST_P(WordWindow, NewWordsAreStoredInLowerCaseUnderTheNextNumber) {
    // Fills the list with a search before New.
    window->SearchWord(QStringLiteral("Q"));
    // The blanks around the word are trimmed, and both word and pinyin are stored in lower case,
    // as the checks below show.
    const auto added =
        testsupport::onNextEditor(word(QStringLiteral(" QQ空间 "), QStringLiteral("QQ Kong Jian")));
    window->subOperate(QStringLiteral("New"));
    EXPECT_EQ(added->outcome.caption, QStringLiteral("新增-拼音词表管理"));
    // The new row gets id 27, the next number for the demo data, and its pinyin is lower-cased.
    EXPECT_EQ(column(QStringLiteral("SELECT id || '|' || py FROM word_lst WHERE zw = 'qq空间'")),
              QStringList{QStringLiteral("27|qq kong jian")});
    EXPECT_EQ(column(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60023'")),
              QStringList{QStringLiteral("qq空间")});
    // After the save the cursor is on row 0, which shows the new word.
    ASSERT_EQ(window->currentRow(), 0);
    EXPECT_EQ(window->cell(0, frmWordEdit::Id), QStringLiteral("27")) << "the list shows the new word";

    // The editor opens on the current row, so it shows the stored lower-case word.
    const auto modified = testsupport::onNextEditor([](ListEditor& editor) {
        EXPECT_EQ(wordField(editor)->text(), QStringLiteral("qq空间"));
        pinyinField(editor)->setText(QStringLiteral("QQ KONGJIAN"));
    });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_EQ(modified->outcome.caption, QStringLiteral("修改-拼音词表管理"));
    // Modify lowers the pinyin just as New does, and the id stays 27.
    EXPECT_EQ(column(QStringLiteral("SELECT py FROM word_lst WHERE id = '27'")),
              QStringList{QStringLiteral("qq kongjian")});
    EXPECT_EQ(logRows("60024"), 1);
}

TEST_P(WordWindow, EmptyWordIsNotStored) {
    // The row count before the attempt, so the later check can show that nothing was added.
    const int words = static_cast<int>(number(QStringLiteral("SELECT count(*) FROM word_lst")));
    // A word of two blanks counts as empty.
    const auto driver = testsupport::onNextEditor(word(QStringLiteral("  "), QStringLiteral("kong")));
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(driver->outcome.stayedOpen);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("词语不能为空！"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM word_lst")), words);
}

TEST_P(WordWindow, AWordWithoutPinyinIsNotStoredNewOrModified) {
    const int words = static_cast<int>(number(QStringLiteral("SELECT count(*) FROM word_lst")));
    // A pinyin of blanks alone is refused on New, with its own message.
    const auto added = testsupport::onNextEditor(word(QStringLiteral("空拼音"), QStringLiteral("  ")));
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(added->outcome.stayedOpen);
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("拼音不能为空！"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM word_lst")), words);

    ASSERT_TRUE(window->SearchWord(QStringLiteral("图")));
    // The id of the first listed row and its pinyin before the Modify that must fail.
    const QString id = window->cell(0, frmWordEdit::Id);
    const QString pinyin = column(QStringLiteral("SELECT py FROM word_lst WHERE id = '%1'").arg(id)).value(0);
    const auto changed =
        testsupport::onNextEditor([](ListEditor& editor) { pinyinField(editor)->setText(QString()); });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(changed->outcome.stayedOpen);
    EXPECT_EQ(column(QStringLiteral("SELECT py FROM word_lst WHERE id = '%1'").arg(id)).value(0), pinyin);
}

TEST_P(WordWindow, TheNumberIsTakenWhenTheWordIsStored) {
    // Empties the table so the first number handed out is 1.
    execute(QStringLiteral("DELETE FROM word_lst"));
    const auto first = testsupport::onNextEditor(word(QStringLiteral("书"), QStringLiteral("shu")));
    window->subOperate(QStringLiteral("New"));
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM word_lst")), QStringList{QStringLiteral("1")})
        << "an empty list starts at 1";

    // Another client stores the next number while this editor is open: the editor takes the one after.
    const auto second = testsupport::onNextEditor([this](ListEditor& editor) {
        // Takes id 2 after the editor has opened but before it saves. The save must then use 3,
        // which shows the number is read when the word is stored, not when the editor opens.
        execute(QStringLiteral("INSERT INTO word_lst (id, zw, py) VALUES ('2', '他人', 'ta ren')"));
        word(QStringLiteral("书店"), QStringLiteral("shu dian"))(editor);
    });
    window->subOperate(QStringLiteral("New"));
    EXPECT_FALSE(second->outcome.stayedOpen);
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM word_lst WHERE zw = '书店'")),
              QStringList{QStringLiteral("3")});
}

TEST_P(WordWindow, DeletingTheLastRowTurnsModifyAndDeleteOff) {
    // The search for this word returns exactly one row.
    window->SearchWord(QStringLiteral("音乐"));
    ASSERT_EQ(window->rowCount(), 1);
    EXPECT_TRUE(window->isKeyEnabled(QStringLiteral("Delete")));
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    // After the delete the window runs the same search again. It now finds nothing, so the keys
    // that need a row turn off.
    EXPECT_EQ(window->rowCount(), 0) << "the search runs again";
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Modify")));
    EXPECT_FALSE(window->isKeyEnabled(QStringLiteral("Delete")));
    EXPECT_TRUE(column(QStringLiteral("SELECT id FROM word_lst WHERE zw = '音乐'")).isEmpty());
    // The delete log row carries the word in data1.
    EXPECT_EQ(column(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60025'")),
              QStringList{QStringLiteral("音乐")});
}

TEST_P(WordWindow, FailedSaveLeavesTheListAsItWas) {
    // The database refuses a pinyin of bad. Because the window lowers BAD before saving, the New
    // below fails at the database as well.
    refuseValue(QStringLiteral("word_lst"), QStringLiteral("py"), QStringLiteral("bad"));
    const QStringList before = column(QStringLiteral("SELECT id || zw || py FROM word_lst ORDER BY 1"));
    const auto added = testsupport::onNextEditor(word(QStringLiteral("坏词"), QStringLiteral("BAD")));
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(added->outcome.stayedOpen);
    // Fills the list so the Modify below opens on an existing word.
    window->SearchWord(QStringLiteral("图书"));
    const auto modified = testsupport::onNextEditor(
        [](ListEditor& editor) { pinyinField(editor)->setText(QStringLiteral("bad")); });
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_TRUE(modified->outcome.stayedOpen);
    // Both failures leave every id, word and pinyin unchanged.
    EXPECT_EQ(column(QStringLiteral("SELECT id || zw || py FROM word_lst ORDER BY 1")), before);
    EXPECT_EQ(logRows("60023") + logRows("60024"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, WordWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
