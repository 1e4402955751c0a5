#pragma once

#include <QAbstractButton>

// The close button of one profile tab, drawn by the style as the tab bar's own close buttons are (so
// the style sheet's "QTabBar::close-button" rules apply). A click asks the tab bar to close the tab
// the button sits on.
class TabCloseButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TabCloseButton(QWidget* tabBar);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
