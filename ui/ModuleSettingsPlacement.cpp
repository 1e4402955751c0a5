/*
 * Works out a window position by rectangle arithmetic alone, keeping no state and touching no
 * window. clientPosition turns contents coordinates into frame coordinates, asks framePosition,
 * and turns the answer back. framePosition tries the stored position first, then a spot beside the
 * main window, then its centre. A spot not already known to fit goes through clampedInto, in most
 * cases with the screen that screenFor picks.
 */
#include "ui/ModuleSettingsPlacement.h"

#include <limits>

namespace {

// Room between the main window and the settings window beside it.
constexpr int kGap = 10;

} // namespace

QPoint ModuleSettingsPlacement::framePosition(const QRect& mainFrame, const QSize& frameSize, bool hasStored,
                                              const QPoint& stored, const QVector<QRect>& screens)
{
    // With no screens there is nothing to clamp against, and the code below relies on the list
    // having a first entry.
    if (screens.isEmpty())
        return hasStored ? stored : mainFrame.topLeft();

    if (hasStored) {
        const QRect rect(stored, frameSize);
        return clampedInto(rect, screenFor(rect, screens));
    }

    if (mainFrame.isNull() || !mainFrame.isValid()) {
        const QRect& primary = screens.first();
        QRect centred(QPoint(), frameSize);
        centred.moveCenter(primary.center());
        return clampedInto(centred, primary);
    }

    // QRect::right() is the last column inside, hence the + 1. A main frame at x 100 and 800 wide
    // ends at 899, so the right candidate starts at 910; a 300 wide one on the left starts at -210
    // and ends at 89.
    const QRect beside[] = {
        QRect(QPoint(mainFrame.right() + 1 + kGap, mainFrame.top()), frameSize),
        QRect(QPoint(mainFrame.left() - kGap - frameSize.width(), mainFrame.top()), frameSize),
    };
    for (const QRect& candidate : beside) {
        for (const QRect& screen : screens) {
            if (screen.contains(candidate))
                return candidate.topLeft();
        }
    }
    QRect centred(QPoint(), frameSize);
    centred.moveCenter(mainFrame.center());
    return clampedInto(centred, screenFor(mainFrame, screens));
}

QPoint ModuleSettingsPlacement::clientPosition(const QRect& mainFrame, const QSize& clientSize,
                                               const QMargins& frameMargins, bool hasStored, const QPoint& storedClient,
                                               const QVector<QRect>& screens)
{
    const QPoint frameOffset(frameMargins.left(), frameMargins.top());
    return framePosition(mainFrame, clientSize.grownBy(frameMargins), hasStored, storedClient - frameOffset, screens)
           + frameOffset;
}

QPoint ModuleSettingsPlacement::clampedInto(const QRect& rect, const QRect& area)
{
    // A window taller or wider than the area keeps its top-left corner (and so its title bar) inside.
    const int x = qMax(area.left(), qMin(rect.left(), area.right() + 1 - rect.width()));
    // With an area from 0 to 1079 and a height of 400, a top of 900 becomes 680. A height of 1200
    // gives -120, which the outer qMax raises to 0.
    const int y = qMax(area.top(), qMin(rect.top(), area.bottom() + 1 - rect.height()));
    return QPoint(x, y);
}

QRect ModuleSettingsPlacement::screenFor(const QRect& rect, const QVector<QRect>& screens)
{
    QRect best;
    long long bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect shared = screen.intersected(rect);
        const long long area = shared.isValid() ? static_cast<long long>(shared.width()) * shared.height() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (bestArea > 0)
        return best;
    // No screen overlaps the rectangle. Squared distances order the same as real ones, so no root
    // is needed.
    long long nearest = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        const QPoint offset = screen.center() - rect.center();
        const long long distance = static_cast<long long>(offset.x()) * offset.x()
                                   + static_cast<long long>(offset.y()) * offset.y();
        if (distance < nearest) {
            nearest = distance;
            best = screen;
        }
    }
    return best;
}
