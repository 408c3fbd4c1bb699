#pragma once
// Answering modal dialogs from inside the loop that waits for them, as a user would: only once a
// dialog can take input, and never for ever. Acted on too early, a dialog loses what it is given
// (a key that comes before it is active, a Return that a pop-up takes); left open, it holds its
// test until the runner kills it. Here the test fails within seconds instead, and the dialog is
// closed so that the code that opened it goes on.
//
//     AnswerDialog<QMessageBox> answer([&](QMessageBox* box) { ...; box->accept(); });
//     desktop.ShowMessage(...);  // returns once the box is answered
//     QCOMPARE(answer.Answered(), 1);

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <source_location>

template <typename Dialog>
class AnswerDialog {
public:
    // act runs once for every modal dialog of this kind that comes up while the answer lives.
    // A dialog still open timeoutMs after it came up fails the test and is closed.
    explicit AnswerDialog(std::function<void(Dialog*)> act, int timeoutMs = 10000,
                          std::source_location where = std::source_location::current())
        : act_(std::move(act)), timeoutMs_(timeoutMs), where_(where)
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start();
    }

    // How many dialogs act was run on.
    int Answered() const { return answered_; }

    // Shown, active, with the focus inside and no pop-up over it: where keys and clicks land.
    static bool ReadyForInput(const QWidget* dialog)
    {
        const QWidget* focus = QApplication::focusWidget();
        return dialog->isVisible() && dialog->isActiveWindow() && !QApplication::activePopupWidget() && focus &&
               (focus == dialog || dialog->isAncestorOf(focus));
    }

private:
    // The modal dialog up, or else one shown on its own, as a page's boxes are, which hold the
    // page and not the window.
    static Dialog* Up()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return qobject_cast<Dialog*>(modal);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(window); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    void Look()
    {
        Dialog* dialog = Up();
        if (!dialog || !dialog->isVisible())
            return;
        if (dialog != current_) {
            current_ = dialog;
            acted_ = false;
            cameUp_.start();
            dialog->activateWindow();  // as a user clicks into a window that did not get the focus
        }
        if (!acted_ && ReadyForInput(dialog)) {
            acted_ = true;
            ++answered_;
            act_(dialog);
            if (current_ && current_->isVisible() && QTest::currentTestFailed())
                Close();  // what was wanted of it failed: no use waiting for it
            return;
        }
        if (cameUp_.elapsed() > timeoutMs_) {
            QTest::qFail(acted_ ? "the dialog was answered but did not close" : "the dialog never became ready for input",
                         where_.file_name(), int(where_.line()));
            Close();
        }
    }

    // As the dialog's own Cancel would, even where the dialog refuses to be cancelled.
    void Close()
    {
        if (QPointer<Dialog> dialog = current_)
            static_cast<QDialog*>(dialog.data())->QDialog::done(QDialog::Rejected);
    }

    std::function<void(Dialog*)> act_;
    int timeoutMs_;
    std::source_location where_;
    QTimer poll_;
    QPointer<Dialog> current_;
    bool acted_ = false;
    int answered_ = 0;
    QElapsedTimer cameUp_;
};
