/*
 * Reads the stored language once in the constructor and keeps it apart from the user's later
 * selection. applyAppTranslations() works from m_currentLanguage, the language of this run, while
 * setAppLanguage() changes only m_selectedIndex and the setting. The constructor reads QSettings,
 * so whatever identifies the settings store must be in place before the first getInstance().
 */
#include "shell/QuorvelTranslations.h"

#include "shell/Logger.h"

#include <QApplication>
#include <QSettings>

namespace {

const QString kLanguageKey = QStringLiteral("appLanguage");
const QString kTranslationFile = QStringLiteral("translate_%1.qm");
const QString kTranslationFolder = QStringLiteral(":/translations");

} // namespace

// The compiled translations live in this room's library's resources; were it linked statically, its
// resources would have to be registered by hand before the first look-up. (Q_INIT_RESOURCE can't sit
// in a namespace.)
static void registerTranslationResources()
{
    Q_INIT_RESOURCE(fabrane_translations);
}

// Keys must run from 0 without gaps: the map iterates in key order, so a key equals the position
// in m_languages and in the displayed list. Entry 0 is the default and needs no translation file.
const QMap<int, QuorvelTranslations::Language> QuorvelTranslations::APP_LANGUAGES = {
    {0, {QStringLiteral("english"), QStringLiteral("English")}},
    {1, {QStringLiteral("german"), QStringLiteral("Deutsch")}},
};

QuorvelTranslations* QuorvelTranslations::_instance = nullptr;

QuorvelTranslations* QuorvelTranslations::getInstance(QApplication* parent)
{
    if (!_instance)
        _instance = new QuorvelTranslations(parent);
    return _instance;
}

QuorvelTranslations::QuorvelTranslations(QObject* parent)
    : QObject(parent)
{
    for (const Language& language : APP_LANGUAGES)
        m_languages.append(language.name);
    m_currentLanguage = QSettings().value(kLanguageKey, APP_LANGUAGES.value(0).name).toString();
    // A stored name that is not in the list gives -1, and getSelectedLanguage() then returns an
    // empty string.
    m_selectedIndex = m_languages.indexOf(m_currentLanguage);
}

QuorvelTranslations::~QuorvelTranslations()
{
    if (_instance == this)
        _instance = nullptr;
}

void QuorvelTranslations::applyAppTranslations()
{
    if (m_currentLanguage == APP_LANGUAGES.value(0).name)
        return;
    registerTranslationResources();
    // For "german" this loads translate_german.qm from the resources. The translator is a member
    // because the application keeps only a pointer to it, so it must outlive this call.
    if (m_translator.load(kTranslationFile.arg(m_currentLanguage), kTranslationFolder))
        QCoreApplication::installTranslator(&m_translator);
    else
        Logger::getStream() << "Loading translations file failed" << Qt::endl;
}

QStringList QuorvelTranslations::getUserDisplayedLanguages() const
{
    QStringList names;
    for (const Language& language : APP_LANGUAGES)
        names.append(language.displayName);
    return names;
}

QString QuorvelTranslations::getCurrentLanguage() const
{
    return m_currentLanguage;
}

int QuorvelTranslations::getSelectedLanguageIndex() const
{
    return m_selectedIndex;
}

QString QuorvelTranslations::getSelectedLanguage() const
{
    return m_languages.value(m_selectedIndex);
}

void QuorvelTranslations::setAppLanguage(int languageIndex)
{
    if (languageIndex < 0 || languageIndex >= m_languages.size())
        return;
    const QString language = m_languages.at(languageIndex);
    // Compares with the selection, not the running language, so a user can switch to German and
    // back to English before a restart and have both choices stored.
    if (language == getSelectedLanguage())
        return;
    m_selectedIndex = languageIndex;
    QSettings().setValue(kLanguageKey, language);
}
