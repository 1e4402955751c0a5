/*
 * Runs a real modal message box through MessageBoxPresenter and then swaps in a scripted presenter
 * that answers without showing one. Both go through instance(), which returns whichever presenter
 * is currently in place.
 */
#include "PlatformDoubles.h"
#include "TestEnvironment.h"

#include "platform/MessageBoxPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

class TestMessageBoxPresenter : public QObject
{
    Q_OBJECT

private slots:
    void showsAModalBoxAndReturnsTheButtonPressed();
    void aTestPresenterAnswersInstead();
};

void TestMessageBoxPresenter::showsAModalBoxAndReturnsTheButtonPressed()
{
    MessageBoxPresenter::Message message;
    message.icon = QMessageBox::Warning;
    message.title = QStringLiteral("Title");
    message.text = QStringLiteral("Driver not installed (Exit code -3)");
    message.informativeText = QStringLiteral("Admin privileges are required.");
    message.buttons = QMessageBox::Close | QMessageBox::Retry;

    QMessageBox* seen = nullptr;
    bool modal = false;
    QString text;
    QString informativeText;
    // Queued before exec(), which blocks in its own event loop: the timer fires inside that loop,
    // when the box is already the active modal widget.
    QTimer::singleShot(0, [&]() {
        seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!seen)
            return;
        // The box's properties are copied while it is open. After exec() returns, the pointer is
        // only compared with null, as the box may be gone.
        modal = seen->isModal() && !seen->parentWidget();
        text = seen->text();
        informativeText = seen->informativeText();
        seen->button(QMessageBox::Retry)->click();
    });

    QCOMPARE(MessageBoxPresenter::instance()->exec(message), QMessageBox::Retry);
    QVERIFY(seen);
    QVERIFY(modal);
    QCOMPARE(text, message.text);
    QCOMPARE(informativeText, message.informativeText);
}

void TestMessageBoxPresenter::aTestPresenterAnswersInstead()
{
    MessageBoxPresenter* platform = MessageBoxPresenter::instance();
    {
        // Constructing the double puts it in place, and leaving this block restores the earlier
        // presenter, as the last check confirms.
        ScriptedMessageBoxPresenter presenter;
        presenter.answer = QMessageBox::Close;
        MessageBoxPresenter::Message message;
        message.text = QStringLiteral("SysTray");
        QCOMPARE(MessageBoxPresenter::instance()->exec(message), QMessageBox::Close);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().text, QStringLiteral("SysTray"));
    }
    QCOMPARE(MessageBoxPresenter::instance(), platform);
}

FABRANE_TEST_MAIN(TestMessageBoxPresenter)
#include "tst_messageboxpresenter.moc"
