#include "profiles/IntegratedApp.h"

#include "shell/Logger.h"
#include "shell/UserPreferences.h"

#include <QFileInfo>

namespace {

const QString kPathKey = QStringLiteral("path");
const QString kIdKey = QStringLiteral("id");
const QString kIsSignedKey = QStringLiteral("isSigned");
const QString kNameKey = QStringLiteral("name");
const QString kIconKey = QStringLiteral("icon");
const QString kInputsKey = QStringLiteral("inputs");
const QString kModesKey = QStringLiteral("modes");
const QString kAdditionalActionsKey = QStringLiteral("additionalActions");
const QString kPresetsKey = QStringLiteral("presets");
const QString kProcessIdentifiersKey = QStringLiteral("processIdentifiers");
const QString kTranslationsKey = QStringLiteral("translations");
const QString kEnglishKey = QStringLiteral("en");
const QString kProfilesKey = QStringLiteral("profiles");

// Input entry keys.
const QString kLabelKey = QStringLiteral("label");
const QString kActionKey = QStringLiteral("action");
const QString kResetKey = QStringLiteral("reset");
const QString kStepKey = QStringLiteral("step");

// Quick-start profile entry keys that only the record side reads.
const QString kLocationKey = QStringLiteral("location");
const QString kImageKey = QStringLiteral("image");
const QString kProfileFileMarker = QStringLiteral(".vellacor");

// A copy of an input with a menu entry of its own below the input's label, e.g. Layer.Opacity
// gives Layer.Opacity.Reset Opacity.
QVariantMap derivedEntry(const QVariantMap& input, const QString& verb, const QString& action)
{
    const QString label = input.value(kLabelKey).toString();
    const QString lastPart = label.split(QLatin1Char('.')).constLast();
    QVariantMap entry = input;
    entry.insert(kLabelKey, QString(label + QLatin1Char('.') + verb + QLatin1Char(' ') + lastPart));
    entry.insert(kActionKey, action);
    return entry;
}

} // namespace

IntegratedApp::IntegratedApp(QString path, QObject* parent, bool builtIn)
    : App(parent)
    , m_builtIn(builtIn)
{
    m_path = std::move(path);
    m_status = DISCONNECTED;
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        m_messages.append(App::tr("Cannot load custom app from \"%1\" (empty or does not exist)").arg(m_path));
}

void IntegratedApp::clearServiceMessages()
{
    QStringList messages;
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        messages.append(App::tr("Cannot load custom app from \"%1\" (empty or does not exist)").arg(m_path));
    setMessages(messages);
}

void IntegratedApp::sync(const QVariantMap& record)
{
    if (m_recordApplied && record == m_config)
        return;
    m_recordApplied = true;
    if (record != m_config) {
        m_config = record;
        emit configChanged();
        const QString helpUrl = configuredHelpUrl();
        if (!helpUrl.isEmpty() && !isOpenableHelpUrl(helpUrl)) {
            Logger::getStream() << Logger::WARNING << "IntegratedApp::sync help address of "
                                << record.value(kIdKey).toString()
                                << " is not an http or https URL; the default help page is shown instead: "
                                << helpUrl << Qt::endl;
        }
    }

    m_isSigned = record.value(kIsSignedKey).toBool();

    setId(record.value(kIdKey).toString());

    const QString path = record.value(kPathKey).toString();
    if (path != m_path) {
        m_path = path;
        emit pathChanged();
    }

    setName(record.value(kNameKey).toString());

    syncIcon(record.value(kIconKey).toString());

    const QVariantList inputs = inputEntries(record.value(kInputsKey).toMap());
    if (inputs != m_inputs) {
        m_inputs = inputs;
        emit inputsChanged();
    }

    const QStringList modes = record.value(kModesKey).toStringList();
    if (modes != m_modes) {
        m_modes = modes;
        emit modesChanged();
    }

    const QStringList additionalActions = record.value(kAdditionalActionsKey).toStringList();
    if (additionalActions != m_additionalActions) {
        m_additionalActions = additionalActions;
        emit additionalActionsChanged();
    }

    syncPresets(record.value(kPresetsKey).toMap());

    setProcessIdentifiers(record.value(kProcessIdentifiersKey).toStringList());

    // An update without English texts keeps the last ones rather than showing raw keys.
    const QVariantMap translations = record.value(kTranslationsKey).toMap().value(kEnglishKey).toMap();
    if (!translations.isEmpty())
        m_translations = translations;

    syncQuickStartProfiles(record.value(kProfilesKey).toList());
}

