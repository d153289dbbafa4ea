/*
 * Exercises the MARC tool windows: index rebuild, field rewrite, the add-field dialog, import and
 * export. Each test drives a window through its widgets, answers questions through messages, calls
 * start, and then checks the marc, marc_idx, marc_data and log_detl tables, the files written and
 * the window's progress, refused list and summary. Input files are built with iso2709 and written
 * into the fixture's temporary directory. A standalone test first pins how TypedMarcField turns a
 * typed tag, indicators and content into field data.
 */
#include "MarcIndexDefinitions.h"
#include "MessageService.h"
#include "catalogue/frmMarcExport.h"
#include "catalogue/frmMarcImport.h"
#include "catalogue/frmRebuiltMarc.h"
#include "catalogue/frmRebuiltMarcAddField.h"
#include "catalogue/frmRebuiltMarcIDX.h"
#include "exchange/MarcTestRecords.h"
#include "support/TinyFileSystem.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace marctest;

namespace {

// Subfield delimiter byte, joined into field data passed to iso2709.
const QByteArray Sub = QByteArrayLiteral("\x1f");

// Worked cases: 905 with no indicators gets two blanks before its data; "1" becomes "1 "; of "104"
// only "10" is kept; and each "$" turns into 0x1f. Content typed for 005 is kept exactly as typed,
// with no indicators added.
TEST(TypedMarcField, DollarSignsStartSubfieldsOfDataFields) {
    const struct {
        const char* tag;
        const char* indicators;
        const char* content;
        QString data;
    } cases[] = {
        {"905", "", "$aMDU$dTP312/45",
         QStringLiteral("  \x1f"
                        "aMDU\x1f"
                        "dTP312/45")},
        {"200", "1", "$a长河落日",
         QStringLiteral("1 \x1f"
                        "a长河落日")},
        {"245", "104", "$aTitle",
         QStringLiteral("10\x1f"
                        "aTitle")},
        {"005", "", "20240910103000.0", QStringLiteral("20240910103000.0")},
    };
    for (const auto& c : cases) {
        const MarcField field = TypedMarcField(QLatin1String(c.tag), QString::fromUtf8(c.indicators),
                                               QString::fromUtf8(c.content));
        EXPECT_EQ(field.tag(), QLatin1String(c.tag));
        EXPECT_EQ(field.data(), c.data) << c.tag;
    }
}

class MarcToolWindows : public testsupport::WindowTest {
protected:
    // The index definitions load only when the base setup neither skipped nor failed, and loading
    // them must return 0.
    void SetUp() override {
        WindowTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_EQ(LoadMarcIndexDefinitions(), 0); // as the start-up does
        }
    }
    QStringList indexedRecords() {
        return column(QStringLiteral("SELECT DISTINCT marc_rec_no FROM marc_idx ORDER BY marc_rec_no"));
    }
    static void chooseRange(const RecordRangeChoice& range, const char* low, const char* high) {
        range.range->setChecked(true);
        range.low->setText(QLatin1String(low));
        range.high->setText(QLatin1String(high));
    }
    // Returns -1 when the record cannot be read or parsed, so a missing record never looks like a
    // record with no such field.
    static qsizetype fieldCount(const QString& number, const char* tag) {
        const std::optional<StoredMarc> stored =
            ReadMarcRecord(MarcFamily::Bibliographic, number, MarcReadMode::Plain);
        const std::optional<MarcRecord> record = stored ? MarcRecord::fromText(stored->text) : std::nullopt;
        if (!record)
            return -1;
        return std::count_if(record->fields().begin(), record->fields().end(),
                             [&](const MarcField& f) { return f.tag() == QLatin1String(tag); });
    }
    // Writes the bytes into the temporary directory and returns the file's path.
    QString write(const char* name, const QByteArray& bytes) { return writeFile(dir, name, bytes); }

