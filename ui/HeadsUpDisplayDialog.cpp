#include "ui/HeadsUpDisplayDialog.h"

#include "shell/SettingsWriter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>

const QString HeadsUpDisplayDialog::GEOMETRY_KEY = QStringLiteral("hudGeometry");

HeadsUpDisplayDialog::HeadsUpDisplayDialog(Qt::WindowFlags flags, int width, int height)
    : QuorvelOverlayDialog(flags, width, height)
{
    // Showing the display never takes the keyboard from the application the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::OpenHandCursor);
    resize(width, height);

    if (!restoreGeometry(QSettings().value(GEOMETRY_KEY).toByteArray()))
        handleFailedRestoreDefaultGeometry();

    hideTimer = new QTimer(this);
    hideTimer->setSingleShot(true);
    connect(hideTimer, &QTimer::timeout, this, &QuorvelOverlayDialog::hideDialog);
}

HeadsUpDisplayDialog::~HeadsUpDisplayDialog()
{
    storeGeometry();
}

void HeadsUpDisplayDialog::storeGeometry()
{
    const QByteArray geometry = saveGeometry();
    // The display goes with the shut-down's clean-up: its place then waits for the shut-down's one
    // settings write.
    SettingsWriter* writer = SettingsWriter::getInstance();
    if (writer->isHeld()) {
        writer->setValues({{GEOMETRY_KEY, geometry}});
        return;
    }
    QSettings settings;
    if (settings.value(GEOMETRY_KEY).toByteArray() != geometry)
        settings.setValue(GEOMETRY_KEY, geometry);
}

void HeadsUpDisplayDialog::showDialog(int milliseconds)
{
    hideTimer->start(milliseconds);
    QuorvelOverlayDialog::showDialog();
}

void HeadsUpDisplayDialog::handleFailedRestoreDefaultGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        move(defaultPosition(screen->size(), size()));
}

QPoint HeadsUpDisplayDialog::defaultPosition(const QSize& screen, const QSize& window)
{
    return QPoint((screen.width() - window.width()) / 2, int((screen.height() - window.height() / 2) * 0.9));
}

void HeadsUpDisplayDialog::mousePressEvent(QMouseEvent* event)
{
    hideTimer->stop();
    QuorvelOverlayDialog::mousePressEvent(event);
}

void HeadsUpDisplayDialog::mouseReleaseEvent(QMouseEvent* event)
{
    hideTimer->start();
    QuorvelOverlayDialog::mouseReleaseEvent(event);
    // The end of a drag: the new place is kept at once, whatever becomes of the run.
    storeGeometry();
}
