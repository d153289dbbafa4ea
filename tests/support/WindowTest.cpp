/*
 * Prepares each maintenance-window test on top of the session fixture: it picks the logged-in
 * operator, fakes the rights rows a server login would leave, and loads the code cache. The query
 * helpers go through the library's select and execute calls and report the library's last error
 * text when these fail. refuseValue installs triggers so that the database rejects one value of a
 * column.
 */
#include "support/WindowTest.h"

#include "CodeCache.h"
#include "RuntimeEnv.h"
#include "basLibCommon.h"

namespace testsupport {

void WindowTest::SetUp() {
    SessionTest::SetUp();
    // The session may have been skipped, as with server rights on SQLite, or it may have failed;
    // nothing below works then.
    if (IsSkipped() || HasFatalFailure())
        return;
    gstrOperNo = QStringLiteral("ROOT");
    const QStringList rights = serverRights();
    if (!rights.isEmpty()) {
        gstrOperNo = QLatin1String(ServerOperator);
        // As the login leaves them for the client's own checks.
        std::vector<QStringList> rows;
        for (const QString& right : rights)
            rows.push_back({right});
        gEnv.rightRows = textRows({QStringLiteral("modu_code")}, rows);
    }
    // Loaded last, once the operator and the rights are in place.
    ASSERT_EQ(LoadCodeCache(), 0);
}

QStringList WindowTest::column(const QString& sql) {
    SelectResult rows;
    EXPECT_EQ(LIB_DB_Select(sql, rows), 0) << gLastErr.description.toStdString();
    QStringList out;
    // Records of a SelectResult are read from row 2 here, so three records are rows 2 to 4.
    for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
        out << rows.text(r, 0);
    return out;
}

int WindowTest::logRows(const char* type) {
    return static_cast<int>(number(
        QStringLiteral("SELECT count(*) FROM log_detl WHERE log_type = '%1'").arg(QLatin1String(type))));
}

void WindowTest::execute(const QString& sql) {
    gstrSQL = sql;
    ASSERT_EQ(LIB_DB_Execute(gstrSQL, 0), 0) << gLastErr.description.toStdString();
}

void WindowTest::refuseValue(const QString& table, const QString& columnName, const QString& value) {
    const QString literal = LIB_SQLStr(value);
    if (database->isPostgres()) {
        execute(QStringLiteral("CREATE FUNCTION refuse_value() RETURNS trigger AS $$ BEGIN IF NEW.%1 = %2 "
                               "THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                    .arg(columnName, literal));
        execute(QStringLiteral("CREATE TRIGGER refuse_value BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                               "EXECUTE FUNCTION refuse_value()")
                    .arg(table));
    } else {
        // Each SQLite trigger covers one event, so insert and update need one trigger apiece,
        // while PostgreSQL shares one function between both events.
        execute(QStringLiteral("CREATE TRIGGER refuse_value BEFORE INSERT ON %1 WHEN NEW.%2 = %3 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(table, columnName, literal));
        execute(QStringLiteral("CREATE TRIGGER refuse_value_update BEFORE UPDATE ON %1 WHEN NEW.%2 = %3 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(table, columnName, literal));
    }
}

} // namespace testsupport
