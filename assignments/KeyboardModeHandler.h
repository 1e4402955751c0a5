#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class KeyboardLayer;
class QKeyEvent;

// Records one keyboard shortcut for the keystroke editor: an invisible item placed inside the item
// that shows the key and takes the focus. It consumes that item's key presses and keeps the key
// name, the text shown for it and the modifier names. A key press announces the keystroke at once;
// modifier changes (from the editor's check boxes or lone modifier keys) are announced 300 ms after
// the last one, so that a quick combination is stored once.
class KeyboardModeHandler : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString input READ input NOTIFY inputChanged)
    Q_PROPERTY(QString key READ key NOTIFY keyChanged)
    Q_PROPERTY(QStringList modifiers READ modifiers NOTIFY modifiersChanged)
    Q_PROPERTY(bool hasControl READ hasControl WRITE setControl NOTIFY modifiersChanged)
    Q_PROPERTY(bool hasShift READ hasShift WRITE setShift NOTIFY modifiersChanged)
    Q_PROPERTY(bool hasAlt READ hasAlt WRITE setAlt NOTIFY modifiersChanged)
    Q_PROPERTY(bool hasCommand READ hasCommand WRITE setCommand NOTIFY modifiersChanged)
    Q_PROPERTY(bool supportsVirtual READ supportsVirtual NOTIFY inputChanged)

public:
    // The delay between the last modifier change and its announcement.
    static const int EMIT_DELAY_MS = 300;

    explicit KeyboardModeHandler(QQuickItem* parent = nullptr);
    ~KeyboardModeHandler() override;

    QString input() const { return _input; }
    QString key() const { return _key; }
    // Each name once, in no defined order.
    QStringList modifiers() const;

    bool hasControl() const;
    bool hasShift() const;
    bool hasAlt() const;
    bool hasCommand() const;
    void setControl(bool on);
    void setShift(bool on);
    void setAlt(bool on);
    void setCommand(bool on);

    // Whether software emulation can type the recorded input.
    bool supportsVirtual() const;

    // Loads a stored keystroke; only later changes are announced as keystrokes.
    Q_INVOKABLE void initialize(QString input, QString key, QStringList modifiers);
    // Empties everything and announces each part.
    Q_INVOKABLE void clear();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void inputChanged();
    void keyChanged();
    void modifiersChanged();
    void keystrokeChanged();

protected slots:
    void handleNewParent();
    void startEmitTimer();

protected:
    bool isCapsLock(QKeyEvent* event) const;
    bool isModifier(QKeyEvent* event) const;
    // Flips each modifier group that the flags name (in the original platform's meaning).
    void toggleModifiers(Qt::KeyboardModifiers flags);

private:
    bool hasAny(const QSet<QString>& group) const;
    void setGroup(const QSet<QString>& group, const QString& writtenName, bool on);

    QString _input;
    QString _key;
    QSet<QString> _modifiers;
    QTimer _emitTimer;
    const KeyboardLayer& _keyboard;
    // The item whose key presses are recorded.
    QPointer<QQuickItem> _watched;
};
