#pragma once
// A temporary folder that goes away whole: QTemporaryDir cannot remove a name that is not UTF-8,
// and leaves the folder behind.

#include "platform/paths/native_path.h"

#include <QTemporaryDir>
#include <filesystem>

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
