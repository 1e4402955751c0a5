/*
 * Hands the QML test and mock folders to the tst_views runner.
 */
#include "QmlTestSetup.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtQuickTest>

FABRANE_QUICK_TEST_MAIN("tst_views", FABRANE_QML_TEST_SOURCE_DIR, FABRANE_QML_MOCKS_DIR)
