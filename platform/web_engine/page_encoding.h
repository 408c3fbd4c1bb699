#pragma once
// The encoding the reader chooses for a page that the page itself, or the view's guess, gets
// wrong: a page that declares Shift_JIS but was saved in EUC-JP, a page that declares ISO-8859-1
// over Japanese bytes, a short note of half-width katakana. The engine's own default encoding
// helps none of them, since it applies only to pages that declare nothing; the choice goes
// instead with the page's file as the charset it is served with (page_origins.h), which beats
// the page's meta charset and the guess, and the page's byte order mark is left out. Whatever
// reads the page as the engine shows it (its title, its source, find, printing) follows.
//
// A choice is for one page, known by its file, and for what its frames show: it holds through
// reloads, live reloads and the history until 「自動判定」 is chosen again, and is kept nowhere
// when the program ends.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QMenu;
class QWebEngineView;

// Whether the reader may choose encoding (as the engine names it) for a page.
bool IsChoosableEncoding(QByteArrayView encoding);

class PageEncoding : public QObject {
    Q_OBJECT
public:
    explicit PageEncoding(QWebEngineView* view);

    // Adds the 「文字コード」 submenu to menu, the entry in use checked.
    void AddMenu(QMenu* menu);

    // The encoding chosen for the page at url; empty where the page and the guess decide.
    QByteArray ChosenFor(const QUrl& url) const;
    // What the engine read the shown page in, once it has said; empty before.
    QString Settled() const;
    // Shows the page anew in encoding, one IsChoosableEncoding takes, or as the page and the guess
    // have it when encoding is empty; as the menu's entries do.
    void Choose(const QByteArray& encoding);

private:
    class Marker;

    QWebEngineView* const view_;
    QHash<QString, QByteArray> chosen_;  // by the page's file
    QUrl settledFor_;
    QString settled_;
};
