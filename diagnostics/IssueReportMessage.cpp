/*
 * Turns one problem report, a map of the user's answers plus the collected facts of the run, into
 * the text of an e-mail for an SMTP session. wireMessage() drives the work: headerValue() prepares
 * the header values, htmlBody() builds the page, quotedPrintable() encodes it, and dotStuffed()
 * goes over the finished message last. kind() and subjectText() supply the wording of both the
 * subject line and the page, so the two agree. Nothing is kept between calls.
 */
#include "diagnostics/IssueReportMessage.h"

#include <QStringList>

// The text of a report cannot imitate this delimiter: a delimiter line begins with "--", and
// quotedPrintable() never leaves a "-" at the start of a line.
const QByteArray IssueReportMessage::BOUNDARY = QByteArrayLiteral("jFpoa878n8jnj");

namespace {

constexpr int kQuotedPrintableLineLength = 76;
// 45 bytes become 60 base64 characters, 72 with the 12 of the "=?UTF-8?B?" and "?=" around them,
// within the 75 that RFC 2047 allows for one encoded word. A multiple of 3 also keeps full words
// free of padding.
constexpr int kEncodedWordBytes = 45;
// Subjects up to this length that are plain ASCII stay readable as they are.
constexpr int kPlainSubjectLength = 200;

// Report texts and outside facts pass through here before they enter the page, so that a "<" or
// "&" in a user's description shows as typed instead of becoming markup.
QString escaped(const QString& value)
{
    return value.toHtmlEscaped();
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Whole units of 1024 * 1024 bytes, with the fraction dropped: 1572864 bytes give "1 MB".
QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / 1048576);
}

const QString kRowGap(10, QLatin1Char(' '));
const QString kColumnHeading =
    QStringLiteral("      <strong>UUID                Type                Count</strong><br>");
const QString kRule = QStringLiteral("----------------------<br>");

// One row per module uuid, whose value is a map of the module's type to its count. Just the first
// entry of that inner map is shown; a value that is empty or no map leaves type and count blank.
QString disconnectionRows(const QVariantMap& counters)
{
    QString rows;
    // QVariantMap iterates its keys in ascending order.
    for (auto it = counters.constBegin(); it != counters.constEnd(); ++it) {
        const QVariantMap entry = it.value().toMap();
        // firstKey() and first() must not be called on an empty map, hence the test before each.
        const QString type = entry.isEmpty() ? QString() : entry.firstKey();
        const QString count = entry.isEmpty() ? QString() : entry.first().toString();
        rows += escaped(it.key().trimmed()).leftJustified(10) + kRowGap + escaped(type).leftJustified(10) + kRowGap
                + escaped(count) + QStringLiteral("<br>");
    }
    return rows;
}

// Printable ASCII from space to "~". A tab or another control character fails the test, and an
// empty text passes.
bool isPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

// The match is exact: a missing type, or "issue" in lower case, counts as a crash.
QString IssueReportMessage::kind(const QVariantMap& data)
{
    return data.value(QStringLiteral("type")).toString() == QLatin1String("ISSUE") ? QStringLiteral("Issue")
                                                                                   : QStringLiteral("Crash");
}

QString IssueReportMessage::subjectText(const QVariantMap& data)
{
    return data.value(kind(data) == QLatin1String("Issue") ? QStringLiteral("primary_issue") : QStringLiteral("reason"))
        .toString();
}

