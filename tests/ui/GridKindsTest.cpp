/*
 * Tests how value kinds limit what a grid accepts and shows. valueFits is checked against a table
 * of rules and values. GridModel is shown to refuse values that do not fit a column, to track each
 * row as New, Stored or Changed, and to lock saved codes. A QTableView with a ValueDelegate is
 * then typed into key by key, to show that editors drop characters the kind or the column width
 * disallows and that choices come as a fixed list. The last tests check that fitGridColumns sizes
 * columns to captions and content, picks the right column to stretch and keeps widths after edits
 * and font changes.
 */
#include "GridColumns.h"
#include "GridModel.h"
#include "ValueDelegate.h"
#include "ValueKind.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Kind = ValueKind;

TEST(ValueKinds, AcceptOnlyValuesOfTheirKind) {
    // A code rule from digitsPattern(2): the cases below expect exactly two digits, so "07" fits
    // while "007" and Chinese text do not.
    const ValueRule digits{.kind = Kind::Code, .pattern = digitsPattern(2)};
    // A choice rule over M, S and O; the cases expect an empty value to fit as well as a listed
    // one, while an unlisted "X" does not.
    const ValueRule property{.kind = Kind::Choice, .choices = {"M", "S", "O"}};
    // Each case pairs a rule with a raw UTF-8 value and whether valueFits must accept it.
    const struct Case {
        ValueRule rule;
        const char* value;
        bool fits;
    } cases[] = {
        {{Kind::Text}, "任何文字", true},
        {{Kind::Number}, "-2.5", true},
        {{Kind::Number}, "abc", false},
        {{Kind::Integer}, "50000", true},
        {{Kind::Integer}, "-1", false},
        {{Kind::Integer}, "1.5", false},
        {{Kind::Amount}, "12.50", true},
        {{Kind::Amount}, "3.456", false},
        {{Kind::Amount}, "abc", false},
        {{Kind::Date}, "2024-02-29", true},
        {{Kind::Date}, "2023-02-29", false},
        {{Kind::Date}, "20240229", false},
        {digits, "07", true},
        {digits, "007", false},
        {digits, "中文", false},
        {property, "S", true},
        {property, "X", false},
        {property, "", true},
        {{Kind::Check}, "1", true},
        {{Kind::Check}, "2", false},
    };
    // The message carries the kind as a number and the value, so a failing row of the table can be
    // told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(valueFits(c.rule, QString::fromUtf8(c.value)), c.fits)
            << "kind " << static_cast<int>(c.rule.kind) << " value '" << c.value << "'";
}

TEST(ValueKinds, GridCellsRefuseOtherKindsAndTrackRowState) {
    // Four columns: a two-digit code, a text, a number and a choice of M or S; column indexes
    // below follow this order.
    GridModel grid({columns::code(digitsPattern(2)), columns::text("名称"), columns::number("汇率"),
                    columns::choice("属性", {QStringLiteral("M"), QStringLiteral("S")})});
    // appendStoredRow adds a row already in the Stored state, as if it had been read from the
    // database.
    grid.appendStoredRow(
        {QStringLiteral("01"), QStringLiteral("中图法"), QStringLiteral("1"), QStringLiteral("M")});
    // appendRow returns the index of the new row, which starts out New.
    const int added = grid.appendRow();
    // Each refused setData returns false: Chinese text in the code, letters in the number and an
    // unlisted choice.
    EXPECT_FALSE(grid.setData(grid.index(added, 0), QStringLiteral("中文")));
    EXPECT_FALSE(grid.setData(grid.index(added, 2), QStringLiteral("abc")));
    EXPECT_FALSE(grid.setData(grid.index(added, 3), QStringLiteral("X")));
    EXPECT_TRUE(grid.setData(grid.index(added, 0), QStringLiteral("02")));
    // A valid edit on a new row leaves it New rather than Changed.
    EXPECT_EQ(grid.rowState(added), GridModel::RowState::New);

    EXPECT_EQ(grid.rowState(0), GridModel::RowState::Stored);
    // On a stored row the code column refuses even a value that fits its pattern.
    EXPECT_FALSE(grid.setData(grid.index(0, 0), QStringLiteral("03"))) << "a stored key stays as read";
    EXPECT_EQ(grid.rowState(0), GridModel::RowState::Stored) << "a refused edit changes nothing";
    EXPECT_TRUE(grid.setData(grid.index(0, 1), QStringLiteral("中国图书馆分类法")));
    // An accepted edit to a non-key cell of a stored row moves it to Changed.
    EXPECT_EQ(grid.rowState(0), GridModel::RowState::Changed);

    // markAllStored turns every row Stored, and from then on the added row's code is locked just
    // like one that was read.
    grid.markAllStored();
    EXPECT_EQ(grid.rowState(added), GridModel::RowState::Stored);
    EXPECT_TRUE(grid.isCellLocked(added, 0)) << "a saved code is locked by the grid itself";
}

