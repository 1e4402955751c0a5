/*
 * Drives the shared toast list through its public calls and checks what it holds, what it signals
 * and what it logs. Every test works on the one object that getInstance() returns, so init()
 * empties it first and no test depends on what the one before left behind. Signal spies are
 * attached just before the call under test, so their counts cover that step alone.
 */
#include "LogTail.h"
#include "TestEnvironment.h"

#include "ui/ToastController.h"

#include <QRegularExpression>
#include <QSignalSpy>

class TestToastController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addedToastsAreHeldUnderFreshIds();
    void removingOneOfTwoEqualToastsLeavesTheOther();
    void removingAnUnknownIdWarnsAndStillAnnounces();
    void toastsAreListedInIdOrder();
    void indexOutsideTheListGivesTheEmptyInfoToast_data();
    void indexOutsideTheListGivesTheEmptyInfoToast();
    void toastModelIsKnownToTheMetaTypeSystem();

private:
    static void clearAll();
};

// Index 0 is read afresh on each pass because a removal moves the next toast to the front. The
// loop ends only if removeToast() really drops the entry.
void TestToastController::clearAll()
{
    ToastController* controller = ToastController::getInstance();
    while (controller->toastCount() > 0)
        controller->removeToast(controller->getToast(0).id);
}

// Qt Test calls this before each test function and, for data-driven tests, before each row.
void TestToastController::init()
{
    clearAll();
}

void TestToastController::addedToastsAreHeldUnderFreshIds()
{
    ToastController* controller = ToastController::getInstance();
    QCOMPARE(ToastController::getInstance(), controller);
    // A QObject parent would delete the shared instance together with itself.
    QVERIFY(!controller->parent());

    QSignalSpy added(controller, &ToastController::toastAdded);
    // The markup in the message shows that the signal carries the text as given, neither escaped
    // nor stripped.
    const QString id = controller->addToast(QStringLiteral("Firmware <a href=\"x\">update</a>"), ToastController::FAILURE);

    // The anchors make the whole id match: braces around lower-case hex groups of 8, 4, 4, 4 and
    // 12 digits.
    static const QRegularExpression uuidForm(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    QVERIFY2(uuidForm.match(id).hasMatch(), qPrintable(id));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toString(), id);
    QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("Firmware <a href=\"x\">update</a>"));
    QCOMPARE(added.at(0).at(2).value<ToastController::ToastType>(), ToastController::FAILURE);

    QCOMPARE(controller->toastCount(), 1);
    QVERIFY(controller->hasToast(id));
    const ToastModel toast = controller->getToast(0);
    QCOMPARE(toast.id, id);
    QCOMPARE(toast.type, ToastController::FAILURE);
}

// Text and type are equal here, so the id alone can tell the two toasts apart.
void TestToastController::removingOneOfTwoEqualToastsLeavesTheOther()
{
    ToastController* controller = ToastController::getInstance();
    const QString first = controller->addToast(QStringLiteral("Same"), ToastController::INFO);
    const QString second = controller->addToast(QStringLiteral("Same"), ToastController::INFO);
    QVERIFY(first != second);

    QSignalSpy removed(controller, &ToastController::toastRemoved);
    LogTail log;
    controller->removeToast(first);

    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), first);
    QVERIFY(!controller->hasToast(first));
    QVERIFY(controller->hasToast(second));
    QCOMPARE(controller->toastCount(), 1);
    QCOMPARE(controller->getToast(0).id, second);
    QVERIFY(log.lines().filter(QStringLiteral("Failed to remove toast")).isEmpty());
}

// toastRemoved carries the id that was asked for even when nothing matched, so a receiver can't
// take the signal as proof that a toast was held.
void TestToastController::removingAnUnknownIdWarnsAndStillAnnounces()
{
    ToastController* controller = ToastController::getInstance();
    const QString kept = controller->addToast(QStringLiteral("Kept"), ToastController::SUCCESS);
    QSignalSpy removed(controller, &ToastController::toastRemoved);
    LogTail log;

    controller->removeToast(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));

    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    QCOMPARE(controller->toastCount(), 1);
    QVERIFY(controller->hasToast(kept));
    QVERIFY(log.lines().contains(
        QStringLiteral("Warning: Failed to remove toast, could not find a toast with the given ID")));
}

void TestToastController::toastsAreListedInIdOrder()
{
    ToastController* controller = ToastController::getInstance();
    QStringList ids;
    // Six toasts make it unlikely that insertion order passes for id order: with random ids the
    // two agree once in 720 runs.
    for (int i = 0; i < 6; ++i)
        ids.append(controller->addToast(QString::number(i), ToastController::INFO));
    std::sort(ids.begin(), ids.end());

    QStringList listed;
    for (int i = 0; i < controller->toastCount(); ++i)
        listed.append(controller->getToast(i).id);
    QCOMPARE(listed, ids);
}

void TestToastController::indexOutsideTheListGivesTheEmptyInfoToast_data()
{
    // init() empties the list and each row holds two toasts.
    QTest::addColumn<int>("index");
    // Two toasts make 0 and 1 the valid indexes, so -1 and 2 are the nearest values outside on
    // either side.
    QTest::newRow("-1") << -1;
    QTest::newRow("count") << 2;
    QTest::newRow("far beyond") << 1000;
}

void TestToastController::indexOutsideTheListGivesTheEmptyInfoToast()
{
    QFETCH(int, index);
    ToastController* controller = ToastController::getInstance();
    // Neither toast is of type INFO, so an INFO result can't have come from a held one.
    controller->addToast(QStringLiteral("one"), ToastController::FAILURE);
    controller->addToast(QStringLiteral("two"), ToastController::SUCCESS);
    QCOMPARE(controller->toastCount(), 2);
    const ToastModel toast = controller->getToast(index);
    QVERIFY(toast.id.isEmpty());
    QVERIFY(toast.message.isEmpty());
    QCOMPARE(toast.type, ToastController::INFO);
}

void TestToastController::toastModelIsKnownToTheMetaTypeSystem()
{
    ToastController::getInstance();
    // This check has to precede qMetaTypeId(), which registers the type itself on first use and
    // would hide a missing registration.
    QVERIFY(QMetaType::type("ToastModel") != QMetaType::UnknownType);
    QCOMPARE(QMetaType::type("ToastModel"), qMetaTypeId<ToastModel>());
}

FABRANE_TEST_MAIN(TestToastController)
#include "tst_toastcontroller.moc"
