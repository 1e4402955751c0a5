#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

class QApplication;

// Chooses the language of a run once, at start-up, from the user's setting, and installs the German
// translation when German is chosen. A new choice is stored and takes effect at the next start.
class QuorvelTranslations : public QObject
{
    Q_OBJECT

public:
    struct Language
    {
        QString name = QStringLiteral("english");
        QString displayName = QStringLiteral("English");
    };

    static const QMap<int, Language> APP_LANGUAGES;
    static QuorvelTranslations* _instance;

    static QuorvelTranslations* getInstance(QApplication* parent = nullptr);

    explicit QuorvelTranslations(QObject* parent = nullptr);
    ~QuorvelTranslations() override;

    // Installs the translation of this run's language into the application; English needs none.
    void applyAppTranslations();

    Q_INVOKABLE QStringList getUserDisplayedLanguages() const;
    Q_INVOKABLE QString getCurrentLanguage() const;
    Q_INVOKABLE int getSelectedLanguageIndex() const;
    Q_INVOKABLE QString getSelectedLanguage() const;
    Q_INVOKABLE void setAppLanguage(int languageIndex);

private:
    QStringList m_languages;
    QString m_currentLanguage;
    int m_selectedIndex = -1;
    QTranslator m_translator;
};
