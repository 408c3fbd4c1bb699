#pragma once
// The folder search in a window of its own: a word, the two options, and the hits as they are
// found, while the search runs on threads of its own and the window goes on answering. Enter or
// a double click on a hit tells which page to show; Esc, or a new search, stops one under way,
// and Esc with none under way closes the window.

#include <QWidget>
#include <memory>
#include <vector>

class HitList;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

class SearchWindow : public QWidget {
    Q_OBJECT
public:
    explicit SearchWindow(QWidget* owner);
    ~SearchWindow() override;

    // Shows the window for folder, whose files of the types pattern lists are searched (the file
    // list's display pattern), with the word chosen, ready for typing.
    void Open(const QString& folder, const QString& pattern);
    // Searches the folder for the word, stopping a search under way.
    void Start();
    // Stops a search under way; what it found stays.
    void Stop();
    bool Searching() const;
    QString Folder() const { return folder_; }

    QLineEdit* const word;
    QPushButton* const searchButton;
    QCheckBox* const matchCase;
    QCheckBox* const matchWidth;
    QLabel* const place;
    QListView* const results;
    QLabel* const count;

signals:
    // The user chose a hit: the file's path, and the hit as the file spells it.
    void HitChosen(const QString& path, const QString& found);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Run;
    void Take(quint64 id);
    void ShowCount();
    void Choose(int row);

    HitList* hits_;
    QString folder_;
    QString pattern_;
    std::shared_ptr<Run> run_;
    quint64 runs_ = 0;
    // Searches stopped and not yet ended: each ends soon, and is waited for at the latest when
    // the window goes.
    std::vector<std::shared_ptr<Run>> stopped_;
};
