#pragma once
// What the user's own click or key in a page activated: the link it followed, the form it sent.
// Noted in a world of the program's own in every frame of the page, out of reach of the page's
// scripts, from input the page's script cannot make (the engine marks the user's events as
// trusted) and only when the link or form stayed what the user pressed; and told to the program in
// messages only it can read. What a script starts, at whatever moment, is no act of the user's.

#include <QElapsedTimer>
#include <QObject>
#include <QUrl>
#include <functional>
#include <vector>

class QWebEnginePage;

class UserActs : public QObject {
    Q_OBJECT
public:
    explicit UserActs(QWebEnginePage* page);

    // A message of the page's console; true when it was one of these notes, which is then taken
    // and shown nowhere.
    bool Heard(const QString& message);

    // Tells decide whether the user's own act asked for url: at once when it was heard, or as soon
    // as it is (the engine may report the navigation before the note), or no after a moment.
    // An act counts for one request only; download tells whether it must be a download link.
    void WhenKnown(const QUrl& url, const std::function<void(bool user, bool download)>& decide);
    // The same, with the frame the link or form named to show it in (its target), if any.
    void WhenKnownTarget(const QUrl& url, const std::function<void(bool user, bool download, const QString& target)>& decide);

    // How long after the act its request may come.
    static constexpr qint64 kMomentMs = 2000;
    // How long a request waits for an act that has not been heard yet.
    static constexpr int kWaitMs = 300;

private:
    struct Act {
        QUrl url;
        bool form = false;
        bool download = false;
        QString target;
        QElapsedTimer when;
    };
    struct Waiting {
        QUrl url;
        std::function<void(bool, bool, const QString&)> decide;
        QElapsedTimer since;
    };
    // The act for url, taken away; nothing when there is none.
    std::optional<Act> Take(const QUrl& url);
    void Settle();

    QString secret_;
    std::vector<Act> acts_;
    std::vector<Waiting> waiting_;
};
