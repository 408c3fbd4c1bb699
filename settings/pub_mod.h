#pragma once
// The settings tables shared by every window for the whole run, and the operations that alone
// load, save and replace them.

#include "settings/profile_file.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

// One row of the Customize dialog's list, as handed to SaveSettings.
struct SettingsEntry {
    QString text;
    bool checked = false;
};

// What a save reports: number 0 when the profile file was written. applied tells whether the
// tables and the file list took the new settings, whatever became of the file.
struct SaveStatus {
    int number = 0;
    QString description;
    bool applied = false;
    bool ok() const { return number == 0; }
};

class PubMod {
public:
    // appDirectory is the program's folder; the profile file lives there.
    explicit PubMod(QString appDirectory);

    const std::vector<QString>& ExtList() const { return extList_; }
    const std::vector<qint16>& TextAttr() const { return textAttr_; }
    const std::array<QString, 2>& PlugInPath() const { return plugInPath_; }

    QString ProfilePath() const;

    QString ReadIni(const QString& section, const QString& key, const QString& defaultValue);
    qint32 WriteIni(const QString& section, const QString& key, const QString& value);

    bool LoadExtList();
    void LoadPlugInPaths();
    QString BuildDisplayPattern() const;
    // givePattern hands the new display pattern to the file list.
    SaveStatus SaveSettings(const std::vector<SettingsEntry>& entries, const QString& editorPath,
                            const QString& ftpPath,
                            const std::function<void(const QString&)>& givePattern);

private:
    QString appDirectory_;
    profile::ProfileFile profile_;
    std::vector<QString> extList_;
    std::vector<qint16> textAttr_;
    std::array<QString, 2> plugInPath_;
};
