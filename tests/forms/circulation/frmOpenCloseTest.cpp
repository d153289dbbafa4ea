/*
 * Tests the window that keeps each location's weekly opening hours in open_time and its closing
 * periods in close_day, once for each test engine. The hours tab is edited cell by cell through
 * window->hours() and saved with subOperate, and open_time is then read back as one string per
 * weekday. The closing tab's New, Modify and Delete go through an editor driven by onNextEditor
 * and through queued message answers. Adding a period also moves due dates in lend_lst, so tests
 * compare those, along with each operation's log row count.
 */
#include "circulation/frmOpenClose.h"

#include "GridModel.h"
#include "LibMsg.h"
#include "MessageService.h"
#include "basLibCommon.h"
#include "circulation/frmCloseDayEdit.h"
#include "support/EditorDriver.h"
#include "support/WindowTest.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The first circulation location of the demo is ZWLT; its loans fall due on 2025-12-20 and 2025-12-28.
class OpenCloseWindow : public testsupport::OpenWindowTest<frmOpenClose> {
protected:
    // Returns one string per weekday: the week code followed by the six times, joined without
    // separators. ORDER BY week sorts the codes alphabetically, which is why SUN is read at index
    // 3 and MON at index 1.
    QStringList hoursOf(const char* location) {
        return column(
            QStringLiteral("SELECT week || morn_open_time || morn_close_time || aftn_open_time || "
                           "aftn_close_time || even_open_time || even_close_time FROM open_time WHERE "
                           "location = '%1' ORDER BY week")
                .arg(QLatin1String(location)));
    }
    // Returns first:last:extension days for each period, earliest first.
    QStringList periodsOf(const char* location) {
        return column(
            QStringLiteral("SELECT close_bgn_day || ':' || close_end_day || ':' || CAST(ext_days AS INTEGER) "
                           "FROM close_day WHERE location = '%1' ORDER BY close_bgn_day")
                .arg(QLatin1String(location)));
    }
    // Returns prop_no:norm_ret_date for every loan.
    QStringList dueDates() {
        return column(
            QStringLiteral("SELECT prop_no || ':' || norm_ret_date FROM lend_lst ORDER BY prop_no"));
    }
    // Fills the three editor fields with the text exactly as given, so tests can pass loosely
    // written or invalid dates.
    static std::function<void(ListEditor&)> period(const char* first, const char* last, const char* ext) {
        return [=](ListEditor& editor) {
            editor.findChild<QLineEdit*>(QStringLiteral("txtBgnDay"))->setText(QLatin1String(first));
            editor.findChild<QLineEdit*>(QStringLiteral("txtEndDay"))->setText(QLatin1String(last));
            editor.findChild<QLineEdit*>(QStringLiteral("txtExtDays"))->setText(QLatin1String(ext));
        };
    }
    // The Closed column is a check box, so it takes a check state ("1" is checked, anything else
    // unchecked); the other columns take text in the edit role.
    void edit(int row, int column, const char* value) {
        const QModelIndex index = window->hours().index(row, column);
        if (column == frmOpenClose::Closed)
            window->hours().setData(index, value[0] == '1' ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        else
            window->hours().setData(index, QString::fromLatin1(value), Qt::EditRole);
    }
    QString lastMessage() const {
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }
};

TEST_P(OpenCloseWindow, AClosedWeekdayIsStoredAsZerosAndReloadsClosed) {
    // ZWLT is the location the hours tab opens with.
    ASSERT_EQ(window->hoursLocation()->currentData().toString(), QStringLiteral("ZWLT"));
    const int saved = logRows("60037");
    // Row 2 is 星期三, stored as WED.
    edit(2, frmOpenClose::Closed, "1");
    EXPECT_TRUE(window->isDirty());
    window->subOperate(QStringLiteral("Save"));
    EXPECT_FALSE(window->isDirty());
    // A closed day is stored with all six times set to 00:00. Joined after WED, they read
    // 00:0000:0000:0000:0000:0000:00.
    EXPECT_TRUE(hoursOf("ZWLT").contains(QStringLiteral("WED00:0000:0000:0000:0000:0000:00")));
    EXPECT_TRUE(window->hours().isChecked(2, frmOpenClose::Closed)) << "shown closed after the reload";
    EXPECT_EQ(logRows("60037"), saved + 1);
}

TEST_P(OpenCloseWindow, TheThreeChecksStopTheSave) {
    const QStringList before = hoursOf("ZWLT");
    // A morning opening of 13:00 on row 1 fails the first check, reported as message ECM202.
    edit(1, frmOpenClose::MornOpen, "13:00");
    messages.clear();
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("ECM202")));
    EXPECT_EQ(window->hoursView()->currentIndex().row(), 1) << "the cursor is on the failing row";
    edit(1, frmOpenClose::MornOpen, "08:00");
    // All six times are zero on row 3, which is not closed, so the second check fails.
    for (int t = frmOpenClose::MornOpen; t <= frmOpenClose::EvenClose; ++t)
        edit(3, t, "00:00");
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(lastMessage(), QStringLiteral("如果不闭馆的话开放时间不能全部为零。"));
    // All seven days are closed, so the third check fails.
    for (int row = 0; row < 7; ++row)
        edit(row, frmOpenClose::Closed, "1");
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(lastMessage(), QStringLiteral("不允许全部设为闭馆。"));
    // None of the three refused saves touched open_time.
    EXPECT_EQ(hoursOf("ZWLT"), before);
}

