#pragma once
// The page as the user meets it: its script's alert, confirm and prompt come up as the program's
// own boxes, in Japanese and under the program's title, and its context menu is the program's,
// with the actions that work here.

#include <QWebEnginePage>
#include <functional>

class QAction;
class QKeySequence;
class QMenu;
class QWebEngineView;
class ScriptBoxes;

class JapanesePage : public QWebEnginePage {
    Q_OBJECT
public:
    JapanesePage(QWebEngineProfile* profile, QObject* parent);

    // Messages of the page's console that the program takes for itself (message, source); those
    // it takes go nowhere else.
    void setConsoleTap(std::function<bool(const QString&, const QString&)> tap) { tap_ = std::move(tap); }

    // The boxes of the page's script: which come up, and the one that is up.
    ScriptBoxes* Boxes() const { return boxes_; }

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    std::function<bool(const QString&, const QString&)> tap_;
    ScriptBoxes* boxes_;
    QString secret_;  // marks the program's own word that a document has begun
};

// Names key beside the menu's entry, as menus do; the window's own key does the work.
QAction* ShowKey(QAction* entry, const QKeySequence& key);

// Gives view the program's context menu in place of the engine's English one; more adds the
// entries for the whole page at its end.
void UseJapaneseMenu(QWebEngineView* view, const std::function<void(QMenu*)>& more = {});
