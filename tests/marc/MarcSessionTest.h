#pragma once

#include "MarcIndexDefinitions.h"
#include "RecordIndex.h"
#include "basLibCommon.h"
#include "support/TestDatabase.h"

#include <QStringList>

// A session over the demo data with the index definitions and the word list loaded.
class MarcSessionTest : public testsupport::SessionTest {
public:
    // The first column of a query's rows.
    QStringList column(const QString& sql) {
        SelectResult rows;
        EXPECT_EQ(LIB_DB_Select(sql, rows), 0) << gLastErr.description.toStdString();
        QStringList out;
        for (qsizetype r = 2; r < rows.recordCount() + 2; ++r)
            out << rows.text(r, 0);
        return out;
    }

protected:
    bool withDemoData() const override { return true; }
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(LoadMarcIndexDefinitions(), 0);
        ASSERT_TRUE(ReloadPinyinWords());
    }
};
