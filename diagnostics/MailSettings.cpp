/*
 * Turns the user's mail.conf into the values a report mailer needs, dropping a malformed value
 * instead of failing the whole load. PrivateConfiguration::open decides whether the file may be
 * read at all; load then checks the values one by one and leaves a dropped one empty or, for the
 * port, zero. isComplete is the test of the result, and it has to come before plainCredential,
 * which joins whatever is there, even empty strings.
 */
#include "diagnostics/MailSettings.h"

#include "diagnostics/PrivateConfiguration.h"
#include "shell/Logger.h"

#include <QSettings>

const QString MailSettings::HOST_KEY = QStringLiteral("relay/host");
const QString MailSettings::PORT_KEY = QStringLiteral("relay/port");
const QString MailSettings::GREETING_DOMAIN_KEY = QStringLiteral("relay/greetingDomain");
const QString MailSettings::SENDER_KEY = QStringLiteral("relay/sender");
const QString MailSettings::RECIPIENT_KEY = QStringLiteral("relay/recipient");
const QString MailSettings::USER_KEY = QStringLiteral("relay/user");
const QString MailSettings::PASSWORD_KEY = QStringLiteral("relay/password");
const QString MailSettings::CA_BUNDLE_KEY = QStringLiteral("relay/caBundle");

namespace {

// Host, domain and addresses go into commands and header lines: printable ASCII without blanks or
// angle brackets, so that nothing in the file can add a command or a header line.
QString token(const QSettings& file, const QString& key)
{
    // An absent key reads as an empty string, passes the loop and comes back without a warning;
    // isComplete reports the gap later.
    const QString value = file.value(key).toString().trimmed();
    for (const QChar c : value) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            // The key is named, never the value.
            Logger::getStream() << Logger::WARNING << "MailSettings::load - ignoring the malformed value of " << key
                                << Qt::endl;
            return QString();
        }
    }
    return value;
}

} // namespace

QString MailSettings::configurationPath()
{
    return PrivateConfiguration::path(QStringLiteral("mail.conf"));
}

MailSettings MailSettings::load()
{
    return load(configurationPath());
}

MailSettings MailSettings::load(const QString& path)
{
    MailSettings settings;
    const std::unique_ptr<QSettings> opened =
        PrivateConfiguration::open(path, "MailSettings::load", "mail", "issue reports cannot be sent");
    if (!opened)
        return settings;
    const QSettings& file = *opened;
    settings.host = token(file, HOST_KEY);
    settings.greetingDomain = token(file, GREETING_DOMAIN_KEY);
    settings.sender = token(file, SENDER_KEY);
    settings.recipient = token(file, RECIPIENT_KEY);
    // The account is neither trimmed nor held to ASCII, since it travels encoded and not as
    // command text. In the INI format an unquoted comma makes a list, whose toString is empty, so
    // a password such as a,b has to stand in quotes.
    settings.user = file.value(USER_KEY).toString();
    settings.password = file.value(PASSWORD_KEY).toString().toUtf8();
    settings.caBundle = file.value(CA_BUNDLE_KEY).toString().trimmed();
    // A missing port keeps DEFAULT_PORT, but a malformed one becomes 0, which isComplete rejects,
    // so a typing error does not quietly lead to port 465. The upper bound matters because the
    // mailer narrows the port to 16 bits: 65536 would turn into 0.
    if (file.contains(PORT_KEY)) {
        bool ok = false;
        const int port = file.value(PORT_KEY).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            settings.port = port;
        } else {
            Logger::getStream() << Logger::WARNING << "MailSettings::load - ignoring the malformed value of "
                                << PORT_KEY << Qt::endl;
            settings.port = 0;
        }
    }
    // NUL bytes would split the credential into other fields than the ones meant.
    if (settings.user.contains(QChar(0)) || settings.password.contains('\0')) {
        Logger::getStream() << Logger::WARNING << "MailSettings::load - ignoring the relay account: it holds a NUL"
                            << Qt::endl;
        settings.user.clear();
        settings.password.clear();
    }
    if (!settings.isComplete())
        Logger::getStream() << Logger::WARNING << "MailSettings::load - " << path
                            << " lacks a relay value; issue reports cannot be sent" << Qt::endl;
    return settings;
}

bool MailSettings::isComplete() const
{
    return !host.isEmpty() && port > 0 && !greetingDomain.isEmpty() && !sender.isEmpty() && !recipient.isEmpty()
           && !user.isEmpty() && !password.isEmpty();
}

QByteArray MailSettings::plainCredential() const
{
    // For user "ann" and password "pw" this gives seven bytes: NUL, a, n, n, NUL, p, w.
    return '\0' + user.toUtf8() + '\0' + password;
}
