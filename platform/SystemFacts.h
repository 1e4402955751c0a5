#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What an issue report says about the computer: memory, processor and display adapters. Every fact
// is optional; one that cannot be read stays 0 or empty.
struct SystemFacts
{
    quint64 totalMemoryBytes = 0;
    // Memory that programs can still have without swapping.
    quint64 freeMemoryBytes = 0;
    QString cpuBrand;
    quint64 cpuFrequencyHz = 0;
    QStringList displayAdapters;
};

// The source of those facts. A plain interface, so that tests can hand the report canned facts.
class SystemFactsSource
{
public:
    virtual ~SystemFactsSource() = default;
    virtual SystemFacts read() = 0;

    // The source in use: the one a test set, else the platform's own; never null.
    static SystemFactsSource* instance();
    // Replaces the source (tests); null restores the platform's own. The caller keeps ownership.
    static void setInstance(SystemFactsSource* source);
};

// Linux: memory from /proc/meminfo, the processor from /proc/cpuinfo and the display adapters from
// the PCI listing of lspci, which is given a few seconds at most: the report waits for it.
class LinuxSystemFacts : public SystemFactsSource
{
public:
    static const QString DEFAULT_PROC_FOLDER;
    static const QString DEFAULT_LSPCI_PROGRAM;
    static constexpr int DEFAULT_LSPCI_TIMEOUT_MS = 5000;

    explicit LinuxSystemFacts(const QString& procFolder = DEFAULT_PROC_FOLDER,
                              const QString& lspciProgram = DEFAULT_LSPCI_PROGRAM,
                              int lspciTimeoutMs = DEFAULT_LSPCI_TIMEOUT_MS);

    SystemFacts read() override;

    // "MemTotal" and "MemAvailable" of a meminfo text, in bytes (the file counts kibibytes).
    static void parseMeminfo(const QByteArray& text, quint64* totalBytes, quint64* availableBytes);
    // The first processor's "model name" and "cpu MHz" of a cpuinfo text.
    static void parseCpuinfo(const QByteArray& text, QString* brand, quint64* frequencyHz);
    // The display adapters of `lspci -mm -nn` output: the devices of PCI class 03 (display
    // controllers), each as its vendor and device name without the bracketed numeric ids.
    static QStringList displayAdaptersFromLspci(const QByteArray& output);

private:
    QByteArray readProcFile(const QString& name) const;
    QByteArray runLspci() const;

    QString m_procFolder;
    QString m_lspciProgram;
    int m_lspciTimeoutMs;
};
