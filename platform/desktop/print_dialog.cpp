// The desktop's print dialog: Qt's, which lists the printers the desktop knows and can print to a
// PDF file; in Japanese, as the program's texts are.

#include "platform/desktop/qt_desktop_services.h"

#include <QPrintDialog>

bool QtDesktopServices::PrintDialog(QWidget* owner, QPrinter& printer)
{
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    // Printing what is selected is not offered: the engine prints the whole page.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}
