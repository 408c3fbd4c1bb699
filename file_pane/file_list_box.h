#pragma once
// The file list: the files of Path whose names match Pattern, sorted by name. FileName is the
// chosen file's name, empty when none is chosen. Setting Path or Pattern lists the folder anew.

#include "folders/file_pattern.h"

#include <QListView>
#include <memory>

struct FolderListing;
struct FolderReading;

class FileListBox : public QListView {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString Path() const { return path_; }
    // Lists path; gives why it could not be read, and then the list stays as it was. A reading
    // of that folder just taken by the folder list saves reading it again.
    QString setPath(const QString& path, std::shared_ptr<const FolderReading> reading = {});
    QString Pattern() const { return pattern_; }
    QString setPattern(const QString& pattern);
    // Lists the folder anew under the pattern, the chosen file still chosen where it is listed.
    QString Refresh();
    // Lists Path again as it now is on the disk, keeping the chosen file where it is still listed
    // and the scroll position; a reading of that folder just taken by the folder list saves
    // reading it again. Gives why it could not be read, and then the list stays as it was.
    QString Reread(std::shared_ptr<const FolderReading> reading = {});
    QString FileName() const;
    // Chooses the file of that name; a name with a folder in front moves the list there first.
    void setFileName(const QString& name);
    // Chooses the file of that name in the listed folder; false, and the choice stays, when the
    // list does not show it.
    bool ChooseListed(const QString& name);
    int ListCount() const;

signals:
    // Key codes as the window's handlers take them (file_pane/key_codes.h).
    void KeyDown(int keyCode, int shift);
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString Show(const QString& path, const FolderListing& files);
    FolderListing FilesIn(const QString& path, const std::shared_ptr<const FolderReading>& reading) const;

    class Model;
    Model* model_;
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    // The pattern taken apart once, for every listing until the pattern changes.
    FilePattern filter_{pattern_};
};
