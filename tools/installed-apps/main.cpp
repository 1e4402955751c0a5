#include "DesktopEntryReport.h"

#include <QCoreApplication>

#include <cstdio>

// Writes the installed applications of this desktop as XML to standard output. It takes the system
// profiler's arguments ("-detailLevel mini SPApplicationsDataType -xml") and ignores them: it has only
// the one report to give.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray xml = DesktopEntryReport::toXml(DesktopEntryReport::scan(DesktopEntryReport::applicationFolders()));
    const size_t written = fwrite(xml.constData(), 1, static_cast<size_t>(xml.size()), stdout);
    return fflush(stdout) == 0 && written == static_cast<size_t>(xml.size()) ? 0 : 1;
}
