#pragma once
// Where the profile lives. A portable install keeps it beside the program, as it always has. An
// install for everyone puts the program in a folder that only root may write; there each user
// gets a copy of their own in their configuration folder, and the file beside the program stays
// the shipped default. Decided once at start.

#include <QString>

namespace profile {

// What the environment says of the user's configuration and state folders; empty where a
// variable is unset.
struct ConfigEnvironment {
    QString xdgConfigHome;
    QString home;
    QString xdgStateHome;

    // This process's XDG_CONFIG_HOME, HOME and XDG_STATE_HOME.
    static ConfigEnvironment Current();
};

struct Place {
    // sorvy.ini beside the program: the profile of a portable install, the default of any other.
    QString programFile;
    // The user's own sorvy.ini when the program's folder is not theirs to write; empty when the
    // file beside the program is the one.
    QString userFile;

    // The file that a save writes.
    QString SavePath() const { return userFile.isEmpty() ? programFile : userFile; }
    // The file that a read reads now: the user's own once it is there, else the one beside the
    // program, so that a first start lists what the default lists.
    QString ReadPath() const;
    // The file whose content a save starts from while the user's own is not there yet, so that
    // nothing of the shipped or hand-made file is lost; empty when the save writes that file itself.
    QString SeedPath() const { return userFile.isEmpty() ? QString() : programFile; }
};

// The program's folder when the user may write there, or may write a sorvy.ini there; otherwise
// $XDG_CONFIG_HOME/sorvane/sorvy.ini, or ~/.config/sorvane/sorvy.ini when that variable is unset.
// With no home to go to, the program's folder stays the place, and its saves report why they fail.
Place DecidePlace(const QString& appDirectory, const ConfigEnvironment& environment);

// Where a save that can only rewrite the profile in place first keeps a copy of it, to put it back
// if the rewrite is cut short: $XDG_STATE_HOME/sorvane, or ~/.local/state/sorvane when that
// variable is unset; empty text with no home to go to.
QString RecoveryFolder(const ConfigEnvironment& environment);

}  // namespace profile
