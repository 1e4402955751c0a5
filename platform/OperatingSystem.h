#pragma once

#include <QString>

// The name and version of the operating system this process runs on, as reports and the log state
// them. On macOS the version follows the kernel's own numbering there; elsewhere it is the kernel's
// release, because no release table of the system's own maps it to a product version.
class OperatingSystem
{
public:
    // "Linux" on this platform (the kernel's type with a capital first letter).
    static QString name();
    // The first two dot-separated parts of the kernel version (6.1 for 6.1.0-18-amd64).
    static QString version();
    // The version rule applied to a given kernel version text: the first two parts when it has two
    // or more, otherwise the text unchanged.
    static QString versionFromKernel(const QString& kernelVersion);
};
