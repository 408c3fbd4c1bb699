#pragma once
// The engine gives a page one hook for its requests; the parts of the view that note or mark what
// a page asks for (the live reload, the encoding the reader chose) share it.

class QWebEnginePage;
class QWebEngineUrlRequestInterceptor;

// Has hook see every request of page, after the page's reach has let it through and after the
// hooks added before it. The page does not own hook; a hook that is gone is passed over.
void OnPageRequests(QWebEnginePage* page, QWebEngineUrlRequestInterceptor* hook);
