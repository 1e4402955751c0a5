#pragma once

#include <QByteArray>
#include <QString>

// Where and as whom issue reports are mailed: the relay's host and port (TLS from the first byte),
// the greeting domain, the sender and help-desk addresses, the relay account and, for a relay whose
// certificate comes from a private authority, that authority's certificates. None of it is built
// into the program: it is read from the user's mail configuration file, which must be a regular file
// that only its owner can read or write (mode 0600). The password is never written to the log.
struct MailSettings
{
    // Keys of the configuration file ([relay] group).
    static const QString HOST_KEY;
    static const QString PORT_KEY;
    static const QString GREETING_DOMAIN_KEY;
    static const QString SENDER_KEY;
    static const QString RECIPIENT_KEY;
    static const QString USER_KEY;
    static const QString PASSWORD_KEY;
    static const QString CA_BUNDLE_KEY;

    static constexpr int DEFAULT_PORT = 465;

    QString host;
    int port = DEFAULT_PORT;
    QString greetingDomain;
    QString sender;
    QString recipient;
    QString user;
    QByteArray password;
    // A PEM file; when set, only the authorities in it are trusted for the relay.
    QString caBundle;

    // "mail.conf" in the organisation's folder of the user's configuration location (on Linux
    // ~/.config/Vellacor/mail.conf).
    static QString configurationPath();

    // Reads the configuration file. A missing, unreadable or non-regular file, or one that others may
    // read or write, gives empty settings and a log line naming the file, never its contents.
    static MailSettings load();
    static MailSettings load(const QString& path);

    // Whether a report can be mailed: every value but the CA bundle is present.
    bool isComplete() const;

    // The AUTH PLAIN message: an empty authorisation identity, the user and the password, each
    // after a NUL byte.
    QByteArray plainCredential() const;
};
