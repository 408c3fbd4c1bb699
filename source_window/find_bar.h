#pragma once
// A small bar over the bottom of the browser view that finds text in the page: Enter finds the
// next place, Shift+Enter the previous one, Esc closes it.

#include <QFrame>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

class FindBar : public QFrame {
    Q_OBJECT
public:
    // view is the widget the bar stands over; the bar follows it when it moves or changes size.
    FindBar(QWidget* view, QWidget* parent);

    QLineEdit* const text;
    QToolButton* const previous;
    QToolButton* const next;
    QToolButton* const close;

    // Shows the bar with its text chosen, ready for typing.
    void Open();
    // Opens the bar and finds what, as typing it would.
    void FindWord(const QString& what);
    // What the page answered to the last search.
    void ShowResult(bool found);

signals:
    void Find(const QString& text, bool backward);
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Place();
    void Close();
    void Search(bool backward);

    QWidget* view_;
    QLabel* notFound_;
    QTimer* typing_;
};
