#include "servicelink/QuorvelLayout.h"

#include "servicelink/Brenix.h"
#include "servicelink/MathUtilities.h"
#include "servicelink/ModuleTypeTable.h"
#include "servicelink/OneByOneModuleGeometry.h"
#include "servicelink/OneByTwoModuleGeometry.h"
#include "servicelink/QuorvelNode.h"
#include "servicelink/SerialHandler.h"
#include "servicelink/TwoByOneModuleGeometry.h"
#include "servicelink/TwoByTwoModuleGeometry.h"
#include "shell/AnalyticsReporter.h"
#include "shell/Logger.h"
#include "shell/SessionBreadcrumbs.h"
#include "shell/SettingsWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQueue>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

const QString kAllUuidsKey = QStringLiteral("allUuids");
const QString kDuplicateUuidsKey = QStringLiteral("duplicateUuids");

const QString kUuidKey = QStringLiteral("u");
const QString kTypeKey = QStringLiteral("t");
const QString kIndexKey = QStringLiteral("i");
const QString kChildrenKey = QStringLiteral("c");

const QString kSubmoduleSeparator = QStringLiteral("::");

constexpr int kTypeMask = 0x1F;
constexpr int kModifierMask = 0xE0;

// The modules whose inputs the core must read differently when they are turned.
bool isFlipManaged(QuorvelDefinitions::ModuleType type)
{
    const ModuleTypeEntry* entry = ModuleTypeTable::find(type);
    return entry && entry->flipManaged;
}

AbstractModuleGeometry* newGeometry(ModuleFootprint footprint)
{
    switch (footprint) {
    case ModuleFootprint::TwoByOne:
        return new TwoByOneModuleGeometry();
    case ModuleFootprint::OneByTwo:
        return new OneByTwoModuleGeometry();
    case ModuleFootprint::TwoByTwo:
        return new TwoByTwoModuleGeometry();
    case ModuleFootprint::OneByOne:
        break;
    }
    return new OneByOneModuleGeometry();
}

// Warnings about one layout record; a record with thousands of bad modules gets a summary instead.
constexpr int kWarningsPerBuild = 20;
// Duplicate-uuid reports per layout record: enough to name a real fault, and a hostile record with
// thousands of duplicates costs no more.
constexpr int kDuplicateReportsPerBuild = 3;
// A link event stamped ahead of this machine's clock is taken as happening now: adopting its time
// would make every later event look stale until the clock has caught up. Only a lead beyond this
// one is worth a warning; the service shares the clock, so anything more is no rounding.
constexpr qint64 kTimestampLeadWarningMs = 1000;

// Whether the layout record holds more than `max` modules: the root and every entry of a port that is
// not null, however deep. The walk ends as soon as it has counted one too many.
bool holdsMoreModulesThan(const QJsonObject& root, int max)
{
    int modules = 1;
    std::vector<QJsonArray> pending{root.value(kChildrenKey).toArray()};
    while (!pending.empty()) {
        const QJsonArray ports = std::move(pending.back());
        pending.pop_back();
        for (const QJsonValue& port : ports) {
            if (port.isNull())
                continue;
            if (++modules > max)
                return true;
            pending.push_back(port.toObject().value(kChildrenKey).toArray());
        }
    }
    return false;
}

// The stored list without repeats, at most `max` of it (the last ones, the newest).
QStringList readUuidList(const QString& key, int max)
{
    QStringList list = SettingsWriter::getInstance()->value(key).toStringList();
    list.removeDuplicates();
    return list.mid(qMax(0, list.size() - max));
}

void writeUuidSet(const QString& key, const QSet<QString>& uuids)
{
    QStringList list = uuids.values();
    // A set's order is arbitrary: sorted, an unchanged set is an unchanged value.
    list.sort();
    SettingsWriter::getInstance()->setValue(key, list);
}

} // namespace

QSet<QString> QuorvelLayout::_duplicatedUuids;

QuorvelLayout* QuorvelLayout::getInstance()
{
    static QuorvelLayout instance;
    return &instance;
}

