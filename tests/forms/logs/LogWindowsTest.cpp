/*
 * Tests the log criteria helpers, the rule that keeps the last year of logs, and the log search,
 * statistics and deletion windows on each test database engine. The LogWindows fixture inserts six
 * log_detl rows from 2019-03-01 to 2019-04-01, so a search over March always sees five known rows.
 * The LogDeletion fixture adds rows dated relative to the server date and runs frmToolLog with OK
 * queued as the answer. Each test sets the dates and chooses entries in a LogCriteria, calls
 * search(), showDetail() or deleteRows(), and then checks the result models, the messages and the
 * log rows.
 */
#include "EnvValues.h"
#include "LogCriteria.h"
#include "LogFilter.h"
#include "PrintService.h"
#include "SelectResultModel.h"
#include "basLibCommon.h"
#include "logs/frmLogSearch.h"
#include "logs/frmLogStat.h"
#include "logs/frmToolLog.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each business name maps to one digit and back. The [不限] entry maps to '0', and an unknown digit
// gives an empty name.
TEST(LogCriteriaValues, BusinessTypesConvertBothWaysAndUnknownsGiveTheirFixedAnswers) {
    const struct {
        const char16_t* name;
        char code;
    } cases[] = {{u"采访", '1'}, {u"编目", '2'}, {u"典藏", '3'}, {u"流通", '4'},
                 {u"期刊", '5'}, {u"系统", '6'}, {u"统计", '7'}};
    for (const auto& c : cases) {
        EXPECT_EQ(businessCharOf(QString::fromUtf16(c.name)), QLatin1Char(c.code));
        EXPECT_EQ(businessNameOf(QLatin1Char(c.code)), QString::fromUtf16(c.name));
    }
    EXPECT_EQ(businessCharOf(QStringLiteral("[不限]")), QLatin1Char('0'));
    EXPECT_EQ(businessNameOf(QLatin1Char('8')), QString());
}

TEST(LogCriteriaValues, AnEntryGivesTheTextBeforeItsFirstRunOfBlanks) {
    // listEntry trims the value and pads it to eight characters before the name: APP plus five
    // blanks, then the name.
    EXPECT_EQ(listEntry(QStringLiteral(" APP "), QStringLiteral("应用服务")),
              QStringLiteral("APP     应用服务"));
    const struct {
        const char16_t* entry;
        const char* value;
    } cases[] = {{u"60003    新增馆藏地", "60003"},
                 {u"APP     应用服务", "APP"},
                 {u"  0001    张 三", "0001"},
                 {u"ROOT", "ROOT"}};
    // listEntryValue skips leading blanks and stops at the next blank, so blanks inside the name
    // do not matter and an entry with no blank is returned whole.
    for (const auto& c : cases)
        EXPECT_EQ(listEntryValue(QString::fromUtf16(c.entry)), QLatin1String(c.value));
}