    // The directory and the files written into it are removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_P(MarcToolWindows, IndexRebuildOverATypedRangeOfRecordNumbers) {
    // The index is emptied first, so only what the rebuild writes is present afterwards.
    execute(QStringLiteral("DELETE FROM marc_idx"));
    frmRebuiltMarcIDX window;
    chooseRange(window.range(), "2", "3"); // 0000000002 to 0000000003
    messages.answerNext(MsgCancel);
    window.start();
    EXPECT_TRUE(indexedRecords().isEmpty());
    messages.answerNext(MsgOk);
    window.start();
    EXPECT_EQ(indexedRecords(), (QStringList{QStringLiteral("0000000002"), QStringLiteral("0000000003")}));
    // The current-record label is left showing the last record handled.
    EXPECT_EQ(window.currentRecord()->text(), QStringLiteral("0000000003"));

    // No record falls between 123 and 200, so the run is expected to stop with the message for an
    // empty selection.
    chooseRange(window.range(), "123", "200");
    messages.answerNext(MsgOk);
    window.start();
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("所选择记录数为零。"));
}

TEST_P(MarcToolWindows, AFailingRecordInTheMiddleLeavesTheOthersDone) {
    execute(QStringLiteral("DELETE FROM marc_idx"));
    // Record 2's text is replaced with something that is not a record, so indexing it fails while
    // records 1 and 3 are still indexed.
    execute(QStringLiteral("UPDATE marc_data SET marc01='no record here' WHERE marc_rec_no='0000000002'"));
    frmRebuiltMarcIDX window;
    chooseRange(window.range(), "1", "3");
    messages.answerNext(MsgOk);
    window.start();
    EXPECT_EQ(indexedRecords(), (QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000003")}));
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Error);
}

TEST_P(MarcToolWindows, RecordRebuildAddsOrReplacesTheTypedField) {
    frmRebuiltMarc window;
    chooseRange(window.range(), "1", "2");
    EXPECT_FALSE(window.startButton()->isEnabled()) << "no field typed yet";
    // With the flag false, the typed 905 is added beside the existing one, so records 1 and 2 each
    // end with two. With true, the 801 replaces the old one and its count stays at one.
    window.setFieldEdit({TypedMarcField(QStringLiteral("905"), {}, QStringLiteral("$aNEW$dX/1")), false});
    // Record 3 lies outside the range 1 to 2; its stored text is kept so the check can show the
    // run left it alone.
    const QString untouched =
        column(QStringLiteral("SELECT marc01 FROM marc_data WHERE marc_rec_no='0000000003'")).value(0);
    messages.answerNext(MsgOk);
    window.start();
    EXPECT_EQ(fieldCount(QStringLiteral("0000000001"), "905"), 2);
    EXPECT_EQ(fieldCount(QStringLiteral("0000000002"), "905"), 2);
    EXPECT_EQ(column(QStringLiteral("SELECT marc01 FROM marc_data WHERE marc_rec_no='0000000003'")).value(0),
              untouched);

    chooseRange(window.range(), "1", "1");
    window.setFieldEdit(
        {TypedMarcField(QStringLiteral("801"), QStringLiteral(" 0"), QStringLiteral("$aCN$bNEW")), true});
    messages.answerNext(MsgOk);
    window.start();
    EXPECT_EQ(fieldCount(QStringLiteral("0000000001"), "801"), 1);
    const std::optional<StoredMarc> stored =
        ReadMarcRecord(MarcFamily::Bibliographic, QStringLiteral("0000000001"), MarcReadMode::Plain);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->text.contains(QStringLiteral("\x1f"
                                                     "aCN\x1f"
                                                     "bNEW")))
        << stored->text.toStdString();
}

