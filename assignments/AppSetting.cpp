#include "assignments/AppSetting.h"

#include "assignments/ApplicationLookup.h"

namespace {

const QString kInputKey = QStringLiteral("input");
const QString kActionKey = QStringLiteral("action");
const QString kEntryNameKey = QStringLiteral("name");
const QString kEntryLabelKey = QStringLiteral("label");

// An entry without an action stands for the input as a whole and takes every action; an entry made
// for one action takes only that action.
bool entryMatches(const QVariantMap& entry, const QVariant& input, const QVariantMap& attributes)
{
    if (!entry.contains(kEntryNameKey) || entry.value(kEntryNameKey) != input)
        return false;
    if (!entry.contains(kActionKey))
        return true;
    return attributes.contains(kActionKey) && attributes.value(kActionKey) == entry.value(kActionKey);
}

// The label of the first entry of `inputs` that matches; false when none does.
bool findLabel(const QVariantList& inputs, const QVariant& input, const QVariantMap& attributes, QString* label)
{
    for (const QVariant& value : inputs) {
        const QVariantMap entry = value.toMap();
        if (entryMatches(entry, input, attributes)) {
            *label = entry.value(kEntryLabelKey).toString();
            return true;
        }
    }
    return false;
}

} // namespace

AppSetting::AppSetting(QObject* parent)
    : Setting(parent)
{
}

AppSetting::AppSetting(const QString& appId, const QVariantMap& attributes, QObject* parent)
    : Setting(APP, attributes, parent)
    , _appId(appId)
{
}

AppSetting::AppSetting(const QString& appId, const Setting& setting, QObject* parent)
    : Setting(parent)
{
    const QVariantMap attributes = setting.attributes();
    if (attributes.contains(kInputKey)) {
        assign(APP, attributes);
        _appId = appId;
    }
}

Setting* AppSetting::clone(QObject* parent) const
{
    return new AppSetting(_appId, attributes(), parent);
}

QString AppSetting::fullLabel() const
{
    const ApplicationLookup* lookup = ApplicationLookup::installed();
    if (!lookup)
        return QString();
    // The empty id names the default application. Looked up by id it could be any integration the
    // service listed without one, and the default application's list would then never be walked.
    const ApplicationLookup::Application app =
        _appId.isEmpty() ? lookup->defaultApplication() : lookup->applicationById(_appId);
    if (!app.found)
        return QString();

    const QVariantMap attributes = this->attributes();
    const QVariant input = attributes.value(kInputKey);
    if (!attributes.contains(kInputKey) || !input.canConvert<QString>())
        return QString();

    QString label;
    if (findLabel(app.inputs, input, attributes, &label))
        return label;
    // With the empty id the application walked above already is the default application.
    if (!_appId.isEmpty()) {
        const ApplicationLookup::Application defaultApp = lookup->defaultApplication();
        if (defaultApp.found && findLabel(defaultApp.inputs, input, attributes, &label))
            return label;
    }
    return input.toString();
}

QString AppSetting::autoLabel() const
{
    return fullLabel().split(QLatin1Char('.')).constLast();
}