TEST_P(OpenCloseWindow, WeekdaysShowByNameAndStoreByCode) {
    QStringList shown;
    // The rows show the weekday names in order, from Monday to Sunday.
    for (int row = 0; row < window->hours().rowCount(); ++row)
        shown << window->hours().cell(row, frmOpenClose::Week);
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                           QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                           QStringLiteral("星期日")}));
    // Row 6 is Sunday. The evening close is the last of the six times, so the stored string ends
    // with it.
    edit(6, frmOpenClose::EvenClose, "21:30");
    window->subOperate(QStringLiteral("Save"));
    EXPECT_EQ(hoursOf("ZWLT").value(3).left(3), QStringLiteral("SUN"));
    EXPECT_TRUE(hoursOf("ZWLT").value(3).endsWith(QStringLiteral("21:30")));
    EXPECT_EQ(hoursOf("ZWLT").size(), 7);
}

TEST_P(OpenCloseWindow, ABadTimeIsRefusedNamingTheDayAndTheField) {
    // Each case types one bad time: no colon, letters, hour 24, and an empty cell.
    const struct Case {
        int row;
        int column;
        const char* typed;
        const char* named;
    } cases[] = {
        {1, frmOpenClose::MornOpen, "2599", "星期二的“上午开放”"},
        {4, frmOpenClose::AftnClose, "ab:cd", "星期五的“下午关闭”"},
        {0, frmOpenClose::EvenOpen, "24:00", "星期一的“晚上开放”"},
        {6, frmOpenClose::MornClose, "", "星期日的“上午关闭”"},
    };
    const QStringList before = hoursOf("ZWLT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString was = window->hours().cell(c.row, c.column);
        edit(c.row, c.column, c.typed);
        EXPECT_EQ(window->hours().cell(c.row, c.column), QLatin1String(c.typed)) << "the typed time stays";
        messages.clear();
        window->subOperate(QStringLiteral("Save"));
        // The message names both the day and the field, and quotes the typed text.
        EXPECT_TRUE(lastMessage().contains(QString::fromUtf8(c.named))) << lastMessage().toStdString();
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("“%1”").arg(QLatin1String(c.typed))));
        EXPECT_EQ(window->hoursView()->currentIndex(), window->hours().index(c.row, c.column));
        EXPECT_TRUE(window->isDirty());
        EXPECT_EQ(hoursOf("ZWLT"), before);
        // Restores the cell so that only one cell is bad in each case.
        edit(c.row, c.column, was.toLatin1().constData());
    }
    // Because the day is closed, its bad morning time does not stop the save.
    edit(2, frmOpenClose::MornOpen, "ab:cd");
    edit(2, frmOpenClose::Closed, "1");
    window->subOperate(QStringLiteral("Save"));
    EXPECT_FALSE(window->isDirty()) << "a closed day's times are not checked";
}

