#pragma once
// A small class around the desktop's standard open and save dialogs. A caller sets the
// properties, calls ShowOpen or ShowSave, and reads FileName (and CancelButton when it set
// CancelError). Each object remembers its last run: the next one starts from its FileName and
// FileTitle.

#include "platform/desktop/desktop_services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class cCommonDlg {
public:
    explicit cCommonDlg(DesktopServices& desktop);  // Class_Initialize

    void setFilter(const QString& strNewFilter);
    void setMaxFileSize(qint32 lngNewMaxFileSize);
    void setDialogTitle(const QString& strNewDialogTitle);
    void ShowOpen();
    void ShowSave();
    void setInitDir(const QString& strNewInitDir);
    QString FileName() const { return fileName_; }
    void setFileName(const QString& strNewFileName);
    void setFilterIndex(qint16 intNewFilterIndex);
    void setflags(qint32 lngNewFlags);
    void setDefaultExt(const QString& strNewDefaultExt);
    void setFileTitle(const QString& strNewFileTitle);
    QWidget* Form() const { return form_; }
    void setForm(QWidget* NewForm);
    bool CancelError() const { return cancelError_; }
    void setCancelError(bool bolNewCancelErr);
    qint16 Action() const { return action_; }
    void setAction(qint16 intNewAction);
    bool CancelButton() const { return cancelFlag_; }
    QString ErrDescription() const;

    // Kinds of ShowFileDialog, and the values of Action after a run.
    static constexpr qint16 kOpen = 1;
    static constexpr qint16 kSave = 2;

private:
    // The owner's font, recorded when Form is set.
    struct OwnerFont {
        bool bold = false;
        bool italic = false;
        QString name;
        qint16 size = 0;
        bool strikethrough = false;
        bool underline = false;
    };

    void ShowFileDialog(qint16 kind);

    DesktopServices& desktop_;
    QPointer<QWidget> form_;
    qint32 lastResult_ = 0;
    qint32 errorNumber_ = 0;
    bool cancelFlag_ = false;  // once set, never cleared
    qint16 action_ = 0;
    bool cancelError_ = false;
    QString filter_;
    qint32 maxFileSize_ = 255;
    QString dialogTitle_ = QStringLiteral("Open File");
    QString initDir_;
    QString fileName_;
    qint16 filterIndex_ = 0;
    qint32 flags_ = 0;
    QString defaultExt_;
    QString fileTitle_;
    OwnerFont ownerFont_;
};
