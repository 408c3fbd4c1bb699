/*
 * Declares a test object with no test slots of its own and hands it to QTEST_MAIN, so the runner
 * finds no test functions to call.
 */
#include <QTest>
class TestWebBrowserView : public QObject { Q_OBJECT };
QTEST_MAIN(TestWebBrowserView)
#include "tst_web_browser_view.moc"
