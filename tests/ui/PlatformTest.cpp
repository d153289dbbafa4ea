/*
 * Tests the shared window platform: the close question of a changed child window, the registry's
 * build-name-open order, modal editor captions, the editable grid model, the large read-only
 * result model and PDF printing. The Platform fixture resets shared state around each test and
 * routes message boxes to a scripted service. Tests can therefore answer a window's questions in
 * advance and read back what was shown.
 */
#include "ChildWindow.h"
#include "GridModel.h"
#include "ModalEditor.h"
#include "PrintService.h"
#include "SelectResultModel.h"
#include "WindowRegistry.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records each key handed to `subOperate` and counts discards. Delete-on-close is off so the same
// stack object can be closed, shown again and checked after closing without being freed.
class EditingWindow : public ChildWindow {
public:
    EditingWindow() : ChildWindow(QStringLiteral("BaseCode")) { setAttribute(Qt::WA_DeleteOnClose, false); }
    void subOperate(const QString& key, int) override { keys << key; }
    // Marking the window dirty is what enables its Save and Cancel keys.
    void edit() { setDirty(true); }

    QStringList keys;
    int discarded = 0;

protected:
    // Chains to the base so its own discard work still runs; the test expects the window to be
    // clean afterwards.
    void discardChanges() override {
        ++discarded;
        ChildWindow::discardChanges();
    }
};

// A window whose reads run in its open step; what it was named then shows it was built and named first.
class ReadingWindow : public ChildWindow {
public:
    explicit ReadingWindow(bool readsFail) : m_readsFail(readsFail) {}
    void subOperate(const QString&, int) override {}

    QString namedWhenRead;

protected:
    // Records the object name at read time. Returning false makes the open fail, which the
    // registry test expects to leave `opened()` false, report a message and hide the window.
    bool readContents() override {
        namedWhenRead = objectName();
        return !m_readsFail;
    }

private:
    bool m_readsFail;
};

class Platform : public testing::Test {
protected:
    // Resetting before and after keeps registrations and messages from leaking between tests. The
    // platform then sends its message boxes to this fixture's scripted service.
    void SetUp() override {
        testsupport::resetSharedState();
        setMessageService(&messages);
    }
    void TearDown() override { testsupport::resetSharedState(); }
    ScriptedMessageService messages;
};

TEST_F(Platform, ChangedWindowAsksBeforeClosingAndMayStay) {
    EditingWindow window;
    window.show();
    QSignalSpy keys(&window, &ChildWindow::keyStateChanged);
    EXPECT_TRUE(window.close()) << "a clean window closes without a question";
    EXPECT_TRUE(messages.shown().empty());
    // Zeroed so that only discards from the dirty close below are counted.
    window.discarded = 0;

    window.show();
    window.edit();
    EXPECT_TRUE(window.isKeyEnabled(QStringLiteral("Save")));
    EXPECT_TRUE(window.isKeyEnabled(QStringLiteral("Cancel")));
    EXPECT_GE(keys.count(), 2);
    // Answer 2 refuses the close without discarding anything. Answer 1 then closes, discards
    // exactly once and leaves the window clean.
    messages.answerNext(2);
    EXPECT_FALSE(window.close()) << "Cancel on WCM003 keeps the window";
    EXPECT_EQ(messages.shown().back().kind, MsgKind::WarningQuestion);
    EXPECT_EQ(window.discarded, 0);
    messages.answerNext(1);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.discarded, 1);
    EXPECT_FALSE(window.isDirty());
}

