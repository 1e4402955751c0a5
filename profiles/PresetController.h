#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProfileTabs;
class QWidget;

// The user's file actions on profiles: save to a file, load files, choose a profile's icon or image,
// share the current profile. The service owns the profile files, so each action only finds the path
// (asking the user where needed, in the folder last used) and hands it to the service.
class PresetController : public QObject
{
    Q_OBJECT

public:
    // The file dialogs of the actions; the tests answer them in place of the user.
    class FileDialogs
    {
    public:
        virtual ~FileDialogs() = default;
        virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                        const QString& filter) = 0;
        virtual QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter) = 0;
        virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                        const QString& filter) = 0;
    };

    // `dialogs` replaces Qt's file dialogs; the controller keeps it.
    explicit PresetController(QObject* parent = nullptr, FileDialogs* dialogs = nullptr);
    ~PresetController() override;

    // Saves the profile of tab `index` (-1: the current tab) to `saveFilename`, asking for a file
    // when it is empty. True when the command went out.
    Q_INVOKABLE bool save(QString saveFilename = QString(), int index = -1);
    // Loads one profile file, or asks for any number of them. Always false.
    Q_INVOKABLE bool load(QString loadFilename = QString(), bool isAutoLoaded = false, bool inCurrentTab = false,
                          bool isQuickStart = false);
    Q_INVOKABLE bool loadFromAppData(QString loadFilename = QString());
    Q_INVOKABLE bool loadInCurrentTab(QString loadFilename = QString(), bool isQuickStart = false);
    // Asks for an image and sends it as the icon of the current tab's profile.
    Q_INVOKABLE bool customizeProfileIcon();
    // Asks for an image and gives it to the active profile.
    Q_INVOKABLE bool loadProfileImage();
    // Saves the active profile into the profiles folder and asks the service for the share answer;
    // the argument is not used.
    Q_INVOKABLE void sendCurrentProfile(QString profileName = QString());
    Q_INVOKABLE void autoSave(QString tabUuid = QString());
    Q_INVOKABLE void autoLoad();

    // The folder in which the service keeps the open profiles' files.
    static QDir getAutoLoadFileDir();
    // Whether a profile id can name a file of that folder and nothing else.
    static bool isPlainProfileId(const QString& id);

    // Where every controller finds the window's profile tabs and the parent of its file dialogs; the
    // window hands them in. Until it has, there are no tabs and the dialogs have no parent.
    using TabsSource = std::function<ProfileTabs*()>;
    using DialogParentSource = std::function<QWidget*()>;
    static void setWindowParts(TabsSource tabs, DialogParentSource dialogParent);

    // While false, nothing is saved, and the heads-up display and tray messages stay silent.
    bool ready = true;

private:
    void sendSaveProfile(const QString& fileName, const QString& profileId);
    QString askForImage();
    ProfileTabs* tabController() const;
    QWidget* dialogParent() const;

    std::unique_ptr<FileDialogs> m_dialogs;
};
