#include "ui/QuorvelNotificationBanner.h"

#include <QVBoxLayout>

QPointer<QVBoxLayout> QuorvelNotificationBanner::_mainLayout;
QList<QuorvelNotificationBanner*> QuorvelNotificationBanner::_banners;

namespace {

const int kBannerHeight = 35;
const QString kNormalColor = QStringLiteral("#54305A");
const QString kHighlightColor = QStringLiteral("#874c90");

QString labelStyle(bool highlighted)
{
    return QStringLiteral("QPushButton { color: white; background-color: %1; font-size: 12px; text-align: center; "
                          "padding-left: 12px; border: none; border-bottom: 1px solid white; margin: 0px; %2 }")
        .arg(highlighted ? kHighlightColor : kNormalColor,
             highlighted ? QStringLiteral("text-decoration: underline;") : QString());
}

QString closeButtonStyle(bool highlighted)
{
    return QStringLiteral("QPushButton { color: white; background-color: %1; font-size: 25px; border: none; "
                          "border-bottom: 1px solid white; margin: 0px; } "
                          "QPushButton:hover { background-color: %2; }")
        .arg(highlighted ? kHighlightColor : kNormalColor, kHighlightColor);
}

} // namespace

QuorvelNotificationBanner::BannerMessageLabel::BannerMessageLabel(const QString& text, QPushButton* closeButton)
    // The title comes from the feed: an "&" in it is a character, not the mark of a keyboard shortcut.
    : QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")))
    , closeButton(closeButton)
{
    setHighlighted(false);
}

void QuorvelNotificationBanner::BannerMessageLabel::enterEvent(QEvent* event)
{
    setHighlighted(true);
    QPushButton::enterEvent(event);
}

void QuorvelNotificationBanner::BannerMessageLabel::leaveEvent(QEvent* event)
{
    setHighlighted(false);
    QPushButton::leaveEvent(event);
}

void QuorvelNotificationBanner::BannerMessageLabel::setHighlighted(bool highlighted)
{
    setStyleSheet(labelStyle(highlighted));
    closeButton->setStyleSheet(closeButtonStyle(highlighted));
}

QuorvelNotificationBanner* QuorvelNotificationBanner::showBanner(QVBoxLayout* layout, const QString& text)
{
    // The first layout stays for the run; only once its window is gone may another take its place.
    if (!_mainLayout)
        _mainLayout = layout;
    if (!_mainLayout)
        return nullptr;
    auto* banner = new QuorvelNotificationBanner(text);
    _banners.append(banner);
    return banner;
}

QuorvelNotificationBanner::QuorvelNotificationBanner(const QString& text)
{
    closeButton = new QPushButton(QStringLiteral("\u00D7"));
    closeButton->setMinimumHeight(kBannerHeight);
    closeButton->setMaximumHeight(kBannerHeight);
    closeButton->setCursor(Qt::PointingHandCursor);

    messageLabel = new BannerMessageLabel(text, closeButton);
    messageLabel->setMinimumHeight(kBannerHeight);
    messageLabel->setMaximumHeight(kBannerHeight);
    messageLabel->setCursor(Qt::PointingHandCursor);

    connect(messageLabel, &QPushButton::released, this, &QuorvelNotificationBanner::emitBannerClickedSignal);
    connect(closeButton, &QPushButton::released, this, &QuorvelNotificationBanner::emitBannerClosedSignal);

    addWidget(messageLabel, 20);
    addWidget(closeButton, 1);
    setSpacing(0);
    setAlignment(Qt::AlignVCenter);

    _mainLayout->insertLayout(0, this);
}

QuorvelNotificationBanner::~QuorvelNotificationBanner()
{
    _banners.removeOne(this);
    // The buttons may be in the middle of delivering the very release that closed the banner: they
    // go at the next turn of the event loop.
    for (QPushButton* button : {static_cast<QPushButton*>(messageLabel), closeButton}) {
        removeWidget(button);
        button->hide();
        button->deleteLater();
    }
}

void QuorvelNotificationBanner::closeBanner(QuorvelNotificationBanner* banner)
{
    if (!_banners.removeOne(banner))
        return;
    if (_mainLayout)
        _mainLayout->removeItem(banner);
    banner->setParent(nullptr);
    // The banner's own slot may still be running (it emitted the signal that closed it).
    banner->messageLabel->hide();
    banner->closeButton->hide();
    banner->deleteLater();
}

QString QuorvelNotificationBanner::text() const
{
    return messageLabel->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void QuorvelNotificationBanner::emitBannerClickedSignal()
{
    emit bannerPressed();
}

void QuorvelNotificationBanner::emitBannerClosedSignal()
{
    emit closeButtonPressed();
}