QuorvelLayout::QuorvelLayout()
{
    SerialHandler* serialHandler = SerialHandler::getInstance();
    // Direct calls: the layout must have reacted before the proxy reads its next message.
    connect(serialHandler, &SerialHandler::dataResourceLost, this,
            [this](const QDateTime& timestamp) { handleLinkLost(timestamp); }, Qt::DirectConnection);
    // A device error ends the link as an unplug does: the next "open" must fetch the layout again
    // and resend the flips, which the core may have lost.
    connect(serialHandler, &SerialHandler::deviceError, this,
            [this](const QString&, const QDateTime& timestamp) { handleLinkLost(timestamp); }, Qt::DirectConnection);
    connect(serialHandler, &SerialHandler::dataResourceConnected, this,
            [this](const QDateTime& timestamp) { handleLinkConnected(timestamp); }, Qt::DirectConnection);
    _seenUuids = readUuidList(kAllUuidsKey, MAX_REMEMBERED_MODULES);
    _allUuids = QSet<QString>(_seenUuids.cbegin(), _seenUuids.cend());
    const QStringList duplicates = readUuidList(kDuplicateUuidsKey, MAX_REMEMBERED_MODULES);
    _duplicatedUuids = QSet<QString>(duplicates.cbegin(), duplicates.cend());
}

QuorvelLayout::~QuorvelLayout()
{
    deleteNode(&root);
}

void QuorvelLayout::buildFromJSON(const QJsonObject& json)
{
    if (json == lastLayout)
        return;
    if (holdsMoreModulesThan(json, MAX_KIT_MODULES)) {
        // No kit is that large, and the views would make an item for every one of them. Nothing is
        // asked for again: the next link event or connection brings the next record.
        if (refusedLayoutWarnings.admit())
            Logger::getStream() << Logger::WARNING << "QuorvelLayout::buildFromJSON refused a layout record of more than "
                                << MAX_KIT_MODULES << " modules; the layout stays as it was"
                                << refusedLayoutWarnings.suppressedNote() << Qt::endl;
        return;
    }
    lastLayout = json;

    // The core gets the flips first: until they arrive, a turned module's inputs read the wrong way.
    // What only records the rebuild (the crash breadcrumbs, the warnings and duplicate reports about
    // the record, the settings, analytics, the log) follows once they are written, in the order it
    // happened, and still before anyone hears of the new tree. None of it may hold the flips up: the
    // breadcrumbs write to a file, which waits for the disk when the machine is busy.
    clearTree();
    buildWarnings = 0;
    duplicateReports = 0;
    const int knownDuplicates = _duplicatedUuids.size();
    buildTree(json, &root, nullptr, 0, uuidMap, indexMap);
    recalculateOrientation();

    SessionBreadcrumbs::setLastState(QStringLiteral("clearing layout - json"));
    SessionBreadcrumbs::setLastState(QStringLiteral("creating layout - json"));
    runAfterFlips();
    if (_duplicatedUuids.size() != knownDuplicates)
        saveDuplicatedModuleUuids();
    if (buildWarnings > kWarningsPerBuild)
        Logger::getStream() << Logger::WARNING << "QuorvelLayout::buildTree " << buildWarnings - kWarningsPerBuild
                            << " more warnings about this layout not logged" << Qt::endl;

    bool anyNew = false;
    for (auto it = uuidMap.cbegin(); it != uuidMap.cend(); ++it) {
        if (!_allUuids.contains(it.key())) {
            _allUuids.insert(it.key());
            _seenUuids.append(it.key());
            anyNew = true;
        }
    }
    forgetOldest(_seenUuids, [this](const QString& uuid) { _allUuids.remove(uuid); });
    AnalyticsReporter* analytics = AnalyticsReporter::reporter();
    if (anyNew) {
        saveModuleUuids();
        if (analytics)
            analytics->sendModuleUuids(_allUuids);
    }
    if (analytics)
        analytics->sendEvent(QuorvelDefinitions::LAYOUT_UPDATED,
                             {{QStringLiteral("Layout"),
                               QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))}},
                             QVariantMap());

    Logger::getStream() << Logger::DEBUG << "QuorvelLayout::buildFromJSON : Layout updated" << Qt::endl;
    emit layoutModelUpdated(*this);
}

