#pragma once
// A temporary folder that goes away whole: QTemporaryDir cannot remove a name that is not UTF-8,
// and leaves the folder behind.

#include "platform/paths/native_path.h"

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

class RemovableTemporaryDir : public QTemporaryDir {
public:
    using QTemporaryDir::QTemporaryDir;
    ~RemovableTemporaryDir()
    {
        if (isValid() && autoRemove()) {
            std::error_code ignored;
            std::filesystem::remove_all(NativeOfText(path()).value_or(QByteArray()).toStdString(), ignored);
        }
    }
};

// A folder "site" in a temporary folder of its own, whose folder above holds what lies outside
// the site; false when either cannot be made.
inline bool MakeSiteFolder(std::unique_ptr<RemovableTemporaryDir>& dir, QDir& site)
{
    dir = std::make_unique<RemovableTemporaryDir>();
    if (!dir->isValid() || !QDir(dir->path()).mkdir(QStringLiteral("site")))
        return false;
    site = QDir(dir->filePath(QStringLiteral("site")));
    return true;
}
