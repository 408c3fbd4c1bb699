#pragma once
// Our own help viewer: a window that shows the help file, an HTML text, from its contents.

#include <QWidget>

class QTextBrowser;

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* owner);

    // Shows helpFile from its top; tells the user and gives false when it cannot be read.
    bool ShowContents(const QString& helpFile);

private:
    QTextBrowser* text_;
};
