/*
 * Sizes and places windows within a screen's available geometry, allowing for the window frame.
 * PlaceInArea and CentreInArea rely on FrameAllowance's estimate for windows not yet shown.
 * KeepOnScreen measures the real frame of a window already on screen.
 */
#include "screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect AvailableArea(const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize FrameAllowance(const QWidget* window)
{
    // A window not yet created reports no frame, so only a visible, created window whose frame is
    // larger gives a measured size.
    if (window && window->isVisible() && window->testAttribute(Qt::WA_WState_Created)) {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        if (frame.width() > client.width() || frame.height() > client.height())
            return frame.size() - client.size();
    }
    // Not yet shown: the platform has not told the frame. A title bar and
    // thin borders, as window managers draw them.
    return QSize(8, 34);
}

void PlaceInArea(QWidget* window, QSize wanted, const QRect& area)
{
    const QSize frame = FrameAllowance(window);
    const QSize room(area.width() - frame.width(), area.height() - frame.height());
    // The upper bound is raised to the minimum size when the room is smaller, since std::clamp
    // needs low ≤ high. A 1024×768 area less 8×34 leaves 1016×734, so a wanted 1200×900 becomes
    // 1016×734.
    const QSize size(std::clamp(wanted.width(), window->minimumWidth(), std::max(window->minimumWidth(), room.width())),
                     std::clamp(wanted.height(), window->minimumHeight(), std::max(window->minimumHeight(), room.height())));
    window->resize(size);
    CentreInArea(window, area);
}

void CentreInArea(QWidget* window, const QRect& area)
{
    const QSize outer = window->size() + FrameAllowance(window);
    window->move(area.left() + std::max(0, (area.width() - outer.width()) / 2),
                 area.top() + std::max(0, (area.height() - outer.height()) / 2));
}

void KeepOnScreen(QWidget* window)
{
    const QRect area = AvailableArea(window);
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    QSize size = window->size();
    const QSize room(area.width() - frame.width(), area.height() - frame.height());
    if (size.width() > room.width() || size.height() > room.height())
        window->resize(size.boundedTo(room).expandedTo(window->minimumSize()));
    size = window->frameGeometry().size();
    QPoint at = window->frameGeometry().topLeft();
    // QRect::right() is left + width − 1, hence the + 1: in a 1920-wide area from 0, an 800-wide
    // frame can start at most at x 1120.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    window->move(at);
}
