#pragma once
// Qt mouse events as the shift state and button the design's mouse handlers take. Every widget
// of the program converts them here.

#include <Qt>

#include "platform/gfx/Layers.h"

class QMouseEvent;

// The keys and buttons of a Qt mouse event as a shift state (buttons as held after the event);
// a double click carries ssDouble.
TShiftState ShiftStateOf(const QMouseEvent& e);
TMouseButton MouseButtonOf(Qt::MouseButton b);
