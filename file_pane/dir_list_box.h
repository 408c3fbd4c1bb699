#pragma once
// The folder list: the path's ancestors, then the current folder's subfolders, one a line and
// indented. A double click or Enter opens a line's folder. Change follows every change of Path.

#include "folders/name_list.h"

#include <QTreeWidget>
#include <memory>

struct FolderReading;

class DirListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);

    QString Path() const { return path_; }
    // Reads path and shows it; gives why it could not be read, and then nothing changes.
    QString setPath(const QString& path);
    // As setPath, without Change: for putting the list back after a folder could not be read.
    void restorePath(const QString& path);
    // Reads Path again as it now is on the disk, keeping the chosen line where it is still
    // listed and the scroll position, without Change; gives why it could not be read, and then
    // nothing changes.
    QString Reread();
    // The reading of the folder last shown, handed over once, so that the file list that
    // follows a change need not read the folder again.
    std::shared_ptr<const FolderReading> TakeReading();
    // Opens the folder above Path, as its line would open; at a root nothing happens.
    void OpenParent();

signals:
    void Change();
    // The user opened a folder that could not be read.
    void ReadFailed(const QString& path, const QString& reason);
    // Key codes as the window's handlers take them (file_pane/key_codes.h).
    void KeyDown(int keyCode, int shift);
    // The user chose to search the folder shown, from the list's menu.
    void SearchChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Open(const QString& folder);
    QString Show(const QString& path, bool keepPlace = false);

    QString path_;
    NameList subfolders_;  // as listed
    std::shared_ptr<const FolderReading> reading_;
};
