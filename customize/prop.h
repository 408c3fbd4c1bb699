#pragma once
// The Customize dialog: the listed extensions with their text attribute, and the paths of the
// HTML editor and the FTP program. It writes nothing itself: OK hands what it shows to the
// settings' save. With Cancel disabled before it is first shown, it is in recovery mode: it opens
// empty and only a successful OK closes it.

#include <QDialog>
#include <array>
#include <functional>

class CheckListBox;
class DesktopServices;
class PubMod;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Prop : public QDialog {
    Q_OBJECT
public:
    // givePattern hands the saved list's display pattern to the main window's file list.
    Prop(PubMod& pubMod, DesktopServices& desktop, std::function<void(const QString&)> givePattern,
         QWidget* owner = nullptr);

    QGroupBox* const Frame1;
    CheckListBox* const List1;
    const std::array<QPushButton*, 2> Command1;
    QGroupBox* const Frame2;
    const std::array<QLabel*, 2> Label1;
    const std::array<QLineEdit*, 2> Text1;
    const std::array<QPushButton*, 2> Command2;
    const std::array<QPushButton*, 2> Command3;

public slots:
    void Form_Load();
    void Command1_Click(int Index);
    void Command2_Click(int Index);
    void Command3_Click(int Index);

    // Esc and a close request from the window manager act as Cancel, and only while it is enabled.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    PubMod& pubMod_;
    DesktopServices& desktop_;
    std::function<void(const QString&)> givePattern_;
    bool loaded_ = false;
};
