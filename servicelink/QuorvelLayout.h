#pragma once

#include "servicelink/FlipSetting.h"
#include "shell/LogThrottle.h"
#include "shell/QuorvelDefinitions.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QuorvelNode;

// The live hardware layout: the core module as the root and every other module in the port of the
// module it is plugged into, built from the layout record the service reports. Gives each module its
// footprint, position and rotation, sends the core the flip of every module whose orientation
// matters, remembers every module uuid it has seen, and answers the views' and profiles' questions
// about the modules. One instance, on the GUI thread.
class QuorvelLayout : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int rotation READ getRotation NOTIFY rotationUpdated)
    Q_PROPERTY(bool exists READ exists NOTIFY layoutModelUpdated)
    Q_PROPERTY(bool hasTalvek READ hasTalvek NOTIFY layoutModelUpdated)

public:
    // The most module uuids remembered as seen, as duplicated, and with their last flip. A kit has a
    // few dozen modules; layouts with made-up uuids must not make what is kept grow for ever. Of the
    // seen and the flipped ones, those seen or flipped longest ago make room, never one of the layout
    // in place (unless the layout alone holds more); of the duplicates, the first ones found stay.
    static constexpr int MAX_REMEMBERED_MODULES = 256;
    // The most modules a kit holds: a layout record of more is refused whole, and the tree stays as
    // it was. Nothing in the record bounds the count (each module has up to seven ports, and so has
    // the core), but a kit of a handful to a few dozen modules hangs off the core's one USB
    // connection; and every module of a record costs the views an item of its own.
    static constexpr int MAX_KIT_MODULES = 128;
    static_assert(MAX_KIT_MODULES <= MAX_REMEMBERED_MODULES, "a layout's own modules are always remembered");

    static QuorvelLayout* getInstance();
    ~QuorvelLayout() override;

    // Rebuilds the tree from a root layout record unless it equals the one the tree was built from.
    void buildFromJSON(const QJsonObject& json);
    // Computes the flip of every flip-managed module and sends it to the core.
    void recalculateOrientation();
    // Asks the service for a fresh layout record.
    void requestLayout();
    void saveModuleUuids();
    static void saveDuplicatedModuleUuids();

    QuorvelNode* getLayoutTree() const;
    QuorvelNode* getModule(int index) const;
    QuorvelNode* getModule(QString uuid) const;
    // In uuid text order.
    QList<QuorvelNode*> getModules() const;
    QStringList getModuleUuids() const;
    // Breadth-first from the root, ports in order.
    QList<QuorvelNode*> getModulesByTreePosition() const;
    // INVALID for a uuid the layout does not hold.
    QuorvelDefinitions::ModuleType getModuleType(const QString& uuid) const;
    Q_INVOKABLE QString getModuleName(QString uuid) const;
    // The type name of a module, or of a single control named "<module uuid>::<number>".
    Q_INVOKABLE QString getTypeName(const QString& uuid) const;
    QString getSubmoduleTypeName(const QString& parentUuid, const QString& subId) const;
    // The flip mode 0..3 last computed for the module, or -1 when none was.
    int getModuleOrientation(QString uuid) const;
    // The modules last flipped by 90 or 180 degrees, including ones that have left the layout (the
    // most recently flipped MAX_REMEMBERED_MODULES).
    QStringList getFlippedUuids() const;
    bool hasTalvek() const;
    bool exists() const;
    int getRotation() const;

    static QSet<QString> _duplicatedUuids;

public slots:
    // The core screen's rotation in degrees, as the service's preferences report it.
    void updateCoreRotation(int rotation);

signals:
    void layoutModelUpdated(const QuorvelLayout& layout);
    void rotationUpdated(const QuorvelLayout& layout);

private:
    QuorvelLayout();

    void buildTree(const QJsonObject& json, QuorvelNode** slot, QuorvelNode* parent, int port,
                   QMap<QString, QuorvelNode*>& uuids, QMap<int, QuorvelNode*>& indices);
    QuorvelNode* createNode(const QJsonObject& json, QMap<QString, QuorvelNode*>& uuids,
                            QMap<int, QuorvelNode*>& indices);
    void deleteNode(QuorvelNode** node);
    void clearTree();
    void placeNode(QuorvelNode* node, QuorvelNode* parent, int port);

    void handleLinkLost(const QDateTime& timestamp);
    void handleLinkConnected(const QDateTime& timestamp);
    bool isStaleLinkEvent(const QDateTime& timestamp) const;
    // The event's time, or now for a time that is invalid or ahead of this machine's clock.
    QDateTime plausibleTime(const QDateTime& timestamp);
    // Drops the oldest of `order` beyond MAX_REMEMBERED_MODULES, sparing the layout's modules while
    // others are left; `forget` hears of each one dropped.
    void forgetOldest(QStringList& order, const std::function<void(const QString&)>& forget) const;
    // Whether one more warning about the record being built is logged.
    bool admitBuildWarning();
    // Runs, in their order, the warnings and reports about the record just built that were kept
    // until its flips had gone out.
    void runAfterFlips();

    QuorvelNode* root = nullptr;
    QMap<QString, QuorvelNode*> uuidMap;
    QMap<int, QuorvelNode*> indexMap;
    int rotation = 0;
    QMap<QString, FlipSetting> flipSettings;
    QJsonObject lastLayout;
    // The module uuids seen, in the order they were first seen; _allUuids holds the same ones.
    QStringList _seenUuids;
    QSet<QString> _allUuids;
    // When each module's flip was last computed, by a count of the flips computed.
    QHash<QString, quint64> flipSequence;
    quint64 flipsComputed = 0;
    int linkState = 0;
    QDateTime lastLinkEvent;
    int buildWarnings = 0;
    // Duplicate-uuid reports of the layout being built; a record full of duplicates reports a few.
    int duplicateReports = 0;
    // What the record being built has to log and report, held until its flips have gone out.
    std::vector<std::function<void()>> afterFlips;
    LogThrottle timestampWarnings;
    LogThrottle refusedLayoutWarnings;
};