TEST_P(OpenCloseWindow, SaveForAllLocationsAndAFailureInTheMiddleChangesNothing) {
    // Refusing NHLT makes the all-locations save fail partway through the locations.
    refuseValue(QStringLiteral("open_time"), QStringLiteral("location"), QStringLiteral("NHLT"));
    const QStringList before = hoursOf("ZWLT");
    window->allLocations1()->setChecked(true);
    edit(0, frmOpenClose::MornOpen, "07:30");
    window->subOperate(QStringLiteral("Save"));
    EXPECT_TRUE(window->isDirty()) << "the edits stay";
    EXPECT_EQ(hoursOf("ZWLT"), before);
    EXPECT_EQ(logRows("60037"), 0);
    // The refusal is a trigger. On Postgres DROP TRIGGER has to name its table; on the other
    // engines a separate update trigger is dropped as well.
    execute(database->isPostgres() ? QStringLiteral("DROP TRIGGER refuse_value ON open_time")
                                   : QStringLiteral("DROP TRIGGER refuse_value"));
    if (!database->isPostgres())
        execute(QStringLiteral("DROP TRIGGER refuse_value_update"));
    window->subOperate(QStringLiteral("Save"));
    // MON is at index 1 in YXLT's rows as well.
    EXPECT_EQ(hoursOf("YXLT").value(1).left(8), QStringLiteral("MON07:30")) << "every location got the hours";
    EXPECT_EQ(column(QStringLiteral("SELECT data1 FROM log_detl WHERE log_type = '60037'")),
              QStringList{QStringLiteral("所有馆藏地")});
}

TEST_P(OpenCloseWindow, AClosingPeriodMovesOnlyTheLoansDueWithinItOnce) {
    // selectLocations sets which locations the closing tab works on.
    window->selectTab(frmOpenClose::ClosingTab);
    window->selectLocations({QStringLiteral("ZWLT")});
    const int added = logRows("60038");
    // Both dates are written loosely. The stored 2025-12-01 and 2025-12-20 show that the editor
    // normalises them.
    const auto driver = testsupport::onNextEditor(period("2025-12-1", "2025/12/20", "2"));
    window->subOperate(QStringLiteral("New"));
    EXPECT_FALSE(driver->outcome.stayedOpen);
    EXPECT_EQ(driver->outcome.caption, QStringLiteral("闭馆日-新增"));
    EXPECT_TRUE(periodsOf("ZWLT").contains(QStringLiteral("2025-12-01:2025-12-20:2")));
    // Worked example: the ZWLT loan due 2025-12-20 lies within the period. The period ends on
    // 12-20, the two extension days reach 12-22, and the new due date is the day after, 12-23. The
    // ZWLT loan due 12-28 falls outside the period and stays.
    EXPECT_EQ(dueDates(), (QStringList{"C0000201:2025-12-23", "C0000301:2026-01-07", "C0000401:2025-12-28",
                                       "C0000701:2025-12-31"}))
        << "only ZWLT's loan due within the period moves, to the day after the extension";
    EXPECT_EQ(lastMessage(), LIB_GetMsgText(QStringLiteral("ICM002")));
    EXPECT_EQ(logRows("60038"), added + 1);
    // The calendar marks days inside a closing period, such as 2025-12-07.
    EXPECT_TRUE(window->calendar()->dateTextFormat(QDate(2025, 12, 7)).background().style() != Qt::NoBrush);

    const int modified = logRows("60039");
    // Selects the period that was just added.
    for (int r = 0; r < window->periods().rowCount(); ++r) {
        if (window->periods().cell(r, frmOpenClose::FirstDay) == QStringLiteral("2025-12-01"))
            window->selectPeriodRows({r});
    }
    const auto again = testsupport::onNextEditor(period("2025-12-01", "2025-12-20", "2"));
    window->subOperate(QStringLiteral("Modify"));
    EXPECT_EQ(dueDates().value(0), QStringLiteral("C0000201:2025-12-23"))
        << "a second run moves nothing twice";
    EXPECT_EQ(logRows("60039"), modified + 1);
}

TEST_P(OpenCloseWindow, TheEditorChecksRealDatesAndTheExtensionDay) {
    // newDueDate: 2026-03-07 plus 2 days is 03-09, and the day after is 03-10.
    EXPECT_EQ((ClosingPeriod{"2026-03-01", "2026-03-07", "2", {}}).newDueDate(),
              QStringLiteral("2026-03-10"));
    window->selectTab(frmOpenClose::ClosingTab);
    // Each case fails one check: 02-30 and month 13 are not real dates, the extension is blank,
    // and the first day falls after the last (ECM201).
    const struct {
        const char* first;
        const char* last;
        const char* ext;
        const char* message;
    } cases[] = {
        {"2026-02-30", "2026-03-01", "1", "闭馆起始日日期格式不正确"},
        {"2026-02-01", "2026-13-01", "1", "闭馆截至日日期格式不正确"},
        {"2026-02-01", "2026-02-02", " ", "延期天数不能为空"},
        {"2026-02-03", "2026-02-02", "1", "ECM201"},
    };
    for (const auto& c : cases) {
        messages.clear();
        const auto driver = testsupport::onNextEditor(period(c.first, c.last, c.ext));
        window->subOperate(QStringLiteral("New"));
        EXPECT_TRUE(driver->outcome.stayedOpen) << c.message;
        const QString expected = QString::fromUtf8(c.message);
        // Expected messages that start with ECM are codes, resolved through LIB_GetMsgText; the
        // others are literal text.
        EXPECT_EQ(lastMessage(),
                  expected.startsWith(QLatin1String("ECM")) ? LIB_GetMsgText(expected) : expected);
    }
}

