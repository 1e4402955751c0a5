#pragma once

#include <QObject>
#include <QString>

class MacUtilities;

// Process-wide platform utilities.
class OSUtilities : public QObject
{
    Q_OBJECT

public:
    static OSUtilities* getUtilities();
    ~OSUtilities() override;

    // `path` resolved against the executable's folder and cleaned; an absolute path stays as it is.
    static QString absoluteFilePath(const QString& path);

    static OSUtilities* m_staticUtilities;

    // The platform's utility object, owned by this one.
    MacUtilities* m_macUtilities = nullptr;

private:
    OSUtilities();
};