TEST(LogDeletionGuard, TheLastYearIsKeptCountingFromTheEndDateToTheServersDate) {
    const QDate today(2026, 3, 1);
    const struct {
        int daysAgo;
        bool allowed;
    } cases[] = {{-1, false}, {0, false}, {364, false}, {365, false}, {366, true}, {2000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(LIB_LogDeletionAllowed(today.addDays(-c.daysAgo), today), c.allowed) << c.daysAgo;
    // With no server date, deletion is refused even three years back.
    EXPECT_FALSE(LIB_LogDeletionAllowed(today.addYears(-3), QDate()));
}

// A few log rows in a month the demo log does not touch.
class LogWindows : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Returns early when the base setup was skipped or failed, so no rows are inserted in that
        // case.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Five rows fall in March 2019, the last at 23:59:59 on March 31. The sixth, at midnight
        // on April 1, lets each test check that a period ending March 31 includes the first and
        // excludes the second.
        addRow("2019-03-01", "08:00:00", "60003", "ROOT", "BM-01", {}, {}, {}, "NHQK", "南湖期刊阅览室");
        addRow("2019-03-02", "09:00:00", "20001", "0002", "BM-01", "0000000001", {}, {}, "数据库系统原理");
        addRow("2019-03-02", "10:00:00", "40001", "0001", "LT-ZW01", {}, "C0000101", "2023010101",
               "31010001");
        addRow("2019-03-03", "11:00:00", "60016", "0001", "LT-ZW01", {}, {}, {}, "0006", "刘洋");
        addRow("2019-03-31", "23:59:59", "60003", "0001", "BM-01", {}, {}, {}, "ZWLT", "中文图书流通库");
        addRow("2019-04-01", "00:00:00", "60003", "ROOT", "BM-01", {}, {}, {}, "WEN", "文学阅览室");
    }

    void addRow(const char* date, const char* time, const char* type, const char* worker,
                const char* computer, const QString& marc, const QString& prop, const QString& cert,
                const QString& data1, const QString& data2 = {}) {
        // Every value goes through LIB_SQLStr or nullable, and location_name is fixed. The
        // multi-argument arg overload takes at most nine strings, so %10 is filled by the second
        // arg call.
        execute(
            QStringLiteral("INSERT INTO log_detl (log_date, log_time, log_type, wkr_no, computer, "
                           "location_name, marc_rec_no, prop_no, cert_id, data1, data2) VALUES (%1,%2,%3,%4,"
                           "%5,'编目部',%6,%7,%8,%9,%10)")
                .arg(LIB_SQLStr(QLatin1String(date)), LIB_SQLStr(QLatin1String(time)),
                     LIB_SQLStr(QLatin1String(type)), LIB_SQLStr(QLatin1String(worker)),
                     LIB_SQLStr(QLatin1String(computer)), nullable(marc), nullable(prop), nullable(cert),
                     nullable(data1))
                .arg(nullable(data2)));
    }
    static QString nullable(const QString& value) {
        // An empty value is written as NULL rather than as an empty string.
        return value.isEmpty() ? QStringLiteral("NULL") : LIB_SQLStr(value);
    }

    static void setPeriod(LogCriteria& criteria, QDate start, QDate end) {
        criteria.startDate()->setDate(start);
        criteria.endDate()->setDate(end);
    }
    // Matches an entry either by the value before its blanks or by its whole text, so both codes
    // such as 60003 and entries such as [不限] can be chosen. A value with no entry fails the test
    // and leaves the selection unchanged.
    static void choose(QComboBox* list, const QString& value) {
        for (int i = 0; i < list->count(); ++i) {
            if (listEntryValue(list->itemText(i)) == value || list->itemText(i) == value) {
                list->setCurrentIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << value.toStdString();
    }
    static QStringList entries(const QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    // The display text of one column for every row of the model.
    static QStringList shown(const SelectResultModel& model, int column) {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row, column)).toString();
        return out;
    }
    QDate serverDate() {
        // Reads the server date from the environment in yyyy-MM-dd form. Any other form gives an
        // invalid QDate.
        return QDate::fromString(LIB_GetEnv(envcode::ServerDate).toString(), QStringLiteral("yyyy-MM-dd"));
    }
};

const QDate March1(2019, 3, 1);
const QDate March31(2019, 3, 31);

TEST_P(LogWindows, TheOperatorListsEndWithTheServicesOfEachWindow) {
    testsupport::Opened<frmLogSearch> search;
    // The operator list holds [不限] first, then each worker as a padded code followed by the name,
    // then fixed service entries at the end.
    const QStringList searchEntries = entries(search.criteria()->worker());
    EXPECT_EQ(searchEntries.first(), QStringLiteral("[不限]"));
    EXPECT_TRUE(searchEntries.contains(
        QStringLiteral("ROOT    ") +
        column(QStringLiteral("SELECT wkr_name FROM lib_worker WHERE wkr_no = 'ROOT'")).value(0)));
    EXPECT_EQ(searchEntries.mid(searchEntries.size() - 4),
              (QStringList{QStringLiteral("OPAC    OPAC"), QStringLiteral("APP     应用服务"),
                           QStringLiteral("SMS     短信服务"), QStringLiteral("IVR     语音自助")}));
    // The deletion tool lists eight service entries, and its IVR name is longer than the search
    // window's.
    frmToolLog deletion;
    const QStringList deletionEntries = entries(deletion.criteria()->worker());
    EXPECT_EQ(deletionEntries.mid(deletionEntries.size() - 8),
              (QStringList{QStringLiteral("OPAC    OPAC"), QStringLiteral("APP     应用服务"),
                           QStringLiteral("SMS     短信服务"), QStringLiteral("IVR     语音自助服务"),
                           QStringLiteral("RFID    自助借还服务"), QStringLiteral("MWEB    掌上门户"),
                           QStringLiteral("MAPP    掌上APP"), QStringLiteral("MWEI    微信服务")}));
    // After the first entry, the computer list holds every workstation name in name order.
    EXPECT_EQ(entries(search.criteria()->computer()).mid(1),
              column(QStringLiteral("SELECT comp_name FROM loca_comp_lst ORDER BY comp_name")));
}

// Typing over the whole date (Ctrl+A) replaces it whole or leaves the date shown before.
TEST_P(LogWindows, ATypedDateIsTakenWholeOrRefused) {
    // The date shown before typing, which every refused entry must leave in place.
    const QDate shown(2026, 3, 15);
    const struct Case {
        const char* typed;
        QDate expected;
    } cases[] = {
        {"2025-09-01", QDate(2025, 9, 1)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2025-02-30", shown},
        {"2025-13-01", shown},
        {"2025-09", shown},
        {"25-9-1", shown},
    };
    LogCriteria criteria(ServiceIdSet::Deletion);
    criteria.show();
    for (QDateEdit* edit : {criteria.startDate(), criteria.endDate()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(edit->objectName().toStdString() + " " + c.typed);
            edit->setDate(shown);
            edit->setFocus();
            // Ctrl+A selects the whole text, so the typed text replaces all of it rather than one
            // section.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QLatin1String(c.typed));
            // Return ends the edit. A day that does not exist, a month 13, or a short form is
            // refused, and the edit shows the earlier date again.
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(edit->date(), c.expected);
            // The text is checked as well, so a refused entry must not leave partial text on
            // screen.
            EXPECT_EQ(edit->text(), c.expected.toString(QStringLiteral("yyyy-MM-dd")));
        }
    }
}

TEST_P(LogWindows, ABusinessTypeOffersOnlyItsOperationsAndAnyRestoresThemAll) {
    testsupport::Opened<frmLogSearch> search;
    LogCriteria& criteria = *search.criteria();
    // The number of operations offered with any business, compared after the business is set back
    // to [不限].
    const int all = criteria.operation()->count();
    choose(criteria.business(), QStringLiteral("流通"));
    // Skips the first entry, [不限]. Every other operation must start with 4, the digit of the
    // circulation business.
    const QStringList circulation = entries(criteria.operation()).mid(1);
    ASSERT_FALSE(circulation.isEmpty());
    for (const QString& entry : circulation)
        EXPECT_TRUE(entry.startsWith(QLatin1Char('4'))) << entry.toStdString();
    EXPECT_EQ(circulation.first(), QStringLiteral("40001    借书"));
    choose(criteria.business(), QStringLiteral("[不限]"));
    EXPECT_EQ(criteria.operation()->count(), all);
}

// One search case: a label, a setter applied to a newly opened window, and the date and time of
// each row expected in column 0.
struct SearchCase {
    const char* name;
    std::function<void(frmLogSearch&)> choose;
    QStringList times; // the rows found, by their date and time
};

TEST_P(LogWindows, EachConditionRestrictsTheSearchAndARecordNumberOnlyWithTenCharacters) {
    const auto conditionCases = [] {
        // Every case expects a subset of the five March rows, since the period ends on March 31. A
        // record number restricts the search only when it is exactly ten characters after
        // trimming: nine zeros change nothing, while the padded 0000000001 finds the cataloguing
        // row.
        return std::vector<SearchCase>{
            {"nothing chosen: the whole period, in order",
             [](frmLogSearch&) {},
             {"2019-03-01 08:00:00", "2019-03-02 09:00:00", "2019-03-02 10:00:00", "2019-03-03 11:00:00",
              "2019-03-31 23:59:59"}},
            {"business type 系统: codes beginning with 6",
             [](frmLogSearch& w) { choose(w.criteria()->business(), QStringLiteral("系统")); },
             {"2019-03-01 08:00:00", "2019-03-03 11:00:00", "2019-03-31 23:59:59"}},
            {"operation and operator",
             [](frmLogSearch& w) {
                 // Operation 60003 has two March rows, but only the March 31 row belongs to
                 // operator 0001.
                 choose(w.criteria()->operation(), QStringLiteral("60003"));
                 choose(w.criteria()->worker(), QStringLiteral("0001"));
             },
             {"2019-03-31 23:59:59"}},
            {"workstation",
             [](frmLogSearch& w) { choose(w.criteria()->computer(), QStringLiteral("LT-ZW01")); },
             {"2019-03-02 10:00:00", "2019-03-03 11:00:00"}},
            {"a nine-character record number does not restrict",
             [](frmLogSearch& w) { w.recordNumber()->setText(QStringLiteral("000000000")); },
             {"2019-03-01 08:00:00", "2019-03-02 09:00:00", "2019-03-02 10:00:00", "2019-03-03 11:00:00",
              "2019-03-31 23:59:59"}},
            {"a ten-character record number, blanks around it",
             [](frmLogSearch& w) { w.recordNumber()->setText(QStringLiteral(" 0000000001 ")); },
             {"2019-03-02 09:00:00"}},
            {"item and card numbers",
             [](frmLogSearch& w) {
                 // Both numbers belong to the loan row alone.
                 w.itemNumber()->setText(QStringLiteral("C0000101"));
                 w.cardNumber()->setText(QStringLiteral("2023010101"));
             },
             {"2019-03-02 10:00:00"}},
            {"a data value of the operation chosen",
             [](frmLogSearch& w) {
                 choose(w.criteria()->operation(), QStringLiteral("60003"));
                 // Field 1, which operation 60003 enables; only the March 31 row has this value in
                 // data2.
                 w.dataField(1)->setText(QStringLiteral("中文图书流通库"));
             },
             {"2019-03-31 23:59:59"}},
            {"a quote in a value is only a value",
             [](frmLogSearch& w) { w.itemNumber()->setText(QStringLiteral("x' OR '1'='1")); },
             {}},
        };
    };
    // Each case gets a new window, so no choice carries over from an earlier case.
    for (const SearchCase& c : conditionCases()) {
        testsupport::Opened<frmLogSearch> search;
        setPeriod(*search.criteria(), March1, March31);
        c.choose(search);
        ASSERT_TRUE(search.search()) << c.name;
        // Column 0 shows each row's date and time.
        EXPECT_EQ(shown(search.results(), 0), c.times) << c.name;
    }
}

TEST_P(LogWindows, TheGridShowsTheBusinessTypeAndTheDataCaptionsFollowTheOperation) {
    testsupport::Opened<frmLogSearch> search;
    // With no operation chosen, the data captions are generic and the data fields are disabled.
    setPeriod(*search.criteria(), March1, March1);
    EXPECT_EQ(search.dataCaption(0), QStringLiteral("事务内容一"));
    EXPECT_FALSE(search.dataField(0)->isEnabled());
    // Operation 60003 gives captions to two data fields and leaves the third blank and disabled.
    choose(search.criteria()->operation(), QStringLiteral("60003"));
    EXPECT_EQ(search.dataCaption(0), QStringLiteral("馆藏地代码"));
    EXPECT_EQ(search.dataCaption(1), QStringLiteral("馆藏地名称"));
    EXPECT_EQ(search.dataCaption(2), QString());
    EXPECT_TRUE(search.dataField(1)->isEnabled());
    EXPECT_FALSE(search.dataField(2)->isEnabled());
    search.dataField(0)->setText(QStringLiteral("NHQK"));
    ASSERT_TRUE(search.search());
    const SelectResultModel& grid = search.results();
    ASSERT_EQ(grid.rowCount(), 1);
    // Column 1 shows the operation name, and column 2 shows the business name for the code's first
    // digit, 6.
    EXPECT_EQ(grid.data(grid.index(0, 1)).toString(), QStringLiteral("新增馆藏地"));
    EXPECT_EQ(grid.data(grid.index(0, 2)).toString(), QStringLiteral("系统"));
    // The header of column 9 takes the first data caption of the chosen operation.
    EXPECT_EQ(grid.headerData(9, Qt::Horizontal).toString(), QStringLiteral("馆藏地代码"));

    // Choosing any operation again restores the generic captions and disables and clears the data
    // fields.
    choose(search.criteria()->operation(), QStringLiteral("[不限]"));
    EXPECT_EQ(search.dataCaption(1), QStringLiteral("事务内容二"));
    EXPECT_FALSE(search.dataField(0)->isEnabled());
    EXPECT_TRUE(search.dataField(0)->text().isEmpty());
}

TEST_P(LogWindows, TheSelectedRowShowsItsItemOrRecordAndItsReader) {
    testsupport::Opened<frmLogSearch> search;
    setPeriod(*search.criteria(), March1, March31);
    // Rows come in date order: 0 is the first 60003 row, 1 the cataloguing row with a record
    // number, and 2 the loan row with an item and a card.
    ASSERT_TRUE(search.search());
    // The loan row: an item and a card.
    ASSERT_TRUE(search.showDetail(2));
    EXPECT_EQ(shown(search.itemDetail(), 0), QStringList{QStringLiteral("TP311.13/12")});
    EXPECT_EQ(shown(search.itemDetail(), 1), QStringList{QStringLiteral("数据库系统原理")});
    EXPECT_EQ(shown(search.readerDetail(), 0), QStringList{QStringLiteral("林小雨")});
    EXPECT_EQ(shown(search.readerDetail(), 2), QStringList{QStringLiteral("0100101")});
    const auto* items = search.findChild<QTableView*>(QStringLiteral("spdItem"));
    // Columns 1 and 3 must be at least as wide as their text, so the values are not cut off.
    for (const int column : {1, 3}) {
        const QString value = search.itemDetail().index(0, column).data().toString();
        EXPECT_GE(items->columnWidth(column), items->fontMetrics().horizontalAdvance(value))
            << value.toStdString() << " shown whole";
    }
    // The cataloguing row: the record alone.
    ASSERT_TRUE(search.showDetail(1));
    EXPECT_EQ(shown(search.itemDetail(), 2), QStringList{QStringLiteral("周文涛, 林慧")});
    // The cataloguing row has no card number, so no reader is shown.
    EXPECT_EQ(search.readerDetail().rowCount(), 0);
    // A row of this program refers to nothing.
    ASSERT_TRUE(search.showDetail(0));
    EXPECT_EQ(search.itemDetail().rowCount(), 0);
}

TEST_P(LogWindows, StatisticsCountPerOperationAndOperatorAndTheOperationOutranksTheBusiness) {
    testsupport::Opened<frmLogStat> statistics;
    setPeriod(*statistics.criteria(), March1, March31);
    // The 系统 business keeps the three March rows whose codes start with 6, grouped by operation
    // and operator, so each group counts one row.
    choose(statistics.criteria()->business(), QStringLiteral("系统"));
    ASSERT_TRUE(statistics.search());
    const SelectResultModel& grid = statistics.results();
    EXPECT_EQ(shown(grid, 0),
              (QStringList{QStringLiteral("系统"), QStringLiteral("系统"), QStringLiteral("系统")}));
    EXPECT_EQ(shown(grid, 1), (QStringList{QStringLiteral("新增馆藏地"), QStringLiteral("新增馆藏地"),
                                           QStringLiteral("新增用户")}));
    EXPECT_EQ(shown(grid, 2),
              (QStringList{QStringLiteral("0001"), QStringLiteral("ROOT"), QStringLiteral("0001")}));
    EXPECT_EQ(shown(grid, 3), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));

    // Basis 1 charts by operator, where 0001 has two rows; basis 0 charts by operation, where
    // 60003 has two.
    statistics.chartBasis()->setCurrentIndex(1);
    ASSERT_EQ(statistics.chartBars().size(), 2u);
    EXPECT_EQ(statistics.chartBars()[0].label, QStringLiteral("0001"));
    EXPECT_EQ(statistics.chartBars()[0].count, 2);
    statistics.chartBasis()->setCurrentIndex(0);
    EXPECT_EQ(statistics.chartBars()[0].label, QStringLiteral("新增馆藏地"));
    EXPECT_EQ(statistics.chartBars()[0].count, 2);

    // A whole month of one operation, whatever the business type says.
    choose(statistics.criteria()->business(), QStringLiteral("[不限]"));
    choose(statistics.criteria()->operation(), QStringLiteral("20001"));
    // An end date of April 1 also takes in the April row. That row belongs to another operation,
    // so only the 20001 row is counted.
    statistics.criteria()->endDate()->setDate(QDate(2019, 4, 1));
    ASSERT_TRUE(statistics.search());
    EXPECT_EQ(shown(statistics.results(), 0), QStringList{QStringLiteral("编目")});
}

TEST_P(LogWindows, APrintedListSaysWhatItCoversAndTheChartGoesWithIt) {
    testsupport::Opened<frmLogStat> statistics;
    setPeriod(*statistics.criteria(), March1, March31);
    choose(statistics.criteria()->worker(), QStringLiteral("0001"));
    ASSERT_TRUE(statistics.search());
    // The print job carries the title, six header lines built from the criteria, one row per grid
    // row, and the chart image.
    const PrintJob job = statistics.printJob();
    EXPECT_EQ(job.title, QStringLiteral("日志统计"));
    ASSERT_EQ(job.headerLines.size(), 6);
    EXPECT_EQ(job.headerLines[0], QStringLiteral("统计时期: 2019-03-01到2019-03-31"));
    // The operator line holds the code and then the padded name, so only its start is fixed.
    EXPECT_TRUE(job.headerLines[1].startsWith(QStringLiteral("工作人员：0001    ")))
        << job.headerLines[1].toStdString();
    EXPECT_EQ(job.headerLines[2], QStringLiteral("业务类型：[不限]"));
    EXPECT_EQ(job.headerLines[4], QStringLiteral("制表人：ROOT"));
    EXPECT_EQ(job.rows.size(), 3u);
    EXPECT_FALSE(job.figure.isNull());

    // On paper: the lines above the chart, the chart, then the rows.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statistics.pdf"));
    ASSERT_TRUE(PrintService::printToPdf(job, path));
    const std::optional<QString> printed = testsupport::pdfText(path);
    if (!printed)
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printed text";
    const QString& text = *printed;
    qsizetype previous = -1;
    // The first header line, the last header line, a caption and a grid value must each be found
    // after the one before it in the extracted text.
    for (const QString& expected :
         {job.headerLines[0], job.headerLines[5], QStringLiteral("操作次数"), QStringLiteral("新增用户")}) {
        // Each expected line is NFKC-normalized before the lookup, so compatibility forms such as
        // full-width characters are compared in normalized form.
        const qsizetype at = text.indexOf(expected.normalized(QString::NormalizationForm_KC));
        // indexOf gives -1 for missing text, which is never greater than previous, so a missing
        // line fails.
        EXPECT_GT(at, previous) << expected.toStdString();
        previous = at;
    }
}

class LogDeletion : public LogWindows {
protected:
    // Rows dated daysAgo before the server's date, one of each kind, and the deletion run up to then.
    bool deleteUpTo(int daysAgo, const std::function<void(LogCriteria&)>& narrow = {}) {
        frmToolLog tool;
        // A start of 2000-01-01 covers every dated row; narrow lets a case add more criteria
        // before the run.
        setPeriod(*tool.criteria(), QDate(2000, 1, 1), serverDate().addDays(-daysAgo));
        if (narrow)
            narrow(*tool.criteria());
        messages.clear();
        messages.answerNext(MsgOk);
        return tool.deleteRows();
    }
    void addDatedRow(int daysAgo, const char* type) {
        const QByteArray date =
            serverDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        // Every dated row carries data1 dated, which datedRows counts.
        addRow(date.constData(), "12:00:00", type, "0001", "BM-01", {}, {}, {}, QStringLiteral("dated"));
    }
    int datedRows() {
        return static_cast<int>(
            number(QStringLiteral("SELECT count(*) FROM log_detl WHERE data1 = 'dated'")));
    }
};

TEST_P(LogDeletion, AnEndDateExactly365DaysAgoIsRefusedAnd366Accepted) {
    addDatedRow(366, "60003");
    addDatedRow(365, "60003");
    // An end date 365 days back is still inside the last year, so the tool warns before anything
    // else and both rows stay.
    EXPECT_FALSE(deleteUpTo(365));
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().front().text, QStringLiteral("不能删除最近一年的日志明细。"));
    EXPECT_EQ(messages.shown().front().kind, MsgKind::Warning);
    EXPECT_EQ(datedRows(), 2);

    // With an end 366 days back, only the row of that date is removed; the 365-day row falls after
    // the end.
    EXPECT_TRUE(deleteUpTo(366));
    EXPECT_TRUE(messages.shown().back().text.startsWith(QStringLiteral("数据删除成功")));
    EXPECT_EQ(datedRows(), 1);
}

