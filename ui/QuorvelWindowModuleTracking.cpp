// The main window's module connection tracking: how many modules the layout holds, the connection
// and disconnection of the core for analytics, and the modules' disconnections counted per run and
// over the lifetime.

#include "ui/QuorvelWindow.h"

#include "diagnostics/AmplitudeAnalytics.h"
#include "servicelink/QuorvelLayout.h"
#include "servicelink/QuorvelNode.h"
#include "shell/SettingsWriter.h"
#include "ui/ModuleDisconnectionInfo.h"
#include "ui/QuorvelWindowShared.h"

using namespace QuorvelWindowShared;

void QuorvelWindow::layoutUpdated(const QuorvelLayout& layout)
{
    Q_UNUSED(layout)
    // Only the type is remembered of each module: a copy of the node would hold pointers into a
    // layout tree that the next update frees.
    QMap<QString, QuorvelDefinitions::ModuleType> current;
    for (const QuorvelNode* node : QuorvelLayout::getInstance()->getModules())
        current.insert(node->uuid, node->type);

    m_numModulesConnected = current.size();
    emit modulesConnected(m_numModulesConnected);

    if (current.isEmpty() && !m_prevUuidMap.isEmpty())
        AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::CORE_DISCONNECTED,
                                                     QString::number(m_prevUuidMap.size()), QString(), QString(), 0, {});
    else if (!current.isEmpty() && m_prevUuidMap.isEmpty())
        AmplitudeAnalytics::getInstance()->sendEvent(QuorvelDefinitions::CORE_CONNECTED,
                                                     QString::number(current.size()), QString(), QString(), 0, {});

    bool counted = false;
    for (auto it = m_prevUuidMap.constBegin(); it != m_prevUuidMap.constEnd(); ++it) {
        if (current.contains(it.key()))
            continue;
        ModuleDisconnectionInfo::recordDisconnection(m_moduleDisconnectionDataLifetime, it.key(), it.value());
        ModuleDisconnectionInfo::recordDisconnection(m_moduleDisconnectionDataSession, it.key(), it.value());
        counted = true;
    }

    // Layouts come from the live device path, several times per change: the counts go to the
    // settings only when they changed (and once per run, so that the last run's counts never pass
    // for this run's), through the writer that gathers frequent writes into one.
    static bool writtenThisRun = false;
    if (counted || !writtenThisRun) {
        writtenThisRun = true;
        SettingsWriter::getInstance()->setValues({{kDisconnectionsLifetimeKey, m_moduleDisconnectionDataLifetime},
                                                  {kDisconnectionsSessionKey, m_moduleDisconnectionDataSession}});
    }

    m_prevUuidMap = current;
}


int QuorvelWindow::numModulesConnected() const
{
    return m_numModulesConnected;
}
