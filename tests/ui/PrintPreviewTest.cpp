/*
 * Tests the print preview against a database for each engine from `testEngines`. It covers saving
 * a style through the preview's bar, reopening with an operator's last chosen style, deleting a
 * style after a question, a failed save leaving everything as it was, PDF export in the style
 * shown, and the columns dialog. The fixture builds a one-row, three-column job for one window and
 * drives the preview's child controls, which it finds by object name. `reconnect` opens a fresh
 * connection so later reads must come from the database.
 */
#include "PrintPreview.h"

#include "PrintStyleStore.h"
#include "basLibCommon.h"
#include "support/PdfText.h"
#include "support/PrintedPdf.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Styles are stored per window name: the same lookup for another window's name returns none.
const QString Window = QStringLiteral("frmLocation");

class PrintStyles : public testsupport::WindowTest {
protected:
    PrintJob job() const {
        PrintJob list;
        list.title = QStringLiteral("馆藏地管理");
        list.windowName = Window;
        list.headers = {QStringLiteral("馆藏地代码"), QStringLiteral("馆藏地名称"), QStringLiteral("电话")};
        list.rows = {{QStringLiteral("NHLT"), QStringLiteral("南湖流通库"), QStringLiteral("027-87654321")}};
        return list;
    }

    // A missing control is recorded as a test failure that names the control.
    template <class Control> Control* control(PrintPreview& preview, const char* name) {
        auto* found = preview.findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Sets the bar as a librarian would and saves the style under the name typed into the style box.
    void saveThroughTheBar(PrintPreview& preview, const QString& name, const PrintStyle& style) {
        preview.setColumns(style.columns);
        // The combo's index is the enum's integer value, so the combo's items must follow the
        // enum's order.
        control<QComboBox>(preview, "cboOrientation")->setCurrentIndex(static_cast<int>(style.orientation));
        control<QDoubleSpinBox>(preview, "spnFontSize")->setValue(style.pointSize);
        control<QLineEdit>(preview, "txtHeader")->setText(style.headerLines.value(0));
        control<QLineEdit>(preview, "txtFooter")->setText(style.footerLines.value(0));
        control<QComboBox>(preview, "cboStyle")->setEditText(name);
        control<QPushButton>(preview, "cmdSaveStyle")->click();
    }

    static PrintStyle landscapeStyle() {
        PrintStyle style;
        style.columns = {QStringLiteral("电话"), QStringLiteral("馆藏地代码")};
        style.orientation = PrintStyle::Orientation::Landscape;
        style.pointSize = 8.5;
        style.headerLines = {QStringLiteral("内部资料")};
        style.footerLines = {QStringLiteral("核对人：")};
        return style;
    }

    // Another workstation: a connection of its own.
    static void reconnect() { ASSERT_EQ(LIB_DB_Connect(), 0); }
};

// A new preview starts with no style name and the plain style. Saving writes one log row of type
// 60060, with the job title and style name in its two data fields, and shows a message. A preview
// built on a fresh connection then opens with that style selected and the bar filled from it.
TEST_P(PrintStyles, ASavedStyleIsWhatAnotherConnectionOpensTheWindowsPreviewWith) {
    {
        PrintPreview preview(job());
        EXPECT_TRUE(preview.styleName().isEmpty());
        EXPECT_EQ(preview.style(), PrintStyle{});
        saveThroughTheBar(preview, QStringLiteral("横向小字"), landscapeStyle());
        EXPECT_EQ(preview.styleName(), QStringLiteral("横向小字"));
    }
    EXPECT_EQ(logRows("60060"), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT data1 || '/' || data2 FROM log_detl WHERE log_type = '60060'")),
              QStringList{QStringLiteral("馆藏地管理/横向小字")});
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text,
              QStringLiteral("打印样式“横向小字”已保存，各工作站打印“馆藏地管理”时均可选用。"));

    reconnect();
    PrintPreview again(job());
    EXPECT_EQ(again.styleName(), QStringLiteral("横向小字"));
    EXPECT_EQ(again.style(), landscapeStyle());
    EXPECT_EQ(control<QComboBox>(again, "cboStyle")->currentText(), QStringLiteral("横向小字"));
    EXPECT_EQ(control<QLineEdit>(again, "txtHeader")->text(), QStringLiteral("内部资料"));
    EXPECT_EQ(printstyles::names(QStringLiteral("frmComputer")), QStringList{})
        << "styles belong to their window";
}

// Each choice becomes the operator's last-used style, and the next preview opens with it. An empty
// name chooses the plain style and clears that default. Saving a style does not stop a later
// choice from replacing it. Changing `gstrOperNo` shows the default is kept per operator number.
TEST_P(PrintStyles, TheStyleLastChosenIsTheOperatorsDefault) {
    PrintStyle small;
    small.pointSize = 7;
    ASSERT_TRUE(printstyles::save(Window, QStringLiteral("馆藏地管理"), QStringLiteral("小字"), small));
    ASSERT_TRUE(
        printstyles::save(Window, QStringLiteral("馆藏地管理"), QStringLiteral("横向"), landscapeStyle()));
    struct Case {
        QString chosen;
        QString opensWith;
    } cases[] = {
        {QStringLiteral("小字"), QStringLiteral("小字")},
        {QString(), QString()}, // the plain style chosen
        {QStringLiteral("横向"), QStringLiteral("横向")},
    };
    for (const Case& c : cases) {
        {
            PrintPreview preview(job());
            preview.chooseStyle(c.chosen);
        }
        reconnect();
        PrintPreview next(job());
        EXPECT_EQ(next.styleName(), c.opensWith) << c.chosen.toStdString();
    }
    // Another operator has chosen nothing yet.
    gstrOperNo = QStringLiteral("0001");
    EXPECT_TRUE(PrintPreview(job()).styleName().isEmpty());
}

