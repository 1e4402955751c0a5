/*
 * Turns a user's file action into one command to the service: it settles the path, by argument or
 * by dialog, settles the profile id from the window's tabs, and sends both through ProfileModel as
 * a JSON object. The profile files themselves are not read or written here. Save and load commands
 * also carry the uuids of the flipped modules, taken from the layout at the time of the call. The
 * tab and dialog-parent sources are shared by all controllers and set by setWindowParts; until
 * then tab lookups give null, which the actions turn into an empty profile id.
 */
#include "profiles/PresetController.h"

#include "profiles/ProfileModel.h"
#include "profiles/ProfileTabs.h"
#include "servicelink/ServiceWire.h"
#include "servicelink/QuorvelLayout.h"
#include "shell/Logger.h"
#include "shell/UserNotices.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Callbacks rather than pointers: tabs and parent are asked for again at each use, so no
// controller keeps a window object of its own.
PresetController::TabsSource s_tabs;
PresetController::DialogParentSource s_dialogParent;

const QString kSaveLoadFolderKey = QStringLiteral("saveLoadFolder");
const QString kProfileExtension = QStringLiteral(".vellacor");
const QString kImageFilter = QStringLiteral("Image Files (*.jpg *.png)");

// Used when the constructor gets no dialogs. A cancelled dialog gives an empty string or list,
// which the actions take as "do nothing".
class QtFileDialogs : public PresetController::FileDialogs
{
public:
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                            const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, path, filter);
    }
    QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    }
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
};

// The home folder until a first save or load has stored another one.
QString lastUsedFolder()
{
    return QSettings().value(kSaveLoadFolderKey, QDir::homePath()).toString();
}

// Stores the folder of a chosen file: "/home/u/work/a.vellacor" gives "/home/u/work". The setting
// is written only when it differs from the stored one.
void rememberFolderOf(const QString& file)
{
    QSettings settings;
    const QString folder = QFileInfo(file).absoluteDir().absolutePath();
    if (settings.value(kSaveLoadFolderKey).toString() != folder)
        settings.setValue(kSaveLoadFolderKey, folder);
}

QJsonArray flippedModules()
{
    return QJsonArray::fromStringList(QuorvelLayout::getInstance()->getFlippedUuids());
}

} // namespace

// Ownership of `dialogs` passes to a unique_ptr, so it must be allocated with new and not be
// deleted by the caller.
PresetController::PresetController(QObject* parent, FileDialogs* dialogs)
    : QObject(parent)
    , m_dialogs(dialogs ? dialogs : new QtFileDialogs())
{
}

PresetController::~PresetController() = default;

// Only builds the path; the folder is not created here.
QDir PresetController::getAutoLoadFileDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QDir::separator()
                + QStringLiteral("profiles"));
}

// Accepts 1 to 128 letters, digits, underscores, braces and hyphens. "{3f-a1}" passes; "../x"
// fails on the dot and the slash, and an empty id fails on the minimum length.
bool PresetController::isPlainProfileId(const QString& id)
{
    static const QRegularExpression plainFileNameToken(QStringLiteral("^[A-Za-z0-9_{}-]{1,128}$"));
    return plainFileNameToken.match(id).hasMatch();
}

void PresetController::setWindowParts(TabsSource tabs, DialogParentSource dialogParent)
{
    s_tabs = std::move(tabs);
    s_dialogParent = std::move(dialogParent);
}

ProfileTabs* PresetController::tabController() const
{
    return s_tabs ? s_tabs() : nullptr;
}

QWidget* PresetController::dialogParent() const
{
    return s_dialogParent ? s_dialogParent() : nullptr;
}

bool PresetController::save(QString saveFilename, int index)
{
    if (!ready)
        return false;
    ProfileTabs* tabs = tabController();
    // Without a file name the dialog proposes the tab's title in the last used folder, for example
    // "/home/u/work/Edit.vellacor". The folder is remembered only when a file was chosen.
    if (saveFilename.isEmpty()) {
        const QString title = tabs ? tabs->getTabTitle(index) : QString();
        const QString chosen = m_dialogs->getSaveFileName(
            dialogParent(), tr("Save Vellacor Profile"),
            lastUsedFolder() + QLatin1Char('/') + title + kProfileExtension, tr("Vellacor Profile (*.vellacor *.qvp)"));
        if (!chosen.isEmpty()) {
            rememberFolderOf(chosen);
            saveFilename = chosen;
        }
    }
    // Still empty here means the dialog was cancelled.
    if (saveFilename.isEmpty())
        return false;
    // The current tab is looked up after the dialog has closed, so it is the tab shown at that
    // moment. Without tabs the index stays -1 and the id sent is empty.
    if (index == -1)
        index = tabs ? tabs->currentTabIndex() : -1;
    sendSaveProfile(saveFilename, tabs ? tabs->getTabUuid(index) : QString());
    return true;
}

