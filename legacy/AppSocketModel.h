#pragma once

#include "shell/QuorvelDefinitions.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QuorvelData;

// One host application as its scripting extension sees it: the functions the application offers for
// the modules, the module that last ran one, the connection of the extension and of the native
// plug-in, the extension's replies turned into signals, and a per-application auto-context-switching
// setting. Whatever carries the extension's traffic calls readData() with each reply and the four
// connection slots as connections come and go; this version has no such carrier, so nothing but the
// tests drives a model.
class AppSocketModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appName READ appName)
    Q_PROPERTY(bool autoContextSwitchingEnabled READ autoContextSwitchingEnabled WRITE setAutoContextSwitchingEnabled
                   NOTIFY autoContextSwitchingEnabledChanged)

public:
    // One function an application offers for placement on a module. A plain value: copies share
    // nothing that a change of one could reach.
    struct AppFunction
    {
        AppFunction(const QList<QuorvelDefinitions::ModuleType>& moduleTypes = {}, const QString& key = QString(),
                    const QString& label = QString(), const QString& shortLabel = QString(),
                    const QString& presetLabel = QString(), const QMap<QString, QString>& rangeMap = {},
                    const QString& info = QString(), int sensitivity = DEFAULT_SENSITIVITY,
                    const QJsonObject& extraJson = QJsonObject(), const QString& extraText1 = QString(),
                    const QString& extraText2 = QString(), const QString& extraText3 = QString(),
                    int extraNumber = 0, const QString& extraText4 = QString());

        static constexpr int DEFAULT_SENSITIVITY = 9;

        // The module kinds the function can sit on; a lookup by kind tests membership.
        QList<QuorvelDefinitions::ModuleType> moduleTypes;
        // Identifies the function within its model; compared exactly.
        QString key;
        // Display label, its levels separated by ".".
        QString label;
        // The label's last level.
        QString shortLabel;
        // The label as the integration names the function, untranslated.
        QString presetLabel;
        // "min", "max", "trueMin", "trueMax", "defaultMin", "defaultMax" and a marker; empty without a range.
        QMap<QString, QString> rangeMap;
        QString info;
        qint32 sensitivity = DEFAULT_SENSITIVITY;
        // Carried along for integrations that never came; nothing fills or reads them.
        QJsonObject extraJson;
        QString extraText1;
        QString extraText2;
        QString extraText3;
        qint32 extraNumber = 0;
        QString extraText4;
    };

    static constexpr int RANGE_PRESET_COUNT = 43;

    explicit AppSocketModel(QObject* parent = nullptr);
    ~AppSocketModel() override;

    // Records the module of `data` as the one that last executed a function; sends nothing.
    virtual bool executeFunction(const QuorvelData& data, const AppSocketModel::AppFunction& function, int value);
    virtual QString profileNameForContext(const QString& context) const;
    // Returned by value: a subclass may read the name from an object it does not own.
    virtual QString appName() const;
    virtual QString appId() const;
    Q_INVOKABLE virtual bool supportsAutoContextSwitching() const;
    Q_INVOKABLE virtual QString autoProfileSwitchingCaveat() const;
    // The text a function menu would show as the function's help; its info by default.
    virtual QString functionHelpText(const AppSocketModel::AppFunction& function) const;
    // Asks the integration for its function list again; the built-in models have nothing to ask.
    virtual void refreshFunctions();

    // Asks the background service to connect to the application.
    void startConnecting();
    void stopConnecting();
    void stopTryingToConnect();

    // Copies of the functions that can sit on `type`, in list order (a function naming `type` twice
    // is there twice).
    QList<AppSocketModel::AppFunction> getFunctionModelOfType(QuorvelDefinitions::ModuleType type) const;
    // A copy of the first function with this exact key that can sit on `type`; else the default record.
    AppSocketModel::AppFunction findFunction(const QString& key, QuorvelDefinitions::ModuleType type) const;

    bool autoContextSwitchingEnabled() const;
    void setAutoContextSwitchingEnabled(bool value);

    // The numeric range presets, numbered 1 to 43 by their position plus one. No path of the
    // application reads them; they are kept as the older integrations defined them.
    const QVector<QMap<QString, QString>>& rangePresets() const { return m_rangePresets; }

    QuorvelDefinitions::ProfileType profileType() const { return m_profileType; }
    QString lastExecutedUuid() const { return m_lastExecutedUuid; }
    bool isConnected() const { return m_connected; }
    bool isNativeConnected() const { return m_nativeConnected; }
    QString context() const { return m_context; }
    QList<AppSocketModel::AppFunction> functions() const { return m_functions; }

signals:
    void connectedChanged(bool connected, QuorvelDefinitions::ProfileType profile);
    void readDataReceived(const QString& lastExecutedUuid, const QByteArray& data);
    void resultReceived(const QString& lastExecutedUuid, const QString& result);
    void historyReceived(const QStringList& states);
    void startedConnecting();
    void stoppedConnecting();
    void autoContextSwitchingEnabledChanged(bool value);
    void contextChanged(QuorvelDefinitions::ProfileType profileType, const QString& context,
                        const QString& profileName = QString());

public slots:
    // Hands one reply of the extension to handleReadData, before returning.
    void readData(const QByteArray& data);
    virtual void handleConnected();
    void handleDisconnected();
    void handleNativeConnected();
    void handleNativeDisconnected();

protected slots:
    virtual void handleReadData(const QString& lastExecutedUuid, const QByteArray& data);

protected:
    // Set by each subclass to the kind of profile it serves.
    QuorvelDefinitions::ProfileType m_profileType = QuorvelDefinitions::BLANK;
    // The name in every log line and in the setting's key; the virtual appName() may differ.
    QString m_appName;
    QString m_appId;
    QString m_lastExecutedUuid;
    bool m_connected = false;
    bool m_nativeConnected = false;
    QString m_context;
    QList<AppSocketModel::AppFunction> m_functions;

private:
    QString autoContextSwitchingKey() const;

    QVector<QMap<QString, QString>> m_rangePresets;
};
