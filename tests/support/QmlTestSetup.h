#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QQmlEngine;

// The warnings (QML's binding loops, type errors, ...) written while it watches, published to the
// tests as "warningWatch": a test that must run without any calls start() and, at its end,
// compare(warningWatch.stop(), []). The messages still reach the test log as before.
class QmlWarningWatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void start();
    Q_INVOKABLE QStringList stop();
};

// Prepares every engine of a Qt Quick Test the way the application prepares its own: the embedded
// views and icon font, the theme and the QML types of the views. The application's
// controllers are the real ones where they stand alone (toastController); the others are small QML
// mocks: each <name>.qml of the mocks folder becomes the context property <name>. A mock records the
// calls it gets in its `calls` list, which the tests read.
class QmlTestSetup : public QObject
{
    Q_OBJECT

public:
    explicit QmlTestSetup(const QString& mocksFolder);

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    QString m_mocksFolder;
    QmlWarningWatch m_warningWatch;
};

// main() of a Qt Quick Test: a QApplication (the older controls' tooltips are widgets) in a prepared
// environment, then every tst_*.qml of the source folder.
#define FABRANE_QUICK_TEST_MAIN(name, sourceFolder, mocksFolder)                                      \
    int main(int argc, char** argv)                                                                  \
    {                                                                                                \
        TestEnvironment::prepare(name);                                                              \
        QApplication app(argc, argv);                                                                \
        TestEnvironment::setApplicationIdentity();                                                   \
        QmlTestSetup setup(QStringLiteral(mocksFolder));                                             \
        return quick_test_main_with_setup(argc, argv, name, sourceFolder, &setup);                   \
    }