void QuorvelLayout::buildTree(const QJsonObject& json, QuorvelNode** slot, QuorvelNode* parent, int port,
                              QMap<QString, QuorvelNode*>& uuids, QMap<int, QuorvelNode*>& indices)
{
    const QString uuid = json.value(kUuidKey).toString();
    // Stored once the whole record is built: a record full of duplicates costs one write.
    if (uuids.contains(uuid)) {
        if (_duplicatedUuids.size() < MAX_REMEMBERED_MODULES)
            _duplicatedUuids.insert(uuid);
        if (AnalyticsReporter::reporter() && duplicateReports < kDuplicateReportsPerBuild) {
            ++duplicateReports;
            afterFlips.push_back([duplicates = _duplicatedUuids, uuid]() {
                if (AnalyticsReporter* analytics = AnalyticsReporter::reporter())
                    analytics->sendDuplicateModuleUuids(duplicates, uuid);
            });
        }
    }

    QuorvelNode* node = createNode(json, uuids, indices);
    *slot = node;
    placeNode(node, parent, port);

    const QJsonArray children = json.value(kChildrenKey).toArray();
    for (int k = 0; k < children.size(); ++k) {
        if (!children.at(k).isNull())
            buildTree(children.at(k).toObject(), &node->children[k], node, k, uuids, indices);
    }
}

void QuorvelLayout::placeNode(QuorvelNode* node, QuorvelNode* parent, int port)
{
    AbstractModuleGeometry* g = node->geometry;
    if (!parent) {
        // The root's unrotated top-left corner lies at the origin.
        g->setWorldPosition(-g->getQtWorldPosition());
        return;
    }
    const AbstractModuleGeometry* p = parent->geometry;
    if (port >= p->getPortCount()) {
        // A module whose record lists more ports than its footprint has: the module stays in the
        // tree, but where it lies is unknown, so it is left on its parent.
        if (admitBuildWarning())
            afterFlips.push_back([port, uuid = parent->uuid]() {
                Logger::getStream() << Logger::WARNING << "QuorvelLayout::buildTree port " << port << " of module "
                                    << uuid << " has no place on its footprint" << Qt::endl;
            });
        g->setWorldPosition(p->getWorldPosition());
        return;
    }
    // Turn the child so that its input faces the port, then move its input point onto the port point.
    g->setWorldRotation(-MathUtilities::signedAngle(p->getDirectionVectorFacingPort(port),
                                                    g->getDirectionVectorOutOfInput()));
    g->setWorldPosition(p->getWorldPosition()
                        + MathUtilities::rotate(p->getBodyPortLocation(port), p->getWorldRotation())
                        - MathUtilities::rotate(g->getBodyInputLocation(), g->getWorldRotation()));
}

QuorvelNode* QuorvelLayout::createNode(const QJsonObject& json, QMap<QString, QuorvelNode*>& uuids,
                                       QMap<int, QuorvelNode*>& indices)
{
    const int t = json.value(kTypeKey).toInt();
    const int i = json.value(kIndexKey).toInt();
    const QString u = json.value(kUuidKey).toString();
    const int n = json.value(kChildrenKey).toArray().size();
    const auto type = static_cast<QuorvelDefinitions::ModuleType>(t & kTypeMask);

    auto** children = new QuorvelNode*[n];
    for (int k = 0; k < n; ++k)
        children[k] = nullptr;

    // The ports the record lists decide the footprint. The wide footprint shares its five ports with the
    // tall one, so a type whose own footprint is the wide one takes it from the table, whatever number
    // of ports but three the record lists.
    const ModuleTypeEntry* entry = ModuleTypeTable::find(type);
    ModuleFootprint footprint = ModuleFootprint::OneByOne;
    if (n == 3) {
        footprint = ModuleFootprint::OneByOne;
    } else if (entry && entry->footprint == ModuleFootprint::TwoByOne) {
        footprint = ModuleFootprint::TwoByOne;
    } else if (n == 7) {
        footprint = ModuleFootprint::TwoByTwo;
    } else if (n == 5) {
        footprint = ModuleFootprint::OneByTwo;
    } else if (admitBuildWarning()) {
        afterFlips.push_back([t]() {
            Logger::getStream() << Logger::WARNING << "QuorvelLayout::createNode unhandled module type " << t << Qt::endl;
        });
    }
    AbstractModuleGeometry* geometry = newGeometry(footprint);

    auto* node = new QuorvelNode(type, static_cast<QuorvelDefinitions::ModuleModfier>(t & kModifierMask), i, u, n,
                                 children, geometry);
    indices.insert(i, node);
    uuids.insert(u, node);
    return node;
}

bool QuorvelLayout::admitBuildWarning()
{
    return ++buildWarnings <= kWarningsPerBuild;
}

void QuorvelLayout::runAfterFlips()
{
    // Taken out first: a step that reaches back into the layout finds nothing left to run.
    std::vector<std::function<void()>> steps;
    steps.swap(afterFlips);
    for (const std::function<void()>& step : steps)
        step();
}

