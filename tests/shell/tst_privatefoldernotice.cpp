#include "RecordingNotices.h"
#include "TestEnvironment.h"

#include "shell/PrivateFolderNotice.h"
#include "shell/QuorvelTranslations.h"

#include <QSettings>
#include <QtTest>

class TestPrivateFolderNotice : public QObject
{
    Q_OBJECT

private slots:
    void oneLastingNoticeSaysWhereWhyAndHowToMendIt();
};

// One refused home folder refuses the settings and the logs: the user reads it once, with both
// consequences, and the crash database refused elsewhere in a paragraph of its own. Paths are shown
// as text, in the run's language.
void TestPrivateFolderNotice::oneLastingNoticeSaysWhereWhyAndHowToMendIt()
{
    PrivateFiles::Refusal home;
    home.cause = PrivateFiles::Refusal::OTHERS_CAN_WRITE;
    home.path = QStringLiteral("/home/<b>ann");
    home.othersWrite = true;
    PrivateFiles::Refusal link;
    link.cause = PrivateFiles::Refusal::OTHER_OWNERS_LINK;
    link.path = QStringLiteral("/tmp/shared/data");

    PrivateFolderNotice notice;
    // A default-made refusal means that nothing was refused, so adding it must leave the notice
    // empty.
    notice.add(PrivateFolderNotice::SETTINGS, PrivateFiles::Refusal());
    QVERIFY(notice.isEmpty());
    notice.add(PrivateFolderNotice::SETTINGS, home);
    notice.add(PrivateFolderNotice::LOGS, home);
    notice.add(PrivateFolderNotice::CRASH_REPORTS, link);

    RecordingNotices notices;
    notice.show();
    QCOMPARE(notices.added.size(), 1);
    QCOMPARE(notices.added.first().kind, UserNotices::FAILURE_TOAST);
    // The path's own tag is escaped while the notice's tags stay markup. The remedy follows the
    // cause: chmod for a folder others can write to, rm for another user's link.
    QCOMPARE(notices.added.first().text,
             QStringLiteral("Other users can change <b>/home/&lt;b&gt;ann</b>. Your settings are not saved there, so "
                            "changes last only until you close Vellacor Fabrane. No log files are written. To fix "
                            "this, run in a terminal: <tt>chmod o-w '/home/&lt;b&gt;ann'</tt>"
                            "<br><br><b>/tmp/shared/data</b> is a link made by another user. Crash reports are not "
                            "kept. To fix this, run in a terminal: <tt>sudo rm '/tmp/shared/data'</tt>"));

    QSettings().setValue(QStringLiteral("appLanguage"), QStringLiteral("german"));
    QuorvelTranslations translations;
    translations.applyAppTranslations();
    // The same notice now answers in German, so its text is put together at each call and not kept
    // from show().
    QVERIFY2(notice.text().startsWith(QStringLiteral("Andere Benutzer können <b>/home/&lt;b&gt;ann</b> ändern. "
                                                     "Deine Einstellungen werden dort nicht gespeichert")),
             qPrintable(notice.text()));
    QVERIFY(notice.text().contains(QStringLiteral("Um das zu beheben, führe in einem Terminal aus: <tt>chmod o-w")));

    PrivateFolderNotice nothing;
    nothing.show();
    // Still one: an empty notice shows nothing.
    QCOMPARE(notices.added.size(), 1);
}

FABRANE_TEST_MAIN(TestPrivateFolderNotice)
#include "tst_privatefoldernotice.moc"
