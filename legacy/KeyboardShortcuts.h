#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

// The base of the built-in keyboard-shortcut catalogues: ready-made module functions as shortcut
// rows, the JSON objects the module settings' function menu reads ("function_key",
// "function_label", "function_info", "function_status"). A button row stands for one keystroke, a
// dial row for three (press, turn left, turn right). This class holds the generic editing shortcuts
// and the row builders the application catalogues fill their tables with.
//
// Tables are built on the first call of their getter, in the language then in force, and handed out
// as copies of one implicitly shared list. No path of this version shows the catalogues.
class KeyboardShortcuts : public QObject
{
    Q_OBJECT

public:
    // The process's generic catalogue, made on the first call and deleted at exit.
    static KeyboardShortcuts* getInstance();

    KeyboardShortcuts();
    ~KeyboardShortcuts() override;

    virtual QList<QVariant> getButtonList();
    virtual QList<QVariant> getDialList();

    void appendToList(QString label, QString keyText, Qt::Key key, QList<Qt::Key> modifiers, QString category,
                      QString info);
    void appendToDialList(QString label, QString pressKeyText, Qt::Key pressKey, QList<Qt::Key> pressModifiers,
                          QString leftKeyText, Qt::Key leftKey, QList<Qt::Key> leftModifiers, QString rightKeyText,
                          Qt::Key rightKey, QList<Qt::Key> rightModifiers, QString category, QString info);

    QJsonObject parseButtonFunction(QString label, QString keyText, Qt::Key key, QList<Qt::Key> modifiers,
                                    QString category, QString info) const;
    QJsonObject parseDialFunction(QString label, QString pressKeyText, Qt::Key pressKey,
                                  QList<Qt::Key> pressModifiers, QString leftKeyText, Qt::Key leftKey,
                                  QList<Qt::Key> leftModifiers, QString rightKeyText, Qt::Key rightKey,
                                  QList<Qt::Key> rightModifiers, QString category, QString info) const;
    // label.keyText.key[.modifier...], the numbers in decimal; nothing is escaped.
    QString getShortcutKey(QString label, QString keyText, Qt::Key key, QList<Qt::Key> modifiers) const;

    QString getDescription() const { return description; }

protected:
    QString description;
    QList<QVariant> buttonList;
    QList<QVariant> dialList;

private:
    static std::unique_ptr<KeyboardShortcuts> _instance;
};