TEST_P(LogDeletion, DeletionRecordsSurviveEveryDeletionAndEachDeletionLeavesOne) {
    addDatedRow(400, "60099");
    addDatedRow(400, "60003");
    const int before = logRows("60099");
    // The first run selects only operation 60099, and the second selects everything. Neither
    // removes 60099 rows, and each run adds one.
    ASSERT_TRUE(deleteUpTo(366, [](LogCriteria& c) { choose(c.operation(), QStringLiteral("60099")); }));
    ASSERT_TRUE(deleteUpTo(366));
    EXPECT_EQ(logRows("60099"), before + 2);
    EXPECT_EQ(column(QStringLiteral("SELECT log_type FROM log_detl WHERE data1 = 'dated'")),
              QStringList{QStringLiteral("60099")});
    // The newest 60099 row by ROOT records the period and the four criteria in data1, separated by
    // |.
    const QString object = column(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60099' AND "
                                                 "wkr_no = 'ROOT' ORDER BY log_id DESC"))
                               .value(0);
    EXPECT_EQ(object, QStringLiteral("2000-01-01|%1|[不限]|[不限]|[不限]|[不限]")
                          .arg(serverDate().addDays(-366).toString(QStringLiteral("yyyy-MM-dd"))));
}

TEST_P(LogDeletion, OnlyWhatTheCriteriaSelectGoesAndACancelledDeletionKeepsAll) {
    addDatedRow(500, "60003");
    addDatedRow(500, "40001");
    // Only the circulation row goes; the 60003 row, of business 6, stays.
    EXPECT_TRUE(deleteUpTo(366, [](LogCriteria& c) { choose(c.business(), QStringLiteral("流通")); }));
    EXPECT_EQ(column(QStringLiteral("SELECT log_type FROM log_detl WHERE data1 = 'dated'")),
              QStringList{QStringLiteral("60003")});

    frmToolLog tool;
    setPeriod(*tool.criteria(), QDate(2000, 1, 1), serverDate().addDays(-400));
    // Cancelling the question makes deleteRows return false and keeps the remaining row.
    messages.answerNext(MsgCancel);
    EXPECT_FALSE(tool.deleteRows());
    EXPECT_EQ(datedRows(), 1);
}

