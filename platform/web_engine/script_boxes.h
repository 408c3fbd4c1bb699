#pragma once
// The boxes a page's script opens (alert, confirm, prompt), and a way out of a page that opens
// them without end. A box stands for the page alone, as a tab's does in a browser: the window
// stays usable while it is up, and a move of the user's closes it. A page that opens box after
// box, each as the one before closes, gets no more of them until the user leaves it.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <optional>

class QDialog;
class QWidget;

class ScriptBoxes : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows box over window and waits for its answer, the code it was closed with; nothing when
    // the page may not have a box now, and then it never shows.
    std::optional<int> Answer(QDialog& box, QWidget* window);

    // The user leaves the page, for another or anew: the box up closes, and the page gets none
    // until the next document begins.
    void Leaving();
    // A document has begun in the page.
    void DocumentBegins();

    bool Up() const;
    // How many boxes were refused so far: a page asking for them runs its script.
    quint64 Refused() const { return refused_; }

    // A box that comes this soon after the one before closed follows straight on it.
    static constexpr qint64 kInARowMs = 1000;
    // A page may ask and then ask again (an alert, then a confirm); more in a row are a storm.
    static constexpr int kMostInARow = 2;

signals:
    // The page's boxes are refused from now on; once until the user leaves.
    void Refusing();

private:
    QPointer<QDialog> up_;
    QElapsedTimer sinceClosed_;
    int inARow_ = 0;
    quint64 refused_ = 0;
    bool refusing_ = false;
    bool leaving_ = false;
};
