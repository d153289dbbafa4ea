/*
 * Checks that a TestDatabase whose server is gone when it is destroyed fails the test non-fatally
 * instead of ending the run.
 */
#include "support/TestDatabase.h"

#include <QUrl>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<testsupport::TestDatabase> abandoned;

TEST(TestDatabaseFixture, ServerLostBeforeTheDropFailsTheTestInsteadOfEndingTheRun) {
    SKIP_UNLESS_ENGINE_AVAILABLE("postgresql");
    const QByteArray server = qgetenv("VELLUM_TEST_PG_DSN");
    abandoned = std::make_unique<testsupport::TestDatabase>("postgresql", false);
    const QString name = QUrl(abandoned->dsn()).path().mid(1);
    // An unreachable server makes the destructor's drop fail.
    qputenv("VELLUM_TEST_PG_DSN", "postgresql://nobody@127.0.0.1:1/gone");
    EXPECT_NONFATAL_FAILURE(abandoned.reset(), "could not drop the test database");
    qputenv("VELLUM_TEST_PG_DSN", server);
    // With the real server back, the database is dropped so nothing stays on it.
    testsupport::dropServerDatabase(name);
}

} // namespace
