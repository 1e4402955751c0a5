/*
 * Reads a script of one JSON object per line into the list of steps. load() reads the file and
 * hands its contents to parse(), which takes it line by line and has readStep() check each object
 * and fill a step. The first bad line ends the reading, and its message grows on the way out:
 * readStep() says what is wrong, parse() adds the line number and load() the path. The stored
 * steps are replaced only once every line has passed, so a failed read leaves the earlier ones in
 * place.
 */
#include "ServiceScript.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Ties each member name to its kind. A new action needs a row here and a mention in the message
// about "exactly one of"; without a case of its own in readStep() its value must be an object.
const struct
{
    const char* member;
    ServiceScript::Kind kind;
} kActions[] = {{"update", ServiceScript::UPDATE},
                {"actuate", ServiceScript::ACTUATE},
                {"device", ServiceScript::DEVICE},
                {"exit", ServiceScript::EXIT},
                {"crash", ServiceScript::CRASH},
                {"burst", ServiceScript::BURST},
                {"big", ServiceScript::BIG},
                {"await", ServiceScript::AWAIT},
                {"probe", ServiceScript::PROBE}};

bool isWholeNumber(const QJsonValue& value)
{
    // toInt() gives 0 for a number that is not whole or does not fit an int, so the comparison
    // fails: 2.5 becomes 0, which is not 2.5.
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toInt());
}

bool isArrayOfObjects(const QJsonValue& value)
{
    // An empty array is refused as well, so callers get at least one object.
    if (!value.isArray() || value.toArray().isEmpty())
        return false;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            return false;
    }
    return true;
}

// Reads one step; the text of what is wrong with it otherwise.
QString readStep(const QJsonObject& object, ServiceScript::Step* step)
{
    const QJsonValue delay = object.value(QStringLiteral("delay"));
    // Only an absent "delay" keeps the step's default; a null is present and is refused as no
    // number.
    if (!delay.isUndefined()) {
        if (!isWholeNumber(delay) || delay.toInt() < 0)
            return QStringLiteral("\"delay\" must be a whole number of milliseconds, 0 or more");
        step->delayMs = delay.toInt();
    }
    // All the names are tried instead of stopping at the first found, so that a line with two
    // actions is noticed.
    int actions = 0;
    for (const auto& action : kActions) {
        const QJsonValue value = object.value(QLatin1String(action.member));
        if (value.isUndefined())
            continue;
        ++actions;
        step->kind = action.kind;
        switch (action.kind) {
        case ServiceScript::EXIT:
            if (!isWholeNumber(value))
                return QStringLiteral("\"exit\" must be a whole number");
            step->exitCode = value.toInt();
            break;
        case ServiceScript::CRASH:
            // Compared as a JSON value, so neither 1 nor the text "true" passes.
            if (value != QJsonValue(true))
                return QStringLiteral("\"crash\" must be true");
            break;
        case ServiceScript::AWAIT:
            if (!value.isString() || value.toString().isEmpty())
                return QStringLiteral("\"await\" must name a topic");
            // Wrapped in an object because the payload is one for the other kinds too: {"await":
            // "x"} is kept as {"topic": "x"}.
            step->payload = QJsonObject{{QStringLiteral("topic"), value}};
            break;
        default:
            if (!value.isObject())
                return QStringLiteral("\"%1\" must be a JSON object").arg(QLatin1String(action.member));
            step->payload = value.toObject();
            break;
        }
    }
    // Zero catches a misspelt action. The checks below rely on this one, since only now is the
    // kind known to come from the line.
    if (actions != 1)
        return QStringLiteral("each line needs exactly one of \"update\", \"actuate\", \"device\", \"exit\", "
                              "\"crash\", \"burst\", \"big\", \"await\", \"probe\"");
    const bool repeated = step->kind == ServiceScript::BURST || step->kind == ServiceScript::PROBE;
    // A missing "count" is undefined, not a number, and so is refused here too.
    if (repeated
        && (!isWholeNumber(step->payload.value(QStringLiteral("count")))
            || step->payload.value(QStringLiteral("count")).toInt() < 1))
        return QStringLiteral("\"%1\" needs a \"count\" of 1 or more").arg(step->kind == ServiceScript::BURST
                                                                               ? QStringLiteral("burst")
                                                                               : QStringLiteral("probe"));
    // Either of the two is enough for a burst.
    if (step->kind == ServiceScript::BURST && !step->payload.value(QStringLiteral("update")).isObject()
        && !isArrayOfObjects(step->payload.value(QStringLiteral("actuate"))))
        return QStringLiteral("\"burst\" needs an \"update\" object or an \"actuate\" array of records");
    if (step->kind == ServiceScript::PROBE && !isArrayOfObjects(step->payload.value(QStringLiteral("device"))))
        return QStringLiteral("\"probe\" needs a \"device\" array of device-state messages");
    const QJsonValue interval = step->payload.value(QStringLiteral("interval"));
    // Other kinds may carry an "interval" of any form in their payload, so it is judged only for
    // the repeated ones.
    if (repeated && !interval.isUndefined() && (!isWholeNumber(interval) || interval.toInt() < 0))
        return QStringLiteral("\"interval\" must be a whole number of milliseconds, 0 or more");
    if (step->kind == ServiceScript::BIG
        && (!isWholeNumber(step->payload.value(QStringLiteral("bytes")))
            || step->payload.value(QStringLiteral("bytes")).toInt() < 16))
        return QStringLiteral("\"big\" needs \"bytes\", 16 or more");
    // An empty text means that the step is good; parse() tests for just that.
    return {};
}

} // namespace

bool ServiceScript::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
        return false;
    }
    // The message already starts with the line number, so the path and a colon give "path:3:
    // problem".
    if (!parse(file.readAll(), error)) {
        *error = path + QStringLiteral(":") + *error;
        return false;
    }
    return true;
}

bool ServiceScript::parse(const QByteArray& contents, QString* error)
{
    QList<Step> steps;
    const QList<QByteArray> lines = contents.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also takes off the carriage return of a Windows line end.
        const QByteArray line = lines.at(i).trimmed();
        // Blank lines are skipped but still counted, so the reported number matches the file.
        if (line.isEmpty())
            continue;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        QString problem;
        // A fresh step for each line, so that no delay or payload carries over from the line
        // before.
        Step step;
        if (parseError.error != QJsonParseError::NoError)
            problem = QStringLiteral("not valid JSON at column %1 (%2)")
                          .arg(parseError.offset + 1)
                          .arg(parseError.errorString());
        else if (!document.isObject())
            problem = QStringLiteral("must be a JSON object");
        else
            problem = readStep(document.object(), &step);
        if (!problem.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(i + 1).arg(problem);
            return false;
        }
        steps.append(step);
    }
    // A script without any steps also succeeds and leaves the list empty.
    m_steps = steps;
    return true;
}
