#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// Every test runs headless, with its settings, data and logs in a temporary folder of its own: the
// user's settings and logs are never read or touched.
class TestEnvironment
{
public:
    // Points the settings, data, cache and runtime folders into a fresh temporary folder and selects
    // the headless platform; call before the application object exists.
    static void prepare(const char* testName);

    // The temporary folder that holds this test's settings, data and logs.
    static QString root();

    // Sets the organisation and application names the application itself uses.
    static void setApplicationIdentity();

    // Removes every stored setting of the application.
    static void clearSettings();

private:
    static QTemporaryDir* s_root;
};

// main() of a Qt Test: a QApplication in a prepared environment, then the test object.
#define FABRANE_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char** argv)                                                                     \
    {                                                                                                  \
        TestEnvironment::prepare(#TestObject);                                                         \
        QApplication app(argc, argv);                                                                  \
        TestEnvironment::setApplicationIdentity();                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                        \
        TestObject tc;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return QTest::qExec(&tc, argc, argv);                                                          \
    }
