#pragma once

// The inspector catalogue file lives in the current folder: each test runs in
// a folder of its own and starts and ends with the built-in catalogue.

#include "properties/InspEngine.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class CatalogueFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ResetPropCatalogue();
    }
    void TearDown() override
    {
        QDir::setCurrent(saved);
        ResetPropCatalogue();
    }
    QTemporaryDir dir;
    QString saved;
};
