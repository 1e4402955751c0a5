/*
 * Builds list models from small hand-made records and checks what they hand out, first by role and
 * by getter, then after the records are replaced. Both tests attach a QAbstractItemModelTester
 * before they read the model, so a breach of the item model rules fails them too. The records are
 * allocated with new and never deleted here; they are left to the list that receives them.
 */
#include "TestEnvironment.h"

#include "profiles/UserApplicationList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Derives the strings from the title: "Notes" gets the icon path "/icons/Notes", the executable
// "notes" and the path "/usr/bin/notes". The tests compare these exact texts.
UserApplication* application(qint64 pointer, const QString& title)
{
    QPixmap icon(8, 8);
    icon.fill(Qt::green);
    return new UserApplication{pointer, title, icon, QStringLiteral("/icons/") + title, title.toLower(),
                               QStringLiteral("/usr/bin/") + title.toLower()};
}

} // namespace

class TestUserApplicationList : public QObject
{
    Q_OBJECT

private slots:
    void rolesAndGetters();
    void replacingTheList();
};

void TestUserApplicationList::rolesAndGetters()
{
    // 1LL << 40 needs more than 32 bits: cut down to an int it would become 0 and fail the
    // PointerRole comparison.
    UserApplicationList list({application(1LL << 40, "Notes"), application(2, "Mail")});
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(list.rowCount(), 2);
    const QModelIndex notes = list.index(0);
    QCOMPARE(notes.data(UserApplicationList::PointerRole), QVariant(qlonglong(1LL << 40)));
    QCOMPARE(notes.data(UserApplicationList::TitleRole).toString(), QStringLiteral("Notes"));
    QCOMPARE(notes.data(UserApplicationList::ExecutableRole).toString(), QStringLiteral("notes"));
    QCOMPARE(notes.data(UserApplicationList::IconRole).toString(), QStringLiteral("/icons/Notes"));
    QCOMPARE(notes.data(UserApplicationList::IconDataRole).value<QPixmap>().size(), QSize(8, 8));
    QCOMPARE(notes.data(UserApplicationList::PathRole).toString(), QStringLiteral("/usr/bin/notes"));
    QCOMPARE(list.roleNames().value(UserApplicationList::IconDataRole), QByteArray("IconData"));

    QVERIFY(!list.data(list.index(0).sibling(-1, 0), UserApplicationList::TitleRole).isValid());
    QVERIFY(!list.index(2).data(UserApplicationList::TitleRole).isValid());
    // The row is valid here and only the role is unknown, which must give an invalid variant too.
    QVERIFY(!notes.data(Qt::UserRole).isValid());
    QVERIFY(!notes.data(Qt::UserRole + 7).isValid());

    QCOMPARE(list.getName(1), QStringLiteral("Mail"));
    QCOMPARE(list.getApplicationExec(1), QStringLiteral("mail"));
    QCOMPARE(list.getIcon(1).size(), QSize(8, 8));
    QCOMPARE(list.getUserApplication(0)->title, QStringLiteral("Notes"));
    // Reads through the meta-object. value() gives an empty list when the type does not convert,
    // so the size checks the type as well.
    QCOMPARE(list.property("applications").value<QList<UserApplication*>>().size(), 2);
}

void TestUserApplicationList::replacingTheList()
{
    UserApplicationList list({application(1, "Notes"), application(2, "Mail")});
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&list, &UserApplicationList::applicationsChanged);
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);

    // A record handed in again stays alive; the others go.
    UserApplication* kept = list.getUserApplication(1);
    // "Mail" moves from row 1 to row 0. If the old records were deleted without regard to the new
    // list, `kept` would dangle and getName(0) would read it.
    list.setApplications({kept, application(3, "Terminal")});
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.getName(0), QStringLiteral("Mail"));
    QCOMPARE(list.getName(1), QStringLiteral("Terminal"));

    list.setApplications({});
    QCOMPARE(list.rowCount(), 0);
    // The spy counts across both replacements, so at(1) below is the emission of the second one.
    QCOMPARE(changed.count(), 2);
    QVERIFY(changed.at(1).at(0).value<QList<UserApplication*>>().isEmpty());
}

FABRANE_TEST_MAIN(TestUserApplicationList)
#include "tst_userapplicationlist.moc"
