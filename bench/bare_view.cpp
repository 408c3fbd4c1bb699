// The reference for start-up: the least a program needs to show a local page in the web engine.
// One view, shown maximized, loading the file given, its caption the page's title. Nothing else,
// so that what Sorvane spends beyond it is what Sorvane itself adds.
//
//   build/bench/bench_bare_view FILE

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_bare_view FILE\n");
        return 2;
    }
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::titleChanged, &view, &QWidget::setWindowTitle);
    view.load(QUrl::fromLocalFile(args[1]));
    view.showMaximized();
    return app.exec();
}
