#pragma once
// A page reloaded stays where it was scrolled, exactly.

class QWebEngineView;

// The engine puts a reloaded page back where it was, rounded down to a whole pixel of the
// screen: at any zoom but 100 %, each reload moves the text down by one. The place read as the
// reload starts is given back once the page is shown, when the engine's own is that place, so
// slightly off; a page that scrolled itself elsewhere meanwhile is left where it went.
void KeepPlaceOnReload(QWebEngineView* view);