TEST_P(OpenCloseWindow, WithoutTheLoanRightThePeriodStaysSavedAndTheOperatorIsTold) {
    // Runs as operator 0003. The period is stored, but the due dates stay and the message contains
    // 未顺延.
    gstrOperNo = QStringLiteral("0003");
    window->selectTab(frmOpenClose::ClosingTab);
    window->selectLocations({QStringLiteral("ZWLT")});
    const QStringList before = dueDates();
    const auto driver = testsupport::onNextEditor(period("2025-12-01", "2025-12-20", "2"));
    window->subOperate(QStringLiteral("New"));
    EXPECT_TRUE(periodsOf("ZWLT").contains(QStringLiteral("2025-12-01:2025-12-20:2")));
    EXPECT_EQ(dueDates(), before);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("未顺延")));
}

TEST_P(OpenCloseWindow, DeletingWithSeveralLocationsRemovesAllTheirPeriods) {
    window->selectTab(frmOpenClose::ClosingTab);
    // With two locations selected, Delete removes every period of both after a single confirmation
    // and writes one 60040 row per location.
    window->selectLocations({QStringLiteral("ZWLT"), QStringLiteral("WWLT")});
    const int deleted = logRows("60040");
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_EQ(messages.shown().size(), 1U)
        << "with several locations the other locations are not asked about";
    EXPECT_TRUE(periodsOf("ZWLT").isEmpty());
    EXPECT_TRUE(periodsOf("WWLT").isEmpty());
    EXPECT_FALSE(periodsOf("NHLT").isEmpty());
    EXPECT_EQ(logRows("60040"), deleted + 2);

    // With one location and a chosen row, a second question asks about the other locations.
    // Answering Ok there removes that period everywhere.
    window->selectLocations({QStringLiteral("NHLT")});
    window->selectPeriodRows({0});
    messages.answerNext(MsgOk);
    messages.answerNext(MsgOk);
    window->subOperate(QStringLiteral("Delete"));
    EXPECT_TRUE(periodsOf("NHLT").isEmpty());
    EXPECT_TRUE(
        column(QStringLiteral("SELECT location FROM close_day WHERE close_bgn_day = '2026-01-24'")).isEmpty())
        << "yes: that period at every location";
}

TEST_P(OpenCloseWindow, TheOtherLocationsQuestionMeansEachOfItsAnswers) {
    // The cases share the database and run in order. Cancel keeps even ZWLT's own period, so the
    // whole delete is dropped. No removes only ZWLT's period. Ok, asked from WWLT, then removes
    // what remains at every location.
    const struct Case {
        int answer;
        const char* location;
        QStringList keeping; // the locations still closed from 2026-01-24 afterwards
    } cases[] = {
        {MsgCancel, "ZWLT", {"NHLT", "WWLT", "ZWLT"}},
        {MsgNo, "ZWLT", {"NHLT", "WWLT"}},
        {MsgOk, "WWLT", {}},
    };
    window->selectTab(frmOpenClose::ClosingTab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        window->selectLocations({QLatin1String(c.location)});
        int row = -1;
        for (int r = 0; r < window->periods().rowCount(); ++r) {
            if (window->periods().cell(r, frmOpenClose::FirstDay) == QLatin1String("2026-01-24"))
                row = r;
        }
        ASSERT_GE(row, 0);
        window->selectPeriodRows({row});
        messages.clear();
        // The first answer confirms the delete; the second answers the other-locations question.
        messages.answerNext(MsgOk);
        messages.answerNext(c.answer);
        window->subOperate(QStringLiteral("Delete"));
        ASSERT_EQ(messages.shown().size(), 2U);
        EXPECT_EQ(messages.shown().back().kind, MsgKind::YesNoQuestion) << "取消 is the default";
        EXPECT_EQ(column(QStringLiteral("SELECT location FROM close_day WHERE close_bgn_day = '2026-01-24' "
                                        "ORDER BY location")),
                  c.keeping);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OpenCloseWindow, testing::ValuesIn(testsupport::testEngines()),
                         testsupport::engineName);

} // namespace
