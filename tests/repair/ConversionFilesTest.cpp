/*
 * Checks the failure hook of ConversionFiles. Each refused number is written to fail.txt in the
 * chosen folder, on its own line, with the database error turned into a Chinese message. The inner
 * block ends the ConversionFiles object before the file is read.
 */
#include "RepairJobs.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The librarian reads fail.txt: each refused number is followed by what went wrong, in Chinese.
TEST(ConversionFiles, FailedNumbersAreListedWithTheRefusalInChinese) {
    testsupport::resetSharedState();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        ConversionFiles files;
        ASSERT_TRUE(files.open(folder.path())) << files.error().toStdString();
        const BatchHooks hooks = files.hooks();
        // The file holds only the Chinese forms of the two server texts, not the texts themselves.
        hooks.failed(
            {QStringLiteral("c0000101")},
            QStringLiteral("ORA-00001: unique constraint (VELLUM.PK_INDI_ACCT) violated on (PROP_NO)"));
        hooks.failed({QStringLiteral("c0000102")},
                     QStringLiteral("ORA-12899: value too large for column \"PROP_NO\" (maximum: 10)"));
    }
    QFile fail(folder.filePath(QStringLiteral("fail.txt")));
    ASSERT_TRUE(fail.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(fail.readAll()),
              QStringLiteral("c0000101: 财产号重复!\nc0000102: “PROP_NO”太长：最多只能输入 10 个字符！\n"));
}

} // namespace