// The editor a view opens on a cell, as the operator gets it.
std::unique_ptr<QWidget> editorFor(QTableView& view, const QModelIndex& index) {
    // The editor is created with a default style option on the view's viewport; the unique_ptr
    // owns it, so each case's editor is destroyed when the pointer goes out of scope.
    return std::unique_ptr<QWidget>(
        view.itemDelegate()->createEditor(view.viewport(), QStyleOptionViewItem(), index));
}

// Types text key by key, Chinese characters included, as a keyboard with an input method does.
void type(QWidget* widget, const QString& text) {
    // Each character is sent as its own click with Qt::Key_unknown and the character as text, so
    // any per-key filter in the editor sees non-Latin characters one at a time.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

TEST(ValueKinds, EditorsTakeOnlyWhatTheKindAllows) {
    // A three-digit code, an Amount number and a three-way choice, all on the single row added
    // below.
    GridModel grid(
        {columns::code(digitsPattern(3)), columns::number("价格", Kind::Amount),
         columns::choice("属性", {QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("O")})});
    grid.appendRow();
    QTableView view;
    view.setModel(&grid);
    view.setItemDelegate(new ValueDelegate(&view));

    // "中文12" keeps "12" because non-digits are dropped; "1234" keeps "123" because the pattern
    // allows three digits; "ab12.345" keeps "12.34" because letters are dropped and an amount
    // takes two decimals.
    const struct Case {
        int column;
        const char* typed;
        const char* kept;
    } cases[] = {{0, "中文12", "12"}, {0, "1234", "123"}, {1, "ab12.345", "12.34"}};
    for (const Case& c : cases) {
        const auto editor = editorFor(view, grid.index(0, c.column));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        // ASSERT ends the test here if the delegate gave something other than a line edit, before
        // the pointer is used.
        ASSERT_NE(line, nullptr);
        type(line, QString::fromUtf8(c.typed));
        EXPECT_EQ(line->text(), QString::fromUtf8(c.kept)) << c.typed;
    }

    const auto editor = editorFor(view, grid.index(0, 2));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr) << "a choice is offered as a list";
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("O")}));
    // The box is not editable, so only the listed values can be chosen.
    EXPECT_FALSE(box->isEditable());
    box->setCurrentText(QStringLiteral("S"));
    // setModelData writes the box's current text into the model cell, which the next line reads
    // back.
    view.itemDelegate()->setModelData(box, &grid, grid.index(0, 2));
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral("S"));
}

// A cell takes no more characters than the column it was read from stores, counted as characters.
TEST(GridKinds, CellsStopAtTheirColumnsWidth) {
    GridModel grid({columns::code(digitsPattern(2)), columns::text("名称"), columns::text("备注")});
    // The rows are loaded with upper-case column names, while the widths below are keyed in lower
    // case.
    grid.load(testsupport::textRows(
        {QStringLiteral("CLS_CODE"), QStringLiteral("CLS_NAME"), QStringLiteral("NOTE")},
        {{QStringLiteral("01"), QStringLiteral("中图法"), QString()}}));
    // Only CLS_CODE and CLS_NAME get a width; NOTE has none and so takes any length.
    grid.limitWidths({{QStringLiteral("cls_code"), 2}, {QStringLiteral("cls_name"), 5}});
    // The test expects the column's stored name to be the lower-case key that limitWidths matched.
    EXPECT_EQ(grid.column(1).stored, QStringLiteral("cls_name"));
    QTableView view;
    view.setModel(&grid);
    view.setItemDelegate(new ValueDelegate(&view));
    const struct Case {
        int column;
        const char* typed;
        const char* kept;
    } cases[] = {{1, "中国图书馆分类法", "中国图书馆"}, {2, "没有宽度的列照收", "没有宽度的列照收"}};
    for (const Case& c : cases) {
        const auto editor = editorFor(view, grid.index(0, c.column));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(line, nullptr);
        // Clears whatever the editor starts with, so the kept text depends only on what is typed.
        line->clear();
        type(line, QString::fromUtf8(c.typed));
        EXPECT_EQ(line->text(), QString::fromUtf8(c.kept)) << c.typed;
    }
}