QString IssueReportMessage::htmlBody(const QVariantMap& data, const Facts& facts)
{
    const QString reportKind = kind(data);
    const QString subject = subjectText(data);
    // A missing key reads as an empty string, which is what the optional sections below test for.
    const auto text = [&data](const char* key) { return data.value(QLatin1String(key)).toString(); };

    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<b>User Email: </b>") + escaped(text("email")) + QStringLiteral("<br>");
    html += QStringLiteral("<b>Log File: </b>") + escaped(text("aws_logs_url")) + QStringLiteral("<br>");
    if (!text("ticket").isEmpty())
        html += QStringLiteral("<br><b>Ticket #: </b>") + escaped(text("ticket")) + QStringLiteral("<br>");
    if (!text("comment").isEmpty())
        html += QStringLiteral("<br><b>User Description: </b>") + escaped(text("comment")) + QStringLiteral("<br>");
    html += QStringLiteral("<br><b>") + reportKind + QStringLiteral(": </b><br>") + escaped(subject)
            + QStringLiteral("<br>");
    // The main issue "other" has no follow-up section, and neither has a crash, so both skip the
    // secondary issues and the details.
    if (reportKind == QLatin1String("Issue") && subject != QLatin1String("other")) {
        for (const QString& issue : data.value(QStringLiteral("secondary_issues")).toStringList())
            html += escaped(issue) + QStringLiteral("<br>");
        html += QStringLiteral("<br><b>Details: </b><br>");
        const QVariantMap details = data.value(QStringLiteral("details")).toMap();
        for (auto it = details.constBegin(); it != details.constEnd(); ++it) {
            if (it.key() == QLatin1String("undefined"))
                continue;
            html += escaped(it.key()) + QStringLiteral("---") + escaped(it.value().toString()) + QStringLiteral("<br>");
        }
    }
    if (!text("email").isEmpty())
        html += QStringLiteral("<br><strong>Reporter Email:</strong> ") + escaped(text("email")) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Firmware Version:</strong> ") + escaped(facts.firmwareVersion) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Screenpack Version:</strong> ") + escaped(facts.screenVersion) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>User ID:</strong> ") + escaped(facts.userId) + QStringLiteral("<br>");

    html += QStringLiteral("<br><strong>Installed packages</strong><br>") + kRule;
    for (const VersionUtility::Package& package : facts.packages)
        html += QStringLiteral("<strong>Package:</strong> ") + escaped(package.name) + QStringLiteral("<br>")
                + QStringLiteral("<strong>Version:</strong> ")
                + escaped(VersionUtility::versionToString(package.version)) + QStringLiteral("<br><br>");

    html += QStringLiteral("<br><strong>User Preferences</strong><br>") + kRule;
    html += QStringLiteral("<strong>Language: </strong>") + escaped(facts.language) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Launch at startup:</strong> ") + flag(facts.runAtLoad) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Close to system tray:</strong> ") + flag(facts.closeToTray) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Show notifications:</strong> ") + flag(facts.showNotifications)
            + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Show module animations:</strong> ") + flag(facts.showAnimations)
            + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Auto profile switching:</strong> ") + flag(facts.appListening)
            + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Skip Profile of Other Applications: </strong>") + flag(facts.profileSkipMode)
            + QStringLiteral("<br><br>");

    html += QStringLiteral("      <b>Session Disconnection Data:</b><br>") + kRule + kColumnHeading;
    html += disconnectionRows(facts.sessionDisconnections);
    html += QStringLiteral("<br><br><b>Lifetime Disconnection Data:</b><br>") + kRule + kColumnHeading;
    html += disconnectionRows(facts.lifetimeDisconnections);

    // Signed values, so that a free amount above the total would give a negative difference rather
    // than wrap round to a huge number.
    const qint64 total = qint64(facts.system.totalMemoryBytes);
    const qint64 free = qint64(facts.system.freeMemoryBytes);
    html += QStringLiteral("<br><strong>Computer Specs</strong><br>") + kRule;
    html += QStringLiteral("<strong>Operating system:</strong> ") + escaped(facts.operatingSystem) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Total RAM:</strong> ") + megabytes(total) + QStringLiteral("<br>");
    // Subtracted in bytes and rounded afterwards, so used and free can add up to 1 MB less than
    // the total: 3 MB in all with 1.5 MB free shows 1 used and 1 free.
    html += QStringLiteral("<strong>Used RAM:</strong> ") + megabytes(total - free) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>Free RAM:</strong> ") + megabytes(free) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>CPU type:</strong> ") + escaped(facts.system.cpuBrand) + QStringLiteral("<br>");
    html += QStringLiteral("<strong>CPU Frequency:</strong> ")
            + QStringLiteral("%1 GHz").arg(double(facts.system.cpuFrequencyHz) / 1e9, 0, 'f', 2) + QStringLiteral("<br>");
    for (const QString& adapter : facts.system.displayAdapters)
        html += QStringLiteral("<strong>Display Adapter:</strong> ") + escaped(adapter) + QStringLiteral("<br>");
    html += QStringLiteral("</body></html>");
    return html;
}

QByteArray IssueReportMessage::wireMessage(const QVariantMap& data, const Facts& facts, const QString& sender,
                                           const QString& recipient)
{
    const QByteArray to = headerValue(recipient);
    const QByteArray from = headerValue(sender);
    QByteArray message;
    message += "To:<" + to + ">\r\n";
    message += "From:<" + from + ">\r\n";
    // Prefix and subject are encoded as one value, so the length limit and the ASCII test apply to
    // both together.
    message += "Subject: " + headerValue(kind(data) + QStringLiteral(": ") + subjectText(data)) + "\r\n";
    message += "Reply-To: <" + from + ">\r\n";
    message += "Mime-Version: 1.0;\r\n";
    message += "Content-Type: multipart/mixed; boundary=" + BOUNDARY + "\r\n";
    message += "\r\n";
    message += "--" + BOUNDARY + "\r\n";
    // The part is declared as what it is: UTF-8 (user texts are not Latin-1), in quoted-printable,
    // because the HTML is one long line and SMTP allows no line beyond 998 octets.
    message += "Content-Type: text/html; charset=\"UTF-8\"\r\n";
    message += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    QByteArray body = htmlBody(data, facts).toUtf8();
    // Down to bare "\n" first, then up to "\r\n": replacing "\n" directly would turn an existing
    // "\r\n" into "\r\r\n". quotedPrintable() treats just the pair as a line break and would write
    // a lone "\n" as "=0A".
    body.replace("\r\n", "\n");
    body.replace('\n', "\r\n");
    message += quotedPrintable(body) + "\r\n";
    message += "--" + BOUNDARY + "--\r\n";
    // Must come last and once, since a second pass would double the dots again. The line with a
    // single dot that ends SMTP data is not added here.
    return dotStuffed(message);
}

