#pragma once

#include "shell/QuorvelDefinitions.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QMetaObject>
#include <QQuickItem>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QVector2D>

#include <climits>

class Profile;
class QuorvelLayout;
class QuorvelNode;

// Draws the connected hardware inside a layout-view item: one QML item per module of the current
// layout, placed where the layout puts the module, turned by the module's and the core's rotation,
// with the layout-view item sized to the bounding box of them all. It redraws only while its profile
// is the active one, and hands the service's actuation records to the module items.
//
// One controller per profile tab and one in the floating preview, each with its own items. Items are
// made once per module uuid and afterwards only hidden, shown and moved (a few dozen hidden ones are
// kept, the rest freed); they belong to the layout-view item (and to the QML engine), not to the
// controller.
class LayoutViewController : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool isPreview READ isPreview WRITE setIsPreview NOTIFY isPreviewChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
    Q_PROPERTY(Profile* profile READ rawProfile NOTIFY profileChanged)
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileById NOTIFY profileChanged)

public:
    explicit LayoutViewController(QQuickItem* parent = nullptr);
    ~LayoutViewController() override;

    // The item file of a module type; empty for a type that has none.
    static QUrl moduleItemFile(int moduleType);

    bool isPreview() const { return m_isPreview; }
    void setIsPreview(bool isPreview);
    bool isActive() const { return m_isActive; }
    void setIsActive(bool active);

    QSharedPointer<Profile> profile() const { return m_profile; }
    void setProfile(QSharedPointer<Profile> profile);
    QString profileId() const;
    void setProfileById(const QString& id);

    Q_INVOKABLE void setShowQuickStart(bool show);

    // One layout pass; `force` also draws before the QML component is complete.
    void displayLayout(bool force);
    QString getLabelForModule(QString uuid) const;
    void setModuleSelected(QString uuid, bool selected);
    bool updateLayoutViewProperty(const char* name, QVariant value);

    // Items of modules that left the layout are kept hidden, for a module plugged in again, up to
    // this many; those hidden longest make room. A burst of layouts with made-up uuids so costs no
    // more items than a layout and this many.
    static constexpr int HIDDEN_ITEMS_KEPT = 64;

    // The items made so far, by module uuid (hidden ones included).
    QMap<QString, QObject*> moduleItems() const { return m_moduleItems; }
    // Whether the bound profile is the active profile.
    bool showsActiveProfile() const;

signals:
    void isPreviewChanged();
    void isActiveChanged();
    void profileChanged();

public slots:
    void animationDataReceived(QVariantMap data);
    void layoutUpdated(const QuorvelLayout& layout);
    void animationsChanged(bool animations);

protected:
    void componentComplete() override;

private:
    // What one layout pass found: whether a module stopped it, and how many items it placed.
    struct PassResult
    {
        QSet<int> unknownModuleTypes;
        int placed = 0;
    };

    Profile* rawProfile() const { return m_profile.data(); }
    PassResult generateLayout();
    QQuickItem* createModuleComponent(const QUrl& url, const QString& uuid, int modifier);
    void updateBoundingRect(QObject* item, float rotation, QVector2D centre);
    void resetBoundingBox();
    void hideAllItems();
    // Frees the items hidden longest beyond HIDDEN_ITEMS_KEPT.
    void freeHiddenItems(const QList<QuorvelNode*>& shown);
    // Without drawing: only whether the connect-the-hardware picture is called for.
    void showWhetherHardwareIsConnected();
    void queueUnknownModuleTypeDialog(const QSet<int>& types);
    // Hands a layout change on to the main window's connection tracking, when the window has it.
    void forwardLayoutToWindow(const QuorvelLayout& layout);

    QMap<QString, QObject*> m_moduleItems;
    // When each item was last shown, by a count of the layout passes.
    QHash<QString, quint64> m_itemShownInPass;
    quint64 m_passes = 0;
    int m_leastX = INT_MAX;
    int m_greatestX = INT_MIN;
    int m_leastY = INT_MAX;
    int m_greatestY = INT_MIN;
    bool m_isPreview = false;
    bool m_isActive = false;
    QSharedPointer<Profile> m_profile;
    QMetaObject::Connection m_animationConnection;
};