TEST(GridColumnSizes, FitContentAndCaptionsAndStayAfterEdits) {
    GridModel grid({columns::code(digitsPattern(2)), columns::text("名称"), columns::flag(),
                    columns::text("一个相当长的列标题")});
    grid.appendStoredRow({QStringLiteral("01"), QStringLiteral("中国人民大学图书馆图书分类法"),
                          QStringLiteral("1"), QStringLiteral("x")});
    QTableView view;
    view.setModel(&grid);
    view.resize(900, 300);
    // Sizes the view's columns once; the checks below read the header's section sizes.
    fitGridColumns(&view);
    QHeaderView* header = view.horizontalHeader();
    const QFontMetrics captions(header->font());
    // Every section must be at least as wide as its caption in the header's font.
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString caption = grid.headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), captions.horizontalAdvance(caption))
            << "caption " << c << " is not cut";
    }
    EXPECT_GE(header->sectionSize(1), view.fontMetrics().horizontalAdvance(grid.cell(0, 1)))
        << "a text column is as wide as its text";
    EXPECT_LT(header->sectionSize(2), header->sectionSize(1)) << "a check-box column is narrow";
    // The last column here is text, so the header stretches its last section.
    EXPECT_TRUE(header->stretchLastSection());

    // A grid whose last column is a check box, to show which column stretches then.
    GridModel trailingFlag({columns::text("备注"), columns::flag()});
    trailingFlag.appendStoredRow({QStringLiteral("说明"), QStringLiteral("1")});
    QTableView flagged;
    flagged.setModel(&trailingFlag);
    fitGridColumns(&flagged);
    // The text column is set to Stretch itself, and the header's own last-section stretch is off
    // so the check box stays narrow.
    EXPECT_EQ(flagged.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch)
        << "the last text column stretches, not a trailing check box";
    EXPECT_FALSE(flagged.horizontalHeader()->stretchLastSection());

    QFont larger = view.font();
    // A font half as large again, to show the columns are sized anew when the view's font changes.
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    view.setFont(larger);
    EXPECT_GE(header->sectionSize(1), view.fontMetrics().horizontalAdvance(grid.cell(0, 1)))
        << "a larger font, as a theme gives, sizes the columns again";

    // Width after the font change, kept to compare with after an edit.
    const int nameWidth = header->sectionSize(1);
    ASSERT_TRUE(grid.setData(grid.index(0, 1), QStringLiteral("短")));
    // A shorter value does not shrink the column.
    EXPECT_EQ(header->sectionSize(1), nameWidth) << "widths stay put after edits";
}

TEST(GridColumnSizes, ACodeListIsShownWholeAndOnlyALongTextIsCut) {
    // A comma-separated list of field codes, which must show whole.
    const QString fields = QStringLiteral("200a,200a+200e,510a,512a,517a,540a");
    // A remark of 120 letters, long enough to be cut.
    const QString remark = QString(120, QLatin1Char('m'));
    GridModel grid({columns::text("MARC字段"), columns::text("备注"), columns::text("名称")});
    grid.appendStoredRow({fields, remark, QStringLiteral("题名")});
    QTableView view;
    view.setModel(&grid);
    fitGridColumns(&view);
    // What the view asks for a column to show its cells whole, margins included.
    const auto whole = [&view](int column) {
        // QTableView declares sizeHintForColumn protected, while QAbstractItemView declares it
        // public; the cast reaches the public declaration and the virtual call still runs the
        // table view's version.
        return static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column);
    };
    EXPECT_GE(view.columnWidth(0), whole(0)) << "not elided";
    // The long remark column is narrower than its content would need, so the rest of it scrolls.
    EXPECT_LT(view.columnWidth(1), whole(1)) << "the rest scrolls";
}

} // namespace
