#pragma once

#include <QHBoxLayout>
#include <QList>
#include <QPointer>
#include <QPushButton>

class QVBoxLayout;

// A coloured strip across the top of the main window with a text and a close button. Banners stack,
// the newest on top; each stays until it is clicked or closed.
class QuorvelNotificationBanner : public QHBoxLayout
{
    Q_OBJECT

public:
    // The banner's text: a flat button that highlights itself and the close button while hovered.
    class BannerMessageLabel : public QPushButton
    {
    public:
        BannerMessageLabel(const QString& text, QPushButton* closeButton);

    protected:
        void enterEvent(QEvent* event) override;
        void leaveEvent(QEvent* event) override;

    private:
        void setHighlighted(bool highlighted);

        QPushButton* closeButton;
    };

    // A new banner with the text, on top of the layout that the first call was given (later calls'
    // layouts are ignored). Null when no layout is known or it is gone.
    static QuorvelNotificationBanner* showBanner(QVBoxLayout* layout, const QString& text);
    // Takes the banner off the window and deletes it; a banner that is not open is left alone.
    static void closeBanner(QuorvelNotificationBanner* banner);
    // The open banners, oldest first.
    static QList<QuorvelNotificationBanner*> banners() { return _banners; }

    ~QuorvelNotificationBanner() override;

    QString text() const;
    QPushButton* messageButton() const { return messageLabel; }
    QPushButton* closeBannerButton() const { return closeButton; }

signals:
    void bannerPressed();
    void closeButtonPressed();

private slots:
    void emitBannerClickedSignal();
    void emitBannerClosedSignal();

private:
    explicit QuorvelNotificationBanner(const QString& text);

    QPushButton* closeButton;
    BannerMessageLabel* messageLabel;

    static QPointer<QVBoxLayout> _mainLayout;
    static QList<QuorvelNotificationBanner*> _banners;
};
