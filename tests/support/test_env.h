#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// What every suite needs: no pauses, a settings file and a cache folder of its own in a temporary
// folder (never the machine's or the user's), and the Russian locale for money and dates.
class TestEnvironment
{
public:
    TestEnvironment();
    QString settingsPath() const;
    QString path(const QString &fileName) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Call at the top of a suite's initTestCase.
TestEnvironment &testEnvironment();
