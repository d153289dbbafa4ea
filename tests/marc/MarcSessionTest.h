#pragma once

#include "DbCalls.h"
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
        EXPECT_TRUE(dbSelect(sql, rows)) << gLastErr.description.toStdString();
        QStringList out;
        for (const SelectRecord& row : rows.records())
            out << row.text(0);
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
