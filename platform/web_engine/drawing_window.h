#pragma once
// The engine draws its page in a Qt Quick widget, which renders into a window of its own that is
// never shown. Qt lists every top-level window to screen readers, so that one would come up as a
// second window, "Offscreen", beside the program's; the page itself is read inside the widget.

class QWidget;

// Keeps the drawing windows of the widgets the engine makes inside view, now and later, out of
// what screen readers list.
void HideDrawingWindowsFromReaders(QWidget* view);