// Saving made this style the last used, so the preview opens with it. With no answer scripted, the
// question's default cancels. Confirming removes the style and its last-used row, logs type 60061,
// clears the preview's style name and disables the delete button.
TEST_P(PrintStyles, DeletingAStyleAsksFirstAndTakesItsDefaultWithIt) {
    ASSERT_TRUE(
        printstyles::save(Window, QStringLiteral("馆藏地管理"), QStringLiteral("横向"), landscapeStyle()));
    PrintPreview preview(job());
    ASSERT_EQ(preview.styleName(), QStringLiteral("横向"));
    messages.clear();
    EXPECT_FALSE(preview.deleteStyle()) << "取消 is the default";
    EXPECT_EQ(printstyles::names(Window), QStringList{QStringLiteral("横向")});
    messages.answerNext(MsgOk);
    EXPECT_TRUE(preview.deleteStyle());
    EXPECT_EQ(printstyles::names(Window), QStringList{});
    EXPECT_TRUE(printstyles::lastUsed(Window).isEmpty());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM print_style_used")), 0);
    EXPECT_EQ(logRows("60061"), 1);
    EXPECT_TRUE(preview.styleName().isEmpty());
    EXPECT_FALSE(control<QPushButton>(preview, "cmdDeleteStyle")->isEnabled());
}

// The database is made to refuse the last-used row for the new name. The style list, the last-used
// name and the log count then stay as before, so the save's writes stand or fall together. The
// preview also keeps its earlier style.
TEST_P(PrintStyles, AFailedSaveLeavesTheStylesTheDefaultAndTheLogAsTheyWere) {
    ASSERT_TRUE(
        printstyles::save(Window, QStringLiteral("馆藏地管理"), QStringLiteral("横向"), landscapeStyle()));
    refuseValue(QStringLiteral("print_style_used"), QStringLiteral("style_name"), QStringLiteral("小字"));
    PrintPreview preview(job());
    PrintStyle small;
    small.pointSize = 7;
    saveThroughTheBar(preview, QStringLiteral("小字"), small);
    EXPECT_EQ(printstyles::names(Window), QStringList{QStringLiteral("横向")});
    EXPECT_EQ(printstyles::lastUsed(Window), QStringLiteral("横向"));
    EXPECT_EQ(logRows("60060"), 1);
    EXPECT_EQ(preview.styleName(), QStringLiteral("横向"));
}

// `editingFinished` is emitted by hand because `setText` does not emit it, and the footer only
// reaches the style on that signal. Export shows exactly one message with the page count and the
// path. The PDF holds the kept column and the footer, but not the column left out. Exporting into
// a missing folder fails with a single error message.
TEST_P(PrintStyles, ExportToPdfWritesThePagesInTheStyleShownAndSaysWhereTheyWent) {
    PrintPreview preview(job());
    preview.setColumns({QStringLiteral("电话")});
    control<QLineEdit>(preview, "txtFooter")->setText(QStringLiteral("核对人："));
    emit control<QLineEdit>(preview, "txtFooter")->editingFinished();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("馆藏地.pdf"));
    messages.clear();
    ASSERT_TRUE(preview.exportPdf(path));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("“馆藏地管理”共1页已导出为PDF文件：") + path);
    const std::optional<QString> printed = testsupport::pdfText(path);
    if (!printed)
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printed text";
    const QString text = testsupport::foldedPdfText(*printed);
    EXPECT_TRUE(testsupport::printedOn(text, QStringLiteral("027-87654321")));
    EXPECT_TRUE(testsupport::printedOn(text, QStringLiteral("核对人：")));
    EXPECT_FALSE(testsupport::printedOn(text, QStringLiteral("南湖流通库")))
        << "a column the style leaves out";

    messages.clear();
    EXPECT_FALSE(preview.exportPdf(dir.filePath(QStringLiteral("没有的文件夹/馆藏地.pdf"))));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().kind, MsgKind::Error);
}

// The dialog starts with all captions and only the telephone ticked. Ticking row 2 and moving it
// up twice places it first. Unticked columns drop out of `printed()`. Accepting with nothing
// ticked shows one message and leaves the dialog rejected.
TEST_P(PrintStyles, TheColumnsDialogTicksAndOrdersTheColumns) {
    const QStringList all = job().headers;
    PrintColumnsDialog dialog(all, {QStringLiteral("电话")});
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstColumns"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dialog.printed(), QStringList{QStringLiteral("电话")});
    list->setCurrentRow(2);
    list->item(2)->setCheckState(Qt::Checked); // 馆藏地名称
    dialog.findChild<QPushButton*>(QStringLiteral("cmdUp"))->click();
    dialog.findChild<QPushButton*>(QStringLiteral("cmdUp"))->click();
    EXPECT_EQ(dialog.printed(), (QStringList{QStringLiteral("馆藏地名称"), QStringLiteral("电话")}));
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(Qt::Unchecked);
    messages.clear();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "no column left to print";
    ASSERT_EQ(messages.shown().size(), 1u);
}

// Runs every PrintStyles test once for each engine, named with `engineName`.
INSTANTIATE_TEST_SUITE_P(Engines, PrintStyles, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