TEST_P(MarcToolWindows, ATagOrARangeBoundThatIsNoNumberIsRefusedByItsCaptionBeforeAnythingIsWritten) {
    execute(QStringLiteral("DELETE FROM marc_idx"));
    // Record texts plus the log row count, so any record written or any run logged changes this
    // list.
    const auto stored = [this] {
        return column(QStringLiteral("SELECT marc_rec_no || marc01 FROM marc_data ORDER BY marc_rec_no, "
                                     "data_serial")) +
               column(QStringLiteral("SELECT count(*) FROM log_detl"));
    };
    const QStringList before = stored();
    const QString exportPath = dir.filePath(QStringLiteral("out.mrc"));
    // Exactly one message, an error with the expected text; because it is asserted inside the
    // lambda, a failed size check leaves only the lambda.
    const auto refusedOnce = [this](const QString& expected, const QString& what) {
        ASSERT_EQ(messages.shown().size(), 1U) << what.toStdString() << ": refused before any question";
        EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error) << what.toStdString();
        EXPECT_EQ(messages.shown()[0].text, expected) << what.toStdString();
    };

    // Letters, an inner blank, and 000, which lies below 001. Each tag must be refused both by the
    // dialog's Ok and by a run given the field directly, with the same text.
    for (const char* tag : {"9x9", "abc", "1 0", "000"}) {
        const QString typed = QLatin1String(tag);
        const QString refusal = QStringLiteral("字段号只能是001至999的三位数字，“%1”不是字段号。").arg(typed);
        frmRebuiltMarcAddField dialog;
        dialog.findChild<QLineEdit*>(QStringLiteral("txtTag"))->setText(typed);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtContent"))->setText(QStringLiteral("$aX"));
        messages.clear();
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        refusedOnce(refusal, QStringLiteral("dialog ") + typed);
        // The dialog must stay open, not be accepted.
        EXPECT_NE(dialog.result(), QDialog::Accepted) << tag;

        frmRebuiltMarc window;
        window.setFieldEdit({TypedMarcField(typed, {}, QStringLiteral("$aX")), false});
        messages.clear();
        window.start();
        refusedOnce(refusal, QStringLiteral("run ") + typed);
    }

    // Each pair names the bound that must be refused: a trailing letter in either bound,
    // full-width digits, a minus sign and a decimal point.
    const struct {
        const char* low;
        const char* high;
        const char* refused;
    } ranges[] = {{"12a", "20", "12a"},
                  {"1", "2b", "2b"},
                  {"１２", "20", "１２"},
                  {"-1", "5", "-1"},
                  {"1.5", "3", "1.5"}};
    for (const auto& r : ranges) {
        const QString refusal = QStringLiteral("记录号区间只能填写数字的记录号（至多10位），“%1”不是记录号。")
                                    .arg(QString::fromUtf8(r.refused));
        frmRebuiltMarcIDX rebuild;
        frmRebuiltMarc rewrite;
        rewrite.setFieldEdit({TypedMarcField(QStringLiteral("905"), {}, QStringLiteral("$aX")), false});
        frmMarcExport exporter;
        exporter.fileEdit()->setText(exportPath);
        // All three tools share BatchToolWindow, so each gets the same bounds through its own
        // range widgets and must give the same single refusal.
        const std::pair<BatchToolWindow*, const RecordRangeChoice*> tools[] = {
            {&rebuild, &rebuild.range()}, {&rewrite, &rewrite.range()}, {&exporter, &exporter.range()}};
        for (const auto& [tool, range] : tools) {
            range->range->setChecked(true);
            range->low->setText(QString::fromUtf8(r.low));
            range->high->setText(QString::fromUtf8(r.high));
            messages.clear();
            tool->start();
            refusedOnce(refusal, tool->windowTitle() + QLatin1Char(' ') + QString::fromUtf8(r.refused));
        }
    }
    // After every refusal, nothing was indexed, no record or log row changed, and no export file
    // exists.
    EXPECT_TRUE(indexedRecords().isEmpty());
    EXPECT_EQ(stored(), before) << "no record changed, no run logged";
    EXPECT_FALSE(QFile::exists(exportPath));
}

TEST_P(MarcToolWindows, ExportOpensOnItsFirstControlAndTabsThroughThemAsLaidOutThenTheCommands) {
    frmMarcExport exporter;
    exporter.show();
    // Focus is only given once the window is active, so the test waits for that before reading
    // focusWidget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&exporter));
    ASSERT_NE(exporter.focusWidget(), nullptr);
    EXPECT_EQ(exporter.focusWidget(), exporter.familyList())
        << exporter.focusWidget()->objectName().toStdString();
    // Walks the focus chain once round from the first control, keeping the visible widgets that
    // accept Tab, so the order lists the controls and then the command buttons.
    QStringList order;
    QWidget* w = exporter.familyList();
    do {
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible())
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != exporter.familyList());
    EXPECT_EQ(order,
              (QStringList{"cboFamily", "cboKind", "optAll", "optRange", "txtLow", "txtHigh", "cboFormat",
                           "txtFile", "cmdFile", "lstRefused", "cmdStart", "cmdStop", "cmdExit"}));
}