void PresetController::sendSaveProfile(const QString& fileName, const QString& profileId)
{
    ProfileModel::getInstance()->sendToService(ServiceWire::SAVE_PROFILE,
                                               QJsonObject{{QStringLiteral("fileName"), fileName},
                                                           {QStringLiteral("tabId"), profileId},
                                                           {QStringLiteral("flipData"), flippedModules()}});
}

bool PresetController::load(QString loadFilename, bool isAutoLoaded, bool inCurrentTab, bool isQuickStart)
{
    const QJsonArray flipData = flippedModules();
    if (loadFilename.isEmpty()) {
        const QStringList files = m_dialogs->getOpenFileNames(dialogParent(), tr("Open Profile"),
                                                              lastUsedFolder(), tr("Profile (*.vellacor *.qvp)"));
        if (!files.isEmpty()) {
            rememberFolderOf(files.first());
            // Each chosen file goes through this method again with its name filled in, so it takes
            // the branch below and sends its own command: three files give three LOAD_PROFILE
            // commands, in the dialog's order.
            for (const QString& file : files)
                load(file, isAutoLoaded, inCurrentTab, isQuickStart);
        }
        return false;
    }
    ProfileModel::getInstance()->sendToService(
        ServiceWire::LOAD_PROFILE,
        QJsonObject{{QStringLiteral("fileName"), loadFilename}, {QStringLiteral("flipData"), flipData}});
    return false;
}

bool PresetController::loadFromAppData(QString loadFilename)
{
    return load(loadFilename, true, false, false);
}

bool PresetController::loadInCurrentTab(QString loadFilename, bool isQuickStart)
{
    return load(loadFilename, false, true, isQuickStart);
}

// Starts in the folder last used for profiles but does not store the image's folder, so choosing a
// picture leaves the next save or load where it was.
QString PresetController::askForImage()
{
    return m_dialogs->getOpenFileName(dialogParent(), tr("Customize Profile Icon"), lastUsedFolder(),
                                      kImageFilter);
}

bool PresetController::customizeProfileIcon()
{
    const QString file = askForImage();
    if (file.isEmpty())
        return false;
    ProfileTabs* tabs = tabController();
    const QString profileId = tabs ? tabs->getTabUuid(tabs->currentTabIndex()) : QString();
    ProfileModel::getInstance()->sendToService(
        ServiceWire::SET_PROFILE_ICON,
        QJsonObject{{QStringLiteral("iconPath"), file}, {QStringLiteral("profileId"), profileId}});
    return true;
}

bool PresetController::loadProfileImage()
{
    const QString file = askForImage();
    if (file.isEmpty())
        return false;
    // Unlike the icon, the image is set on the profile object itself: setImage reports it through
    // imageChanged and does nothing for a path the profile already holds.
    ProfileModel::getInstance()->activeProfile()->setImage(file);
    return true;
}

void PresetController::sendCurrentProfile(QString profileName)
{
    Q_UNUSED(profileName)
    ProfileTabs* tabs = tabController();
    // With no tabs the id is empty and fails the check below, so that case ends in the same notice
    // as an unusable id.
    const QString profileId = tabs ? tabs->getCurrentTabUuid() : QString();
    // Without a profile to save, the share would upload whatever an earlier share left behind.
    if (!isPlainProfileId(profileId)) {
        Logger::getStream() << Logger::WARNING << "PresetController::sendCurrentProfile : no open profile to share"
                            << Qt::endl;
        UserNotices::toast(tr("The profile could not be shared."), UserNotices::FAILURE_TOAST);
        return;
    }
    // The file is named after the profile it holds: the one id names both, so the share answer
    // finds the file of the profile that was saved.
    if (ready)
        sendSaveProfile(getAutoLoadFileDir().filePath(profileId + kProfileExtension), profileId);
    // This request must follow the save: both go through the same model, and the share is meant to
    // hold the profile as it is now.
    ProfileModel::getInstance()->sendToService(ServiceWire::GET, QJsonValue(QJsonArray{QStringLiteral("profileqvp")}));
}

void PresetController::autoSave(QString tabUuid)
{
    Q_UNUSED(tabUuid)
}

void PresetController::autoLoad()
{
}