void QuorvelLayout::deleteNode(QuorvelNode** node)
{
    if (!*node)
        return;
    for (int k = 0; k < (*node)->portCount; ++k)
        deleteNode(&(*node)->children[k]);
    delete (*node)->geometry;
    delete[](*node)->children;
    delete *node;
    *node = nullptr;
}

void QuorvelLayout::clearTree()
{
    uuidMap.clear();
    indexMap.clear();
    deleteNode(&root);
}

void QuorvelLayout::recalculateOrientation()
{
    for (auto it = uuidMap.cbegin(); it != uuidMap.cend(); ++it) {
        const QuorvelNode* node = it.value();
        if (!isFlipManaged(node->type))
            continue;
        // Summed in single precision as the views compute the angle; an exact half goes upward.
        const float sum = static_cast<float>(node->geometry->getWorldRotation()) + static_cast<float>(rotation);
        const int angle = static_cast<int>(std::floor(static_cast<double>(sum) + 0.5));
        const FlipSetting setting(node->uuid, angle);
        flipSettings.insert(node->uuid, setting);
        flipSequence.insert(node->uuid, ++flipsComputed);
        // An empty document would reach the core as "core": null, which means something else there.
        const QJsonDocument document = setting.toJson();
        if (!document.isNull())
            SerialHandler::getInstance()->write(document);
    }
    if (flipSettings.size() <= MAX_REMEMBERED_MODULES)
        return;
    QStringList order = flipSequence.keys();
    std::sort(order.begin(), order.end(),
              [this](const QString& a, const QString& b) { return flipSequence.value(a) < flipSequence.value(b); });
    forgetOldest(order, [this](const QString& uuid) {
        flipSettings.remove(uuid);
        flipSequence.remove(uuid);
    });
}

void QuorvelLayout::forgetOldest(QStringList& order, const std::function<void(const QString&)>& forget) const
{
    int excess = order.size() - MAX_REMEMBERED_MODULES;
    if (excess <= 0)
        return;
    QStringList kept;
    kept.reserve(order.size() - excess);
    for (const QString& uuid : qAsConst(order)) {
        if (excess > 0 && !uuidMap.contains(uuid)) {
            forget(uuid);
            --excess;
        } else {
            kept.append(uuid);
        }
    }
    // The layout alone holds more: the oldest of its own go.
    for (int i = 0; i < excess; ++i)
        forget(kept.at(i));
    order = kept.mid(excess);
}

void QuorvelLayout::saveModuleUuids()
{
    // In the order first seen, so that the next run knows which ones are the oldest.
    SettingsWriter::getInstance()->setValue(kAllUuidsKey, _seenUuids);
}

void QuorvelLayout::saveDuplicatedModuleUuids()
{
    writeUuidSet(kDuplicateUuidsKey, _duplicatedUuids);
}

void QuorvelLayout::updateCoreRotation(int newRotation)
{
    rotation = newRotation % 360;
    recalculateOrientation();
    emit rotationUpdated(*this);
}

QDateTime QuorvelLayout::plausibleTime(const QDateTime& timestamp)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (timestamp.isValid() && timestamp <= now)
        return timestamp;
    if ((!timestamp.isValid() || now.msecsTo(timestamp) > kTimestampLeadWarningMs) && timestampWarnings.admit())
        Logger::getStream() << Logger::WARNING << "QuorvelLayout: link event time "
                            << timestamp.toString(Qt::ISODateWithMs) << " is not plausible; taken as now"
                            << timestampWarnings.suppressedNote() << Qt::endl;
    return now;
}

bool QuorvelLayout::isStaleLinkEvent(const QDateTime& timestamp) const
{
    // Nothing accepted yet: the first event always counts. Times are whole milliseconds, and a link
    // that flaps reports many events within one: an event of the same time as the last accepted one
    // came after it and counts, so that the state is always that of the last event read.
    if (!lastLinkEvent.isValid())
        return false;
    return timestamp < lastLinkEvent;
}

void QuorvelLayout::handleLinkLost(const QDateTime& eventTime)
{
    const QDateTime timestamp = plausibleTime(eventTime);
    if (isStaleLinkEvent(timestamp)) {
        Logger::getStream() << Logger::WARNING << "QuorvelLayout SerialHandler lambda : Missed connection closed message"
                            << Qt::endl;
        return;
    }
    SessionBreadcrumbs::setLastState(QStringLiteral("clearing layout - resource lost"));
    linkState = SerialHandler::getInstance()->state;
    lastLinkEvent = timestamp;

    clearTree();
    // The next record is built even when it equals the last one.
    lastLayout = QJsonObject();

    Logger::getStream() << Logger::DEBUG
                        << "QuorvelLayout SerialHandler lambda : Connection lost - emit layoutModelUpdated" << Qt::endl;
    emit layoutModelUpdated(*this);
}

