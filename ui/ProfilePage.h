#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class Profile;
class QQuickWidget;

// The page of one profile tab. Until the tab is first shown it is a bare widget that only knows its
// profile: the QML view (a QQuickWidget with its own scene and the whole tab content) is built the
// first time the page is shown, or when asked for. With many open profiles only the pages the user
// looks at cost their memory and their start-up time; the tabs release the view of a page that has
// not been shown for a while (release), and it is built again when shown.
class ProfilePage : public QWidget
{
    Q_OBJECT

public:
    // `profile` null: a page without a profile (the loading view).
    ProfilePage(const QUrl& url, Profile* profile, const QString& profileId, QWidget* parent);
    ~ProfilePage() override;

    QString profileId() const { return m_profileId; }
    // The QML view; null until the page has been built.
    QQuickWidget* view() const { return m_view; }
    bool isBuilt() const { return m_view != nullptr; }
    // Builds the view now unless it exists; returns it.
    QQuickWidget* build();
    // Gives the view back: the page keeps its profile and its install request, and builds the view
    // again the next time it is shown. A view that completed has asked for the host plug-in, so the
    // view built again does not ask.
    void release();

    // The tabs asked for the host plug-in of the profile's application when they made this page, in
    // place of the view, which asks when it completes: a view built later must not ask again.
    void setInstallRequested(bool requested) { m_installRequested = requested; }
    bool installRequested() const { return m_installRequested; }

    // While a hold is alive, pages that are shown are not built: the tabs hold the builds while they
    // rearrange, when every removal shows some neighbour for a moment, and then build the page that
    // ended up shown (buildIfShown).
    class BuildHold
    {
    public:
        BuildHold() { ++s_holds; }
        ~BuildHold() { --s_holds; }
        BuildHold(const BuildHold&) = delete;
        BuildHold& operator=(const BuildHold&) = delete;
    };
    static bool buildsHeld() { return s_holds > 0; }
    // Builds the view when the page is on screen and no hold is alive.
    void buildIfShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    static int s_holds;

    QUrl m_url;
    QPointer<Profile> m_profile;
    QString m_profileId;
    QQuickWidget* m_view = nullptr;
    bool m_installRequested = false;
};
