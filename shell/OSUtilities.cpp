/*
 * Creates one process-wide object on first request, which owns the platform helper, and resolves
 * paths against the executable's folder, not the working directory.
 */
#include "shell/OSUtilities.h"

#include "shell/MacUtilities.h"

#include <QCoreApplication>
#include <QDir>

OSUtilities* OSUtilities::m_staticUtilities = nullptr;

OSUtilities* OSUtilities::getUtilities()
{
    if (!m_staticUtilities)
        m_staticUtilities = new OSUtilities();
    return m_staticUtilities;
}

OSUtilities::OSUtilities()
    : m_macUtilities(new MacUtilities())
{
}

OSUtilities::~OSUtilities()
{
    delete m_macUtilities;
    m_macUtilities = nullptr;
    // Without this, getUtilities() would go on returning the deleted object; now it makes a new
    // one.
    if (m_staticUtilities == this)
        m_staticUtilities = nullptr;
}

QString OSUtilities::absoluteFilePath(const QString& path)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path));
}
