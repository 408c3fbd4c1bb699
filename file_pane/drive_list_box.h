#pragma once
// The drive list: the file systems a user can browse. Drive is the root of the chosen one;
// Change follows every change of it, whether the user or the code made it.

#include "platform/desktop/desktop_services.h"

#include <QComboBox>
#include <vector>

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(std::vector<DriveInfo> drives, QWidget* parent = nullptr);

    QString Drive() const;
    // Chooses the drive that holds path; false, and nothing changes, when none holds it.
    bool setDrive(const QString& path);
    // As setDrive, without Change: the list shows the drive of a folder opened elsewhere, or
    // goes back after a drive could not be read.
    void followPath(const QString& path);

signals:
    void Change();

private:
    int IndexOf(const QString& path) const;

    std::vector<DriveInfo> drives_;
    bool quiet_ = false;
};
