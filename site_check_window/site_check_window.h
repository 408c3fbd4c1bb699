#pragma once
// The check of a site in a window of its own: it runs on a thread of its own while the window
// shows how far it is and can stop it, then lists the faults grouped by page with the counts by
// kind. A row opens its page in the view or in the HTML editor, through the window that owns this
// one; 再チェック runs the check again after the author has fixed things.

#include "site_check/site_check.h"

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class QTreeView;
class ResultModel;

class SiteCheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit SiteCheckWindow(QWidget* parent = nullptr);
    ~SiteCheckWindow() override;

    // Shows the window and checks the site at folder, a full path, reading files of pageTypes as
    // pages. While a check runs another does not start.
    void Check(const QString& folder, const QStringList& pageTypes);
    bool Running() const { return thread_ != nullptr; }
    QString Folder() const { return folder_; }
    const site_check::Report& LastReport() const { return report_; }
    // The full path of the page, file or folder a row of the list belongs to; empty for none.
    QString PathOf(const QModelIndex& row) const;

    QLabel* const lblFolder;
    QProgressBar* const prgCheck;
    QLabel* const lblSummary;
    QTreeView* const lstResult;
    QPushButton* const cmdEdit;
    QPushButton* const cmdRecheck;
    QPushButton* const cmdCancel;

    static constexpr int kProgressMs = 100;

signals:
    // The user chose a row to see (Enter, a double click) or to edit: its full path.
    void PageChosen(const QString& path);
    void EditorChosen(const QString& path);
    // A check ended, whole, stopped or failed.
    void Finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Run;
    void ShowProgress();
    void ShowReport(const site_check::Report& report);
    void Choose(const QModelIndex& row);
    void Stop();

    ResultModel* const model_;
    QTimer* const progressTimer_;
    QString folder_;
    QStringList pageTypes_;
    std::shared_ptr<Run> run_;
    QThread* thread_ = nullptr;
    site_check::Report report_;
};
