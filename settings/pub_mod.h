#pragma once
// The settings tables shared by every window for the whole run, and the operations that alone
// load, save and replace them.

#include "settings/profile_file.h"
#include "settings/profile_place.h"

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
// tables and the file list took the new settings.
struct SaveStatus {
    int number = 0;
    QString description;
    bool applied = false;
    bool ok() const { return number == 0; }
};

class PubMod {
public:
    // appDirectory is the program's folder. Where the profile file lives is decided here, once:
    // beside the program, or in the user's configuration folder that environment names.
    explicit PubMod(const QString& appDirectory,
                    const profile::ConfigEnvironment& environment = profile::ConfigEnvironment::Current());

    const std::vector<QString>& ExtList() const { return extList_; }
    const std::vector<qint16>& TextAttr() const { return textAttr_; }
    const std::array<QString, 2>& PlugInPath() const { return plugInPath_; }

    // The file that a save writes. A read takes it once it is there; until then, in the user's
    // configuration folder, it takes the file beside the program.
    QString ProfilePath() const { return place_.SavePath(); }

    QString ReadIni(const QString& section, const QString& key, const QString& defaultValue);
    qint32 WriteIni(const QString& section, const QString& key, const QString& value);

    bool LoadExtList();
    void LoadPlugInPaths();
    QString BuildDisplayPattern() const;
    // What a save does with settings it could not write to the file: drop them, so that what is
    // in force is what the next start finds; or apply them for this run all the same, where the
    // program cannot go on without them.
    enum class Unwritten { Discard, Apply };
    // givePattern hands the new display pattern to the file list.
    SaveStatus SaveSettings(const std::vector<SettingsEntry>& entries, const QString& editorPath,
                            const QString& ftpPath,
                            const std::function<void(const QString&)>& givePattern,
                            Unwritten unwritten = Unwritten::Discard);

private:
    // Put, starting a new file from the seed where there is one.
    profile::WriteResult Store(const std::vector<profile::Change>& changes);

    profile::Place place_;
    profile::ProfileFile profile_;
    std::vector<QString> extList_;
    std::vector<qint16> textAttr_;
    std::array<QString, 2> plugInPath_;
};
