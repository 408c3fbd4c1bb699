#pragma once
// The desktop's services as the windows use them. Windows take an implementation by injection:
// the program hands them QtDesktopServices, the tests a fake that records messages and answers
// dialogs.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

// The record the standard file dialogs take and fill, with the members of the desktop's own.
// Texts are Unicode here; a NUL is an ordinary character and separates and closes what the
// desktop expects separated and closed.
struct OpenFileName {
    static constexpr qint32 kAnsiSize = 76;  // what the desktop's ANSI form of the record measures
    qint32 lStructSize = 0;
    QWidget* hwndOwner = nullptr;
    // Description and pattern pairs, each text closed by a NUL; several patterns in one text
    // are separated by ";".
    QString lpstrFilter;
    // The pair shown first, counted from 1 (0 too means the first); after a choice, the pair used.
    qint32 nFilterIndex = 0;
    // nMaxFile characters: the proposed name closed by a NUL; after a choice, the chosen path.
    QString lpstrFile;
    qint32 nMaxFile = 0;
    // nMaxFileTitle characters; after a choice, the chosen name without its folder.
    QString lpstrFileTitle;
    qint32 nMaxFileTitle = 0;
    QString lpstrInitialDir;
    QString lpstrTitle;
    qint32 Flags = 0;
    QString lpstrDefExt;
};

// A file system the drive list offers: its mount point (a drive's root on Windows) and label.
struct DriveInfo {
    QString root;
    QString label;
};

class DesktopServices {
public:
    // Message box styles.
    static constexpr int kPlain = 0;
    static constexpr int kInformation = 64;
    static constexpr int kRightToLeft = 1048576;
    static constexpr int kInformationRightToLeft = kInformation + kRightToLeft;
    // FindFile selectors and attribute bits.
    static constexpr int kFiles = 0;
    static constexpr int kFilesAndFolders = 16;
    static constexpr int kReadOnly = 1;
    static constexpr int kHidden = 2;
    static constexpr int kFolder = 16;
    // The help viewer's command that opens a help file at its contents.
    static constexpr int kHelpContents = 3;
    // Option bits of the file dialogs that ours honours, and its failure codes.
    static constexpr qint32 kOfnOverwritePrompt = 0x2;
    static constexpr qint32 kOfnAllowMultiSelect = 0x200;
    static constexpr qint32 kOfnFileMustExist = 0x1000;
    static constexpr qint32 kCderrStructSize = 0x1;
    static constexpr qint32 kFnerrBufferTooSmall = 0x3003;

    static QString ApplicationTitle() { return QStringLiteral("Sorvane v1.1a"); }

    virtual ~DesktopServices() = default;

    // A modal box with an OK button; an empty title shows the application title.
    virtual void ShowMessage(const QString& prompt, int style, const QString& title = {}) = 0;
    // A modal box with Yes and No, No the default; true when the user chose Yes.
    virtual bool AskYesNo(const QString& prompt, const QString& title = {}) = 0;
    // A modal box that asks whether to open address outside the program, with the address shown
    // whole (wrapped, and scrolled when long) and where it leads (host) set apart; No the
    // default. readable, when given, is the address as a person reads it, shown above the exact
    // one. True when the user chose Yes.
    virtual bool AskToOpenAddress(const QString& prompt, const QString& host, const QString& address,
                                  const QString& readable = {}) = 0;
    // The text typed; empty when cancelled.
    virtual QString AskText(const QString& prompt, const QString& title) = 0;
    virtual void Beep() = 0;

    // The name of the entry found at path, or empty text; an empty path finds none.
    virtual QString FindFile(const QString& path, int selector) = 0;
    // Nothing when there is no such entry.
    virtual std::optional<int> GetAttributes(const QString& path) = 0;
    virtual std::optional<qint64> FileLength(const QString& path) = 0;
    virtual std::optional<QDateTime> FileModified(const QString& path) = 0;
    virtual QString CurrentDirectory() = 0;
    // The program's arguments as one text, empty when there are none.
    virtual QString CommandLine() = 0;
    // The folder of the program file.
    virtual QString AppDirectory() = 0;
    // The file systems a user can browse, the root first.
    virtual std::vector<DriveInfo> Drives() = 0;

    // Why a program did not start, or a file did not open, in a few words for the status line.
    using Failure = std::function<void(const QString& why)>;

    // Starts program on its own, never through a shell; false, and failed told why, when it
    // could not be started. A program named without a folder is the one in the current folder,
    // as FindFile finds it.
    virtual bool StartProgram(const QString& program, const QStringList& arguments, const Failure& failed = {}) = 0;
    // Opens file with the desktop's handler for its type, started in directory. The desktop's
    // opener finds out only while it runs that it has no program for the type: failed is then
    // told why, later, while the caller has gone on.
    virtual bool ShellExecute(QWidget* owner, const QString& file, const QString& directory,
                              const Failure& failed = {}) = 0;
    // Opens address, a URL with a scheme such as https or mailto, with the desktop's program for
    // that scheme (the browser, the mail program); false when it could not be handed over. As
    // for a file, failed is told later when the desktop found no program, or its program failed.
    virtual bool OpenAddress(const QString& address, const Failure& failed = {}) = 0;
    // The short form of path; the path itself where the desktop has no short names, empty
    // text when path names nothing.
    virtual QString GetShortPathName(const QString& path) = 0;
    virtual bool WinHelp(QWidget* owner, const QString& helpFile, int command, int data) = 0;

    // The standard file dialogs: 1 when a file was chosen, 0 when the user cancelled or the
    // dialog failed; CommDlgExtendedError then tells which (0 for a cancel).
    virtual qint32 GetOpenFileName(OpenFileName& record) = 0;
    virtual qint32 GetSaveFileName(OpenFileName& record) = 0;
    virtual qint32 CommDlgExtendedError() = 0;

    // The desktop's print dialog, which sets printer up as the user chooses; true when the user
    // chose to print.
    virtual bool PrintDialog(QWidget* owner, QPrinter& printer) = 0;

    // The help-file path that start-up sets and the help action reads.
    QString HelpFile() const { return helpFile_; }
    void setHelpFile(const QString& path) { helpFile_ = path; }

private:
    QString helpFile_;
};
