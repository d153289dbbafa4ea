#pragma once

#include "RuntimeEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A program folder of the test's own, with a log folder and an empty theme folder; the folder table
// points at it while the test runs.
class ThemeFolderFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("LOG")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("themes")));
        savedFolders = gEnv.folders;
        LIB_BuildFolderTable(root.path() + QLatin1Char('/'));
    }
    void TearDown() override { gEnv.folders = savedFolders; }

    QString themesPath() const { return root.path() + QStringLiteral("/themes"); }

    QTemporaryDir root;
    decltype(gEnv.folders) savedFolders;
};
