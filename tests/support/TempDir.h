// A temporary folder for one test, removed afterwards; paths end with "/".
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

class TempDir {
public:
    TempDir() { EXPECT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const QString &name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
};
