/*
 * Helpers shared by the tab tests: one builds a QML engine, some turn compact strings into the
 * variant maps that model updates take, and others reduce a spy's record or a tab widget to values
 * a test can compare. Only the engine builder touches process-wide state: the QML type
 * registrations, the global engine pointer and the shared icon model. The rest are pure functions
 * that keep the order of their input.
 */
#pragma once

#include "profiles/AppGridIconModel.h"
#include "profiles/AppModel.h"
#include "profiles/ProfileModel.h"
#include "shell/QMLAdder.h"
#include "shell/QuorvelDefinitions.h"
#include "ui/ToastController.h"
#include "ui/WindowNotices.h"
#include "ui/ViewResources.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStringList>
#include <QTabWidget>
#include <QVariantList>
#include <QtQml>

#include <memory>

// The QML engine of a tab test, prepared as the entry point prepares the application's: the embedded
// views, the theme, the QML types and the context properties the tab pages use.
inline std::unique_ptr<QQmlApplicationEngine> makeTabEngine()
{
    ViewResources::registerResources();
    ViewResources::registerThemeSingleton();
    qmlRegisterType<QuorvelDefinitions>("QuorvelDefinitions", 1, 0, "Definitions");
    qmlRegisterType<App>("QuorvelDefinitions", 1, 0, "App");
    qmlRegisterType<Profile>("QuorvelDefinitions", 1, 0, "Profile");
    qmlRegisterType<ToastController>("QuorvelDefinitions", 1, 0, "ToastController");
    auto engine = std::make_unique<QQmlApplicationEngine>();
    // The global holder gets a plain pointer while the caller receives the ownership, so the
    // returned engine must outlive whatever reaches for the global one.
    QMLAdder::setGlobalQMLEngine(engine.get());
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("AppModel"), AppModel::getInstance());
    // A later call in the same process reuses the model the first one made.
    if (!AppGridIconModel::_instance)
        AppGridIconModel::_instance = new AppGridIconModel(nullptr);
    context->setContextProperty(QStringLiteral("AppGridIconModel"), AppGridIconModel::_instance);
    context->setContextProperty(QStringLiteral("toastController"), ToastController::getInstance());
    WindowNotices::install();
    return engine;
}

// One profile record of a profiles update, from "id:title:app:lastActivated" (empty parts allowed).
inline QVariantMap profileRecord(const QString& entry)
{
    // "p-1:Edit::5" gives id "p-1", title "Edit", no app and lastActivated 5. Parts missing at the
    // end read as empty, so "p-1" alone gives an empty title and 0. A colon inside a title would
    // shift the parts after it.
    const QStringList parts = entry.split(QLatin1Char(':'));
    QVariantMap record{{QStringLiteral("id"), parts.value(0)},
                       {QStringLiteral("title"), parts.value(1)},
                       {QStringLiteral("lastActivated"), parts.value(3).toDouble()}};
    if (!parts.value(2).isEmpty())
        record.insert(QStringLiteral("app"), parts.value(2));
    return record;
}

inline QVariantList profileRecords(const QStringList& entries)
{
    QVariantList records;
    for (const QString& entry : entries)
        records.append(profileRecord(entry));
    return records;
}

// The path is derived from the name: "Broken Tool" gets "/apps/Broken Tool", and a test that
// reports a problem for the application must use that same path as its key.
inline QVariantMap appRecord(const QString& id, const QString& name)
{
    return {{QStringLiteral("path"), QString(QStringLiteral("/apps/") + name)},
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), name}};
}

// The dispatch actions of one type among those a spy on ProfileModel::dispatch recorded.
inline QList<QVariantMap> actionsOfType(const QList<QList<QVariant>>& recorded, const QString& type)
{
    QList<QVariantMap> result;
    for (const QList<QVariant>& arguments : recorded) {
        // Each recorded call needs at least one argument; one that is not a map becomes an empty
        // map, whose type is the empty string.
        const QVariantMap action = arguments.at(0).toMap();
        if (action.value(QStringLiteral("type")).toString() == type)
            result.append(action);
    }
    return result;
}

inline QStringList tabTexts(const QTabWidget& tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i)
        texts.append(tabs.tabText(i));
    return texts;
}
