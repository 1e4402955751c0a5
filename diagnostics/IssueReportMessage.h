#pragma once

#include "platform/SystemFacts.h"
#include "shell/VersionUtility.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

// The mail of one issue or crash report: header lines and one HTML part that carries the user's
// report and what the application knows about the computer, its components and its modules.
class IssueReportMessage
{
public:
    static const QByteArray BOUNDARY;

    // Everything the mail states besides the report data, gathered when the report is sent.
    struct Facts
    {
        QList<VersionUtility::Package> packages;
        QString userId;
        QString operatingSystem;
        SystemFacts system;
        QString firmwareVersion;
        QString screenVersion;
        QString language;
        bool runAtLoad = false;
        bool closeToTray = false;
        bool showNotifications = false;
        bool showAnimations = false;
        bool appListening = false;
        bool profileSkipMode = true;
        QVariantMap sessionDisconnections;
        QVariantMap lifetimeDisconnections;
    };

    // The HTML document of the report, values escaped; line feeds where the user typed them.
    static QString htmlBody(const QVariantMap& data, const Facts& facts);

    // The whole message as the relay receives it after DATA: CRLF line ends, no line longer than
    // 998 octets, the HTML part as UTF-8 in quoted-printable, header values on one line (non-ASCII
    // subjects as encoded words), and every line that begins with a period given a second one.
    static QByteArray wireMessage(const QVariantMap& data, const Facts& facts, const QString& sender,
                                  const QString& recipient);

    // "Issue" when "type" is exactly "ISSUE", else "Crash".
    static QString kind(const QVariantMap& data);
    // The subject text: "primary_issue" of an issue, "reason" of anything else.
    static QString subjectText(const QVariantMap& data);

    // Quoted-printable of `bytes` whose hard line breaks are CRLF (RFC 2045, lines of at most 76
    // characters). A "." or "-" that begins a line is encoded too, so that no body line can read as
    // the end of the data or as the part's boundary.
    static QByteArray quotedPrintable(const QByteArray& bytes);
    // A header value on one line: CR and LF become blanks; non-ASCII or long text becomes UTF-8
    // encoded words, folded so that every line stays short.
    static QByteArray headerValue(const QString& value);
    // SMTP transparency: a line that begins with "." gets a second one.
    static QByteArray dotStuffed(const QByteArray& crlfText);
};