TEST_P(MarcToolWindows, ImportAndExportWindowsRunWithTheirProgressAndSummary) {
    const QByteArray good = iso2709(Marc21Leader('a'), {{"245", "10" + Sub + "aImported one"}});
    // The byte 0xff is never valid UTF-8, which makes this record's 245 unreadable.
    const QByteArray bad = iso2709(Marc21Leader('a'), {{"245", "10" + Sub + "a\xff"}});
    const double before = number(QStringLiteral("SELECT count(*) FROM marc"));
    frmMarcImport importer;
    EXPECT_FALSE(importer.startButton()->isEnabled()) << "no file yet";
    // Good, bad, good: two records are stored and progress reaches 3. The refused entry gives the
    // bad record's offset, which equals good.size() because it starts straight after the first
    // record.
    importer.addFiles({write("in.mrc", good + bad + good)});
    messages.clear();
    importer.start();
    EXPECT_TRUE(messages.shown().empty()) << "a refused record is listed, not a message box each";
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM marc")), before + 2);
    EXPECT_EQ(importer.display().progressBar()->value(), 3);
    ASSERT_EQ(importer.display().refusedList()->count(), 1);
    EXPECT_TRUE(importer.display().refusedList()->item(0)->text().contains(
        QStringLiteral("at byte %1: field 245").arg(good.size())));
    EXPECT_TRUE(
        importer.display().summaryLabel()->text().startsWith(QStringLiteral("完成 2 条，未能处理 1 条")));

    frmMarcExport exporter;
    chooseRange(exporter.range(), "1", "3");
    exporter.fileEdit()->setText(dir.filePath(QStringLiteral("out.mrc")));
    exporter.start();
    EXPECT_TRUE(
        exporter.display().summaryLabel()->text().startsWith(QStringLiteral("完成 3 条，未能处理 0 条")));
    // Each exported record ends with the ISO 2709 record terminator 0x1d, so three terminators
    // mean three records.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("out.mrc"))).count('\x1d'), 3);
    // The import is logged as 60055 with 2 done and 1 refused; the export is logged as 60056 with
    // 3 done and 0 refused. data1 of the export names the family, scope, range, format and target
    // path.
    EXPECT_EQ(column(QStringLiteral("SELECT log_type || ' ' || data2 || ' ' || data3 FROM log_detl WHERE "
                                    "log_type IN ('60055', '60056') ORDER BY log_id")),
              (QStringList{QStringLiteral("60055 2 1"), QStringLiteral("60056 3 0")}));
    EXPECT_EQ(column(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60056'")),
              QStringList{QStringLiteral("书目MARC 全部 记录号 1-3 ISO 2709 → ") +
                          dir.filePath(QStringLiteral("out.mrc"))});
}

TEST_P(MarcToolWindows, ExportToAFullDiskGivesTheReasonCountsNothingAndLeavesNoFile) {
    testsupport::TinyFileSystem tiny;
    // Without a small file system mounted the test is skipped, giving the reason.
    if (!tiny.mounted())
        GTEST_SKIP() << tiny.reason();
    // The records' text totals more than 4096 bytes, which the check's message requires so the
    // export cannot fit.
    ASSERT_GT(number(QStringLiteral("SELECT sum(length(marc01)) FROM marc_data")), 4096)
        << "the demo records must not fit";
    frmMarcExport exporter;
    const QString path = tiny.path() + QStringLiteral("/out.mrc");
    exporter.fileEdit()->setText(path);
    messages.clear();
    exporter.start();

    ASSERT_EQ(messages.shown().size(), 1U) << "one error, not one per record left";
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Error);
    // The expected reason is the platform's text for ENOSPC, which must appear in the message, the
    // summary and the refused entry.
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    EXPECT_TRUE(messages.shown()[0].text.contains(reason)) << messages.shown()[0].text.toStdString();
    EXPECT_TRUE(exporter.display().summaryLabel()->text().startsWith(
        QStringLiteral("导出失败，未生成文件 %1：%2").arg(path, reason)))
        << exporter.display().summaryLabel()->text().toStdString();
    ASSERT_EQ(exporter.display().refusedList()->count(), 1);
    EXPECT_TRUE(exporter.display().refusedList()->item(0)->text().endsWith(QStringLiteral(": ") + reason));
    // Neither the output nor any temporary file may remain, and the export is logged with 0
    // records.
    EXPECT_EQ(tiny.files(), QStringList{}) << "no partial file, no temporary file";
    EXPECT_EQ(column(QStringLiteral("SELECT data2 FROM log_detl WHERE log_type = '60056'")),
              QStringList{QStringLiteral("0")});
}

