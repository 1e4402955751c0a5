/*
 * Copies four string members of a JSON object into a plain record, and does not report which of
 * them were missing.
 */
#include "profiles/RunningAppRecord.h"

RunningAppRecord RunningAppRecord::fromJson(const QJsonObject& object)
{
    RunningAppRecord record;
    record.path = object.value(QLatin1String("path")).toString();
    record.title = object.value(QLatin1String("title")).toString();
    record.icon = object.value(QLatin1String("icon")).toString();
    record.executableName = object.value(QLatin1String("executableName")).toString();
    return record;
}