// Collects output in `line` and moves it to `out` at each hard or soft break. Since `line` is
// emptied there, an empty `line` means that the next character starts an output line.
QByteArray IssueReportMessage::quotedPrintable(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    QByteArray line;
    const auto softBreak = [&out, &line] {
        out += line + "=\r\n";
        line.clear();
    };
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
            // Blanks before a hard break would be lost in transit.
            if (!line.isEmpty() && (line.endsWith(' ') || line.endsWith('\t'))) {
                const char last = line.at(line.size() - 1);
                // Encoding the last blank is enough, because the line then no longer ends in one:
                // "a", space, space becomes "a =20", and a tab becomes "=09".
                line.chop(1);
                line += '=';
                line += hex[uchar(last) >> 4];
                line += hex[uchar(last) & 0xf];
            }
            out += line + "\r\n";
            line.clear();
            ++i;
            continue;
        }
        QByteArray piece;
        const bool lineStart = line.isEmpty();
        // A "." or "-" that opens a line is written as "=2E" or "=2D", so that neither SMTP nor
        // the multipart delimiter can be mistaken for body text.
        if ((c >= 33 && c <= 126 && c != '=' && !(lineStart && (c == '.' || c == '-'))) || c == ' ' || c == '\t')
            piece = QByteArray(1, char(c));
        else
            piece = QByteArray("=") + hex[c >> 4] + hex[c & 0xf];
        // One column stays free for the "=" of a soft break.
        if (line.size() + piece.size() > kQuotedPrintableLineLength - 1) {
            softBreak();
            // The piece was chosen while the line still had content; after the break it opens a
            // new line, where these two characters need their escape.
            if (piece == "." || piece == "-")
                piece = QByteArray("=") + hex[c >> 4] + hex[c & 0xf];
        }
        line += piece;
    }
    // A blank at the very end gets a soft break after it, so that it is not lost as trailing white
    // space.
    if (!line.isEmpty() && (line.endsWith(' ') || line.endsWith('\t')))
        line += "=";
    // A literal "=" was written as "=3D", so a line ending in "=" can only be the soft break added
    // just above, which needs its line end.
    if (line.endsWith('='))
        out += line + "\r\n";
    else
        out += line;
    return out;
}

// Makes any text fit for a header line: short plain ASCII passes through, anything else becomes
// one or more base64 encoded words. An empty value stays empty.
QByteArray IssueReportMessage::headerValue(const QString& value)
{
    QString oneLine = value;
    // A line break left in the value would end the header, and the rest would be read as another
    // header or as the body.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (isPlainAscii(oneLine) && oneLine.size() <= kPlainSubjectLength)
        return oneLine.toLatin1();

    QList<QByteArray> words;
    QByteArray chunk;
    for (int i = 0; i < oneLine.size(); ++i) {
        // A surrogate pair stays in one word.
        const int length = oneLine.at(i).isHighSurrogate() && i + 1 < oneLine.size() ? 2 : 1;
        const QByteArray character = oneLine.mid(i, length).toUtf8();
        i += length - 1;
        // Split between characters, never inside one, because each encoded word is decoded on its
        // own. With two-byte characters a word closes at 44 bytes, as a 23rd would make 46.
        if (chunk.size() + character.size() > kEncodedWordBytes) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += character;
    }
    if (!chunk.isEmpty())
        words.append(chunk);
    QByteArray encoded;
    for (const QByteArray& word : words) {
        // The line break and space fold the header. Readers drop white space between neighbouring
        // encoded words, so the joined text gains no blanks.
        if (!encoded.isEmpty())
            encoded += "\r\n ";
        encoded += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return encoded;
}

// SMTP takes a line holding a single "." as the end of the message and removes one leading dot
// from other lines, so each leading dot is doubled: ".a" travels as "..a".
QByteArray IssueReportMessage::dotStuffed(const QByteArray& crlfText)
{
    QByteArray out = crlfText;
    // The first line has no "\r\n" before it, so the replacement below would miss its dot.
    if (out.startsWith('.'))
        out.prepend('.');
    out.replace("\r\n.", "\r\n..");
    return out;
}
