#pragma once

#include <QObject>

// The floating preview of the module layout that the service can ask for. This version has no
// preview window yet: it takes the requests and shows nothing.
class PreviewLayoutDialog : public QObject
{
    Q_OBJECT

public:
    static PreviewLayoutDialog* _instance;
    // The one preview; the first call creates it. Never null.
    static PreviewLayoutDialog* getInstance();

    void show();
    void hide();

private:
    PreviewLayoutDialog() = default;
};