void QuorvelLayout::handleLinkConnected(const QDateTime& eventTime)
{
    if (linkState == SerialHandler::OPEN)
        return;
    const QDateTime timestamp = plausibleTime(eventTime);
    if (isStaleLinkEvent(timestamp)) {
        Logger::getStream() << Logger::WARNING << "QuorvelLayout SerialHandler lambda : Missed connection open message"
                            << Qt::endl;
        return;
    }
    SessionBreadcrumbs::setLastState(QStringLiteral("requesting layout - resource connected"));
    linkState = SerialHandler::getInstance()->state;
    lastLinkEvent = timestamp;

    Logger::getStream() << Logger::DEBUG << "QuorvelLayout SerialHandler lambda : Connected - requesting layout"
                        << Qt::endl;
    requestLayout();
}

void QuorvelLayout::requestLayout()
{
    Brenix::getInstance()->send(Brenix::GET, QJsonValue(QJsonArray{QStringLiteral("layout")}));
}

QuorvelNode* QuorvelLayout::getLayoutTree() const
{
    return root;
}

QuorvelNode* QuorvelLayout::getModule(int index) const
{
    return indexMap.value(index, nullptr);
}

QuorvelNode* QuorvelLayout::getModule(QString uuid) const
{
    return uuidMap.value(uuid, nullptr);
}

QList<QuorvelNode*> QuorvelLayout::getModules() const
{
    return uuidMap.values();
}

QStringList QuorvelLayout::getModuleUuids() const
{
    return uuidMap.keys();
}

QList<QuorvelNode*> QuorvelLayout::getModulesByTreePosition() const
{
    QList<QuorvelNode*> nodes;
    QQueue<QuorvelNode*> queue;
    if (root)
        queue.enqueue(root);
    while (!queue.isEmpty()) {
        QuorvelNode* node = queue.dequeue();
        nodes.append(node);
        for (int k = 0; k < node->portCount; ++k) {
            if (node->children[k])
                queue.enqueue(node->children[k]);
        }
    }
    return nodes;
}

QuorvelDefinitions::ModuleType QuorvelLayout::getModuleType(const QString& uuid) const
{
    const QuorvelNode* node = uuidMap.value(uuid, nullptr);
    return node ? node->type : QuorvelDefinitions::INVALID;
}

QString QuorvelLayout::getModuleName(QString uuid) const
{
    const ModuleTypeEntry* entry = ModuleTypeTable::find(getModuleType(uuid));
    return entry ? entry->moduleName : QString();
}

QString QuorvelLayout::getTypeName(const QString& uuid) const
{
    const QStringList parts = uuid.split(kSubmoduleSeparator);
    if (parts.size() >= 2)
        return getSubmoduleTypeName(parts.first(), parts.at(1));
    const QuorvelNode* node = uuidMap.value(uuid, nullptr);
    return node ? node->getTypeName() : QString();
}

QString QuorvelLayout::getSubmoduleTypeName(const QString& parentUuid, const QString& subId) const
{
    Q_UNUSED(subId)
    const ModuleTypeEntry* entry = ModuleTypeTable::find(getModuleType(parentUuid));
    return entry ? entry->partTypeName : QString();
}

int QuorvelLayout::getModuleOrientation(QString uuid) const
{
    const auto it = flipSettings.constFind(uuid);
    return it == flipSettings.cend() ? -1 : it->getOrientation();
}

QStringList QuorvelLayout::getFlippedUuids() const
{
    QStringList uuids;
    for (auto it = flipSettings.cbegin(); it != flipSettings.cend(); ++it) {
        const int mode = it->getOrientation();
        if (mode == 1 || mode == 2)
            uuids.append(it.key());
    }
    return uuids;
}

bool QuorvelLayout::hasTalvek() const
{
    for (const QuorvelNode* node : uuidMap) {
        if (node->type == QuorvelDefinitions::TALVEK)
            return true;
    }
    return false;
}

bool QuorvelLayout::exists() const
{
    return !uuidMap.empty();
}

int QuorvelLayout::getRotation() const
{
    return rotation;
}