void IntegratedApp::syncIcon(const QString& iconPath)
{
    if (iconPath == m_iconUrl.path(QUrl::FullyDecoded))
        return;
    setIconFromPath(iconPath);
    emit iconChanged();
}

void IntegratedApp::syncPresets(const QVariantMap& presets)
{
    m_presets.clear();
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        QVariantList maps;
        const QVariantList elements = it.value().toList();
        for (const QVariant& element : elements)
            maps.append(element.toMap());
        m_presets.insert(it.key(), maps);
    }
    emit presetsChanged();
}

void IntegratedApp::syncQuickStartProfiles(const QVariantList& elements)
{
    if (elements.isEmpty() && m_profiles.isEmpty())
        return;

    m_profiles.clear();
    for (const QVariant& element : elements) {
        const QVariantMap entry = quickStartEntry(element.toMap());
        if (!entry.isEmpty())
            m_profiles.append(entry);
    }
    // Restored once for the whole list: restoring after each profile would store the same values
    // again and refilter a half-built list every time.
    if (!m_profiles.isEmpty())
        restoreQuickStartFilters();

    emit profilesChanged();
    emit quickstartFiltersChanged();
}

void IntegratedApp::restoreQuickStartFilters()
{
    // What the preferences hold is taken, not stored again: every applications update restores the
    // filters of every integration, and a write for each would rewrite the settings file as often.
    UserPreferences* preferences = UserPreferences::getInstance();
    m_filters.restore(preferences->getQSTags().value(m_id).toList(), preferences->getQSModuleNums());
}

QVariantList IntegratedApp::inputEntries(const QVariantMap& inputs)
{
    QVariantList entries;
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
        const QVariant& value = it.value();
        // A bare text names an input that needs nothing more than its name.
        if (value.userType() == QMetaType::QString) {
            entries.append(QVariantMap{{kNameKey, value.toString()}});
            continue;
        }
        const QVariantMap input = value.toMap();
        // The keys' presence is what counts: "reset": false still asks for a reset entry.
        if (input.contains(kResetKey))
            entries.append(derivedEntry(input, QStringLiteral("Reset"), QStringLiteral("reset")));
        if (input.contains(kStepKey)) {
            entries.append(derivedEntry(input, QStringLiteral("Increment"), QStringLiteral("increment")));
            entries.append(derivedEntry(input, QStringLiteral("Decrement"), QStringLiteral("decrement")));
        }
        entries.append(input);
    }
    return entries;
}

QVariantMap IntegratedApp::quickStartEntry(const QVariantMap& element)
{
    const QString location = element.value(kLocationKey).toString();
    if (!location.contains(kProfileFileMarker))
        return QVariantMap();
    const QString image = element.value(kImageKey).toString();
    return {{QuickStartFilters::TITLE_KEY, element.value(QuickStartFilters::TITLE_KEY).toString()},
            {kLocationKey, location},
            {QuickStartFilters::NUM_ASSIGNMENTS_KEY, element.value(QuickStartFilters::NUM_ASSIGNMENTS_KEY).toMap()},
            {QuickStartFilters::TAGS_KEY, element.value(QuickStartFilters::TAGS_KEY).toList()},
            {QuickStartFilters::NOTES_KEY, element.value(QuickStartFilters::NOTES_KEY).toString()},
            {kImageKey, image.isEmpty() ? QString() : QUrl::fromLocalFile(image).toString()}};
}

QVariant IntegratedApp::key() const
{
    return m_id;
}

QImage IntegratedApp::iconData() const
{
    // The integration's icon file may be replaced while the application runs, but views read this
    // property often: the file is read again only when its path, size or time has changed.
    const QString path = iconFilePath(*this);
    const QFileInfo info(path);
    const QString stamp = path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
                          + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (stamp != m_iconStamp) {
        m_iconStamp = stamp;
        m_iconImage = imageFromFile(path);
    }
    return m_iconImage;
}

bool IntegratedApp::builtIn() const
{
    return m_builtIn;
}

bool IntegratedApp::customApp() const
{
    return !builtIn();
}
