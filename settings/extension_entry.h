#pragma once
// What may be added to the list of extensions: a text that the profile stores and reads back as
// it is, and that the file list's pattern lists as exactly the files of that extension.

#include <QString>

struct ExtensionEntry {
    QString text;     // as it is to be listed: blanks at its ends and a leading dot dropped
    QString refusal;  // why it cannot be added, in words for the user; empty when it can
    bool ok() const { return refusal.isEmpty(); }
};

// The entry for what the user typed. An empty text is no refusal: there is just nothing to add.
ExtensionEntry CheckedExtension(const QString& typed);