// The registry builds the window, names it and only then reads it: `namedWhenRead` equals the
// registered name. The factory captures the case by reference, which holds because `createWindow`
// runs inside this iteration. Each name is unregistered right away so the next case starts clean.
TEST_F(Platform, RegistryOpensAWindowOnceItIsBuiltAndNamed) {
    const struct {
        const char* name;
        bool readsFail;
    } cases[] = {{"frmReadsWell", false}, {"frmReadFails", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        messages.clear();
        registerWindow(name, {.create = [&c] { return new ReadingWindow(c.readsFail); }});
        const QPointer<ChildWindow> created = createWindow(name);
        unregisterWindow(name);
        ChildWindow* const window = created.data();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(static_cast<ReadingWindow*>(window)->namedWhenRead, name);
        EXPECT_EQ(window->kind(), windowKind(name));
        EXPECT_EQ(window->opened(), !c.readsFail);
        EXPECT_EQ(messages.shown().empty(), !c.readsFail) << "a failed read is reported";
        window->show();
        // Lets any queued close or deletion run before the window's state is checked.
        QCoreApplication::processEvents();
        ASSERT_FALSE(created.isNull()) << "a closed window stays for its owner to delete";
        EXPECT_EQ(window->isVisible(), !c.readsFail) << "and the window closes";
        delete window;
    }
}

// By default the caption is the mode word, a dash, then the title. TitleFirst puts the title
// before the mode. The Copy editor keeps the key it was given and is modal.
TEST_F(Platform, EditorCaptionsFollowTheMode) {
    EXPECT_EQ(ModalEditor::captionFor(ModalEditor::New, QStringLiteral("读者类型")),
              QStringLiteral("新增-读者类型"));
    EXPECT_EQ(ModalEditor::captionFor(ModalEditor::Modify, QStringLiteral("读者类型")),
              QStringLiteral("修改-读者类型"));
    ModalEditor editor(ModalEditor::Copy, QStringLiteral("借阅规则"), QStringLiteral("R01"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("复制-借阅规则"));
    EXPECT_EQ(editor.currentKey(), QStringLiteral("R01"));
    EXPECT_EQ(ModalEditor::captionFor(ModalEditor::Modify, QStringLiteral("计算机管理"),
                                      ModalEditor::CaptionOrder::TitleFirst),
              QStringLiteral("计算机管理-修改"));
    EXPECT_TRUE(editor.isModal());
}

// A Check cell stores "1" or "0" and exposes it only through CheckStateRole, with no display text.
// Ticking through setData emits `cellEdited` once. A locked cell loses ItemIsEditable, refuses
// setData and keeps its value, while other rows stay editable. Locks and the red flag travel with
// their row through `swapRows` and `sort`. After the swap, row 1 holds "01", which sorting moves
// back to row 0.
TEST_F(Platform, GridCellsEditTickLockAndMove) {
    GridModel grid({{QStringLiteral("代码"), GridModel::CellKind::Text, true},
                    {QStringLiteral("名称"), GridModel::CellKind::Text, true},
                    {QStringLiteral("启用"), GridModel::CellKind::Check, true}});
    QSignalSpy edited(&grid, &GridModel::cellEdited);
    grid.appendRow({QStringLiteral("01"), QStringLiteral("中图法"), QStringLiteral("1")});
    grid.appendRow({QStringLiteral("02"), QStringLiteral("科图法"), QStringLiteral("0")});
    EXPECT_EQ(grid.data(grid.index(0, 2), Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_FALSE(grid.data(grid.index(0, 2)).isValid()) << "a check-box cell shows no text";
    ASSERT_TRUE(grid.setData(grid.index(1, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(grid.isChecked(1, 2));
    EXPECT_EQ(edited.count(), 1);

    grid.setCellLocked(0, 0, true);
    EXPECT_FALSE(grid.flags(grid.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.setData(grid.index(0, 0), QStringLiteral("99")));
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("01"));
    EXPECT_TRUE(grid.flags(grid.index(1, 0)) & Qt::ItemIsEditable);

    grid.swapRows(0, 1);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("02"));
    EXPECT_TRUE(grid.isCellLocked(1, 0)) << "a lock moves with its row";
    grid.setRowRed(1, true);
    EXPECT_TRUE(grid.data(grid.index(1, 1), Qt::ForegroundRole).isValid());
    grid.sort(0);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("01"));
    EXPECT_TRUE(grid.isRowRed(0));
    grid.removeRowAt(0);
    EXPECT_EQ(grid.rowCount(), 1);
}

// Codes run from 99999 down to 00000, so sorting the first column must reverse all 100000 rows.
// Row 0 then holds code 00000, which came from i = 99999 and carries the name "书99999". Only the
// first header is replaced by the caption given; the second keeps its field name.
TEST_F(Platform, LargeResultsAreShownWithoutCopyingAndSortByType) {
    std::vector<QStringList> rows;
    for (int i = 0; i < 100000; ++i)
        rows.push_back(
            {QStringLiteral("%1").arg(99999 - i, 5, 10, QLatin1Char('0')), QStringLiteral("书%1").arg(i)});
    SelectResultModel model;
    model.setRows(testsupport::textRows({QStringLiteral("CODE"), QStringLiteral("NAME")}, rows),
                  {QStringLiteral("代码")});
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal), QVariant(QStringLiteral("代码")));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal), QVariant(QStringLiteral("NAME")));
    model.sort(0);
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant(QStringLiteral("00000")));
    EXPECT_EQ(model.data(model.index(0, 1)), QVariant(QStringLiteral("书99999")));
    model.setRowRed(0, true);
    EXPECT_TRUE(model.data(model.index(0, 1), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::ForegroundRole).isValid());
}

// The job has 150 rows, which must need more than one page. The returned page count must equal the
// number of "/Type /Page" objects in the file. The "(?!s)" excludes the "/Pages" tree node. The
// text checks are skipped when pdftotext is absent. Expected strings are NFKC-normalised to match
// the extracted text. Each footer pattern allows whitespace between parts.
TEST_F(Platform, PrintingToPdfPaginatesWithTitleAndFooter) {
    PrintJob job;
    job.title = QStringLiteral("馆藏地列表");
    job.headers = {QStringLiteral("代码"), QStringLiteral("名称")};
    for (int i = 0; i < 150; ++i)
        job.rows.push_back({QString::number(i), QStringLiteral("阅览室%1").arg(i)});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    const int pages = PrintService::printToPdf(job, path);
    ASSERT_GT(pages, 1) << "150 rows do not fit on one page";
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    EXPECT_EQ(QString::fromLatin1(content).count(QRegularExpression(QStringLiteral("/Type /Page\\b(?!s)"))),
              pages);
    const std::optional<QString> printed = testsupport::pdfText(path);
    if (!printed)
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printed text";
    const QString& text = *printed;
    const QString date =
        QStringLiteral("日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString& expected :
         {QStringLiteral("馆藏地列表"), date, QStringLiteral("代码"), QStringLiteral("阅览室149")})
        EXPECT_TRUE(text.contains(expected.normalized(QString::NormalizationForm_KC)))
            << expected.toStdString();
    // 页 may come back as its radical form, which normalisation leaves alone.
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("第\\s*%1\\s*\\S\\s*共\\s*%2\\s*\\S").arg(page).arg(pages))))
            << "footer of page " << page;
}

} // namespace