TEST_P(LogDeletion, AReversedPeriodIsRefusedAndADeletionSaysHowManyRowsWent) {
    const int marchRows = static_cast<int>(
        number(QStringLiteral("SELECT count(*) FROM log_detl WHERE log_date LIKE '2019-03-%'")));
    // The fixture's five March rows are the only rows in that month.
    ASSERT_EQ(marchRows, 5);
    const int records = logRows("60099");
    frmToolLog tool;
    // A start date after the end date is refused with an error before any question is asked.
    setPeriod(*tool.criteria(), March31, March1);
    messages.clear();
    messages.answerNext(MsgOk);
    EXPECT_FALSE(tool.deleteRows());
    ASSERT_EQ(messages.shown().size(), 1U) << "refused before the question";
    EXPECT_EQ(messages.shown().back().kind, MsgKind::Error);
    EXPECT_FALSE(messages.shown().back().text.contains(QStringLiteral("成功")));
    EXPECT_EQ(logRows("60099"), records) << "a refused deletion leaves no record";

    setPeriod(*tool.criteria(), March1, March31);
    messages.clear();
    messages.answerNext(MsgOk);
    EXPECT_TRUE(tool.deleteRows());
    // The success message gives the number of rows removed, five.
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("数据删除成功，共删除 5 条日志明细。"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM log_detl WHERE log_date LIKE '2019-03-%'")), 0);
    EXPECT_EQ(logRows("60099"), records + 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, LogWindows, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);
// LogDeletion is a suite of its own, so it needs its own instantiation over the engines.
INSTANTIATE_TEST_SUITE_P(Engines, LogDeletion, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
