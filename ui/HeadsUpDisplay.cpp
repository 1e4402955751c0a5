#include "ui/HeadsUpDisplay.h"

#include "profiles/App.h"
#include "profiles/AppModel.h"
#include "profiles/Profile.h"
#include "profiles/ProfileModel.h"
#include "ui/HeadsUpDisplayDialog.h"
#include "ui/PresetReadiness.h"
#include "ui/QuorvelWindow.h"
#include "ui/ViewResources.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

HeadsUpDisplay* HeadsUpDisplay::_instance = nullptr;
const QString HeadsUpDisplay::SHOW_HUD_KEY = QStringLiteral("showHud");

namespace {

const int kDialogWidth = 300;
const int kDialogHeight = 80;
const int kIconSize = 40;

const QHash<int, int> hudDurations = {
    {HeadsUpDisplay::SHORT_DISPLAY, 1500},
    {HeadsUpDisplay::LONG_DISPLAY, 3000},
};

// The text as it fits in the display's line, cut at the right with one ellipsis. The icon font has no
// ellipsis of its own, so the cut is made here rather than left to Qt, which would fall back to dots.
QString elidedToWidth(const QString& text, const QFontMetrics& metrics)
{
    if (metrics.horizontalAdvance(text) <= HeadsUpDisplay::TEXT_WIDTH)
        return text;
    const QString ellipsis(QChar(0x2026));
    int fits = 0;
    int tooLong = text.size();
    while (tooLong - fits > 1) {
        const int middle = (fits + tooLong) / 2;
        if (metrics.horizontalAdvance(text.left(middle) + ellipsis) <= HeadsUpDisplay::TEXT_WIDTH)
            fits = middle;
        else
            tooLong = middle;
    }
    return text.left(fits) + ellipsis;
}

} // namespace

HeadsUpDisplay* HeadsUpDisplay::getInstance(QObject* parent)
{
    if (!_instance)
        _instance = new HeadsUpDisplay(parent);
    return _instance;
}

HeadsUpDisplay::HeadsUpDisplay(QObject* parent)
    : QObject(parent)
{
    initializeDisplay();
}

HeadsUpDisplay::~HeadsUpDisplay()
{
    // The place is stored now: the clean-up deletes the display as the event loop ends, and the
    // dialog's own deferred deletion would then never come.
    if (dialog) {
        dialog->storeGeometry();
        dialog->deleteLater();
    }
    if (_instance == this)
        _instance = nullptr;
}

void HeadsUpDisplay::initializeDisplay()
{
    // The text may carry icon glyphs, drawn with the icon font of the views.
    ViewResources::registerResources();

    icon = new QLabel();
    icon->setStyleSheet(QStringLiteral("border: 0px;"));
    icon->setMaximumWidth(kIconSize);
    icon->setMaximumHeight(kIconSize);

    // Titles and texts come from profiles and from the service: they are shown as they are, never
    // read as markup.
    title = new QLabel();
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 13px; font-weight: bold; border: 0px"));
    title->setAlignment(Qt::AlignLeft);

    text = new QLabel();
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-family: FontAwesome; border: 0px"));
    text->setAlignment(Qt::AlignLeft);
    text->setFixedWidth(210);
    text->setFixedHeight(35);

    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    column->addWidget(title);
    column->addWidget(text);

    auto* row = new QHBoxLayout();
    row->addWidget(icon);
    row->addLayout(column, 1);

    dialog = new HeadsUpDisplayDialog(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, kDialogWidth,
                                      kDialogHeight);
    dialog->setLayout(row);
    // The style sheets take effect now, so the text is measured with the font it is drawn in.
    dialog->ensurePolished();
    text->ensurePolished();
}

QString HeadsUpDisplay::titleFor(EventType type)
{
    switch (type) {
    case UserNotices::PROFILE_SWITCHED:
        return tr("Profile Switched");
    case UserNotices::MODE_SWITCHED:
        return tr("App Mode Switched");
    case UserNotices::NEW_PROFILE:
        return tr("New Profile");
    case UserNotices::MODULE_ACTUATION:
        return ProfileModel::getInstance()->getTitle(-1);
    case UserNotices::HUD_RESET:
        return tr("Notification Panel");
    case UserNotices::PLUGIN_CONNECTION:
        return tr("Plugin Status");
    }
    return QString();
}

HeadsUpDisplay::Duration HeadsUpDisplay::durationFor(EventType type)
{
    return type == UserNotices::HUD_RESET || type == UserNotices::PLUGIN_CONNECTION ? LONG_DISPLAY : SHORT_DISPLAY;
}

int HeadsUpDisplay::milliseconds(Duration duration)
{
    return hudDurations.value(duration, 0);
}

bool HeadsUpDisplay::isEnabled()
{
    if (!isPresetControllerReady())
        return false;
    // One settings object for the run: making one looks for every settings file on the disk, and
    // objects of one process share what is stored, so a change made elsewhere is seen at once.
    static QSettings* const settings = new QSettings(qApp);
    return settings->value(SHOW_HUD_KEY, true).toBool();
}

void HeadsUpDisplay::show(HeadsUpDisplay::EventType type, const QString& text)
{
    if (!isEnabled())
        return;
    const QSharedPointer<Profile> profile = ProfileModel::getInstance()->activeProfile();
    // A profile's own icon wins (showText sets it): setting the application's first would swap the
    // picture twice on every actuation record.
    if (profile->icon().isEmpty()) {
        QSharedPointer<App> app = profile->hasApp() ? profile->app() : QSharedPointer<App>();
        if (!app)
            app = AppModel::getInstance()->getSharedDefault();
        if (app)
            setHeadsUpDisplayIcon(app->icon());
    }
    showText(titleFor(type), text, durationFor(type));
}

void HeadsUpDisplay::show(const QString& title, const QString& text, Duration duration)
{
    if (!isEnabled())
        return;
    showText(title, text, duration);
}

void HeadsUpDisplay::showText(const QString& title, const QString& text, Duration duration)
{
    if (text != lastText || lastElidedText.isNull()) {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lastElidedText = elidedToWidth(line, QFontMetrics(this->text->font()));
        lastText = text;
    }

    this->title->setText(title);
    this->text->setText(lastElidedText);

    const QSharedPointer<Profile> profile = ProfileModel::getInstance()->activeProfile();
    if (!profile->icon().isEmpty())
        setHeadsUpDisplayIcon(profile->iconPicture());

    dialog->showDialog(milliseconds(duration));
}

void HeadsUpDisplay::setHeadsUpDisplayIcon(const QIcon& icon)
{
    if (!icon.isNull() && icon.cacheKey() == lastIconKey && this->icon->pixmap())
        return;
    lastIconKey = icon.cacheKey();
    QPixmap pixmap = icon.pixmap(kIconSize, kIconSize, QIcon::Normal, QIcon::Off);
    pixmap.setDevicePixelRatio(HeadsUpDisplayDialog::getPixelRatio());
    this->icon->setPixmap(pixmap);
}

void HeadsUpDisplay::resetHUDGeometry()
{
    if (QuorvelWindow* window = QuorvelWindow::getInstance()) {
        const QPoint position = window->pos();
        const QSize size = window->size();
        const int x = position.x() + size.width() / 2 - dialog->width() / 2;
        const int y = int(size.height() * 0.9 + position.y() - dialog->height() / 2);
        dialog->move(x, y);
    }
    show(UserNotices::HUD_RESET, tr("You can drag me!"));
}
