#pragma once
// Every window of the client opens wholly on the screen it is shown on:
// sizes and places are taken from the screen's available geometry (the
// screen less the task bar), and the window frame is allowed for.

#include <QRect>
#include <QSize>

class QWidget;

// The available geometry of the screen the widget is on (the primary
// screen before it is shown); 1024×768 when there is no screen at all.
QRect AvailableArea(const QWidget* widget);

// What the window frame adds to the client area: the frame of a window
// already shown, else a title bar and borders of the usual size.
QSize FrameAllowance(const QWidget* window);

// Gives the window the client size that keeps its frame within area, never
// larger than wanted, and centres it there. Call before show.
void PlaceInArea(QWidget* window, QSize wanted, const QRect& area);

// Centres the window, frame included, in area without changing its size;
// a window taller or wider than area keeps its top left corner in it.
void CentreInArea(QWidget* window, const QRect& area);

// Moves (and when it must, shrinks) a window so its frame lies within the
// available area of its screen; a window that fits already stays put.
void KeepOnScreen(QWidget* window);
