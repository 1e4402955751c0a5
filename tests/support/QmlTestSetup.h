#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>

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

// The language the views are shown in, published to the tests as "testLanguage": use("german")
// installs the compiled translation ":/translations/translate_german.qm" and has the engine translate
// every text again; use("") goes back to the source texts. A test that changes it changes it back.
class QmlTestLanguage : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void setEngine(QQmlEngine* engine) { m_engine = engine; }
    Q_INVOKABLE bool use(const QString& name);

private:
    QPointer<QQmlEngine> m_engine;
    QTranslator m_translator;
    bool m_installed = false;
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
    QmlTestLanguage m_language;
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
