/*
 * Collects the computer's memory, processor and display adapter facts anew on each read(), with no
 * caching. read() fetches raw bytes with readProcFile() and runLspci() and passes them to static
 * parsers, which see nothing but the text and so also work on canned input. A source that fails
 * gives an empty array, from which the parsers produce 0 or empty, so one failure leaves the other
 * facts intact.
 */
#include "platform/SystemFacts.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

const QString LinuxSystemFacts::DEFAULT_PROC_FOLDER = QStringLiteral("/proc");
const QString LinuxSystemFacts::DEFAULT_LSPCI_PROGRAM = QStringLiteral("/usr/bin/lspci");

namespace {

// Borrowed, not owned: whoever sets it must reset it to null before destroying the object, or
// instance() returns a dangling pointer.
SystemFactsSource* s_source = nullptr;

// The proc files and the PCI listing are a few kilobytes; the bound only keeps a broken source
// from filling memory.
constexpr qint64 kMaxSourceBytes = 1024 * 1024;
constexpr int kMaxAdapters = 16;

// The value after "key<blanks>:" of one line, or a null array when the line holds another key.
QByteArray fieldValue(const QByteArray& line, const QByteArray& key)
{
    const int colon = line.indexOf(':');
    // The whole key must match, so "model" is not taken for "model name". Trimming removes the
    // tabs cpuinfo puts before the colon.
    if (colon < 0 || line.left(colon).trimmed() != key)
        return QByteArray();
    return line.mid(colon + 1).trimmed();
}

} // namespace

SystemFactsSource* SystemFactsSource::instance()
{
    if (s_source)
        return s_source;
    static LinuxSystemFacts platformSource;
    return &platformSource;
}

void SystemFactsSource::setInstance(SystemFactsSource* source)
{
    s_source = source;
}

LinuxSystemFacts::LinuxSystemFacts(const QString& procFolder, const QString& lspciProgram, int lspciTimeoutMs)
    : m_procFolder(procFolder)
    , m_lspciProgram(lspciProgram)
    , m_lspciTimeoutMs(lspciTimeoutMs)
{
}

SystemFacts LinuxSystemFacts::read()
{
    SystemFacts facts;
    parseMeminfo(readProcFile(QStringLiteral("meminfo")), &facts.totalMemoryBytes, &facts.freeMemoryBytes);
    parseCpuinfo(readProcFile(QStringLiteral("cpuinfo")), &facts.cpuBrand, &facts.cpuFrequencyHz);
    facts.displayAdapters = displayAdaptersFromLspci(runLspci());
    return facts;
}

void LinuxSystemFacts::parseMeminfo(const QByteArray& text, quint64* totalBytes, quint64* availableBytes)
{
    *totalBytes = 0;
    *availableBytes = 0;
    for (const QByteArray& line : text.split('\n')) {
        for (auto [key, target] : {std::pair{QByteArrayLiteral("MemTotal"), totalBytes},
                                   std::pair{QByteArrayLiteral("MemAvailable"), availableBytes}}) {
            const QByteArray value = fieldValue(line, key);
            if (value.isNull())
                continue;
            bool ok = false;
            // The first space-separated item is the number: "16384 kB" gives 16384, stored as
            // 16777216 bytes. If it doesn't parse, the target keeps its value.
            const quint64 kibibytes = value.split(' ').value(0).toULongLong(&ok);
            // A count too large for bytes in 64 bits is no real machine's.
            if (ok && kibibytes < (quint64(1) << 53))
                *target = kibibytes * 1024;
        }
    }
}

void LinuxSystemFacts::parseCpuinfo(const QByteArray& text, QString* brand, quint64* frequencyHz)
{
    brand->clear();
    *frequencyHz = 0;
    // Flags rather than tests of the results: the first line with each key counts even if its
    // value is empty or unusable, and later processors can't replace it.
    bool brandSeen = false;
    bool frequencySeen = false;
    for (const QByteArray& line : text.split('\n')) {
        // The first processor's block ends at its first empty line.
        if (line.trimmed().isEmpty() && (brandSeen || frequencySeen))
            break;
        const QByteArray model = fieldValue(line, QByteArrayLiteral("model name"));
        if (!model.isNull() && !brandSeen) {
            *brand = QString::fromUtf8(model).left(100);
            brandSeen = true;
        }
        const QByteArray megahertz = fieldValue(line, QByteArrayLiteral("cpu MHz"));
        if (!megahertz.isNull() && !frequencySeen) {
            bool ok = false;
            const double value = megahertz.toDouble(&ok);
            if (ok && value > 0 && value < 1e6)
                *frequencyHz = quint64(value * 1e6 + 0.5);
            frequencySeen = true;
        }
    }
}

QStringList LinuxSystemFacts::displayAdaptersFromLspci(const QByteArray& output)
{
    // One device per line: slot, then quoted fields: class, vendor, device, and more after them.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    // Anchored at the end, so only the id goes and brackets within a name stay: "Chip [Model X]
    // [1f82]" becomes "Chip [Model X]".
    static const QRegularExpression numericId(QStringLiteral("\\s*\\[[0-9a-fA-F]{4}\\]$"));
    // Matches "[0300]" and "[0302]" but not "[0200]".
    static const QRegularExpression displayClass(QStringLiteral("\\[03[0-9a-fA-F]{2}\\]$"));
    QStringList adapters;
    for (const QByteArray& rawLine : output.split('\n')) {
        const QString line = QString::fromUtf8(rawLine);
        QStringList fields;
        auto matches = quoted.globalMatch(line);
        while (matches.hasNext() && fields.size() < 3)
            fields.append(matches.next().captured(1));
        // Also skips blank lines and a last line cut short before its third field.
        if (fields.size() < 3 || !displayClass.match(fields.at(0)).hasMatch())
            continue;
        const QString vendor = QString(fields.at(1)).remove(numericId).trimmed();
        const QString device = QString(fields.at(2)).remove(numericId).trimmed();
        const QString name = QString(vendor + QLatin1Char(' ') + device).trimmed();
        if (!name.isEmpty())
            adapters.append(name);
        if (adapters.size() == kMaxAdapters)
            break;
    }
    return adapters;
}

QByteArray LinuxSystemFacts::readProcFile(const QString& name) const
{
    QFile file(m_procFolder + QLatin1Char('/') + name);
    // Only regular files are opened, as opening a FIFO could block the report.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kMaxSourceBytes);
}

QByteArray LinuxSystemFacts::runLspci() const
{
    QProcess process;
    // Keeps lspci's warnings out of the text that is parsed.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(m_lspciProgram, {QStringLiteral("-mm"), QStringLiteral("-nn")}, QIODevice::ReadOnly);
    // The time limit applies to starting and to finishing separately.
    if (!process.waitForStarted(m_lspciTimeoutMs))
        return QByteArray();
    if (!process.waitForFinished(m_lspciTimeoutMs)) {
        process.kill();
        // Lets the killed process be reaped before QProcess is destroyed. Its partial listing is
        // dropped.
        process.waitForFinished(1000);
        return QByteArray();
    }
    return process.readAllStandardOutput().left(int(kMaxSourceBytes));
}
