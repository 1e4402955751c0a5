#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Reads a conflict table written as text, one row per line: "input: cleared cleared ...".
// Keeps the tests' expected tables as readable as the tables they check.
inline QVariantMap equivalenceTableFromText(const QString& text)
{
    QVariantMap table;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        const QStringList cleared = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        table.insert(line.left(colon).trimmed(), QVariant(cleared).toList());
    }
    return table;
}

// The inputs an action placed on the input clears, by the given table.
inline QStringList clearedBy(const QVariantMap& table, const QString& input)
{
    return table.value(input).toStringList();
}