TEST_P(MarcToolWindows, ImportStoresNothingOfRefusedRecordsMarksFilesAndAsksBeforeTheSameBytesAgain) {
    const QByteArray good = iso2709(Marc21Leader('a'), {{"245", "10" + Sub + "aImported one"}});
    const QByteArray bad = iso2709(Marc21Leader('a'), {{"245", "10" + Sub + "a\xff"}});
    const QByteArray empty = iso2709(Marc21Leader('a'), {});
    // Its leader argument is a blank where the others pass 'a', while its 245 holds UTF-8 text.
    // The import is expected to store it and note that it declares MARC-8.
    const QByteArray misdeclared = iso2709(Marc21Leader(' '), {{"245", "00" + Sub + "a" + utf8("Müller")}});
    const QByteArray bytes = good + bad + empty + misdeclared;
    const QString path = write("in.mrc", bytes);
    const QString checksum =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    auto records = [&] { return number(QStringLiteral("SELECT count(*) FROM marc")); };
    auto importRows = [&] {
        return column(QStringLiteral("SELECT data1 || '|' || data2 || '|' || data3 FROM log_detl "
                                     "WHERE log_type = '60055' ORDER BY log_id"));
    };
    const QString logRow = path + QStringLiteral(" SHA-256:") + checksum + QStringLiteral("|2|2");
    const double before = records();

    frmMarcImport importer;
    // The same path given twice is listed once.
    importer.addFiles({path, path});
    ASSERT_EQ(importer.fileList()->count(), 1) << "a file is listed once";
    messages.clear();
    importer.start();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(records(), before + 2) << "the broken and the empty record store nothing";
    EXPECT_EQ(importer.display().refusedList()->count(), 2);
    ASSERT_EQ(importer.notedList()->count(), 1);
    EXPECT_TRUE(importer.notedList()->item(0)->text().contains(QStringLiteral("declares MARC-8")));
    EXPECT_EQ(importRows(), QStringList{logRow});
    EXPECT_TRUE(importer.imported(0));
    EXPECT_TRUE(importer.fileList()->item(0)->text().contains(QStringLiteral("已导入")));
    // Once every listed file is imported, start is disabled.
    EXPECT_FALSE(importer.startButton()->isEnabled()) << "nothing left to import";

    // Remove needs a selected file.
    EXPECT_FALSE(importer.removeButton()->isEnabled()) << "no file chosen";
    importer.fileList()->item(0)->setSelected(true);
    importer.removeButton()->click();
    EXPECT_EQ(importer.fileList()->count(), 0);

    // The same bytes under another name: asked first, the default answer imports nothing.
    const QString copy = write("copy.mrc", bytes);
    // With no answer queued, the question about bytes already imported gets the default answer, so
    // nothing is stored and no second log row is written.
    importer.addFiles({copy});
    importer.start();
    ASSERT_EQ(messages.shown().size(), 1U);
    EXPECT_EQ(messages.shown()[0].kind, MsgKind::Question);
    EXPECT_TRUE(messages.shown()[0].text.contains(copy + QStringLiteral("（")))
        << messages.shown()[0].text.toStdString();
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("完成 2 条")));
    EXPECT_EQ(records(), before + 2);
    EXPECT_FALSE(importer.imported(0));
    EXPECT_EQ(importRows().size(), 1);

    // Answering Ok stores the two good records again and logs a second import.
    messages.answerNext(MsgOk);
    importer.start();
    EXPECT_EQ(records(), before + 4);
    EXPECT_TRUE(importer.imported(0));
    EXPECT_EQ(importRows().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, MarcToolWindows, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
