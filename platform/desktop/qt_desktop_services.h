#pragma once
// The desktop services on Qt, for Linux and the other desktops Qt runs on.

#include "platform/desktop/desktop_services.h"

#include <QPointer>

class HelpViewer;

class QtDesktopServices : public DesktopServices {
public:
    // commandLine: the program's arguments joined by single blanks.
    explicit QtDesktopServices(QString commandLine = {});
    ~QtDesktopServices() override;

    void ShowMessage(const QString& prompt, int style, const QString& title = {}) override;
    bool AskYesNo(const QString& prompt, const QString& title = {}) override;
    bool AskToOpenAddress(const QString& prompt, const QString& host, const QString& address,
                          const QString& readable = {}) override;
    QString AskText(const QString& prompt, const QString& title) override;
    void Beep() override;
    QString FindFile(const QString& path, int selector) override;
    std::optional<int> GetAttributes(const QString& path) override;
    std::optional<qint64> FileLength(const QString& path) override;
    std::optional<QDateTime> FileModified(const QString& path) override;
    QString CurrentDirectory() override;
    QString CommandLine() override;
    QString AppDirectory() override;
    std::vector<DriveInfo> Drives() override;
    bool StartProgram(const QString& program, const QStringList& arguments, const Failure& failed = {}) override;
    // On Linux the opener is xdg-open, watched while it runs; the handler it starts lives on after
    // this program ends.
    bool ShellExecute(QWidget* owner, const QString& file, const QString& directory,
                      const Failure& failed = {}) override;
    bool OpenAddress(const QString& address, const Failure& failed = {}) override;
    QString GetShortPathName(const QString& path) override;
    bool WinHelp(QWidget* owner, const QString& helpFile, int command, int data) override;
    qint32 GetOpenFileName(OpenFileName& record) override;
    qint32 GetSaveFileName(OpenFileName& record) override;
    qint32 CommDlgExtendedError() override;
    bool PrintDialog(QWidget* owner, QPrinter& printer) override;

private:
    // Whether a started program can be given text as it stands; tells the user when not.
    bool CanHandOver(const QString& text);

    QString commandLine_;
    QPointer<HelpViewer> helpViewer_;
    qint32 fileDialogError_ = 0;
};
