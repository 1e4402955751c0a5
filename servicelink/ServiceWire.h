#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The words of the service's wire: the commands and their names, the kinds of update and their
// keys, the member that carries a message's time and the ports. The client speaks them, and so do
// the update queue, the messages and the rooms above that hand commands to the client, without
// needing the client itself.
class ServiceWire
{
    Q_GADGET

public:
    // The service commands; their wire names are in COMMAND_NAME.
    enum Command {
        GET = 0,
        RELOAD = 1,
        CORE_COMMAND = 2,
        CONNECT_TO = 3,
        ASSIGN = 4,
        DISPATCH = 5,
        SEND_ANALYTICS = 6,
        SCREEN_PACK_DATA = 7,
        SET_APP_BUNDLE_PATHS = 8,
        ACTUATION_SUBSCRIBE = 9,
        ACTUATION_UNSUBSCRIBE = 10,
        INSTALL_APP = 11,
        FORCE_INSTALL_APP = 12,
        SIGN_PACKAGE = 13,
        SAVE_PROFILE = 14,
        LOAD_PROFILE = 15,
        LOAD_QUICKSTART_PROFILE = 16,
        SET_PROFILE_ICON = 17,
        FEEDBACK = 18,
        FIRMWARE_UPDATE = 19,
        INSTALL_WINDOWS_DRIVERS = 20,
        EXIT = 21,
    };
    Q_ENUM(Command)

    static const QMap<Command, QString> COMMAND_NAME;

    // The kinds of update the service sends; their wire keys are in UPDATE_KEY.
    enum Update {
        CORE_UPDATE = 0,
        PROFILES = 1,
        PROFILEQVP = 2,
        APPS = 3,
        APP = 4,
        APP_INSTALLED = 5,
        APP_NOT_INSTALLED = 6,
        AVAILABLE_APPS_UPDATE = 7,
        FEEDBACK_SENT = 8,
        PREFERENCES = 9,
        PREVIEW = 10,
        NOTIFICATION = 11,
        FIRMWARE_INFO = 12,
        FIRMWARE_UPDATE_STATUS = 13,
        ANIMATION_UPDATE = 14,
        INSTALL_WINDOWS_DRIVERS_EXIT_CODE = 15,
    };
    Q_ENUM(Update)

    static const QMap<QString, Update> UPDATE_KEY;

    // The member of an update message that carries the message's time.
    static const QString TIMESTAMP_KEY;

    // The service's WebSocket port on the loopback address, the local UDP port on which the service
    // is asked to push device data, and the port the service pushes it from.
    static constexpr quint16 SERVICE_PORT = 59177;
    static constexpr quint16 ACTUATION_PORT = 59179;
    static constexpr quint16 DEVICE_DATA_PORT = 59178;
    // The largest message taken from the service. The largest real update, a profile list of a
    // thousand profiles with every module assigned, is about 2 MB: this leaves a margin of four.
    static constexpr qint64 MAX_INCOMING_MESSAGE_SIZE = 8 * 1024 * 1024;
};
